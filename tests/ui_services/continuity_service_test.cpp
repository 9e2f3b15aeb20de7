#include "ui/continuity/continuity_service.h"

#include "../persist/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

using namespace orvo_ui::realtime_continuity;
using Kind = Notification::Kind;

// The application around the service: what it was handed, and what it
// reports and shows as its session, set by each test.
struct FakeApp final : ContinuityHooks {
    std::vector<std::string> launched;
    std::vector<Offer> offers;
    std::vector<Notification> notes;
    std::optional<std::string> session;
    std::vector<Report> reports;

    void launch_continuation(std::string_view continuation) override { launched.emplace_back(continuation); }
    void offer(Offer const& offer) override { offers.push_back(offer); }
    void notify(Notification const& notification) override { notes.push_back(notification); }
    std::optional<std::string> snapshot() override { return session; }
    std::vector<Report> take_reports() override { return std::exchange(reports, {}); }
};

struct DataDir {
    TempDir dir;
    std::filesystem::path file = dir.path() / CONTINUATION_FILE;

    std::string text() const
    {
        std::ifstream in(file);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    void write(std::string const& text) const { std::ofstream(file) << text; }
};

// A session offered by the application and kept under the token issued for it.
std::string keep_session(ContinuityService& service, FakeApp& app, std::string continuation)
{
    app.session = continuation;
    app.reports.push_back(OfferReport{"dev.example.chat", std::move(continuation)});
    service.frame(app);
    EXPECT_FALSE(app.notes.empty());
    return app.notes.empty() ? "" : app.notes.back().token;
}

TEST(ContinuityService, KeepsTheOfferedSessionAndHandsItToTheNextLaunch)
{
    DataDir data;
    std::string token;
    {
        ContinuityService service(data.file);
        FakeApp app;
        service.frame(app);
        EXPECT_FALSE(std::filesystem::exists(data.file)) << "nothing offered yet";
        token = keep_session(service, app, "{\"call\":1}");
        EXPECT_EQ(token.size(), 32u);
        EXPECT_EQ(app.notes, (std::vector<Notification>{{Kind::TokenIssued, token}}));
        EXPECT_EQ(service.kept(), (KeptContinuation{token, "dev.example.chat", "{\"call\":1}"}));

        app.session = "{\"call\":2}"; // the user muted, say
        service.frame(app);
        EXPECT_EQ(service.kept()->continuation, "{\"call\":2}");
        EXPECT_EQ(service.kept()->token, token);
    } // the application quits while in the call

    ContinuityService next(data.file);
    FakeApp app;
    next.frame(app);
    EXPECT_EQ(app.launched, std::vector<std::string>{"{\"call\":2}"});
    EXPECT_EQ(app.offers, (std::vector<Offer>{{token, "dev.example.chat", "{\"call\":2}"}}));
    EXPECT_EQ(app.notes, (std::vector<Notification>{{Kind::Restore, token}}));

    app.notes.clear();
    app.session = "{\"call\":2}";
    app.reports.push_back(ResumedReport{token});
    next.frame(app);
    EXPECT_EQ(app.notes, (std::vector<Notification>{{Kind::OfferWithdrawn, token}}));
    EXPECT_TRUE(std::filesystem::exists(data.file)) << "the resumed call is kept on";

    app.notes.clear();
    app.session.reset(); // the user left
    next.frame(app);
    EXPECT_EQ(app.notes, (std::vector<Notification>{{Kind::TokenReleased, token}}));
    EXPECT_FALSE(std::filesystem::exists(data.file));
    EXPECT_FALSE(next.kept());

    ContinuityService after_leaving(data.file);
    FakeApp fresh;
    after_leaving.frame(fresh);
    EXPECT_TRUE(fresh.launched.empty());
    EXPECT_TRUE(fresh.notes.empty());
}

TEST(ContinuityService, ARestoreThatFailsOrGoesUnansweredIsForgotten)
{
    struct Case {
        char const* name;
        std::function<std::vector<Report>(std::string const& token)> answer;
    };
    std::vector<Case> const cases{
        {"failed", [](std::string const& token) { return std::vector<Report>{FailedReport{token}}; }},
        {"unanswered", [](std::string const&) { return std::vector<Report>{}; }},
        {"answered for another token", [](std::string const&) { return std::vector<Report>{ResumedReport{"other"}}; }},
    };
    for (auto const& c : cases) {
        DataDir data;
        std::string token;
        {
            ContinuityService service(data.file);
            FakeApp app;
            token = keep_session(service, app, "{}");
        }
        ContinuityService next(data.file);
        FakeApp app;
        next.frame(app);
        ASSERT_EQ(app.offers.size(), 1u) << c.name;
        app.reports = c.answer(token);
        app.session = "{}";
        next.frame(app);
        EXPECT_FALSE(std::filesystem::exists(data.file)) << c.name;
        EXPECT_FALSE(next.kept()) << c.name;
    }
}

TEST(ContinuityService, DepartureIsAskedForUnderTheKeptToken)
{
    DataDir data;
    ContinuityService service(data.file);
    FakeApp app;
    service.request_departure(app);
    EXPECT_TRUE(app.notes.empty()) << "nothing kept, nobody to ask";

    auto token = keep_session(service, app, "{}");
    app.notes.clear();
    service.request_departure(app);
    EXPECT_EQ(app.notes, (std::vector<Notification>{{Kind::Depart, token}}));
    app.notes.clear();
    app.session.reset(); // the application left on its next sync
    service.frame(app);
    EXPECT_EQ(app.notes, (std::vector<Notification>{{Kind::TokenReleased, token}}));
    EXPECT_FALSE(std::filesystem::exists(data.file));
}

TEST(ContinuityService, AnUnreadableFileIsIgnoredAndLeftAlone)
{
    std::vector<std::pair<char const*, std::string>> const files{
        {"not JSON", "{\"token\":"},
        {"not an object", "[\"t\",\"dev.example.chat\",\"{}\"]"},
        {"no token", R"({"app_key":"dev.example.chat","continuation":"{}"})"},
        {"empty token", R"({"token":"","app_key":"dev.example.chat","continuation":"{}"})"},
        {"no application key", R"({"token":"t","continuation":"{}"})"},
        {"continuation not text", R"({"token":"t","app_key":"dev.example.chat","continuation":{}})"},
    };
    for (auto const& [name, text] : files) {
        DataDir data;
        data.write(text);
        ContinuityService service(data.file);
        FakeApp app;
        service.frame(app);
        service.frame(app);
        EXPECT_TRUE(app.launched.empty() && app.offers.empty() && app.notes.empty()) << name;
        EXPECT_EQ(data.text(), text) << name;

        auto token = keep_session(service, app, "{}");
        EXPECT_EQ(service.kept(), (KeptContinuation{token, "dev.example.chat", "{}"})) << name;
        ContinuityService next(data.file);
        FakeApp reader;
        next.frame(reader);
        EXPECT_EQ(reader.offers.size(), 1u) << name << ": a new offer replaces the unreadable file";
    }
}

TEST(ContinuityService, WithoutADataDirectoryNothingIsWritten)
{
    ContinuityService service(std::nullopt);
    FakeApp app;
    auto token = keep_session(service, app, "{}");
    EXPECT_EQ(service.kept(), (KeptContinuation{token, "dev.example.chat", "{}"}));
}

} // namespace
