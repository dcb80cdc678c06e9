// A window property of ours that another program wrote, read in calls of XGetWindowProperty's kind:
// the program may rewrite it between any two of them, so each call is checked against the first look
// and only what the first look found is taken. Apart from Xlib, for the tests.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace kv::qt {

// What one call handed over, as XGetWindowProperty tells it.
struct PropertyAnswer {
  bool success = false;
  unsigned long type = 0;  // 0: there is no such property
  int format = 0;
  unsigned long items = 0, after = 0;
  const unsigned char* data = nullptr;  // `items` of the format: bytes, shorts, or longs for 32
};
// The property from `offset` on, at most `length` of it, both in 32-bit units. What an answer
// points at lives until the next call.
using PropertyCall = std::function<PropertyAnswer(long offset, long length)>;

struct Property {
  unsigned long type = 0;
  int format = 0;
  std::string bytes;     // 32-bit items as the longs Xlib hands out
  std::size_t sent = 0;  // as the server holds it
};

// read: all the first look found (none at all: type 0). too_long: it held more than `room` bytes at
// the first look, and nothing was read. changed: a call failed, or found another type or format, or
// less than the first look; nothing is kept.
enum class PropertyRead { read, too_long, changed };
PropertyRead read_property(const PropertyCall& call, std::size_t room, Property& p);

}  // namespace kv::qt
