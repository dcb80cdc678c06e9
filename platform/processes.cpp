// Starting programs: detached as the Windows shell would, or a helper whose output is read.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/services.h"
#include "platform/spawn.h"

extern char** environ;

namespace kv {

namespace {

// The environment kept for programs; null: this process's own.
char** kept_environment = nullptr;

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

// Starts words[0] with clean attributes and the given environment; 0 when it started.
int spawn_clean(pid_t& child, std::vector<std::string>& words, const posix_spawn_file_actions_t* actions,
                char* const* environment) {
  std::vector<char*> argv = argv_of(words);
  CleanSpawn start;
  if (!start.ok) return -1;
  return posix_spawnp(&child, argv[0], actions, &start.attributes, argv.data(), environment);
}

}  // namespace

void keep_environment_for_programs(bool keep) {
  static std::vector<std::string> texts;
  static std::vector<char*> pointers;
  kept_environment = nullptr;
  texts.clear();
  pointers.clear();
  if (!keep) return;
  for (char** e = environ; e && *e; ++e) texts.emplace_back(*e);
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  kept_environment = pointers.data();
}

namespace {

struct Child {
  pid_t pid = 0;
  int pidfd = -1;  // readable once it has ended; -1 where the kernel has none: it is then polled
};

}  // namespace

struct Launcher::State {
  std::mutex lock;
  std::vector<Child> running;
  bool stopping = false;
  int wake = -1;  // an eventfd: a new child, or stop
  std::thread reaper;

  void reap_ended() {
    std::lock_guard guard(lock);
    std::erase_if(running, [](const Child& child) {
      const pid_t reaped = ::waitpid(child.pid, nullptr, WNOHANG);
      if (reaped == 0 || (reaped < 0 && errno == EINTR)) return false;
      if (child.pidfd >= 0) ::close(child.pidfd);
      return true;
    });
  }

  void run() {
    for (;;) {
      std::vector<pollfd> waits{{wake, POLLIN, 0}};
      bool polled = false;
      {
        std::lock_guard guard(lock);
        if (stopping) return;
        for (const Child& child : running) {
          if (child.pidfd >= 0)
            waits.push_back({child.pidfd, POLLIN, 0});
          else
            polled = true;
        }
      }
      if (::poll(waits.data(), waits.size(), polled ? 200 : -1) < 0 && errno != EINTR) return;
      if (waits[0].revents & POLLIN) {
        std::uint64_t count = 0;
        const ssize_t drained = ::read(wake, &count, sizeof count);
        static_cast<void>(drained);
      }
      reap_ended();
    }
  }

  void signal() const {
    const std::uint64_t one = 1;
    const ssize_t written = ::write(wake, &one, sizeof one);
    static_cast<void>(written);
  }
};

Launcher::Launcher() : state_(std::make_unique<State>()) {}

Launcher::~Launcher() {
  {
    std::lock_guard guard(state_->lock);
    state_->stopping = true;
  }
  if (state_->reaper.joinable()) {
    state_->signal();
    state_->reaper.join();
  }
  state_->reap_ended();
  for (const Child& child : state_->running)
    if (child.pidfd >= 0) ::close(child.pidfd);
  if (state_->wake >= 0) ::close(state_->wake);
}

bool Launcher::launch(std::vector<std::string> words) {
  if (words.empty() || words[0].empty()) return false;
  pid_t pid = 0;
  if (spawn_clean(pid, words, nullptr, kept_environment ? kept_environment : environ) != 0) return false;
  // A reaper per launcher instead of a process-wide SIGCHLD setting, which would break anyone
  // else's waitpid. Without a thread the child is reaped by the next launch, or by the system.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  bool reaping = false;
  {
    std::lock_guard guard(state_->lock);
    state_->running.push_back({pid, pidfd});
    if (!state_->reaper.joinable()) {
      if (state_->wake < 0) state_->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
      if (state_->wake >= 0) try {
          state_->reaper = std::thread([state = state_.get()] { state->run(); });
        } catch (...) {}
    }
    reaping = state_->reaper.joinable();
  }
  if (reaping)
    state_->signal();
  else
    state_->reap_ended();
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
  // Ours, not the user's: a helper run for an answer goes without the bus we gave up, as we do. Given a deaf
  // one, xdg-mime's dbus-send would outwait the answer; given none, it would start one that outlives us.
  const int error = spawn_clean(child, words, &actions, environ);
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
    return launcher_.launch({path});
  }

 private:
  Launcher launcher_;
};

}  // namespace

std::shared_ptr<ProcessService> make_process_service() { return std::make_shared<SpawnProcesses>(); }

}  // namespace kv
