// Starting programs: detached as the Windows shell would, or a helper whose output is read.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <thread>

#include "platform/services.h"
#include "platform/spawn.h"

extern char** environ;

namespace kv {

namespace {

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

CleanSpawn::CleanSpawn() {
  if (posix_spawnattr_init(&attributes) != 0) return;
  ok = true;
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
}

CleanSpawn::~CleanSpawn() {
  if (ok) posix_spawnattr_destroy(&attributes);
}

std::vector<char*> argv_of(std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return argv;
}

// Starts words[0] with clean attributes and this process's environment; 0 when it started.
int spawn_clean(pid_t& child, std::vector<std::string>& words, const posix_spawn_file_actions_t* actions) {
  std::vector<char*> argv = argv_of(words);
  CleanSpawn start;
  if (!start.ok) return -1;
  return posix_spawnp(&child, argv[0], actions, &start.attributes, argv.data(), environ);
}

}  // namespace

bool spawn_detached(std::vector<std::string> words) {
  if (words.empty() || words[0].empty()) return false;
  pid_t child = 0;
  if (spawn_clean(child, words, nullptr) != 0) return false;
  // A waiter per child instead of a process-wide SIGCHLD setting, which
  // would break anyone else's waitpid.
  try {
    std::thread([child] {
      while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
    }).detach();
  } catch (...) {}
  return true;
}

bool is_executable_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

namespace {

long milliseconds_now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

}  // namespace

std::optional<std::string> output_of(std::vector<std::string> words, int timeout_ms) {
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int error = spawn_clean(child, words, &actions);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  if (error != 0) {
    ::close(pipe_ends[0]);
    return std::nullopt;
  }

  std::string text;
  bool finished = false;
  const long deadline = milliseconds_now() + timeout_ms;
  for (;;) {
    const long left = deadline - milliseconds_now();
    if (left <= 0) break;
    pollfd p{pipe_ends[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[4096];
    const ssize_t n = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      finished = true;
      break;
    }
    if (text.size() < 65536) text.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipe_ends[0]);
  if (!finished) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

namespace {

class SpawnProcesses : public ProcessService {
 public:
  bool launch(const std::string& path) override {
    if (!is_executable_file(path)) return false;
    return spawn_detached({path});
  }
};

}  // namespace

std::shared_ptr<ProcessService> make_process_service() { return std::make_shared<SpawnProcesses>(); }

}  // namespace kv
