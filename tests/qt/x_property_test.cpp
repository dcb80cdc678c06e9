/*
 * Checks read_property against Server, which answers reads as XGetWindowProperty does while the
 * property it holds may change from one call to the next, as each case's list of Held states says.
 * Every case starts from leftover bytes, then checks the outcome and the size reported sent. A
 * successful read must match the server's offset-dependent byte pattern. A too-long property must
 * be judged from the first call alone.
 */
#include "platform/qt/x_property.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace kv::qt {
namespace {

// Held's type 0 means no property, so both types are nonzero.
constexpr unsigned long atom = 4, utf8_string = 300;  // XA_ATOM and some interned type
constexpr std::size_t mib = std::size_t{1} << 20;

// The property as the server holds it at one call: `size` bytes of the format, or none (type 0).
struct Held {
  unsigned long type = 0;
  int format = 8;
  std::size_t size = 0;
  bool fails = false;  // the call fails
};

// Each byte depends only on its offset in the property, so pieces read at any offsets join into
// server_bytes(0, n); for example, from 27 starts at 'b'.
std::string server_bytes(std::size_t from, std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (from + i) % 26);
  return s;
}

// Answers as XGetWindowProperty does, the property held as `at[call]` (the last one from there on);
// the data in room of exactly what the answer tells, as Xlib makes it.
class Server {
 public:
  explicit Server(std::vector<Held> at) : at_(std::move(at)) {}
  PropertyAnswer operator()(long offset, long length) {
    // Calls past the end of the list keep seeing the last state, so a single entry describes a
    // property that never changes.
    const Held& h = at_[std::min(calls_++, at_.size() - 1)];
    if (h.fails || h.type == 0) return {.success = !h.fails};
    // Offset and length count 4-byte units, as XGetWindowProperty's do: length 2 at offset 3 asks
    // for bytes 12 to 19, cut to what remains.
    const std::size_t from = static_cast<std::size_t>(offset) * 4;
    if (from > h.size) return {};
    const std::size_t n = std::min(static_cast<std::size_t>(length) * 4, h.size - from);
    const std::size_t width = static_cast<std::size_t>(h.format) / 8, items = n / width;
    const std::string bytes = server_bytes(from, n);
    // Format-32 items come back as longs, as Xlib hands them; each long holds the first of its 4
    // bytes, so item i is 'a' + 4i % 26.
    if (h.format == 32) {
      std::vector<long> longs(items);
      for (std::size_t i = 0; i < items; ++i) longs[i] = static_cast<unsigned char>(bytes[i * 4]);
      data_.assign(reinterpret_cast<const char*>(longs.data()), reinterpret_cast<const char*>(longs.data() + items));
    } else {
      data_.assign(bytes.begin(), bytes.end());
    }
    // data points into data_, which the next call overwrites; after counts the bytes still held
    // past this piece.
    return {.success = true,
            .type = h.type,
            .format = h.format,
            .items = items,
            .after = h.size - from - n,
            .data = reinterpret_cast<const unsigned char*>(data_.data())};
  }
  std::size_t calls() const { return calls_; }

 private:
  std::vector<Held> at_;
  std::vector<char> data_;
  std::size_t calls_ = 0;
};

TEST(ReadProperty, TakesWhatTheFirstLookFoundOrNothing) {
  const Held none{}, failing{.fails = true};
  const Held text{.type = utf8_string, .size = 10}, long_text{.type = utf8_string, .size = 2 * mib + 3};
  const Held atoms{.type = atom, .format = 32, .size = 4 * mib};
  struct Case {
    const char* what;
    std::vector<Held> at;
    std::size_t room;
    PropertyRead read;
    std::size_t sent;  // and the bytes: those of the first look
  } const cases[] = {
      {"text in one call", {text}, mib, PropertyRead::read, 10},
      {"a long text in calls of a MiB", {long_text}, 4 * mib, PropertyRead::read, 2 * mib + 3},
      {"32-bit items as longs", {atoms}, 4 * mib, PropertyRead::read, 4 * mib},
      {"exactly the room", {long_text}, 2 * mib + 3, PropertyRead::read, 2 * mib + 3},
      {"none", {none}, mib, PropertyRead::read, 0},
      {"empty", {{.type = utf8_string}}, mib, PropertyRead::read, 0},
      {"more than the room", {long_text}, 2 * mib + 2, PropertyRead::too_long, 0},
      // Appended after the first look: what was there is read, what came is left.
      {"appended after the first look", {text, {.type = utf8_string, .size = 64 * mib}}, mib, PropertyRead::read, 10},
      {"appended between two calls",
       {long_text, long_text, {.type = utf8_string, .size = 200 * mib}},
       4 * mib,
       PropertyRead::read,
       2 * mib + 3},
      // Rewritten in another format, type or size: what was measured is no longer there.
      {"32-bit items, then bytes", {atoms, {.type = atom, .size = 4 * mib}}, 64 * mib, PropertyRead::changed, 0},
      {"bytes, then 32-bit items",
       {long_text, {.type = utf8_string, .format = 32, .size = 4 * mib}},
       64 * mib,
       PropertyRead::changed,
       0},
      {"another type", {long_text, long_text, {.type = atom, .size = 4 * mib}}, 4 * mib, PropertyRead::changed, 0},
      {"shorter", {long_text, long_text, {.type = utf8_string, .size = mib + 5}}, 4 * mib, PropertyRead::changed, 0},
      {"deleted", {long_text, none}, 4 * mib, PropertyRead::changed, 0},
      {"a call fails", {long_text, long_text, failing}, 4 * mib, PropertyRead::changed, 0},
      {"the first look fails", {failing}, 4 * mib, PropertyRead::changed, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Server server(c.at);
    Property p;
    // The leftover bytes show that every outcome other than a nonempty read leaves bytes empty.
    p.bytes = "left from before";
    EXPECT_EQ(read_property(std::ref(server), c.room, p), c.read);
    EXPECT_EQ(p.sent, c.sent);
    // The first look already tells the whole size, so too_long must be decided without a second
    // call.
    if (c.read == PropertyRead::too_long) { EXPECT_EQ(server.calls(), 1U); }
    if (c.read != PropertyRead::read || c.sent == 0) {
      EXPECT_TRUE(p.bytes.empty());
      continue;
    }
    // Type and format are those of the first look, even where later states differ.
    EXPECT_EQ(p.type, c.at[0].type);
    EXPECT_EQ(p.format, c.at[0].format);
    if (p.format == 8) {
      EXPECT_TRUE(p.bytes == server_bytes(0, c.sent));
      continue;
    }
    // Each 4 bytes of a format-32 property arrive as one long: 4 MiB gives 1 Mi longs, 8 MiB where
    // long has 8 bytes.
    ASSERT_EQ(p.bytes.size(), c.sent / 4 * sizeof(long));
    std::vector<long> longs(c.sent / 4);
    std::memcpy(longs.data(), p.bytes.data(), p.bytes.size());
    // i * 4 % 26 groups as (i * 4) % 26: item 7 is 'a' + 2, which is 'c'.
    for (std::size_t i = 0; i < longs.size(); ++i) ASSERT_EQ(longs[i], static_cast<long>('a' + i * 4 % 26)) << i;
  }
}

}  // namespace
}  // namespace kv::qt
