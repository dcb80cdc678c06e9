#include "summary/xlsx_spreadsheet.h"

#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

#include "platform/controls.h"
#include "platform/spawn.h"

extern char** environ;

namespace kv {
namespace {

namespace fs = std::filesystem;

constexpr const char* xlsx_type = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
constexpr long max_rows = LXW_ROW_MAX;
constexpr long max_columns = LXW_COL_MAX;
constexpr size_t max_cell_characters = 32767;  // what an .xlsx cell can hold
constexpr long max_range_cells = 1L << 20;     // a whole-sheet range would not fit in memory

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool is_executable_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The entries of a colon-separated list such as $PATH, empty ones included.
std::vector<std::string> colon_list(const std::string& list) {
  std::vector<std::string> entries;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    entries.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

// $XDG_DATA_HOME when it is absolute, else ~/.local/share, the home folder from
// the password database when $HOME is not set; "" without any.
std::string data_home() {
  const std::string data = environment("XDG_DATA_HOME");
  if (!data.empty() && data[0] == '/') return data;
  std::string home = environment("HOME");
  if (home.empty()) {
    const passwd* user = getpwuid(getuid());
    if (user && user->pw_dir) home = user->pw_dir;
  }
  return home.empty() ? "" : home + "/.local/share";
}

// The way posix_spawnp will find it.
bool on_path(const std::string& program) {
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) return is_executable_file(program);
  std::string path = environment("PATH");
  if (path.empty()) path = "/usr/local/bin:/usr/bin:/bin";
  for (const std::string& dir : colon_list(path))
    if (is_executable_file((dir.empty() ? "." : dir) + "/" + program)) return true;
  return false;
}

long milliseconds_now() {
  timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// Runs a helper program and gives what it printed; none when it fails or hangs.
std::optional<std::string> output_of(std::vector<std::string> words, int timeout_ms) {
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  CleanSpawn start;
  std::vector<char*> argv = argv_of(words);
  pid_t child = 0;
  const int error = start.ok ? posix_spawnp(&child, argv[0], &actions, &start.attributes, argv.data(), environ) : -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  if (error != 0) {
    ::close(pipe_ends[0]);
    return std::nullopt;
  }

  std::string text;
  bool finished = false;
  const long deadline = milliseconds_now() + timeout_ms;
  for (;;) {
    const long left = deadline - milliseconds_now();
    if (left <= 0) break;
    pollfd p{pipe_ends[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[4096];
    const ssize_t n = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      finished = true;
      break;
    }
    if (text.size() < 65536) text.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipe_ends[0]);
  if (!finished) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

std::string trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// A desktop entry's string value with its escapes (\s \n \t \r \\) undone.
std::string unescape_value(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char e = value[++i];
    out += e == 's' ? ' ' : e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
  }
  return out;
}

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
  std::ifstream in(file);
  std::string line, exec;
  bool in_entry = false;
  while (std::getline(in, line)) {
    line = trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      in_entry = line == "[Desktop Entry]";
      continue;
    }
    if (!in_entry) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = trimmed(line.substr(0, eq));
    const std::string value = trimmed(line.substr(eq + 1));
    if (key == "Exec") exec = value;
    if (key == "Hidden" && value == "true") return "";
  }
  return exec;
}

std::optional<SpreadsheetProgram> default_application() {
  const auto answer = output_of({"xdg-mime", "query", "default", xlsx_type}, 5000);
  if (!answer) return std::nullopt;
  const std::string id = trimmed(answer->substr(0, answer->find_first_of(";\n")));
  if (id.empty() || id.find('/') != std::string::npos || id.find("..") != std::string::npos) return std::nullopt;
  for (const std::string& dir : application_dirs()) {
    const std::string file = dir + "/" + id;
    if (!fs::is_regular_file(file)) continue;
    auto program = parse_desktop_exec(unescape_value(desktop_exec(file)));
    if (program && on_path(program->before[0])) return program;
    return std::nullopt;  // the first entry of that name is the one that counts
  }
  return std::nullopt;
}

struct CellPlace {
  long row = 0, column = 0;  // from 0
};

// "a1", "G12", "xfd1048576"; none for anything else.
std::optional<CellPlace> parse_cell_name(const std::string& name) {
  size_t i = 0;
  long column = 0;
  while (i < name.size() && std::isalpha(static_cast<unsigned char>(name[i]))) {
    column = column * 26 + (std::tolower(static_cast<unsigned char>(name[i])) - 'a' + 1);
    if (column > max_columns) return std::nullopt;
    ++i;
  }
  if (i == 0 || i == name.size() || name[i] == '0') return std::nullopt;
  long row = 0;
  for (; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return std::nullopt;
    row = row * 10 + (name[i] - '0');
    if (row > max_rows) return std::nullopt;
  }
  return CellPlace{row - 1, column - 1};
}

// At most an .xlsx cell's worth of characters, cut between characters.
std::string fit_cell(std::string utf8) {
  size_t characters = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;
    if (++characters > max_cell_characters) {
      utf8.resize(i);
      break;
    }
  }
  return utf8;
}

// A file name part: no path separators or control characters, not too long.
std::string file_name_part(const std::string& utf8) {
  std::string out;
  for (char ch : utf8) {
    const auto u = static_cast<unsigned char>(ch);
    if (u < 0x20 || ch == '/' || u == 0x7F) continue;
    out += ch;
  }
  while (out.size() > 150) {
    out.pop_back();
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
    if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
  }
  if (out.empty() || out[0] == '.') out = "export" + out;
  return out;
}

// A text a person would call a number, as a spreadsheet stores it when typed:
// sign, digits with a point, exponent. None for anything else, or out of range.
std::optional<double> plain_number(const std::string& text) {
  size_t i = 0, digits = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const size_t start = i == 1 && text[0] == '+' ? 1 : 0;  // from_chars takes no plus sign
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) ++digits;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) ++digits;
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    if (++i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponent_digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) ++exponent_digits;
    if (exponent_digits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The number format of the C library while it is alive: libxlsxwriter prints
// numbers with printf, and the Qt front end takes the user's LC_NUMERIC.
class CNumbers {
 public:
  CNumbers() : c_(newlocale(LC_NUMERIC_MASK, "C", locale_t(0))), before_(c_ ? uselocale(c_) : locale_t(0)) {}
  ~CNumbers() {
    if (!c_) return;
    uselocale(before_);
    freelocale(c_);
  }
  CNumbers(const CNumbers&) = delete;
  CNumbers& operator=(const CNumbers&) = delete;

 private:
  locale_t c_;
  locale_t before_;
};

// Why no file came out of an export, in the words the message box uses.
Text failure_reason(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return "没有权限在导出文件夹中建立文件。";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "磁盘已满，无法建立电子表格文件。";
    case ENOTDIR:
    case EEXIST:
      return "导出文件夹的位置上是一个同名文件。";
    default:
      return "无法在导出文件夹中建立电子表格文件。";
  }
}

struct Written {
  std::string path;  // the new file; "" when none was written
  Text failure;      // why, when none was
};

// Creates a new, empty file with a name nobody has used yet; the reason when the folder refuses.
Written claim_new_file(const std::string& folder, const std::string& title) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  const std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = folder + "/" + file_name_part(title) + "-" + stamp;
  for (int n = 1; n <= 10000; ++n) {
    const std::string path = base + (n == 1 ? "" : "-" + std::to_string(n)) + ".xlsx";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return {path, ""};
    }
    if (errno == ENOENT && ec) return {"", failure_reason(ec.value())};  // the folder could not be made
    if (errno != EEXIST) return {"", failure_reason(errno)};
  }
  return {"", failure_reason(0)};
}

using Cells = std::map<std::pair<long, long>, std::string>;  // (row, column) -> GBK

Written write_workbook(const std::string& folder, const std::string& title_gbk, const Cells& cells) {
  std::string title;
  for (char ch : gbk_to_utf8(title_gbk))
    if (static_cast<unsigned char>(ch) >= 0x20) title += ch;
  const Written claimed = claim_new_file(folder, title);
  if (claimed.path.empty()) return claimed;
  const Written failed{"", "电子表格文件没能写完（可能磁盘已满），没有留下文件。"};

  CNumbers c_numbers;
  lxw_workbook* book = workbook_new(claimed.path.c_str());
  if (!book) {
    ::unlink(claimed.path.c_str());
    return failed;
  }
  lxw_doc_properties properties {};
  properties.title = title.data();
  workbook_set_properties(book, &properties);
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  for (const auto& [place, text] : cells) {
    const std::string utf8 = fit_cell(gbk_to_utf8(text));
    const auto row = static_cast<lxw_row_t>(place.first);
    const auto column = static_cast<lxw_col_t>(place.second);
    // An empty text is an empty cell, as a spreadsheet keeps it.
    if (!sheet || utf8.empty()) continue;
    if (const auto number = plain_number(utf8))
      worksheet_write_number(sheet, row, column, *number, nullptr);
    else
      worksheet_write_string(sheet, row, column, utf8.c_str(), nullptr);
  }
  if (workbook_close(book) != LXW_NO_ERROR) {
    ::unlink(claimed.path.c_str());
    return failed;
  }
  return claimed;
}

class XlsxSpreadsheet : public SpreadsheetService {
 public:
  explicit XlsxSpreadsheet(XlsxOptions options) : options_(std::move(options)) {
    if (!options_.find_program) options_.find_program = find_spreadsheet_program;
    if (!options_.launch) options_.launch = launch_detached;
    if (options_.folder.empty()) options_.folder = exports_folder();
  }

  bool start() override {
    release();
    program_ = options_.find_program();
    return program_.has_value();
  }
  void set_caption(const Text& caption) override { caption_ = caption; }
  void set_visible(bool visible) override { visible_ = visible; }
  void new_workbook() override {
    workbook_ = program_.has_value();
    cells_.clear();
    selection_.reset();
  }
  // A new workbook has one sheet here; the export only ever uses the first.
  void set_sheet(int) override {}
  void select_range(const Text& from, const Text& to) override {
    selection_.reset();
    const auto a = parse_cell_name(from), b = parse_cell_name(to);
    if (!a || !b) return;
    const CellPlace top_left{std::min(a->row, b->row), std::min(a->column, b->column)};
    const CellPlace bottom_right{std::max(a->row, b->row), std::max(a->column, b->column)};
    if ((bottom_right.row - top_left.row + 1) * (bottom_right.column - top_left.column + 1) > max_range_cells) return;
    selection_ = std::pair{top_left, bottom_right};
  }
  void set_value(const Text& value) override {
    if (!workbook_ || !selection_) return;
    const auto& [first, last] = *selection_;
    for (long r = first.row; r <= last.row; ++r)
      for (long c = first.column; c <= last.column; ++c) cells_[{r, c}] = value;
  }
  void release_workbook() override {
    if (workbook_ && program_) {
      const Written file = write_workbook(options_.folder, caption_, cells_);
      if (file.path.empty())
        show_message("导出失败！" + file.failure + "\n导出文件夹：" + utf8_to_gbk(options_.folder));
      else if (visible_ && !options_.launch(program_->command_for(file.path)))
        show_message("电子表格程序启动失败！文件已导出，请手动打开：\n" + utf8_to_gbk(file.path));
    }
    workbook_ = false;
    cells_.clear();
    selection_.reset();
  }
  void release() override {
    release_workbook();
    program_.reset();
    caption_.clear();
    visible_ = false;
  }

 private:
  XlsxOptions options_;
  std::optional<SpreadsheetProgram> program_;
  Text caption_;
  bool visible_ = false;
  bool workbook_ = false;
  Cells cells_;
  std::optional<std::pair<CellPlace, CellPlace>> selection_;
};

}  // namespace

std::vector<std::string> SpreadsheetProgram::command_for(const std::string& file) const {
  std::vector<std::string> argv = before;
  argv.push_back(file);
  argv.insert(argv.end(), after.begin(), after.end());
  return argv;
}

std::optional<SpreadsheetProgram> parse_desktop_exec(const std::string& exec) {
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
        if (ch == '\\' && i < exec.size()) {
          word += exec[i++];
          continue;
        }
        word += ch;
      }
      if (!closed) return std::nullopt;
    } else {
      while (i < exec.size() && exec[i] != ' ' && exec[i] != '\t') word += exec[i++];
    }
    words.push_back(word);
    quoted.push_back(was_quoted);
  }

  SpreadsheetProgram program;
  bool file_placed = false;
  for (size_t w = 0; w < words.size(); ++w) {
    const std::string& word = words[w];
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
      if (out.empty()) continue;
    }
    (file_placed ? program.after : program.before).push_back(out);
  }
  if (program.before.empty()) return std::nullopt;
  return program;
}

std::optional<SpreadsheetProgram> find_spreadsheet_program() {
  if (auto program = default_application()) return program;
  if (on_path("localc")) return SpreadsheetProgram{{"localc"}, {}};
  if (on_path("libreoffice")) return SpreadsheetProgram{{"libreoffice", "--calc"}, {}};
  if (on_path("gnumeric")) return SpreadsheetProgram{{"gnumeric"}, {}};
  return std::nullopt;
}

bool launch_detached(const std::vector<std::string>& command) { return spawn_detached(command); }

std::string exports_folder() {
  std::string data = data_home();
  if (data.empty()) data = fs::temp_directory_path().string() + "/.local/share";
  return data + "/kelvorin/exports";
}

std::shared_ptr<SpreadsheetService> make_xlsx_spreadsheet() { return make_xlsx_spreadsheet({}); }

std::shared_ptr<SpreadsheetService> make_xlsx_spreadsheet(XlsxOptions options) {
  return std::make_shared<XlsxSpreadsheet>(std::move(options));
}

}  // namespace kv
