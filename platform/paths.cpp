// Windows paths as the program names them, mapped onto this machine.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/services.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

std::string without_trailing_slash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

PathRoots default_roots() {
  PathRoots roots;
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  roots.program_dir = error ? std::string(".") : without_trailing_slash(exe.parent_path().string());
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') {
    roots.program_data = std::string(config) + "/kelvorin";
  } else {
    roots.program_data = home_folder().value_or("/tmp") + "/.config/kelvorin";
  }
  roots.program_data = without_trailing_slash(roots.program_data);
  return roots;
}

PathRoots& roots_storage() {
  static PathRoots roots = default_roots();
  return roots;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The rest of a path after `prefix`, when the path starts with it and the
// prefix ends at a folder boundary.
bool strip_prefix(std::string_view path, std::string_view prefix, bool ignore_case, std::string_view& rest) {
  if (prefix.empty() || path.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char a = path[i], b = prefix[i];
    if (ignore_case ? ascii_lower(a) != ascii_lower(b) : a != b) return false;
  }
  rest = path.substr(prefix.size());
  return rest.empty() || rest.front() == '\\' || rest.front() == '/';
}

// GBK first: a GBK trail byte may be 0x5C, which is not a backslash.
std::string to_native(std::string_view gbk) {
  std::string utf8 = gbk_to_utf8(gbk);
  for (char& c : utf8)
    if (c == '\\') c = '/';
  return utf8;
}

}  // namespace

namespace {

// An account from the password database, in storage of its own: getpwuid's is shared by every
// thread, and the spreadsheet lookup asks from one of its own.
struct Account {
  passwd entry{};
  std::vector<char> storage = std::vector<char>(16384);
  bool found = false;
  explicit Account(uid_t uid) {
    passwd* result = nullptr;
    while (::getpwuid_r(uid, &entry, storage.data(), storage.size(), &result) == ERANGE && storage.size() < (1u << 20))
      storage.resize(storage.size() * 2);
    found = result != nullptr;
  }
};

}  // namespace

std::optional<std::string> home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const Account user(::getuid()); user.found && user.entry.pw_dir) return user.entry.pw_dir;
  return std::nullopt;
}

void set_path_roots(PathRoots roots) {
  roots.program_dir = without_trailing_slash(std::move(roots.program_dir));
  roots.program_data = without_trailing_slash(std::move(roots.program_data));
  roots_storage() = std::move(roots);
}

const PathRoots& path_roots() { return roots_storage(); }

Text program_directory() { return utf8_to_gbk(path_roots().program_dir); }

std::string native_path(const Text& windows_path) {
  const PathRoots& roots = path_roots();
  std::string_view rest;
  if (strip_prefix(windows_path, "C:\\ProgramData", true, rest)) return roots.program_data + to_native(rest);
  // The GBK form of program_dir may have lost characters; map it back exactly.
  if (strip_prefix(windows_path, program_directory(), false, rest)) return roots.program_dir + to_native(rest);
  return to_native(windows_path);
}

namespace {

// Whether only this user, and root, can change what the folder holds: a sticky
// folder such as /tmp lets others add names but not take or replace ours.
bool changed_only_by_us(const struct stat& folder) {
  if (folder.st_uid != ::geteuid() && folder.st_uid != 0) return false;
  if (folder.st_mode & S_ISVTX) return true;
  if (folder.st_mode & S_IWOTH) return false;
  if (!(folder.st_mode & S_IWGRP)) return true;
  // A group-writable folder is safe when the group is this user's alone, as with a user private group.
  const Account me(::geteuid());
  if (!me.found || me.entry.pw_gid != folder.st_gid) return false;
  group entry{};
  group* g = nullptr;
  std::vector<char> storage(16384);
  while (::getgrgid_r(folder.st_gid, &entry, storage.data(), storage.size(), &g) == ERANGE &&
         storage.size() < (1u << 24))
    storage.resize(storage.size() * 2);
  if (!g) return false;
  for (char** member = g->gr_mem; *member; ++member)
    if (std::string_view(*member) != me.entry.pw_name) return false;
  return true;
}

}  // namespace

OwnFolder open_own_folder(const std::string& path, bool private_way) {
  const fs::path wanted = fs::path(path).lexically_normal();
  const std::optional<std::string> home = home_folder();
  const std::string home_path = home ? without_trailing_slash(fs::path(*home).lexically_normal().string()) : "";
  // The home folder and those above it are never ours to make: a missing one means a wrong HOME.
  const auto holds_home = [&](const std::string& folder) {
    return home && (home_path == folder || home_path.starts_with(folder == "/" ? folder : folder + "/"));
  };
  int fd = ::open(wanted.is_absolute() ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {.error = errno};
  const auto stop = [&fd](int error, bool dangling_link = false) {
    ::close(fd);
    return OwnFolder{.error = error, .dangling_link = dangling_link};
  };
  fs::path so_far = wanted.root_path();
  // Judged as opened, after any link: what the path names next is what this folder holds.
  const auto shared = [&] {
    struct stat folder {};
    return private_way && (::fstat(fd, &folder) != 0 || !changed_only_by_us(folder));
  };
  const auto refuse = [&] {
    OwnFolder refused = stop(EACCES);
    refused.shared = so_far.empty() ? "." : so_far.string();
    return refused;
  };
  if (shared()) return refuse();
  for (const fs::path& part : wanted.relative_path()) {
    if (part.empty()) continue;
    so_far /= part;
    struct stat entry {};
    const bool link = ::fstatat(fd, part.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode);
    // Another user's link, planted where anyone may add names, points wherever they chose; and what was
    // no link is opened as none, should one come meanwhile.
    if (private_way && link && entry.st_uid != ::geteuid() && entry.st_uid != 0) return refuse();
    int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (private_way && !link ? O_NOFOLLOW : 0));
    if (next < 0 && errno == ENOENT) {
      if (::fstatat(fd, part.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) return stop(ENOENT, S_ISLNK(entry.st_mode));
      if (holds_home(so_far.string())) return stop(ENOENT);
      // Made in someone else's folder, ours would be theirs to move or remove.
      if (::fstat(fd, &entry) != 0 || entry.st_uid != ::geteuid()) return stop(EACCES);
      if (::mkdirat(fd, part.c_str(), 0700) == 0 || errno == EEXIST)
        next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (next < 0) return stop(errno);
    ::close(fd);
    fd = next;
    if (shared()) return refuse();
  }
  return {.fd = fd};
}

}  // namespace kv
