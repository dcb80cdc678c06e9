/*
 * Reads settings bytes at a given offset by calling pread directly.
 */
#include "platform/settings_read.h"

#include <unistd.h>

namespace kv {

ssize_t read_settings_at(int fd, char* buffer, std::size_t size, std::uint64_t at) {
  // pread leaves the descriptor's own file offset where it was.
  return ::pread(fd, buffer, size, static_cast<off_t>(at));
}

}  // namespace kv
