// The ScreenCast portal conversation against a test portal on a private
// session bus: what the desktop is asked, what a grant hands back, how a
// refusal reads, and that the remembered choice is offered to the next request.

#include "ui/capture/remembered_choice.h"
#include "ui/capture/screen_capture.h"

#include "../support/scoped_env.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using orvo_ui::capture::request_screen_capture;
using orvo_ui::capture::ScreenCaptureOptions;

// A child process, killed and reaped with the scope.
class Child {
public:
    explicit Child(std::vector<std::string> argv)
    {
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        if (posix_spawn(&m_pid, args[0], nullptr, nullptr, args.data(), environ) != 0) m_pid = -1;
    }
    ~Child()
    {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    Child(Child const&) = delete;
    Child& operator=(Child const&) = delete;

private:
    pid_t m_pid = -1;
};

std::vector<nlohmann::json> read_log(fs::path const& file)
{
    std::vector<nlohmann::json> entries;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) entries.push_back(nlohmann::json::parse(line));
    return entries;
}

std::vector<nlohmann::json> calls_of(fs::path const& file, std::string const& method)
{
    std::vector<nlohmann::json> out;
    for (auto& entry : read_log(file))
        if (entry.value("method", "") == method) out.push_back(entry);
    return out;
}

template <typename Done>
bool eventually(Done done)
{
    for (int i = 0; i < 100; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// A private session bus holding the test portal, which answers `answer` and
// hands out connections to a listening socket standing in for PipeWire's.
class PortalBus : public ::testing::Test {
protected:
    void start(std::string const& answer, std::vector<std::string> portal_options = {})
    {
        m_dir = fs::temp_directory_path() / ("screen-capture-test-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        log = m_dir / "portal.log";
        listen_on(m_dir / "pipewire-0");
        std::string const address = "unix:path=" + (m_dir / "bus").string();
        m_bus = std::make_unique<Child>(std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork",
                                                                 "--address=" + address});
        ASSERT_TRUE(eventually([&] { return fs::exists(m_dir / "bus"); }));
        m_address = std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", address);
        if (answer.empty()) return;
        std::vector<std::string> argv{"/usr/bin/python3", PORTAL_SCRIPT, "--node", "42", "--pipewire-socket",
                                      (m_dir / "pipewire-0").string(), "--answer", answer, "--log", log.string()};
        argv.insert(argv.end(), portal_options.begin(), portal_options.end());
        m_portal = std::make_unique<Child>(std::move(argv));
        ASSERT_TRUE(eventually([&] { return fs::exists(log); })) << "the test portal did not start";
    }
    void TearDown() override
    {
        m_portal.reset();
        m_bus.reset();
        m_address.reset();
        if (m_listener >= 0) close(std::exchange(m_listener, -1));
        orvo_ui::capture::keep_choices_in(std::nullopt);
        fs::remove_all(m_dir);
    }

    fs::path log;

private:
    void listen_on(fs::path const& path)
    {
        m_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        ASSERT_EQ(bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(m_listener, 4), 0);
    }

    fs::path m_dir;
    int m_listener = -1;
    std::unique_ptr<Child> m_bus;
    std::unique_ptr<Child> m_portal;
    std::unique_ptr<ScopedEnv> m_address;
};

TEST_F(PortalBus, GrantGivesTheNodeAndARemoteAndTheNextRequestRestoresTheChoice)
{
    start("grant");
    orvo_ui::capture::keep_choices_in(std::nullopt);
    orvo_ui::capture::remember_choice(std::nullopt);
    {
        auto answer = request_screen_capture(ScreenCaptureOptions{}).take_within(10s);
        ASSERT_TRUE(answer && *answer) << (answer ? answer->error() : "no answer");
        auto const& stream = **answer;
        EXPECT_EQ(stream.node(), 42u);
        struct stat remote{};
        ASSERT_EQ(fstat(stream.pipewire_fd(), &remote), 0);
        EXPECT_TRUE(S_ISSOCK(remote.st_mode));
        EXPECT_TRUE(calls_of(log, "Session.Close").empty()) << "the session must live as long as the stream";
    }
    EXPECT_TRUE(eventually([&] { return calls_of(log, "Session.Close").size() == 1; }));
    EXPECT_EQ(orvo_ui::capture::remembered_choice(), "restore-1");

    auto again = request_screen_capture(ScreenCaptureOptions{}).take_within(10s);
    ASSERT_TRUE(again && *again);
    auto const selects = calls_of(log, "SelectSources");
    ASSERT_EQ(selects.size(), 2u);
    EXPECT_EQ(selects[0]["options"], (nlohmann::json{{"types", 3}, {"multiple", false}, {"persist_mode", 2}}));
    EXPECT_EQ(selects[1]["options"]["restore_token"], "restore-1");
    EXPECT_EQ(orvo_ui::capture::remembered_choice(), "restore-2") << "each token is good for one restore";
}

TEST_F(PortalBus, TheStreamLearnsThatTheDesktopEndedTheShare)
{
    start("grant", {"--close-after", "100"});
    auto answer = request_screen_capture(ScreenCaptureOptions{}).take_within(10s);
    ASSERT_TRUE(answer && *answer);
    auto const& stream = **answer;
    EXPECT_FALSE(stream.ended());
    // The frame loop serves the default main context; here the test does.
    EXPECT_TRUE(eventually([&] {
        while (g_main_context_iteration(nullptr, FALSE)) {}
        return stream.ended();
    }));
}

TEST_F(PortalBus, RefusalsAreErrorsAndEndTheSession)
{
    struct Case {
        char const* answer;
        char const* reads;
    };
    for (auto const& c : {Case{"cancel", "cancelled"}, Case{"refuse", "refused"}}) {
        SCOPED_TRACE(c.answer);
        start(c.answer);
        auto answer = request_screen_capture(ScreenCaptureOptions{}).take_within(10s);
        ASSERT_TRUE(answer);
        ASSERT_FALSE(*answer);
        EXPECT_NE(answer->error().find(c.reads), std::string::npos) << answer->error();
        EXPECT_TRUE(eventually([&] { return calls_of(log, "Session.Close").size() == 1; }));
        EXPECT_TRUE(calls_of(log, "OpenPipeWireRemote").empty());
        TearDown();
    }
}

TEST_F(PortalBus, WithoutAPortalTheAnswerIsAnError)
{
    start("");
    auto answer = request_screen_capture(ScreenCaptureOptions{}).take_within(10s);
    ASSERT_TRUE(answer) << "the request must answer, not hang";
    ASSERT_FALSE(*answer);
    EXPECT_NE(answer->error().find("CreateSession failed"), std::string::npos) << answer->error();
}

TEST(RememberedChoice, IsKeptInAPrivateFileAndForgottenWithIt)
{
    auto const file = fs::temp_directory_path() / ("screen-choice-test-" + std::to_string(getpid()));
    fs::remove(file);
    orvo_ui::capture::keep_choices_in(file);
    EXPECT_EQ(orvo_ui::capture::remembered_choice(), std::nullopt);
    orvo_ui::capture::remember_choice("token-a");
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    orvo_ui::capture::keep_choices_in(std::nullopt); // a later run reads it back
    orvo_ui::capture::keep_choices_in(file);
    EXPECT_EQ(orvo_ui::capture::remembered_choice(), "token-a");
    orvo_ui::capture::remember_choice(std::nullopt);
    EXPECT_FALSE(fs::exists(file));
    orvo_ui::capture::keep_choices_in(std::nullopt);
}

} // namespace
