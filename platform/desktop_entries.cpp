// Finding the desktop's program for a kind of file: the xdg-mime default, its
// desktop entry and the command in its Exec value.
#include "platform/desktop_entries.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/services.h"
#include "platform/spawn.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// An unset variable and one set to the empty string both come back as "", so callers treat them
// alike.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The entries of a colon-separated list such as $PATH, empty ones included.
std::vector<std::string> colon_list(const std::string& list) {
  std::vector<std::string> entries;
  size_t start = 0;
  // Running while start equals the size keeps a trailing empty entry: "a::b:" gives "a", "", "b",
  // "", and "" gives one empty entry.
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    entries.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

std::string trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  // A string of only spaces, tabs and line ends gives "".
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// A desktop entry's string value with its escapes (\s \n \t \r \\) undone.
std::string unescape_value(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    // A lone backslash at the very end is kept as it stands.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char e = value[++i];
    // An unknown escape keeps the character after the backslash, so "\;" becomes ";".
    out += e == 's' ? ' ' : e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
  }
  return out;
}

// The user's own folder comes first, then each absolute entry of $XDG_DATA_DIRS in order; relative
// entries are skipped, and an unset list falls back to the two standard folders.
std::vector<std::string> application_dirs() {
  std::vector<std::string> dirs;
  const std::string home_data = data_home();
  if (!home_data.empty()) dirs.push_back(home_data + "/applications");
  std::string data_dirs = environment("XDG_DATA_DIRS");
  if (data_dirs.empty()) data_dirs = "/usr/local/share:/usr/share";
  for (const std::string& dir : colon_list(data_dirs))
    if (!dir.empty() && dir[0] == '/') dirs.push_back(dir + "/applications");
  return dirs;
}

// The Exec value of the [Desktop Entry] group; "" when hidden or missing.
std::string desktop_exec(const std::string& file) {
  // An unreadable file reads no lines and so gives "".
  std::ifstream in(file);
  std::string line, exec;
  bool in_entry = false;
  while (std::getline(in, line)) {
    line = trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // Another group header ends the entry, so keys in later groups are ignored, even an Exec.
      in_entry = line == "[Desktop Entry]";
      continue;
    }
    if (!in_entry) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = trimmed(line.substr(0, eq));
    const std::string value = trimmed(line.substr(eq + 1));
    // A later Exec in the group replaces an earlier one.
    if (key == "Exec") exec = value;
    if (key == "Hidden" && value == "true") return "";
  }
  return exec;
}

}  // namespace

std::string data_home() {
  const std::string data = environment("XDG_DATA_HOME");
  if (!data.empty() && data[0] == '/') return data;
  const std::string home = home_folder().value_or("");
  return home.empty() ? "" : home + "/.local/share";
}

bool on_path(const std::string& program) {
  if (program.empty()) return false;
  // A name with a slash is checked as it stands; PATH is not searched.
  if (program.find('/') != std::string::npos) return is_executable_file(program);
  std::string path = environment("PATH");
  if (path.empty()) path = "/usr/local/bin:/usr/bin:/bin";
  for (const std::string& dir : colon_list(path))
    if (is_executable_file((dir.empty() ? "." : dir) + "/" + program)) return true;
  return false;
}

// With before {"prog", "--new"} and after {"-x"}, the file f gives prog --new f -x; with no file
// code, after is empty and the file goes last.
std::vector<std::string> DesktopCommand::command_for(const std::string& file) const {
  std::vector<std::string> argv = before;
  argv.push_back(file);
  argv.insert(argv.end(), after.begin(), after.end());
  return argv;
}

std::optional<DesktopCommand> parse_desktop_exec(const std::string& exec) {
  std::vector<std::string> words;
  std::vector<bool> quoted;
  size_t i = 0;
  while (i < exec.size()) {
    if (exec[i] == ' ' || exec[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    bool was_quoted = false;
    if (exec[i] == '"') {
      was_quoted = true;
      ++i;
      bool closed = false;
      while (i < exec.size()) {
        const char ch = exec[i++];
        if (ch == '"') {
          closed = true;
          break;
        }
        // Inside quotes a backslash takes the next character literally, so \" does not close the
        // word.
        if (ch == '\\' && i < exec.size()) {
          word += exec[i++];
          continue;
        }
        word += ch;
      }
      // An unclosed quote makes the whole value unusable.
      if (!closed) return std::nullopt;
    } else {
      while (i < exec.size() && exec[i] != ' ' && exec[i] != '\t') word += exec[i++];
    }
    words.push_back(word);
    quoted.push_back(was_quoted);
  }

  DesktopCommand program;
  bool file_placed = false;
  for (size_t w = 0; w < words.size(); ++w) {
    const std::string& word = words[w];
    // Only a bare, unquoted word counts as the file: in "--file=%f" the %f is simply dropped and
    // the word becomes "--file=".
    if (!quoted[w] && (word == "%f" || word == "%F" || word == "%u" || word == "%U")) {
      file_placed = true;  // later file codes stand for the same one file: dropped
      continue;
    }
    std::string out;
    if (quoted[w]) {
      out = word;
    } else {
      // %% is a percent sign; every other field code (%i %c %k and the old ones) goes.
      for (size_t k = 0; k < word.size(); ++k) {
        if (word[k] != '%') {
          out += word[k];
        } else if (k + 1 < word.size()) {
          if (word[++k] == '%') out += '%';
        }
      }
      // An unquoted word made only of field codes vanishes, while a quoted "" stays as an empty
      // argument.
      if (out.empty()) continue;
    }
    (file_placed ? program.after : program.before).push_back(out);
  }
  // None also when the value holds only field codes, since there is then no program.
  if (program.before.empty()) return std::nullopt;
  return program;
}

std::optional<DesktopCommand> default_application(const std::string& mime_type) {
  const auto answer = output_of({"xdg-mime", "query", "default", mime_type}, 5000);
  if (!answer) return std::nullopt;
  // Only the first line of the answer is used, cut at ';' as well.
  const std::string id = trimmed(answer->substr(0, answer->find_first_of(";\n")));
  // Refusing '/' and ".." keeps the joined path inside the applications folders.
  if (id.empty() || id.find('/') != std::string::npos || id.find("..") != std::string::npos) return std::nullopt;
  for (const std::string& dir : application_dirs()) {
    const std::string file = dir + "/" + id;
    std::error_code unreadable;
    // The error_code keeps a folder that cannot be read from throwing; it counts as not having the
    // entry.
    if (!fs::is_regular_file(file, unreadable)) continue;
    auto program = parse_desktop_exec(unescape_value(desktop_exec(file)));
    if (program && on_path(program->before[0])) return program;
    // A later folder is not tried, even when this entry's program is missing or its Exec cannot be
    // used.
    return std::nullopt;  // the first entry of that name is the one that counts
  }
  return std::nullopt;
}

}  // namespace kv
