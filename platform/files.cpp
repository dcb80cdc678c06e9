// Replacing a file whole: a new file beside it, renamed over it. Writing a new file whole
// under a name nothing has. Fresh hidden files and folders, and the sweep of those a
// killed program left.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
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

// Whether fresh_name could have made `entry`: ".name.digits.digits".
bool is_fresh_name(std::string_view entry) {
  const auto digits_at_end = [&entry] {
    const std::size_t dot = entry.find_last_of('.');
    if (dot == std::string_view::npos || dot + 1 == entry.size()) return false;
    for (const char c : entry.substr(dot + 1))
      if (c < '0' || c > '9') return false;
    entry = entry.substr(0, dot);
    return true;
  };
  return entry.size() > 1 && entry[0] == '.' && digits_at_end() && digits_at_end() && entry.size() > 1;
}

// Empties a folder of ours one level deep (empty folders in it go too) and removes it; what is
// inside is never followed.
void remove_fresh_folder(int dir, const char* name, const struct stat& seen) {
  const int inner = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (inner < 0) return;
  struct stat opened {};
  DIR* entries = nullptr;
  if (::fstat(inner, &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino ||
      !(entries = ::fdopendir(inner))) {
    ::close(inner);
    return;
  }
  while (const dirent* e = ::readdir(entries)) {
    const std::string_view entry = e->d_name;
    if (entry != "." && entry != ".." && ::unlinkat(inner, e->d_name, 0) != 0 && errno == EISDIR)
      ::unlinkat(inner, e->d_name, AT_REMOVEDIR);
  }
  ::closedir(entries);
  ::unlinkat(dir, name, AT_REMOVEDIR);
}

// The file a filler made, opened without following a link: a plain file of this user.
int open_written_file(int dir, const std::string& name) {
  const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat file {};
  if (fd >= 0 && (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || file.st_uid != ::geteuid())) {
    ::close(fd);
    errno = EPERM;
    return -1;
  }
  return fd;
}

// Gives the whole file `from_name` in `from` the first of base + extension, base-2 + extension, ...
// in `dir` that nothing has, never replacing what is there, even what appears meanwhile.
NewFile take_new_name(int from, const std::string& from_name, int dir, const std::string& base,
                      const std::string& extension) {
  for (int n = 1; n <= 10000; ++n) {
    const std::string name = base + (n == 1 ? "" : "-" + std::to_string(n)) + extension;
    if (::renameat2(from, from_name.c_str(), dir, name.c_str(), RENAME_NOREPLACE) == 0) return {.name = name};
    // A file system without that rename gets a second name for the file, which is as safe.
    if (errno == EINVAL || errno == ENOSYS) {
      if (::linkat(from, from_name.c_str(), dir, name.c_str(), 0) == 0) return {.name = name};
      // Here EPERM says the file system makes no second names, not that we may not.
      if (errno == EPERM) return {.failure = NewFile::no_second_name, .error = errno};
    }
    if (errno != EEXIST) return {.failure = NewFile::naming, .error = errno};
  }
  return {.failure = NewFile::naming};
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

int create_fresh_folder(int dir, const std::string& name, std::string& made) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    made = fresh_name(name);
    if (::mkdirat(dir, made.c_str(), 0700) == 0) {
      const int fd = ::openat(dir, made.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) ::unlinkat(dir, made.c_str(), AT_REMOVEDIR);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

void remove_stale_fresh_entries(int dir) {
  const int listed = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* entries = ::fdopendir(listed);
  if (!entries) {
    ::close(listed);
    return;
  }
  const std::time_t day_ago = std::time(nullptr) - 24 * 60 * 60;
  while (const dirent* e = ::readdir(entries)) {
    struct stat entry {};
    if (!is_fresh_name(e->d_name) || ::fstatat(dir, e->d_name, &entry, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (entry.st_uid != ::geteuid() || entry.st_mtime >= day_ago) continue;
    if (S_ISREG(entry.st_mode))
      ::unlinkat(dir, e->d_name, 0);
    else if (S_ISDIR(entry.st_mode))
      remove_fresh_folder(dir, e->d_name, entry);
  }
  ::closedir(entries);
}

NewFile write_new_file(int dir, const std::string& base, const std::string& extension,
                       const std::function<bool(const std::string& path)>& fill) {
  const std::string file = base + extension;
  if (base.empty() || base[0] == '.' || file.find('/') != std::string::npos)
    return {.failure = NewFile::naming, .error = EINVAL};
  remove_stale_fresh_entries(dir);
  std::string hidden;
  const int inside = create_fresh_folder(dir, "kelvorin-new", hidden);
  if (inside < 0) return {.failure = NewFile::hidden_folder, .error = errno};
  const NewFile result = [&]() -> NewFile {
    // The filler reaches the folder by its descriptor or not at all: by name, whatever is done
    // to the names on the way meanwhile could lead it elsewhere.
    const std::string through = descriptor_path(inside);
    if (through.empty()) return {.failure = NewFile::unreachable};
    if (!fill(through + "/" + file)) return {.failure = NewFile::fill};
    // On the disk before it has its name, so that a power cut cannot leave an empty file under it.
    const int fd = open_written_file(inside, file);
    if (fd < 0) return {.failure = NewFile::unfinished, .error = errno};
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!synced) return {.failure = NewFile::unfinished, .error = error};
    return take_new_name(inside, file, dir, base, extension);
  }();
  // Only the folder we made, with whatever the filler left in it: what may have taken its name stays.
  struct stat made {};
  if (::fstat(inside, &made) == 0) remove_fresh_folder(dir, hidden.c_str(), made);
  ::close(inside);
  return result;
}

bool replace_file_at(int dir, const std::string& name, std::optional<unsigned> mode,
                     const std::function<bool(int)>& fill) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    errno = EINVAL;
    return false;
  }
  std::string temp;
  const int fd = create_fresh_file(dir, name, mode ? 0600 : 0666, temp);
  if (fd < 0) return false;
  int error = 0;  // the first failure's, which is why
  const auto step = [&error](bool done) {
    if (!done && error == 0) error = errno != 0 ? errno : EIO;
    return done;
  };
  bool ok = step(fill(fd)) && step(!mode || ::fchmod(fd, *mode) == 0);
  ok = step(::fsync(fd) == 0) && ok;
  ok = step(::close(fd) == 0) && ok;
  // The name now points at the new file; a program still running keeps the old one.
  ok = ok && step(::renameat(dir, temp.c_str(), dir, name.c_str()) == 0);
  if (!ok) {
    ::unlinkat(dir, temp.c_str(), 0);
    errno = error;
  }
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
