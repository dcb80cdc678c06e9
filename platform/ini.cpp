// INI files read and written the way Windows' profile functions do, on GBK
// bytes. A write rewrites one line and swaps the whole file in atomically.
// Files are streamed; one larger than any setting needs is taken as damaged.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/services.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t largest_value = 10240;
// The theme needs a few bytes: reading a larger file would only hold up the start.
constexpr std::uint64_t largest_file = 1 << 20;
constexpr std::size_t longest_kept_line = 1 << 20;  // the rest of a longer line is copied, never parsed

// Opens without waiting on a FIFO or a device; only a plain file is read, anything
// else reads as no value. -1 when there is none.
int open_settings(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))) return fd;
  ::close(fd);
  return -1;
}

// Whether the opened file is too large to be a settings file; said on stderr, with what is done about it.
bool damaged(int fd, const std::string& path, const char* done) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || static_cast<std::uint64_t>(info.st_size) <= largest_file) return false;
  std::fprintf(stderr, "kelvorin: the settings file %s is larger than 1 MiB: taken as damaged and %s\n", path.c_str(),
               done);
  return true;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only single-byte letters fold; a GBK trail byte that looks like a letter
// belongs to its character.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size();) {
    const std::size_t n = gbk_char_length(a, i);
    if (n != gbk_char_length(b, i)) return false;
    if (n == 2 ? a.compare(i, 2, b.substr(i, 2)) != 0 : ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    i += n;
  }
  return true;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view trim_right(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

struct Line {
  std::uint64_t begin = 0;  // first byte
  std::uint64_t end = 0;    // before the line break
  std::uint64_t next = 0;   // after the line break
  enum Kind { other, section, entry } kind = other;
  std::string_view name;
  std::string_view value;
  std::string_view line_break;  // "\r\n", "\n", "\r" or none at the end of the file
  bool filled = false;          // holds more than blanks
};

Line parse_line(std::string_view text) {
  Line line;
  const std::string_view body = trim(text);
  if (body.empty() || body.front() == ';') return line;
  if (body.front() == '[') {
    std::size_t i = 1;
    while (i < body.size() && body[i] != ']') i += gbk_char_length(body, i);
    line.kind = Line::section;
    line.name = trim(body.substr(1, i - 1));
    return line;
  }
  const std::size_t equals = body.find('=');
  if (equals == std::string_view::npos) return line;
  line.kind = Line::entry;
  line.name = trim(body.substr(0, equals));
  line.value = trim(body.substr(equals + 1));
  if (line.value.size() >= 2 && (line.value.front() == '"' || line.value.front() == '\'') &&
      line.value.back() == line.value.front())
    line.value = line.value.substr(1, line.value.size() - 2);
  return line;
}

// Reads the file from its start and hands each line to `each` until it returns
// false; Lines end at CR, LF or CR LF. False when the file cannot be read.
template <class Each>
bool scan_lines(int fd, Each each) {
  char buffer[65536];
  std::string kept;  // the start of the current line
  bool filled = false, after_cr = false;
  std::uint64_t at = 0, begin = 0, end = 0;
  const auto finish = [&](std::uint64_t next, std::string_view line_break) {
    Line line = parse_line(kept);
    line.begin = begin, line.end = end, line.next = next;
    line.line_break = line_break;
    line.filled = filled;
    const bool go_on = each(line);
    kept.clear();
    filled = after_cr = false;
    begin = next;
    return go_on;
  };
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i, ++at) {
      const char c = buffer[i];
      if (after_cr) {
        if (c == '\n') {
          if (!finish(at + 1, "\r\n")) return true;
          continue;
        }
        if (!finish(at, "\r")) return true;
      }
      if (c == '\r' || c == '\n') {
        end = at;
        if (c == '\r')
          after_cr = true;
        else if (!finish(at + 1, "\n"))
          return true;
        continue;
      }
      if (kept.size() < longest_kept_line) kept += c;
      if (!is_blank(c)) filled = true;
    }
  }
  if (after_cr) {
    finish(at, "\r");
  } else if (at > begin) {
    end = at;
    finish(at, "");
  }
  return true;
}

// Copies bytes from `at` to `until` (or to the end of the file) of `source` into `fd`.
bool copy_bytes(int source, std::uint64_t at, std::optional<std::uint64_t> until, int fd) {
  char buffer[65536];
  while (!until || at < *until) {
    std::size_t want = sizeof buffer;
    if (until && *until - at < want) want = static_cast<std::size_t>(*until - at);
    const ssize_t n = ::pread(source, buffer, want, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return !until;
    if (!write_all(fd, std::string_view(buffer, static_cast<std::size_t>(n)))) return false;
    at += static_cast<std::uint64_t>(n);
  }
  return true;
}

// The folder and name of the file a write lands on: where a chain of symbolic links
// ends, so that the links stay links. Only links of the user the program runs as are
// followed: one that someone else made could name any file of ours. The program's own
// data folder is made here, by the first write; no other.
struct Place {
  int dir = -1;
  std::string name;
};

Place landing_place(const std::string& native) {
  const fs::path path(native);
  const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
  Place place{folder == path_roots().program_data ? open_own_folder(folder).fd
                                                  : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC),
              path.filename().string()};
  for (int hops = 0; place.dir >= 0 && hops < 40; ++hops) {
    if (place.name.empty() || place.name == "." || place.name == "..") break;
    struct stat info {};
    if (::fstatat(place.dir, place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return place;
      break;
    }
    if (!S_ISLNK(info.st_mode)) return place;
    if (info.st_uid != ::geteuid()) break;
    std::string link(4096, '\0');
    const ssize_t n = ::readlinkat(place.dir, place.name.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<std::size_t>(n) == link.size()) break;
    link.resize(static_cast<std::size_t>(n));
    const fs::path to(link);
    // A relative link counts from its own folder; an absolute one ignores it.
    const int next =
        ::openat(place.dir, to.has_parent_path() ? to.parent_path().c_str() : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(place.dir);
    place = {next, to.filename().string()};
  }
  if (place.dir >= 0) ::close(place.dir);
  return {};
}

// The user's own file, which its owner may write. Windows leaves a read-only file
// alone; so do we, and a file without write permission is read-only for root too.
bool may_write(const struct stat& info) { return info.st_uid == ::geteuid() && (info.st_mode & S_IWUSR) != 0; }

// Writes `source` with its bytes [from, to) replaced by `text` beside the file and
// renames it over it, so a reader sees either the old file or the new one.
void replace_file(const Place& place, int source, std::uint64_t from, std::uint64_t to, std::string_view text) {
  struct stat old {};
  const bool existed = source >= 0 && ::fstat(source, &old) == 0;
  const std::optional<unsigned> mode = existed ? std::optional<unsigned>(old.st_mode & 07777) : std::nullopt;
  replace_file_at(place.dir, place.name, mode, [&](int fd) {
    return (source < 0 || copy_bytes(source, 0, from, fd)) && write_all(fd, text) &&
           (source < 0 || copy_bytes(source, to, std::nullopt, fd));
  });
}

}  // namespace

Text ini_read(const Text& path, const Text& section, const Text& key, const Text& default_value) {
  const Text fallback(trim_right(default_value));
  const std::string native = native_path(path);
  const int fd = open_settings(native);
  if (fd < 0) return fallback;
  if (damaged(fd, native, "ignored")) {
    ::close(fd);
    return fallback;
  }
  std::optional<Text> value;
  bool inside = false;
  scan_lines(fd, [&](const Line& line) {
    if (line.kind == Line::section) {
      if (inside) return false;
      inside = same_name(line.name, section);
    } else if (inside && line.kind == Line::entry && same_name(line.name, key)) {
      std::size_t length = 0;
      while (length < line.value.size() && length + gbk_char_length(line.value, length) <= largest_value)
        length += gbk_char_length(line.value, length);
      value = Text(line.value.substr(0, length));
      return false;
    }
    return true;
  });
  ::close(fd);
  return value ? *value : fallback;
}

void ini_write(const Text& path, const Text& section, const Text& key, const Text& value) {
  if (key.empty()) return;
  const std::string native = native_path(path);
  const Place place = landing_place(native);
  if (place.dir < 0) return;
  // The file is opened, not its name checked: what is checked is what gets read and replaced.
  int fd = ::openat(place.dir, place.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  struct stat info {};
  const bool usable = fd >= 0 ? ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && may_write(info)
                              : errno == ENOENT && ::fstat(place.dir, &info) == 0 && info.st_uid == ::geteuid();
  if (!usable) {
    if (fd >= 0) ::close(fd);
    ::close(place.dir);
    return;
  }
  // Kept, it would be ignored again at the next start: the choice is written into a new file instead.
  if (fd >= 0 && damaged(fd, native, "replaced")) {
    ::close(fd);
    fd = -1;
  }

  // One pass finds where the entry goes; the bytes [from, to) of the file give way to `text`.
  enum { before, inside, after } where = before;
  std::uint64_t from = 0, to = 0, size = 0, last_filled_end = 0, last_filled_next = 0;
  std::optional<std::string> replaced;
  std::string first_lf_break;
  bool any_cr = false, ends_with_break = true;
  const bool read = fd < 0 || scan_lines(fd, [&](const Line& line) {
                      size = line.next;
                      ends_with_break = !line.line_break.empty();
                      if (first_lf_break.empty() && ends_with_break && line.line_break.back() == '\n')
                        first_lf_break = line.line_break;
                      if (ends_with_break && line.line_break.front() == '\r') any_cr = true;
                      if (where == after) return first_lf_break.empty();  // only the line break style is still wanted
                      if (line.kind == Line::section) {
                        if (where == inside) {
                          where = after;
                          return first_lf_break.empty();
                        }
                        if (same_name(line.name, section)) {
                          where = inside;
                          last_filled_end = line.end, last_filled_next = line.next;
                        }
                      } else if (where == inside) {
                        if (line.kind == Line::entry && same_name(line.name, key)) {
                          from = line.begin, to = line.end;
                          replaced = std::string(line.name) + "=" + value;
                          return false;
                        }
                        if (line.filled) last_filled_end = line.end, last_filled_next = line.next;
                      }
                      return true;
                    });
  if (!read) {
    ::close(fd);
    ::close(place.dir);
    return;
  }

  const std::string br = !first_lf_break.empty() ? first_lf_break : any_cr ? "\r" : "\r\n";
  const std::string entry = key + "=" + value + br;
  std::string text;
  if (replaced) {
    text = *replaced;
  } else if (where != before) {
    from = to = last_filled_next;
    text = last_filled_next == last_filled_end ? br + entry : entry;
  } else {
    from = to = size;
    text = (size > 0 && !ends_with_break ? br : "") + "[" + section + "]" + br + entry;
  }
  replace_file(place, fd, from, to, text);
  if (fd >= 0) ::close(fd);
  ::close(place.dir);
}

}  // namespace kv
