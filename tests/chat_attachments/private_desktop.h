#pragma once

// The suite runs in a desktop of its own: home, data, configuration and cache
// directories under one temporary root, set before anything asks GLib where
// they are (it answers once per process). Nothing reaches the user's Downloads
// or cache, and applications are looked up only where the tests put them.

#include <filesystem>

namespace chat::testing {

struct PrivateDesktop {
    std::filesystem::path root;
    std::filesystem::path home;
    std::filesystem::path data;   // XDG_DATA_HOME: "applications" holds handlers
    std::filesystem::path config; // XDG_CONFIG_HOME: "mimeapps.list" picks them
    std::filesystem::path cache;  // XDG_CACHE_HOME
};

PrivateDesktop const& private_desktop();

} // namespace chat::testing
