#pragma once

// The app's side of the search palette: the provider kept while the model
// stays the same, and the conversations in the order they were last opened.

#include "actions/search_provider.h"
#include "app/projection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace chat {

struct ChatSearch {
    static constexpr std::size_t recent_limit = 50;

    std::vector<std::string> recent_channels; // most recently opened first
    std::shared_ptr<ChatSearchProvider> provider;
    std::uint64_t provider_revision = 0; // the model's content revision it was built from

    void note_open(std::string const& channel);
};

// What an empty query shows: conversations with unread messages (newest
// message first), then the ones opened most recently.
std::vector<std::string> suggested_conversations(Model const& model, std::vector<std::string> const& recent);

// The provider for the model as it is: the kept one when nothing it copied has
// changed since it was built, else a new one.
std::shared_ptr<ChatSearchProvider> search_provider_for(ChatSearch& search, Model const& model);

} // namespace chat
