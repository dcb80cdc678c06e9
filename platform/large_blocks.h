// glibc raises its threshold for giving a block its own mapping to the size of each such block freed,
// so after a long text or a large picture has come and gone the next ones are carved from the heap,
// which then keeps their room: a hostile clipboard would leave the program bigger and bigger.
#pragma once

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace kv {

// Blocks of 128 KiB and more (the default) keep their own mappings, given back whole when freed.
inline void give_large_blocks_back() { mallopt(M_MMAP_THRESHOLD, 128 * 1024); }

// What the process has resident now, in KiB; 0 where Linux does not say.
inline long resident_kib() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace kv
