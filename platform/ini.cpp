// INI files read and written the way Windows' profile functions do, on GBK
// bytes. A write rewrites one line and swaps the whole file in atomically.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string_view>

#include "platform/services.h"

namespace kv {
namespace {

constexpr std::size_t largest_file = 1 << 20;
constexpr std::size_t largest_value = 10240;

enum class Load { missing, ok, unusable };

// A file we would not dare to rewrite (binary, huge, not a plain file) reads
// as empty and is never written over.
Load load(const std::string& path, std::string& content) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? Load::missing : Load::unusable;
  struct stat info {};
  Load result = Load::ok;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) > largest_file) {
    result = Load::unusable;
  } else {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        result = Load::unusable;
        break;
      }
      if (n == 0) break;
      content.append(buffer, static_cast<std::size_t>(n));
      if (content.size() > largest_file) {
        result = Load::unusable;
        break;
      }
    }
    if (content.find('\0') != std::string::npos) result = Load::unusable;
  }
  ::close(fd);
  if (result != Load::ok) content.clear();
  return result;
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
  std::size_t begin = 0;  // first byte
  std::size_t end = 0;    // before the line break
  std::size_t next = 0;   // after the line break
  enum Kind { other, section, entry } kind = other;
  std::string_view name;
  std::string_view value;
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

std::vector<Line> split_lines(std::string_view content) {
  std::vector<Line> lines;
  std::size_t at = 0;
  while (at < content.size()) {
    std::size_t end = content.find_first_of("\r\n", at);
    std::size_t next = end;
    if (end == std::string_view::npos) {
      end = next = content.size();
    } else {
      next = end + 1;
      if (content[end] == '\r' && next < content.size() && content[next] == '\n') ++next;
    }
    Line line = parse_line(content.substr(at, end - at));
    line.begin = at, line.end = end, line.next = next;
    lines.push_back(line);
    at = next;
  }
  return lines;
}

std::string line_break_of(std::string_view content) {
  const std::size_t lf = content.find('\n');
  if (lf != std::string_view::npos) return lf > 0 && content[lf - 1] == '\r' ? "\r\n" : "\n";
  return content.find('\r') != std::string_view::npos ? "\r" : "\r\n";
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Write beside the file and rename over it, so a reader sees either the old
// file or the new one, never half of it.
void replace_file(const std::string& path, std::string_view content) {
  static std::atomic<unsigned> counter{0};
  struct stat old {};
  const bool existed = ::stat(path.c_str(), &old) == 0;
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return;
  }
  if (fd < 0) return;
  bool ok = write_all(fd, content);
  if (ok && existed) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) ::unlink(temporary.c_str());
}

}  // namespace

Text ini_read(const Text& path, const Text& section, const Text& key, const Text& default_value) {
  const Text fallback(trim_right(default_value));
  std::string content;
  if (load(native_path(path), content) != Load::ok) return fallback;
  bool inside = false;
  for (const Line& line : split_lines(content)) {
    if (line.kind == Line::section) {
      if (inside) break;
      inside = same_name(line.name, section);
    } else if (inside && line.kind == Line::entry && same_name(line.name, key)) {
      std::size_t length = 0;
      while (length < line.value.size() && length + gbk_char_length(line.value, length) <= largest_value)
        length += gbk_char_length(line.value, length);
      return Text(line.value.substr(0, length));
    }
  }
  return fallback;
}

void ini_write(const Text& path, const Text& section, const Text& key, const Text& value) {
  if (key.empty()) return;
  const std::string native = native_path(path);
  std::string content;
  if (load(native, content) == Load::unusable) return;
  const std::string br = line_break_of(content);
  const std::vector<Line> lines = split_lines(content);

  std::size_t found = lines.size(), last_filled = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (line.kind == Line::section) {
      if (found != lines.size()) break;
      if (same_name(line.name, section)) found = last_filled = i;
    } else if (found != lines.size()) {
      if (line.kind == Line::entry && same_name(line.name, key)) {
        content.replace(line.begin, line.end - line.begin, std::string(line.name) + "=" + value);
        replace_file(native, content);
        return;
      }
      if (!trim(std::string_view(content).substr(line.begin, line.end - line.begin)).empty()) last_filled = i;
    }
  }

  const std::string entry = key + "=" + value + br;
  if (found != lines.size()) {
    const Line& after = lines[last_filled];
    content.insert(after.next, after.next == after.end ? br + entry : entry);
  } else {
    if (!content.empty() && content.back() != '\n' && content.back() != '\r') content += br;
    content += "[" + section + "]" + br + entry;
  }
  replace_file(native, content);
}

}  // namespace kv
