// The desktop's own programs: which one opens a kind of file (xdg-mime and its
// desktop entry) and how it is started on one file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kv {

// How to open one file: program and arguments before the file, arguments after it.
struct DesktopCommand {
  std::vector<std::string> before;  // before[0]: a program path or a name looked up on PATH
  std::vector<std::string> after;
  std::vector<std::string> command_for(const std::string& file) const;
};

// The command of a desktop entry's Exec value: quoting undone, %f %F %u %U mark the
// file, the other field codes dropped. None when the value is empty or badly quoted.
std::optional<DesktopCommand> parse_desktop_exec(const std::string& exec);

// The default application for a MIME type, by xdg-mime and the first desktop entry
// of that name; none when there is none or its program is not installed.
std::optional<DesktopCommand> default_application(const std::string& mime_type);

// The way posix_spawnp will find it.
bool on_path(const std::string& program);

// $XDG_DATA_HOME when it is absolute, else ~/.local/share, the home folder from
// the password database when $HOME is not set; "" without any.
std::string data_home();

}  // namespace kv
