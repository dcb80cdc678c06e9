#include "platform/qt/x_property.h"

#include <algorithm>

namespace kv::qt {

PropertyRead read_property(const PropertyCall& call, std::size_t room, Property& p) {
  p = {};
  const PropertyAnswer first = call(0, 0);
  if (!first.success) return PropertyRead::changed;
  if (first.type == 0) return PropertyRead::read;
  if (first.format != 8 && first.format != 16 && first.format != 32) return PropertyRead::changed;
  if (first.after > room) return PropertyRead::too_long;
  const std::size_t width = static_cast<std::size_t>(first.format) / 8;  // on the server
  if (first.after % width != 0) return PropertyRead::changed;
  const std::size_t unit = first.format == 32 ? sizeof(long) : width;  // as Xlib hands it out
  p.type = first.type;
  p.format = first.format;
  p.sent = first.after;
  p.bytes.reserve(p.sent / width * unit);
  constexpr std::size_t piece = std::size_t{1} << 20;
  for (std::size_t got = 0; got < p.sent;) {
    const std::size_t wanted = std::min(piece, p.sent - got);
    const PropertyAnswer a = call(static_cast<long>(got / 4), static_cast<long>((wanted + 3) / 4));
    // What was appended since the first look is left; less than it found, or another kind, is
    // another text than the one it measured.
    if (!a.success || a.type != p.type || a.format != p.format || !a.data || a.items < wanted / width) {
      p = {};
      return PropertyRead::changed;
    }
    p.bytes.append(reinterpret_cast<const char*>(a.data), wanted / width * unit);
    got += wanted;
  }
  return PropertyRead::read;
}

}  // namespace kv::qt
