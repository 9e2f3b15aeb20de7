#pragma once

// How much of a message body the views lay out. Shaping costs grow with the
// text, and another client may write far more than a send allows, so a body
// shows its first 4,000 characters until the reader asks for the rest; even
// then no more than the longest text a send may carry.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

namespace chat::views {

inline constexpr std::size_t preview_characters = 4000;

struct ShownBody {
    std::string_view text;        // a prefix of the body, cut at a character boundary
    bool expandable = false;      // longer than the preview: a "Show more" / "Show less" line follows
    bool cut_even_expanded = false; // expanded, and still longer than what is shown
};
ShownBody shown_body(std::string_view body, bool expanded);

// The messages whose whole body the reader asked to see.
class ExpandedBodies {
public:
    bool contains(std::string_view id) const { return m_ids.contains(std::string(id)); }
    void toggle(std::string const& id);
    // Raised by every toggle, so kept row heights know to change.
    std::uint64_t revision() const { return m_revision; }

private:
    std::unordered_set<std::string> m_ids;
    std::uint64_t m_revision = 0;
};

} // namespace chat::views
