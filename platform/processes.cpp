// Starting a program the way the Windows shell would: detached, no waiting.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>

#include "platform/services.h"
#include "platform/spawn.h"

extern char** environ;

namespace kv {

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

bool spawn_detached(std::vector<std::string> words) {
  if (words.empty() || words[0].empty()) return false;
  std::vector<char*> argv = argv_of(words);
  CleanSpawn start;
  pid_t child = 0;
  if (!start.ok || posix_spawnp(&child, argv[0], nullptr, &start.attributes, argv.data(), environ) != 0) return false;
  // A waiter per child instead of a process-wide SIGCHLD setting, which
  // would break anyone else's waitpid.
  try {
    std::thread([child] {
      while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (...) {
  }
  return true;
}

namespace {

class SpawnProcesses : public ProcessService {
 public:
  bool launch(const std::string& path) override {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || ::access(path.c_str(), X_OK) != 0) return false;
    return spawn_detached({path});
  }
};

}  // namespace

std::shared_ptr<ProcessService> make_process_service() { return std::make_shared<SpawnProcesses>(); }

}  // namespace kv
