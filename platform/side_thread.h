// Threads for short work beside the calling thread, on another processor.
#pragma once

#include <pthread.h>
#include <sched.h>

#include <optional>
#include <thread>
#include <utility>

namespace kv {

// The processors the calling thread may use, less `cpu`; nothing when it may not use `cpu` or may
// use no other.
inline std::optional<cpu_set_t> processors_besides(int cpu) {
  cpu_set_t allowed;
  if (cpu < 0 || sched_getaffinity(0, sizeof allowed, &allowed) != 0 || !CPU_ISSET(cpu, &allowed)) return {};
  CPU_CLR(cpu, &allowed);
  if (CPU_COUNT(&allowed) == 0) return {};
  return allowed;
}

// Some schedulers (virtual machines' among them) start a thread on its creator's processor and keep
// it there for several milliseconds, so work that takes a few shares that processor with its
// creator instead of running beside it. A side thread leaves its creator's processor for any other
// the process may use; with no other, it stays.
template <class Work>
std::jthread side_thread(Work work) {
  const std::optional<cpu_set_t> others = processors_besides(sched_getcpu());
  std::jthread thread([others, work = std::move(work)]() mutable {
    if (others) sched_setaffinity(0, sizeof *others, &*others);  // should it run before its creator moved it
    work();
  });
  // Moved by its creator, it runs elsewhere at once; waiting to move itself, it may wait for the
  // creator's processor.
  if (others) pthread_setaffinity_np(thread.native_handle(), sizeof *others, &*others);
  return thread;
}

}  // namespace kv
