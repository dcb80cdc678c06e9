// How the settings file's bytes are read. In a file of its own, so that a test can put its own
// in its place when it links, and stand between the reads.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace kv {

// pread: up to `size` bytes of `fd` from `at`.
ssize_t read_settings_at(int fd, char* buffer, std::size_t size, std::uint64_t at);

}  // namespace kv
