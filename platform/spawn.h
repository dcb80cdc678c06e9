// Starting other programs without a shell: the words are the program and its
// arguments as they stand, never split or expanded.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kv {

// Starts words[0] (looked up on PATH when it holds no slash) with the other
// words as its arguments, without waiting; false when it cannot be started.
bool spawn_detached(std::vector<std::string> words);

// A plain file this user may run.
bool is_executable_file(const std::string& path);

// Runs a helper program and gives what it printed; none when it fails or hangs.
std::optional<std::string> output_of(std::vector<std::string> words, int timeout_ms);

}  // namespace kv
