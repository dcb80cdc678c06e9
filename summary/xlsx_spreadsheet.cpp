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

// Characters of a UTF-8 text, as libxlsxwriter counts them against a cell's limit.
size_t characters_in(const std::string& utf8) {
  size_t characters = 0;
  for (const char ch : utf8) characters += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  return characters;
}

// "A", "Z", "AA": a column as spreadsheets show it.
std::string column_letters(long column) {
  std::string letters;
  for (long c = column + 1; c > 0; c = (c - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters;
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
    case EPERM: return "没有权限在导出文件夹中建立文件。";
    case EROFS: return "导出文件夹在只读的文件系统上，不能建立文件。";
    case ENOSPC:
    case EFBIG: return "磁盘已满，无法建立电子表格文件。";
    case EDQUOT: return "磁盘配额已用完，无法建立电子表格文件。";
    case ENOTDIR:
    case EEXIST: return "导出文件夹的位置上是一个同名文件。";
    case ENAMETOOLONG: return "导出文件夹的路径太长。";
    case ELOOP: return "导出文件夹的路径上链接太多。";
    case EIO: return "读写磁盘时出错，没有留下文件。";
    default: return "无法在导出文件夹中建立电子表格文件。";
  }
}

const char* const unfinished = "电子表格文件没能写完（可能磁盘已满），没有留下文件。";

Text new_file_failure(const NewFile& file) {
  switch (file.failure) {
    case NewFile::unreachable: return "系统没有 /proc，无法安全地写入导出文件夹，没有导出。";
    case NewFile::no_second_name: return "导出文件夹所在的文件系统不能在不覆盖别的文件的情况下给文件命名。";
    case NewFile::unfinished:
      return file.error == ENOSPC || file.error == EDQUOT || file.error == EIO ? failure_reason(file.error)
                                                                               : Text(unfinished);
    default: return failure_reason(file.error);
  }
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

bool set_column_widths(lxw_worksheet* sheet, const Cells& cells) {
  std::map<long, size_t> longest;
  for (const auto& [place, text] : cells) longest[place.second] = std::max(longest[place.second], text.size());
  for (const auto& [column, bytes] : longest) {
    const auto c = static_cast<lxw_col_t>(column);
    if (worksheet_set_column(sheet, c, c, column_width(bytes), nullptr) != LXW_NO_ERROR) return false;
  }
  return true;
}

// A cell as a person finds it: its row in the sheet and its column by the header's text, else by
// the column's letters.
Text place_name(const Cells& cells, std::pair<long, long> place) {
  const auto header = cells.find({0, place.second});
  std::string name = header == cells.end() || place.first == 0 ? "" : header->second;
  name.erase(0, name.find_first_not_of(' '));
  name.erase(name.find_last_not_of(' ') + 1);
  const Text column = name.empty() || name.size() > 40 ? column_letters(place.second) : "“" + name + "”";
  return "第" + std::to_string(place.first + 1) + "行" + column + "列";
}

// Why the cells cannot all go into the file as they are: a text longer than a cell holds, which
// would otherwise be cut. "" when they can.
Text cell_too_long(const Cells& cells) {
  for (const auto& [place, text] : cells) {
    const size_t characters = characters_in(gbk_to_utf8(text));
    if (characters > max_cell_characters)
      return place_name(cells, place) + "的文字有" + std::to_string(characters) + "个字符，超过了一个单元格能存放的" +
             std::to_string(max_cell_characters) + "个。";
  }
  return "";
}

// Writes the workbook at `path`; "" when it is whole, else why it is not.
Text write_book(const std::string& path, const std::string& title, const Cells& cells) {
  // libxlsxwriter prints numbers with printf, and the Qt front end takes the user's LC_NUMERIC.
  const CLocaleHere c_numbers(LC_NUMERIC_MASK);
  lxw_workbook* book = workbook_new(path.c_str());
  if (!book) return unfinished;
  lxw_doc_properties properties{};
  properties.title = const_cast<char*>(title.c_str());
  Text failure;
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  if (!sheet)
    failure = "无法在电子表格文件中建立工作表，没有留下文件。";
  else if (workbook_set_properties(book, &properties) != LXW_NO_ERROR)
    failure = unfinished;
  for (const auto& [place, text] : cells) {
    if (!failure.empty()) break;
    const std::string utf8 = gbk_to_utf8(text);
    // An empty text is an empty cell, as a spreadsheet keeps it.
    if (utf8.empty()) continue;
    const auto row = static_cast<lxw_row_t>(place.first);
    const auto column = static_cast<lxw_col_t>(place.second);
    const auto number = plain_number(utf8);
    const lxw_error written = number ? worksheet_write_number(sheet, row, column, *number, nullptr)
                                     : worksheet_write_string(sheet, row, column, utf8.c_str(), nullptr);
    if (written != LXW_NO_ERROR) failure = place_name(cells, place) + "的单元格没能写入工作表，没有留下文件。";
  }
  if (failure.empty() && !set_column_widths(sheet, cells)) failure = "无法设定工作表的列宽，没有留下文件。";
  // Closed whatever went wrong: closing frees the workbook. What it wrote is then thrown away.
  const lxw_error closed = workbook_close(book);
  if (failure.empty() && closed != LXW_NO_ERROR) failure = unfinished;
  return failure;
}

struct Written {
  std::string path;  // the new file; "" when none was written
  Text failure;      // why, when none was
};

Written write_workbook(const std::string& folder, const std::string& title_gbk, const Cells& cells) {
  if (Text too_long = cell_too_long(cells); !too_long.empty()) return {"", too_long};
  std::string title;
  for (char ch : gbk_to_utf8(title_gbk))
    if (static_cast<unsigned char>(ch) >= 0x20) title += ch;
  const OwnFolder own = open_own_folder(folder, true);
  if (!own.shared.empty()) return {"", "导出文件夹的路径上有一个别人也能改动的文件夹：" + utf8_to_gbk(own.shared)};
  if (own.fd < 0)
    return {"", own.dangling_link ? "导出文件夹的路径上有一个指向不存在位置的链接。" : failure_reason(own.error)};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  // libxlsxwriter opens its file by path and follows links: the file is written where only
  // this user may enter, and takes its name only once whole, so an export that is killed or
  // fails leaves nothing that looks like a spreadsheet.
  Text failure;
  const NewFile file =
      write_new_file(own.fd, file_name_part(title) + "-" + stamp, ".xlsx", [&](const std::string& path) {
        failure = write_book(path, title, cells);
        return failure.empty();
      });
  ::close(own.fd);
  if (file.failure == NewFile::fill) return {"", failure};
  if (file.failure != NewFile::none) return {"", new_file_failure(file)};
  return {folder + "/" + file.name, ""};
}

using Found = std::optional<SpreadsheetProgram>;

// The desktop's program for .xlsx, looked up once on a thread of its own: xdg-mime takes
// about a third of a second, which every export would freeze the window for. It begins once
// the window is up (begun earlier, its processes slow the start) or at the first export. The
// thread hands back only its answer, and is joined once it has.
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
      thread_ = std::thread(look_up);
    } catch (...) { look_up(); }
  }
  // Waits for the answer the first time only.
  const Found& program() {
    begin();
    if (!known_) {
      known_ = answer_.get();
      if (thread_.joinable()) thread_.join();
    }
    return *known_;
  }
  // A lookup still running is waited for: xdg-mime is given at most five seconds.
  ~ProgramLookup() {
    if (thread_.joinable()) thread_.join();
  }
  ProgramLookup(const ProgramLookup&) = delete;
  ProgramLookup& operator=(const ProgramLookup&) = delete;

 private:
  std::function<Found()> find_;
  std::future<Found> answer_;
  std::optional<Found> known_;
  std::thread thread_;
};

class XlsxSpreadsheet : public SpreadsheetService {
 public:
  explicit XlsxSpreadsheet(XlsxOptions options)
      : options_(std::move(options)),
        lookup_(options_.find_program ? options_.find_program : std::function<Found()>(find_spreadsheet_program)) {
    if (!options_.launch)
      options_.launch = [this](const std::vector<std::string>& argv) { return launcher_.launch(argv); };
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
  Launcher launcher_;  // before the options, whose launch may use it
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
