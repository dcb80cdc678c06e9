// The desktop's D-Bus session bus, asked in a way that can give up: a bus that takes a connection and
// never answers would hold Qt's first use of it (the accessibility bridge, the tray) forever.
#pragma once

#include <string>
#include <string_view>

namespace kv {

// Whether the bus at a D-Bus address (unix:path or unix:abstract entries, tried in order) lets us in
// and answers Hello, all within `limit_ms` milliseconds.
bool session_bus_answers(std::string_view address, int limit_ms);

// Run first in main, before any thread starts and before Qt: it changes the environment. When the
// session bus does not answer within a second, or there is none, Qt is kept from it (no autolaunch of
// a bus of our own, accessibility off, the tray without D-Bus). Returns the line to say, or "".
std::string keep_off_a_silent_session_bus();

}  // namespace kv
