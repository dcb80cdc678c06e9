#include "summary/xlsx_spreadsheet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <thread>
#include <utility>

#include "platform/c_locale.h"
#include "platform/controls.h"
#include "platform/desktop_entries.h"
#include "platform/spawn.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

constexpr const char* xlsx_type = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
constexpr long max_rows = LXW_ROW_MAX;
constexpr long max_columns = LXW_COL_MAX;
constexpr size_t max_cell_characters = 32767;  // what an .xlsx cell can hold
constexpr long max_range_cells = 1L << 20;     // a whole-sheet range would not fit in memory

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

// Why no file came out of an export, in the words the message box uses.
Text failure_reason(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: return "没有权限在导出文件夹中建立文件。";
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return "磁盘已满，无法建立电子表格文件。";
    case ENOTDIR:
    case EEXIST: return "导出文件夹的位置上是一个同名文件。";
    default: return "无法在导出文件夹中建立电子表格文件。";
  }
}

struct Written {
  std::string path;  // the new file; "" when none was written
  Text failure;      // why, when none was
};

// Gives the whole file `temp` in `from` the first of base.xlsx, base-2.xlsx, ... in `dir` that
// nothing has, never replacing what is there, even what appears meanwhile.
Written take_new_name(int from, const std::string& temp, int dir, const std::string& folder, const std::string& base) {
  for (int n = 1; n <= 10000; ++n) {
    const std::string name = base + (n == 1 ? "" : "-" + std::to_string(n)) + ".xlsx";
    if (::renameat2(from, temp.c_str(), dir, name.c_str(), RENAME_NOREPLACE) == 0) return {folder + "/" + name, ""};
    // A file system without that rename gets a second name for the file, which is as safe.
    if ((errno == EINVAL || errno == ENOSYS) && ::linkat(from, temp.c_str(), dir, name.c_str(), 0) == 0) {
      ::unlinkat(from, temp.c_str(), 0);
      return {folder + "/" + name, ""};
    }
    if (errno != EEXIST) return {"", failure_reason(errno)};
  }
  return {"", failure_reason(0)};
}

// The file libxlsxwriter made, opened without following a link: a plain file of this user.
int open_written_file(int dir, const std::string& name) {
  const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat file {};
  if (fd >= 0 && (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || file.st_uid != ::geteuid())) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The private folder by its descriptor, so that libxlsxwriter, which only takes a path,
// cannot be led elsewhere by whatever is done to the names on the way meanwhile.
std::string path_through(int fd, const std::string& fallback) {
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  struct stat through {};
  struct stat opened {};
  if (::stat(proc.c_str(), &through) == 0 && ::fstat(fd, &opened) == 0 && through.st_dev == opened.st_dev &&
      through.st_ino == opened.st_ino)
    return proc;
  return fallback;
}

using Cells = std::map<std::pair<long, long>, std::string>;  // (row, column) -> GBK

// A column as wide as its longest text, in characters of the sheet's digits: a GBK byte is one,
// so a Chinese character counts two, and two more keep the text off the next cell. Never
// narrower than a spreadsheet's own columns, nor so wide that a long remark hides the others.
constexpr double narrowest_column = 8.43;
constexpr double widest_column = 60;

double column_width(size_t longest_gbk_bytes) {
  return std::clamp(static_cast<double>(longest_gbk_bytes) + 2, narrowest_column, widest_column);
}

void set_column_widths(lxw_worksheet* sheet, const Cells& cells) {
  std::map<long, size_t> longest;
  for (const auto& [place, text] : cells) longest[place.second] = std::max(longest[place.second], text.size());
  for (const auto& [column, bytes] : longest) {
    const auto c = static_cast<lxw_col_t>(column);
    worksheet_set_column(sheet, c, c, column_width(bytes), nullptr);
  }
}

Written write_workbook(const std::string& folder, const std::string& title_gbk, const Cells& cells,
                       const std::function<void(const std::string&, const std::string&)>& before_writing) {
  std::string title;
  for (char ch : gbk_to_utf8(title_gbk))
    if (static_cast<unsigned char>(ch) >= 0x20) title += ch;
  const OwnFolder own = open_own_folder(folder, true);
  if (!own.shared.empty()) return {"", "导出文件夹的路径上有一个别人也能改动的文件夹：" + utf8_to_gbk(own.shared)};
  if (own.fd < 0)
    return {"", own.dangling_link ? "导出文件夹的路径上有一个指向不存在位置的链接。" : failure_reason(own.error)};
  remove_stale_fresh_entries(own.fd);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = file_name_part(title) + "-" + stamp;
  const std::string name = base + ".xlsx";
  // libxlsxwriter opens its file by path and follows links: it writes only inside a
  // hidden folder that nobody else may enter. The file takes its own name only once
  // whole, so an export that is killed or fails leaves nothing that looks like a spreadsheet.
  std::string temp;
  const int inside = create_fresh_folder(own.fd, "kelvorin-export", temp);
  if (inside < 0) {
    const Text reason = failure_reason(errno);
    ::close(own.fd);
    return {"", reason};
  }
  int fd = -1;
  const Written failed{"", "电子表格文件没能写完（可能磁盘已满），没有留下文件。"};
  const auto finish = [&](Written result) {
    if (fd >= 0) ::close(fd);
    ::unlinkat(inside, name.c_str(), 0);
    // Only the folder we made: whatever may have taken its name stays.
    struct stat made {};
    struct stat there {};
    if (::fstat(inside, &made) == 0 && ::fstatat(own.fd, temp.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        made.st_dev == there.st_dev && made.st_ino == there.st_ino)
      ::unlinkat(own.fd, temp.c_str(), AT_REMOVEDIR);
    ::close(inside);
    ::close(own.fd);
    return result;
  };
  if (before_writing) before_writing(folder, temp);

  // libxlsxwriter prints numbers with printf, and the Qt front end takes the user's LC_NUMERIC.
  const CLocaleHere c_numbers(LC_NUMERIC_MASK);
  lxw_workbook* book = workbook_new((path_through(inside, folder + "/" + temp) + "/" + name).c_str());
  if (!book) return finish(failed);
  lxw_doc_properties properties{};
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
  if (sheet) set_column_widths(sheet, cells);
  if (workbook_close(book) != LXW_NO_ERROR) return finish(failed);
  // On the disk before it has its name, so that a power cut cannot leave an empty file under it.
  fd = open_written_file(inside, name);
  if (fd < 0 || ::fsync(fd) != 0) return finish(failed);
  return finish(take_new_name(inside, name, own.fd, folder, base));
}

using Found = std::optional<SpreadsheetProgram>;

// The desktop's program for .xlsx, looked up once on a thread of its own: xdg-mime takes
// about a third of a second, which every export would freeze the window for. It begins once
// the window is up (begun earlier, its processes slow the start) or at the first export. The
// thread hands back only its answer.
class ProgramLookup {
 public:
  explicit ProgramLookup(std::function<Found()> find) : find_(std::move(find)) {}
  void begin() {
    if (answer_.valid() || known_) return;
    auto answer = std::make_shared<std::promise<Found>>();
    answer_ = answer->get_future();
    const auto look_up = [answer, find = std::move(find_)] {
      Found found;
      try {
        found = find();
      } catch (...) {}  // a desktop too broken to read has no program
      answer->set_value(std::move(found));
    };
    try {
      std::thread(look_up).detach();
    } catch (...) { look_up(); }
  }
  // Waits for the answer the first time only.
  const Found& program() {
    begin();
    if (!known_) known_ = answer_.get();
    return *known_;
  }

 private:
  std::function<Found()> find_;
  std::future<Found> answer_;
  std::optional<Found> known_;
};

class XlsxSpreadsheet : public SpreadsheetService {
 public:
  explicit XlsxSpreadsheet(XlsxOptions options)
      : options_(std::move(options)),
        lookup_(options_.find_program ? options_.find_program : std::function<Found()>(find_spreadsheet_program)) {
    if (!options_.launch) options_.launch = launch_detached;
    if (options_.folder.empty()) options_.folder = exports_folder();
  }

  void prepare() override { lookup_.begin(); }
  bool start() override {
    release();
    program_ = lookup_.program();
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
      const Written file = write_workbook(options_.folder, caption_, cells_, options_.before_writing);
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
  ProgramLookup lookup_;
  std::optional<SpreadsheetProgram> program_;
  Text caption_;
  bool visible_ = false;
  bool workbook_ = false;
  Cells cells_;
  std::optional<std::pair<CellPlace, CellPlace>> selection_;
};

}  // namespace

std::optional<SpreadsheetProgram> find_spreadsheet_program() {
  if (auto program = default_application(xlsx_type)) return program;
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
