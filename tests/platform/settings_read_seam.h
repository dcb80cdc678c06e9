// Tests stand between the settings file and its reader: a test program linked with
// settings_read_seam.cpp has that file's read_settings_at in place of the program's.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace kv::test {

// Runs before each read of the settings file, with its descriptor and where the read starts.
using SettingsReadHook = std::function<void(int fd, std::uint64_t at)>;
void set_settings_read_hook(SettingsReadHook hook);

class ScopedSettingsRead {
 public:
  explicit ScopedSettingsRead(SettingsReadHook hook) { set_settings_read_hook(std::move(hook)); }
  ~ScopedSettingsRead() { set_settings_read_hook(nullptr); }
  ScopedSettingsRead(const ScopedSettingsRead&) = delete;
  ScopedSettingsRead& operator=(const ScopedSettingsRead&) = delete;
};

}  // namespace kv::test
