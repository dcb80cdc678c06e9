// glibc raises its threshold for giving a block its own mapping to the size of each such block freed,
// so after a long text or a large picture has come and gone the next ones are carved from the heap,
// which then keeps their room: a hostile clipboard would leave the program bigger and bigger.
#pragma once

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>

namespace kv {

// Blocks of 128 KiB and more (the default) keep their own mappings, given back whole when freed.
inline void give_large_blocks_back() { mallopt(M_MMAP_THRESHOLD, 128 * 1024); }

// What the process has resident now, in KiB; 0 where Linux does not say. Read without stdio, whose
// first use cost the start some 60 KiB of peak memory.
inline long resident_kib() {
  char text[128];
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return 0;
  text[n] = '\0';
  char* resident = nullptr;
  std::strtol(text, &resident, 10);  // the size, then what is resident
  return std::strtol(resident, nullptr, 10) * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace kv
