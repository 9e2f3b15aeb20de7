#include "ui/continuity/continuation_file.h"

#include "ui/persist/file_io.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>

namespace orvo_ui::realtime_continuity {

namespace {

base::Result<std::string> text_member(nlohmann::json const& object, char const* name, bool may_be_empty)
{
    auto found = object.find(name);
    if (found == object.end() || !found->is_string())
        return base::error(std::string("\"") + name + "\" is missing or not text");
    auto text = found->get<std::string>();
    if (text.empty() && !may_be_empty) return base::error(std::string("\"") + name + "\" is empty");
    return text;
}

} // namespace

base::Result<std::optional<KeptContinuation>> read_kept(std::filesystem::path const& path)
{
    bool missing = false;
    auto bytes = persist::read_file(path, missing);
    if (!bytes) return std::move(bytes).take_error();
    if (missing) return std::optional<KeptContinuation>();
    auto object = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (object.is_discarded() || !object.is_object()) return base::error("not a JSON object");
    auto token = text_member(object, "token", false);
    if (!token) return std::move(token).take_error();
    auto app_key = text_member(object, "app_key", false);
    if (!app_key) return std::move(app_key).take_error();
    auto continuation = text_member(object, "continuation", true);
    if (!continuation) return std::move(continuation).take_error();
    return std::optional<KeptContinuation>(KeptContinuation{*token, *app_key, *continuation});
}

base::Result<void> write_kept(std::filesystem::path const& path, KeptContinuation const& kept)
{
    nlohmann::json object{{"token", kept.token}, {"app_key", kept.app_key}, {"continuation", kept.continuation}};
    // Text that is not UTF-8 is written with replacement characters instead of failing.
    auto text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return persist::replace_file(path, std::span(reinterpret_cast<std::uint8_t const*>(text.data()), text.size()));
}

base::Result<void> remove_kept(std::filesystem::path const& path)
{
    if (std::remove(path.c_str()) != 0 && errno != ENOENT) return base::error(persist::errno_text(errno));
    return {};
}

} // namespace orvo_ui::realtime_continuity
