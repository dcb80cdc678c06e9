// The desktop's D-Bus session bus, asked in a way that can give up: a bus that takes a connection and
// never answers would hold Qt's first use of it (the accessibility bridge, the tray) forever.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv {

// What one entry of a session bus address did when asked as libdbus connects to it.
enum class BusFate {
  answered,     // a bus: libdbus stops here
  silent,       // took the connection, or left it pending, and said nothing in its time
  closed,       // took the connection and closed it unanswered
  refused,      // no connection (refused, no such socket, a value libdbus rejects): libdbus moves on at once
  unasked,      // a kind we cannot ask (nonce-tcp, unixexec, ...)
  disabled,     // "disabled:", which names no bus
  not_reached,  // after the one that answered
};

struct BusEntry {
  std::string text;  // as given
  BusFate fate;
  std::string why;  // what the system said of a refused one
};

struct SessionBusWalk {
  std::vector<BusEntry> entries;  // empty when libdbus cannot read the address

  bool answered() const;
  // The entries to go on with, as given and in order: all but the silent and closed ones, each of
  // which would stop libdbus short of the next.
  std::string address() const;
};

// Asks the entries of a D-Bus address in order, each within `limit_ms` milliseconds of its own, until
// one answers: unix:path=, unix:abstract= and tcp: entries, a tcp host's every address in the
// resolver's order. A bus that answers our AUTH at all is alive; one that lets us in must also answer
// Hello.
SessionBusWalk walk_session_bus(std::string_view address, int limit_ms);

// Run first in main, before any thread starts and before Qt: it changes the environment. Entries of
// the session bus address that stay silent for a second are left out of it, so that libdbus reaches
// the first that answers; when none answers, or there is no bus, Qt is kept from it (no autolaunch of
// a bus of our own, accessibility off, the tray without D-Bus). Returns the line to say, or "".
std::string keep_off_a_silent_session_bus();

}  // namespace kv
