// Replacing a file whole: a new file beside it, renamed over it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "platform/services.h"

namespace kv {
namespace {

std::string fresh_name(const std::string& name) {
  static std::mt19937_64 numbers{std::random_device{}()};
  return "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(numbers() % 1000000007u);
}

}  // namespace

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

int create_fresh_file(int dir, const std::string& name, unsigned mode, std::string& made) {
  // Exclusive and not following links: nothing that is already there gets written.
  for (int attempt = 0; attempt < 16; ++attempt) {
    made = fresh_name(name);
    const int fd = ::openat(dir, made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool replace_file_at(int dir, const std::string& name, std::optional<unsigned> mode,
                     const std::function<bool(int)>& fill) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return false;
  std::string temp;
  const int fd = create_fresh_file(dir, name, mode ? 0600 : 0666, temp);
  if (fd < 0) return false;
  bool ok = fill(fd) && (!mode || ::fchmod(fd, *mode) == 0);
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  // The name now points at the new file; a program still running keeps the old one.
  ok = ok && ::renameat(dir, temp.c_str(), dir, name.c_str()) == 0;
  if (!ok) ::unlinkat(dir, temp.c_str(), 0);
  return ok;
}

bool replace_file_bytes(const Text& path, const ByteBlock& bytes, bool runnable) {
  const std::filesystem::path target(native_path(path));
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  const bool ok = replace_file_at(dir, target.filename().string(), runnable ? 0755 : 0644, [&](int fd) {
    return write_all(fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  });
  ::close(dir);
  return ok;
}

}  // namespace kv
