// INI files read and written the way Windows' profile functions do, on GBK
// bytes. A write rewrites one line and swaps the whole file in atomically.
// No more of a file is read than a settings file may hold, whatever it does
// meanwhile; one larger is taken as damaged, and no write makes one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/services.h"
#include "platform/settings_read.h"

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

bool too_large(const struct stat& info) { return static_cast<std::uint64_t>(info.st_size) > largest_file; }

// A file too large to be a settings file, said on stderr with what is done about it.
void say_damaged(const std::string& path, const char* done) {
  std::fprintf(stderr, "kelvorin: the settings file %s is larger than 1 MiB: taken as damaged and %s\n", path.c_str(),
               done);
}

// A write that left the file as it was, said on stderr: nothing else would tell the choice is lost.
void say_unwritten(const std::string& path, const std::string& why) {
  std::fprintf(stderr, "kelvorin: the settings file %s could not be written: %s\n", path.c_str(), why.c_str());
}

std::string system_reason(int error) { return std::strerror(error); }

enum class Read : std::uint8_t { done, failed, too_large };

// Hands the file's bytes from its start to `take`, a piece at a time, until it returns false or
// the file ends. The bytes are counted, not the size the file had when opened: one that grows
// meanwhile is read no further than a settings file may be, and is then too large.
template <class Take>
Read read_bounded(int fd, Take take) {
  char buffer[65536];
  for (std::uint64_t at = 0;;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, largest_file + 1 - at));
    const ssize_t n = read_settings_at(fd, buffer, want, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Read::failed;
    if (n == 0) return Read::done;
    at += static_cast<std::uint64_t>(n);
    if (at > largest_file) return Read::too_large;
    if (!take(std::string_view(buffer, static_cast<std::size_t>(n)))) return Read::done;
  }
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

// Splits bytes handed over piece by piece into lines, each handed to `each` until it returns
// false. Lines end at CR, LF or CR LF.
template <class Each>
class LineSplitter {
 public:
  explicit LineSplitter(Each each) : each_(std::move(each)) {}

  // False once `each` wants no more.
  bool add(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i, ++at_) {
      const char c = bytes[i];
      if (after_cr_) {
        if (c == '\n') {
          if (!finish(at_ + 1, "\r\n")) return false;
          continue;
        }
        if (!finish(at_, "\r")) return false;
      }
      if (c == '\r' || c == '\n') {
        end_ = at_;
        if (c == '\r')
          after_cr_ = true;
        else if (!finish(at_ + 1, "\n"))
          return false;
        continue;
      }
      if (kept_.size() < longest_kept_line) kept_ += c;
      if (!is_blank(c)) filled_ = true;
    }
    return true;
  }

  // At the end of the bytes: the last line, when it has no line break of its own.
  void end() {
    if (after_cr_) {
      finish(at_, "\r");
    } else if (at_ > begin_) {
      end_ = at_;
      finish(at_, "");
    }
  }

 private:
  bool finish(std::uint64_t next, std::string_view line_break) {
    Line line = parse_line(kept_);
    line.begin = begin_, line.end = end_, line.next = next;
    line.line_break = line_break;
    line.filled = filled_;
    const bool go_on = each_(line);
    kept_.clear();
    filled_ = after_cr_ = false;
    begin_ = next;
    return go_on;
  }

  Each each_;
  std::string kept_;  // the start of the current line
  bool filled_ = false, after_cr_ = false;
  std::uint64_t at_ = 0, begin_ = 0, end_ = 0;
};

template <class Each>
void scan_lines(std::string_view text, Each each) {
  LineSplitter<Each> lines(std::move(each));
  if (lines.add(text)) lines.end();
}

// `file` with `key` of `section` set to `value`: its own line rewritten, or one added at the end
// of the section, or the section added at the end. Every other byte is kept.
std::string with_setting(std::string_view file, const Text& section, const Text& key, const Text& value) {
  enum { before, inside, after } where = before;
  std::uint64_t from = 0, to = 0, size = 0, last_filled_end = 0, last_filled_next = 0;
  std::optional<std::string> replaced;
  std::string first_lf_break;
  bool any_cr = false, ends_with_break = true;
  scan_lines(file, [&](const Line& line) {
    size = line.next;
    ends_with_break = !line.line_break.empty();
    if (first_lf_break.empty() && ends_with_break && line.line_break.back() == '\n') first_lf_break = line.line_break;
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
  std::string written(file.substr(0, from));
  written += text;
  written += file.substr(to);
  return written;
}

// Only the sections and entries of `file`, each line as it is: no comments, no other lines.
std::string settings_only(std::string_view file) {
  std::string kept;
  scan_lines(file, [&](const Line& line) {
    if (line.kind != Line::other) kept += file.substr(line.begin, line.next - line.begin);
    return true;
  });
  return kept;
}

// `file` with the setting written, never larger than a settings file may be: were it, only the
// settings are kept, and were even those too many, only this one. None when it alone is too large.
std::optional<std::string> fitted(std::string_view file, const Text& section, const Text& key, const Text& value) {
  std::string written = with_setting(file, section, key, value);
  if (written.size() > largest_file) written = with_setting(settings_only(file), section, key, value);
  if (written.size() > largest_file) written = with_setting("", section, key, value);
  if (written.size() > largest_file) return std::nullopt;
  return written;
}

// The folder and name of the file a write lands on: where a chain of symbolic links
// ends, so that the links stay links. Only links of the user the program runs as are
// followed: one that someone else made could name any file of ours. The program's own
// data folder is made here, by the first write; no other.
struct Place {
  int dir = -1;
  std::string name{};
  std::string why{};  // without a folder: why there is none
};

Place landing_place(const std::string& native) {
  const fs::path path(native);
  const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
  Place place{.name = path.filename().string()};
  if (folder == path_roots().program_data) {
    const OwnFolder own = open_own_folder(folder);
    place.dir = own.fd;
    errno = own.error;
  } else {
    place.dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  const auto nowhere = [&place](std::string why) {
    if (place.dir >= 0) ::close(place.dir);
    return Place{.why = std::move(why)};
  };
  if (place.dir < 0) return nowhere(system_reason(errno));
  for (int hops = 0;; ++hops) {
    if (hops == 40) return nowhere(system_reason(ELOOP));
    if (place.name.empty() || place.name == "." || place.name == "..") return nowhere("it names no file");
    struct stat info {};
    if (::fstatat(place.dir, place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
      return errno == ENOENT ? place : nowhere(system_reason(errno));
    if (!S_ISLNK(info.st_mode)) return place;
    if (info.st_uid != ::geteuid()) return nowhere("a link to it belongs to another user");
    std::string link(4096, '\0');
    const ssize_t n = ::readlinkat(place.dir, place.name.c_str(), link.data(), link.size());
    if (n < 0) return nowhere(system_reason(errno));
    if (n == 0 || static_cast<std::size_t>(n) == link.size()) return nowhere(system_reason(ENAMETOOLONG));
    link.resize(static_cast<std::size_t>(n));
    const fs::path to(link);
    // A relative link counts from its own folder; an absolute one ignores it.
    const int next =
        ::openat(place.dir, to.has_parent_path() ? to.parent_path().c_str() : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int error = errno;
    ::close(place.dir);
    place = {next, to.filename().string()};
    if (next < 0) return nowhere(system_reason(error));
  }
}

// Writes `bytes` beside the file and renames them over it, so a reader sees either the old file or
// the new one. Why not, or empty once they are there.
std::string replace_file(const Place& place, std::optional<unsigned> mode, const std::string& bytes) {
  if (replace_file_at(place.dir, place.name, mode, [&](int fd) { return write_all(fd, bytes); })) return {};
  return system_reason(errno);
}

// Why the setting could not be written at `place`; empty once it is.
std::string write_setting(const Place& place, const std::string& native, const Text& section, const Text& key,
                          const Text& value) {
  // The file is opened, not its name checked: what is checked is what gets read and replaced.
  const int fd = ::openat(place.dir, place.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  struct stat info {};
  if (fd < 0) {
    if (errno != ENOENT) return system_reason(errno);
    if (::fstat(place.dir, &info) != 0) return system_reason(errno);
    // Made in someone else's folder, ours would be theirs to move or remove.
    if (info.st_uid != ::geteuid()) return "its folder belongs to another user";
    const std::optional<std::string> written = fitted("", section, key, value);
    return written ? replace_file(place, std::nullopt, *written) : "the setting alone is larger than 1 MiB";
  }
  std::string why, old;
  if (::fstat(fd, &info) != 0) {
    why = system_reason(errno);
  } else if (S_ISDIR(info.st_mode)) {
    why = system_reason(EISDIR);
  } else if (!S_ISREG(info.st_mode)) {
    why = "it is not a plain file";
  } else if (info.st_uid != ::geteuid()) {
    why = "it belongs to another user";
  } else if ((info.st_mode & S_IWUSR) == 0) {
    // Windows leaves a read-only file alone; so do we, and it is read-only for root too.
    why = "it is read-only";
  } else {
    const Read read = too_large(info) ? Read::too_large : read_bounded(fd, [&old](std::string_view bytes) {
      old += bytes;
      return true;
    });
    if (read == Read::failed) {
      why = system_reason(errno);
    } else {
      // Kept, it would be ignored again at the next start: the setting is written into a new file instead.
      if (read == Read::too_large) {
        say_damaged(native, "replaced");
        old.clear();
      }
      const std::optional<std::string> written = fitted(old, section, key, value);
      why = written ? replace_file(place, info.st_mode & 07777, *written) : "the setting alone is larger than 1 MiB";
    }
  }
  ::close(fd);
  return why;
}

}  // namespace

Text ini_read(const Text& path, const Text& section, const Text& key, const Text& default_value) {
  const Text fallback(trim_right(default_value));
  const std::string native = native_path(path);
  const int fd = open_settings(native);
  if (fd < 0) return fallback;
  std::optional<Text> value;
  bool inside = false;
  LineSplitter lines([&](const Line& line) {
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
  // Checked first by its size: eight sparse GiB are not read at all.
  struct stat info {};
  bool more = true;
  const Read read = ::fstat(fd, &info) == 0 && too_large(info)
                        ? Read::too_large
                        : read_bounded(fd, [&](std::string_view bytes) { return more = lines.add(bytes); });
  ::close(fd);
  if (read == Read::too_large) {
    say_damaged(native, "ignored");
    return fallback;
  }
  if (read == Read::done && more) lines.end();
  return value ? *value : fallback;
}

void ini_write(const Text& path, const Text& section, const Text& key, const Text& value) {
  if (key.empty()) return;
  const std::string native = native_path(path);
  const Place place = landing_place(native);
  if (place.dir < 0) {
    say_unwritten(native, place.why);
    return;
  }
  const std::string why = write_setting(place, native, section, key, value);
  ::close(place.dir);
  if (!why.empty()) say_unwritten(native, why);
}

}  // namespace kv
