// Starting other programs without a shell: the words are the program and its
// arguments as they stand, never split or expanded.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

// Starts programs that go on by themselves, each in a session of its own, and reaps each as it
// ends on one thread, made by the first launch. Its owner going stops and joins that thread: a
// program still running is neither waited for nor killed, it is the user's, and the system
// reaps it once we are gone.
class Launcher {
 public:
  Launcher();
  ~Launcher();
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;
  // Starts words[0] (looked up on PATH when it holds no slash) with the other
  // words as its arguments, without waiting; false when it cannot be started.
  bool launch(std::vector<std::string> words);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Programs launched from here on get the environment as it is now, whatever this process changes in its
// own later (the session bus it goes without, Qt's settings); helpers run for their output get ours. Run
// first in main, before any thread starts: it is built once then, and only read after. With false,
// launched programs get the process's own again.
void keep_environment_for_programs(bool keep = true);

// A plain file this user may run.
bool is_executable_file(const std::string& path);

// Runs a helper program with this process's own environment and gives what it printed; none when it fails
// or hangs.
std::optional<std::string> output_of(std::vector<std::string> words, int timeout_ms);

}  // namespace kv
