#pragma once

// Why the last send or edit did not go through: one line, shown by the input
// it came from for as long as that input shows the same conversation or
// message. The text stays in the input, so nothing typed is lost.

#include <optional>
#include <string>
#include <string_view>

namespace chat {

struct ComposerNotice {
    enum class Input { Main, Thread, Edit };
    Input input = Input::Main;
    std::string key; // the draft key of a composer, or the edited message's id
    std::string text;
};

// The notice's text when it belongs to `input` showing `key`.
inline std::optional<std::string_view> notice_for(std::optional<ComposerNotice> const& notice,
                                                  ComposerNotice::Input input, std::string_view key)
{
    if (!notice || notice->input != input || notice->key != key) return std::nullopt;
    return notice->text;
}

} // namespace chat
