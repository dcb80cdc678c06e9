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

bool replace_file_with(const std::string& path, std::optional<unsigned> mode, const std::function<bool(int)>& fill) {
  const std::filesystem::path target(path);
  const std::string name = target.filename().string();
  if (name.empty() || name == "." || name == "..") return false;
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  // Exclusive and not following links: nothing that is already there gets written.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = fresh_name(name);
    fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  bool ok = fd >= 0;
  if (ok) {
    ok = fill(fd) && (!mode || ::fchmod(fd, *mode) == 0);
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // The name now points at the new file; a program still running keeps the old one.
    ok = ok && ::renameat(dir, temp.c_str(), dir, name.c_str()) == 0;
    if (!ok) ::unlinkat(dir, temp.c_str(), 0);
  }
  ::close(dir);
  return ok;
}

bool replace_file_bytes(const Text& path, const ByteBlock& bytes, bool runnable) {
  return replace_file_with(native_path(path), runnable ? 0755 : 0644, [&](int fd) {
    return write_all(fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  });
}

}  // namespace kv
