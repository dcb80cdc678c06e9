// The process's resident memory as Linux tells it, for the tests that bound what texts cost.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kv::test {

// A line of /proc/self/status in KiB: "VmRSS:", "VmHWM:".
inline long status_kib(const char* name) {
  long kib = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, name, std::strlen(name)) == 0) kib = std::atol(line + std::strlen(name) + 1);
    std::fclose(f);
  }
  return kib;
}

// The peak resident memory (VmHWM) starts again from what is resident now.
inline void reset_peak() {
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

}  // namespace kv::test
