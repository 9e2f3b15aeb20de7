#pragma once

// What the framework's search asks of whoever offers results: answers from a
// catalog, and the resource behind a chosen result's action address.

#include "actions/address.h"
#include "actions/resource.h"
#include "ui/search/catalog.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvo_ui::search::provider {

class SearchProvider {
public:
    virtual ~SearchProvider() = default;

    // A line the palette shows under this provider's results (say, while it is still indexing).
    virtual std::optional<std::string> notice() const = 0;
    virtual std::string name() const = 0;
    // How many entries the provider searches, when it knows.
    virtual std::optional<std::uint64_t> statistics() const = 0;
    virtual bool cursor_is_current(SearchCursor const& cursor) const = 0;
    virtual std::vector<SearchResult> search(std::string_view query) const = 0;
    virtual std::vector<SearchResult> search_with_limit(std::string_view query, std::size_t limit) const = 0;
    virtual SearchPage page(std::string_view query, std::uint64_t offset, std::uint64_t window,
                            std::uint64_t page_size) const = 0;
    // The resource carrying the action `address` names, or nothing when the provider does not offer it.
    virtual std::optional<orvo_actions::resource::Resource> resolve(orvo_actions::door::ActionAddress const& address) const = 0;
};

using SearchProviders = std::vector<std::shared_ptr<SearchProvider const>>;

} // namespace orvo_ui::search::provider
