// read_settings_at as the program has it, and a hook that a test may put before it. Linked into a
// test program, this definition is taken and the program's own is never pulled from its library.
#include "tests/platform/settings_read_seam.h"

#include <unistd.h>

#include <utility>

#include "platform/settings_read.h"

namespace kv {
namespace {

test::SettingsReadHook& hook() {
  static test::SettingsReadHook installed;
  return installed;
}

}  // namespace

void test::set_settings_read_hook(SettingsReadHook replacement) { hook() = std::move(replacement); }

ssize_t read_settings_at(int fd, char* buffer, std::size_t size, std::uint64_t at) {
  if (hook()) hook()(fd, at);
  return ::pread(fd, buffer, size, static_cast<off_t>(at));
}

}  // namespace kv
