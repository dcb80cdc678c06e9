// Starting other programs without a shell: the words are the program and its
// arguments as they stand, never split or expanded.
#pragma once

#include <spawn.h>

#include <string>
#include <vector>

namespace kv {

// Spawn attributes for a program that starts clean: its own session, default
// signal handling and nothing blocked, whatever this process has set up.
struct CleanSpawn {
  posix_spawnattr_t attributes;
  bool ok = false;
  CleanSpawn();
  ~CleanSpawn();
  CleanSpawn(const CleanSpawn&) = delete;
  CleanSpawn& operator=(const CleanSpawn&) = delete;
};

// argv-style pointers into `words`, ending with a null pointer.
std::vector<char*> argv_of(std::vector<std::string>& words);

// Starts words[0] (looked up on PATH when it holds no slash) with the other
// words as its arguments, without waiting; false when it cannot be started.
bool spawn_detached(std::vector<std::string> words);

}  // namespace kv
