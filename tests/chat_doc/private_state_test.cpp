// The private document: drafts moved out of the shared document once per
// device, and the open conversation written only when it changes.

#include "doc/drafts.h"
#include "doc/private_state.h"
#include "doc/read.h"
#include "doc_fixture.h"

#include <gtest/gtest.h>

namespace chat::doc {
namespace {

using namespace test;

TEST(SharedDrafts, MoveToThePrivateDocumentOnce)
{
    struct Case {
        char const* what;
        std::vector<std::pair<std::string, std::string>> shared; // drafts an earlier version left
        std::vector<std::pair<std::string, std::string>> own;    // already in the private document
        std::vector<std::pair<std::string, std::string>> expected;
        std::size_t moved;
    } const cases[] = {
        {"none", {}, {}, {{"c_general", ""}}, 0},
        {"channel and thread drafts", {{"c_general", "half a thought"}, {"c_general::t::m_1", "a reply"}}, {},
         {{"c_general", "half a thought"}, {"c_general::t::m_1", "a reply"}}, 2},
        {"an empty draft stays behind", {{"c_general", ""}, {"c_dev", "x"}}, {}, {{"c_general", ""}, {"c_dev", "x"}}, 1},
        {"a private draft wins", {{"c_general", "old"}}, {{"c_general", "newer"}}, {{"c_general", "newer"}}, 0},
    };
    for (auto const& c : cases) {
        crdt::Document shared, own;
        for (auto const& [key, text] : c.shared) set_draft(shared, key, text);
        if (!c.shared.empty() && c.shared.front().second.empty()) {
            // set_draft writes nothing for an absent empty draft; make the key exist.
            set_draft(shared, c.shared.front().first, "x");
            set_draft(shared, c.shared.front().first, "");
        }
        for (auto const& [key, text] : c.own) set_draft(own, key, text);

        EXPECT_EQ(move_shared_drafts(shared, own), c.moved) << c.what;
        for (auto const& [key, text] : c.expected) EXPECT_EQ(read_draft(own, key), text) << c.what << ": " << key;
        EXPECT_FALSE(shared.get(root, "drafts")) << c.what << ": the shared drafts are deleted";

        // A later start leaves drafts another person's old client put there alone.
        set_draft(shared, "c_general", "someone else's");
        EXPECT_EQ(move_shared_drafts(shared, own), 0u) << c.what;
        EXPECT_EQ(read_draft(shared, "c_general"), "someone else's") << c.what;
    }
}

TEST(OpenConversation, RoundTripsAndWritesOnlyChanges)
{
    crdt::Document own;
    EXPECT_EQ(read_open_conversation(own), OpenConversation {});
    OpenConversation open {"ws_acme", "c_crit", std::string("m_concept")};
    write_open_conversation(own, open);
    EXPECT_EQ(read_open_conversation(own), open);

    own.commit();
    auto const heads = own.heads();
    write_open_conversation(own, open);
    own.commit();
    EXPECT_EQ(own.heads(), heads) << "an unchanged conversation writes nothing";

    open.thread.reset();
    write_open_conversation(own, open);
    EXPECT_EQ(read_open_conversation(own), open);
    EXPECT_EQ(read_string(own, object_at(own, root, "open"), "workspace"), "ws_acme");
}

} // namespace
} // namespace chat::doc
