#pragma once

// The fixed states screenshot scenarios put a fresh ChatApp into
// (ChatApp::apply_scenario and ChatApp::preload_images live in scenarios.cpp).

#include "app/flap.h"

#include <optional>
#include <string>
#include <string_view>

namespace chat {

// A flap pinned open or closed for a shot; `shown` also places its progress there.
void force_flap(Flap& flap, bool open, bool shown);

// A call a scenario starts: joined by the first sync, once the document exists.
struct ScenarioCall {
    std::string channel;
    bool expanded = false;
    bool sharing = false;
};

// The n of "floating-call-collapse-" + n: ASCII digits with an optional "+",
// at most 16 bits; none for anything else.
std::optional<unsigned> collapse_scenario_number(std::string_view name);

} // namespace chat
