// Threads for short work beside the calling thread, on another processor.
#pragma once

#include <sched.h>

#include <thread>
#include <utility>

namespace kv {

// Some schedulers (virtual machines' among them) start a thread on its creator's processor and keep
// it there for several milliseconds, so work that takes a few shares that processor with its
// creator instead of running beside it. The thread leaves its creator's processor for any other the
// process may use; with no other, it stays.
inline void leave_processor(int cpu) {
  cpu_set_t allowed;
  if (cpu < 0 || sched_getaffinity(0, sizeof allowed, &allowed) != 0 || !CPU_ISSET(cpu, &allowed)) return;
  CPU_CLR(cpu, &allowed);
  if (CPU_COUNT(&allowed) > 0) sched_setaffinity(0, sizeof allowed, &allowed);
}

template <class Work>
std::jthread side_thread(Work work) {
  return std::jthread([cpu = sched_getcpu(), work = std::move(work)]() mutable {
    leave_processor(cpu);
    work();
  });
}

}  // namespace kv
