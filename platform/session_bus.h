// The desktop's D-Bus session bus, asked in a way that can give up: a bus that takes a connection and
// never answers would hold Qt's first use of it (the accessibility bridge, the tray) forever.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct addrinfo;

namespace kv {

// What one entry of a session bus address did when asked as libdbus connects to it.
enum class BusFate {
  answered,     // a bus: libdbus stops here
  silent,       // took the connection, or left it or its host's lookup pending, and said nothing in its time
  closed,       // took the connection and closed it unanswered
  refused,      // no connection (refused, no such socket, a value libdbus rejects): libdbus moves on at once
  unasked,      // a kind libdbus runs or starts itself (unixexec, autolaunch, ...)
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

// getaddrinfo's shape: the resolver a tcp host's name goes to.
using HostLookup = int (*)(const char* host, const char* port, const addrinfo* hints, addrinfo** found);

// Asks the entries of a D-Bus address side by side, each within `limit_ms` milliseconds of its own start,
// and judges them in libdbus's order: the first that answers is the bus, the ones after it are not
// reached. unix:path=, unix:abstract=, tcp: and nonce-tcp: entries are asked, a tcp host's every address
// in the resolver's order. A host's name is looked up by `look_up` (getaddrinfo when null) in a process
// of its own, ended when the entry's time is up. A bus that answers our AUTH at all is alive; one that
// lets us in must also answer Hello.
SessionBusWalk walk_session_bus(std::string_view address, int limit_ms, HostLookup look_up = nullptr);

// Run first in main, before any thread starts and before Qt: it changes the environment. Entries of
// the session bus address that stay silent for a second are left out of it, so that libdbus reaches
// the first that answers; when none answers, or there is no bus libdbus would use, Qt is kept from it
// (no autolaunch of a bus of our own, accessibility off, the tray without D-Bus). Programs started for
// the user get the environment as it was (keep_environment_for_programs). Returns the line to say, or "".
std::string keep_off_a_silent_session_bus();

}  // namespace kv
