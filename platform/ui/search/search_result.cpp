#include "ui/search/search_result.h"

namespace orvo_ui::search::provider {

namespace {

constexpr std::string_view action_prefix = "\x01"
                                           "action\x1F";

} // namespace

std::string SearchResult::action_target(orvo_actions::door::ActionAddress const& address)
{
    return std::string(action_prefix) + address.encode();
}

base::Result<orvo_actions::door::ActionAddress> SearchResult::action_address() const
{
    std::string_view text = target;
    if (!text.starts_with(action_prefix)) return base::error("search result target is not an action");
    return orvo_actions::door::ActionAddress::parse(text.substr(action_prefix.size()));
}

} // namespace orvo_ui::search::provider
