// Starting a program the way the Windows shell would: detached, no waiting.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>

#include "platform/services.h"

extern char** environ;

namespace kv {
namespace {

class SpawnProcesses : public ProcessService {
 public:
  bool launch(const std::string& path) override {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || ::access(path.c_str(), X_OK) != 0) return false;

    // The new program starts clean: its own session, default signal handling
    // and nothing blocked, whatever this process has set up.
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return false;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    std::string argument0 = path;
    char* argv[] = {argument0.data(), nullptr};
    pid_t child = 0;
    const int error = posix_spawn(&child, path.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) return false;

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
};

}  // namespace

std::shared_ptr<ProcessService> make_process_service() { return std::make_shared<SpawnProcesses>(); }

}  // namespace kv
