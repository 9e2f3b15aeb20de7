#include "private_desktop.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace chat::testing {

namespace {

PrivateDesktop desktop;

class PrivateDesktopEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "chat-desktop-XXXXXX").string();
        desktop.root = ::mkdtemp(pattern.data());
        desktop.home = desktop.root / "home";
        desktop.data = desktop.root / "data";
        desktop.config = desktop.root / "config";
        desktop.cache = desktop.root / "cache";
        for (auto const* dir : {&desktop.home, &desktop.data, &desktop.config, &desktop.cache})
            std::filesystem::create_directories(*dir);
        ::setenv("HOME", desktop.home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", desktop.data.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", desktop.config.c_str(), 1);
        ::setenv("XDG_CACHE_HOME", desktop.cache.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(desktop.root); }
};

[[maybe_unused]] auto* const registered = ::testing::AddGlobalTestEnvironment(new PrivateDesktopEnvironment);

} // namespace

PrivateDesktop const& private_desktop() { return desktop; }

} // namespace chat::testing
