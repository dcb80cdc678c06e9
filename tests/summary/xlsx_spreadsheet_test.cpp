/*
 * Tests the spreadsheet service from make_xlsx_spreadsheet, which writes the grid to a new .xlsx
 * file in an exports folder and opens it in a spreadsheet program. XlsxOptions supplies the
 * program lookup, the launcher and the folder, so tests record launches instead of starting
 * programs. Files are read back through an openpyxl script, or LibreOffice after a headless
 * conversion, and compared with the grid: types, values and column widths. Further tests cover
 * failure messages, hidden leftovers, folders others may change, when and where the lookup runs,
 * the exports folder taken from the environment, and program discovery on a fake desktop.
 */
#include "summary/xlsx_spreadsheet.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/spawn.h"
#include "summary/xlsxwriter_on_demand.h"
#include "tests/platform/descriptor_path_seam.h"
#include "tests/scoped_env.h"
#include "tests/summary/panel_fixture.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using namespace testing_panel;

// Prints every string hex-encoded as UTF-8, so values with spaces or line breaks survive the word
// splitting in read_back. Output lines are "title", "width min max width" for custom widths, and
// "row column type value" with zero-based row and column.
const char* const read_back_script =
    "import sys, openpyxl\n"
    "book = openpyxl.load_workbook(sys.argv[1])\n"
    "print('title', (book.properties.title or '').encode().hex())\n"
    "for d in book.worksheets[0].column_dimensions.values():\n"
    "    if d.customWidth: print('width', d.min, d.max, d.width)\n"
    "for row in book.worksheets[0].iter_rows():\n"
    "    for cell in row:\n"
    "        if cell.value is not None:\n"
    "            print(cell.row - 1, cell.column - 1, cell.data_type, str(cell.value).encode().hex())\n";

// Prefers the system interpreter when present; otherwise relies on python3 being on PATH.
std::string python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

// std::system returns 0 only when the import succeeded; read-back tests skip otherwise.
bool have_openpyxl() { return std::system((python() + " -c 'import openpyxl' 2>/dev/null").c_str()) == 0; }

// Two hex digits make one byte ("4142" → "AB"); a trailing odd digit is ignored.
std::string from_hex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// What a real reader finds in the file: its title and its cells (UTF-8).
struct ReadBack {
  // True only when the script exited with status 0.
  bool ok = false;
  std::string title;
  std::map<std::pair<int, int>, std::string> cells;
  // openpyxl's data type letter for each cell: "n" for numbers, "s" for strings.
  std::map<std::pair<int, int>, std::string> types;
  std::map<int, double> widths;  // column from 0 -> width as the file stores it
};

// Writes the script two levels above the file, outside the exports folder, so files_in on that
// folder never counts it. Stderr is merged into the output so a failure shows the interpreter's
// message.
ReadBack read_back(const std::string& path) {
  ReadBack result;
  std::ofstream(fs::path(path).parent_path().parent_path() / "read_back.py") << read_back_script;
  const std::string command = python() + " '" + (fs::path(path).parent_path().parent_path() / "read_back.py").string() +
                              "' '" + path + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  std::string output;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  result.ok = ::pclose(pipe) == 0;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    // A width line covers the one-based columns min..max; each is stored zero-based.
    if (first == "width") {
      int from = 0, to = 0;
      double width = 0;
      words >> from >> to >> width;
      for (int c = from; c <= to; ++c) result.widths[c - 1] = width;
      continue;
    }
    if (first == "title") {
      std::string hex;
      words >> hex;
      result.title = from_hex(hex);
      continue;
    }
    // Any other line is a cell: its first word is the row.
    int column = 0;
    std::string type, hex;
    words >> column >> type >> hex;
    const std::pair<int, int> place{std::stoi(first), column};
    result.cells[place] = from_hex(hex);
    result.types[place] = type;
  }
  if (!result.ok) ADD_FAILURE() << output;
  return result;
}

// Uses the error_code overload, so a missing folder gives an empty list instead of throwing.
std::vector<std::string> files_in(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) files.push_back(entry.path().string());
  return files;
}

class XlsxExport : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // Only the path is set here; the folder is not created by the fixture.
    folder_ = root_ / "exports";
  }

  // with_program decides whether the lookup finds a fake program. Its command puts the file path
  // after "fake-calc --calc" and before "--after". launch records each argv and reports success.
  void start(bool with_program) {
    XlsxOptions options{
        .find_program = [with_program]() -> std::optional<SpreadsheetProgram> {
          if (!with_program) return std::nullopt;
          return SpreadsheetProgram{{"fake-calc", "--calc"}, {"--after"}};
        },
        .launch =
            [this](const std::vector<std::string>& argv) {
              launched_.push_back(argv);
              return true;
            },
        .folder = folder_.string(),
    };
    messages_ = start_panel(make_xlsx_spreadsheet(options));
  }

  // Every grid cell, read back from the file, is the grid's text (a number cell its
  // value); nothing else is there.
  void expect_file_holds_the_grid(const std::string& path) {
    // The grid holds GBK text and the file holds UTF-8, so expectations go through gbk_to_utf8. A
    // cell absent from the file counts as empty text. Number cells are compared by value because
    // openpyxl prints the parsed float.
    const ReadBack book = read_back(path);
    ASSERT_TRUE(book.ok);
    EXPECT_EQ(book.title, gbk_to_utf8("用循环取高级表格数据到电子表格"));
    const int rows = get_row_count(高级表格1), columns = get_column_count(高级表格1);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        auto it = book.cells.find({r, c});
        const std::string got = it == book.cells.end() ? "" : it->second;
        const std::string want = gbk_to_utf8(get_cell_text(高级表格1, r, c));
        if (book.types.count({r, c}) && book.types.at({r, c}) == "n")
          EXPECT_EQ(std::stod(got), std::stod(want)) << "row " << r << " column " << c;
        else
          EXPECT_EQ(got, want) << "row " << r << " column " << c;
      }
    }
    // No cell in the file lies outside the grid's rows and columns.
    for (const auto& [place, type] : book.types) {
      EXPECT_LT(place.first, rows);
      EXPECT_LT(place.second, columns);
    }
  }

  fs::path folder_;
  std::vector<std::vector<std::string>> launched_;
  std::shared_ptr<RecordingMessages> messages_;
};

// Two members are added and a remark with surrounding spaces is typed. One file named after the
// caption is expected, launched once as fake-calc --calc <path> --after, with no message.
TEST_F(XlsxExport, WritesTheGridWithLengthAndWeightAsNumbersAndOpensItInTheProgram) {
  if (!have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed: the file cannot be read back";
  start(true);
  calculator_shows(0, "H", "500X200X6X8X1000", "47.916");
  user::click(按钮1);
  calculator_shows(2, "B", "10X1500X6000", "706.5");
  user::click(按钮1);
  set_cell_text(高级表格1, 2, 1, " 钢梁 ");
  user::click(按钮5);

  const auto files = files_in(folder_);
  ASSERT_EQ(files.size(), 1u);
  const std::string& path = files[0];
  EXPECT_EQ(fs::path(path).extension(), ".xlsx");
  EXPECT_EQ(fs::path(path).filename().string().rfind(gbk_to_utf8("用循环取高级表格数据到电子表格"), 0), 0u);
  ASSERT_EQ(launched_.size(), 1u);
  EXPECT_EQ(launched_[0], (std::vector<std::string>{"fake-calc", "--calc", path, "--after"}));
  EXPECT_TRUE(messages_->shown.empty());
  expect_file_holds_the_grid(path);

  // 长度(m) and 重量(T) of the members can be summed; everything else, the header included, is text.
  const ReadBack book = read_back(path);
  for (const auto& [place, type] : book.types) {
    // Only member rows (row above 0) in the length and weight columns, 4 and 5, are numbers.
    const bool member_quantity = place.first > 0 && (place.second == 4 || place.second == 5);
    EXPECT_EQ(type, member_quantity ? "n" : "s") << "cell " << place.first << "," << place.second;
  }
  EXPECT_EQ(book.types.at({1, 5}), "n");
  EXPECT_EQ(book.types.at({2, 4}), "n");
  EXPECT_EQ(book.cells.at({2, 1}), gbk_to_utf8(" 钢梁 "));
}

// Accepted forms include a sign, a leading or trailing point, an exponent and leading zeros. Text
// stays text with spaces, commas, hex, inf or nan, an incomplete exponent, a value out of double
// range (1e999, 1e-999), full-width digits or a doubled sign.
TEST_F(XlsxExport, PlainDecimalNumbersBecomeNumberCellsAndEverythingElseStaysText) {
  if (!have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed: the file cannot be read back";
  const struct {
    const char* text;
    std::optional<double> number;
  } cases[] = {
      {"1", 1},          {"0.047916", 0.047916},
      {"3e-006", 3e-6},  {"-2.5", -2.5},
      {"+7", 7},         {".5", 0.5},
      {"5.", 5},         {"1E3", 1000},
      {"007", 7},        {"-0", 0},
      {"12+3", {}},      {"1,000", {}},
      {" 1", {}},        {"1 ", {}},
      {"0x1A", {}},      {"inf", {}},
      {"nan", {}},       {"1e", {}},
      {"e5", {}},        {".", {}},
      {"-", {}},         {"1e999", {}},
      {"1e-999", {}},    {"1.2.3", {}},
      {"１２", {}},      {"--1", {}},
      {"1e+", {}},       {"H500X200X6X8", {}},
      {"长 度(m) ", {}},
  };
  start(true);
  const int rows = static_cast<int>(std::size(cases));
  // One extra row for the header; case i goes to row i+1, column 0.
  set_row_count(高级表格1, rows + 1);
  for (int i = 0; i < rows; ++i) set_cell_text(高级表格1, i + 1, 0, cases[i].text);
  user::click(按钮5);
  const auto files = files_in(folder_);
  ASSERT_EQ(files.size(), 1u);
  const ReadBack book = read_back(files[0]);
  ASSERT_TRUE(book.ok);
  for (int i = 0; i < rows; ++i) {
    SCOPED_TRACE(cases[i].text);
    ASSERT_TRUE(book.cells.count({i + 1, 0}));
    if (cases[i].number) {
      EXPECT_EQ(book.types.at({i + 1, 0}), "n");
      EXPECT_EQ(std::stod(book.cells.at({i + 1, 0})), *cases[i].number);
    } else {
      EXPECT_EQ(book.types.at({i + 1, 0}), "s");
      EXPECT_EQ(book.cells.at({i + 1, 0}), gbk_to_utf8(cases[i].text));
    }
  }
}

TEST_F(XlsxExport, NumbersKeepTheirDecimalPointWhateverTheLocale) {
  if (!have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed: the file cannot be read back";
  const char* set = nullptr;
  // Takes the first installed locale whose decimal separator is a comma, so a locale-dependent
  // number writer would show the problem.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
    if ((set = std::setlocale(LC_NUMERIC, name))) break;
  if (set == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
  start(true);
  calculator_shows(0, "H", "500X200X6X8X1000", "47.916");
  user::click(按钮1);
  user::click(按钮5);
  // The locale is put back to "C" right after the export, before anything else parses numbers.
  std::setlocale(LC_NUMERIC, "C");
  const auto files = files_in(folder_);
  ASSERT_EQ(files.size(), 1u);
  const ReadBack book = read_back(files[0]);
  ASSERT_TRUE(book.ok);
  EXPECT_EQ(book.types.at({1, 5}), "n");
  EXPECT_EQ(book.cells.at({1, 5}), "0.047916");
}

// Returns the full path of the first executable named program in a PATH directory, or "" when none
// is found.
std::string on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return dir + "/" + program;
  return "";
}

// LibreOffice's own reading: the cell types of the first sheet, after a headless conversion.
const char* const libreoffice_types_script =
    "import sys, xml.etree.ElementTree as et\n"
    "t = 'urn:oasis:names:tc:opendocument:xmlns:table:1.0'\n"
    "o = 'urn:oasis:names:tc:opendocument:xmlns:office:1.0'\n"
    "sheet = et.parse(sys.argv[1]).getroot().find('.//{%s}table' % t)\n"
    "r = 0\n"
    "for row in sheet.iter('{%s}table-row' % t):\n"
    "    c = 0\n"
    "    for cell in row.iter('{%s}table-cell' % t):\n"
    "        kind = cell.get('{%s}value-type' % o)\n"
    "        if kind: print(r, c, kind, cell.get('{%s}value' % o) or '-')\n"
    "        c += int(cell.get('{%s}number-columns-repeated' % t, '1'))\n"
    "    r += int(row.get('{%s}number-rows-repeated' % t, '1'))\n";

// Checks that LibreOffice itself, not only openpyxl, types the header and spec as strings and
// length and weight as floats with their values.
TEST_F(XlsxExport, LibreOfficeReadsLengthAndWeightAsNumbers) {
  std::string office = on_path("soffice");
  if (office.empty()) office = on_path("libreoffice");
  if (office.empty()) GTEST_SKIP() << "LibreOffice is not installed: the export is only checked with openpyxl";
  start(true);
  calculator_shows(0, "H", "500X200X6X8X1000", "47.916");
  user::click(按钮1);
  user::click(按钮5);
  const auto files = files_in(folder_);
  ASSERT_EQ(files.size(), 1u);

  const fs::path converted = root_ / "converted";
  // HOME and the user profile both point inside root_, so the conversion leaves the real user's
  // LibreOffice settings untouched.
  const std::string convert = "cd '" + root_.string() + "' && HOME='" + root_.string() + "' '" + office +
                              "' --headless --norestore -env:UserInstallation=file://" + (root_ / "profile").string() +
                              " --convert-to fods --outdir '" + converted.string() + "' '" + files[0] +
                              "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(convert.c_str()), 0);
  const auto fods = files_in(converted);
  ASSERT_EQ(fods.size(), 1u);
  std::ofstream(root_ / "read_fods.py") << libreoffice_types_script;
  FILE* pipe = ::popen((python() + " '" + (root_ / "read_fods.py").string() + "' '" + fods[0] + "' 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::map<std::pair<int, int>, std::string> types, values;
  std::string output;
  char line[512];
  // Each line is "row column type value", with "-" when the cell has no value attribute.
  while (std::fgets(line, sizeof line, pipe)) {
    output += line;
    std::istringstream words(line);
    int r = 0, c = 0;
    std::string type, value;
    words >> r >> c >> type >> value;
    types[{r, c}] = type;
    values[{r, c}] = value;
  }
  ASSERT_EQ(::pclose(pipe), 0) << output;
  for (int c = 0; c < 7; ++c) EXPECT_EQ(types[std::pair(0, c)], "string") << "header column " << c;
  EXPECT_EQ(types[std::pair(1, 2)], "string");
  EXPECT_EQ(types[std::pair(1, 4)], "float");
  EXPECT_EQ(values[std::pair(1, 4)], "1");
  EXPECT_EQ(types[std::pair(1, 5)], "float");
  EXPECT_EQ(values[std::pair(1, 5)], "0.047916");
}

// While alive, files are reached as an ordinary user: root passes every permission check.
class OrdinaryUser {
 public:
  OrdinaryUser() {
    if (!root_) return;
    // The group is dropped first, while still root; the destructor regains the user first, since
    // only root may set the group back.
    if (::setegid(65534) != 0 || ::seteuid(65534) != 0) ADD_FAILURE() << "cannot act as nobody";
  }
  ~OrdinaryUser() {
    if (!root_) return;
    if (::seteuid(0) != 0 || ::setegid(0) != 0) ADD_FAILURE() << "cannot become root again";
  }
  OrdinaryUser(const OrdinaryUser&) = delete;
  OrdinaryUser& operator=(const OrdinaryUser&) = delete;

 private:
  // Captured at construction: when not running as root, the guard does nothing.
  const bool root_ = ::geteuid() == 0;
};

// A disk that is full after a few hundred bytes: the kernel refuses longer files.
class FullDisk {
 public:
  FullDisk() {
    ::getrlimit(RLIMIT_FSIZE, &before_);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the test
    // process.
    signal_ = std::signal(SIGXFSZ, SIG_IGN);
    // Soft limit of 512 bytes; the hard limit is kept so the destructor can restore the old
    // limits.
    const rlimit tiny{512, before_.rlim_max};
    if (::setrlimit(RLIMIT_FSIZE, &tiny) != 0) ADD_FAILURE() << "cannot limit the file size";
  }
  ~FullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, signal_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit before_{};
  void (*signal_)(int) = SIG_DFL;
};

// Each case prepares root_/name and points the exports folder into it, then exports one member. It
// expects exactly one message: "导出失败！", the reason, then "\n导出文件夹：" and the folder in GBK. There
// is no launch, no file in the folder and the grid is unchanged.
TEST_F(XlsxExport, AFailedExportSaysWhatAndWhereWritesNothingAndKeepsTheList) {
  const struct {
    const char* name;
    std::function<void(const fs::path& place)> prepare;
    const char* folder;  // the exports folder inside the prepared place
    bool as_ordinary_user, disk_full;
    Text reason;
    const char* home = nullptr;    // HOME inside the prepared place, which is never made
    const char* broken = nullptr;  // the libxlsxwriter call that fails
    bool no_proc = false;          // no path reaches a folder by its descriptor
    bool long_text = false;        // 规格 of the member is a character longer than a cell holds
  } cases[] = {
      {"unwritable folder", [](const fs::path& p) { fs::create_directories(p), ::chmod(p.c_str(), 0555); }, "", true,
       false, "没有权限在导出文件夹中建立文件。"},
      {"folder in an unwritable one", [](const fs::path& p) { fs::create_directories(p), ::chmod(p.c_str(), 0555); },
       "kelvorin/exports", true, false, "没有权限在导出文件夹中建立文件。"},
      {"a file in its place", [](const fs::path& p) { std::ofstream(p) << "x"; }, "", false, false,
       "导出文件夹的位置上是一个同名文件。"},
      {"full disk", [](const fs::path& p) { fs::create_directories(p); }, "", false, true,
       "电子表格文件没能写完（可能磁盘已满），没有留下文件。"},
      {"a link to nowhere in its place", [](const fs::path& p) { fs::create_directory_symlink("nowhere", p); }, "",
       false, false, "导出文件夹的路径上有一个指向不存在位置的链接。"},
      {"a home that does not exist", [](const fs::path& p) { fs::create_directories(p); },
       "home/.local/share/kelvorin/exports", false, false, "无法在导出文件夹中建立电子表格文件。", "home"},
      {"no worksheet can be made", [](const fs::path& p) { fs::create_directories(p); }, "", false, false,
       "无法在电子表格文件中建立工作表，没有留下文件。", nullptr, "worksheet"},
      {"a cell cannot be written", [](const fs::path& p) { fs::create_directories(p); }, "", false, false,
       "第2行“规  格”列的单元格没能写入工作表，没有留下文件。", nullptr, "write"},
      {"the file cannot be finished", [](const fs::path& p) { fs::create_directories(p); }, "", false, false,
       "电子表格文件没能写完（可能磁盘已满），没有留下文件。", nullptr, "close"},
      {"no /proc", [](const fs::path& p) { fs::create_directories(p); }, "", false, false,
       "系统没有 /proc，无法安全地写入导出文件夹，没有导出。", nullptr, nullptr, true},
      {"a text longer than a cell holds", [](const fs::path& p) { fs::create_directories(p); }, "", false, false,
       "第2行“规  格”列的文字有32768个字符，超过了一个单元格能存放的32767个。", nullptr, nullptr, false, true},
  };
  ::chmod(root_.c_str(), 0755);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare(root_ / c.name);
    // An empty folder means the prepared place itself is the exports folder.
    const fs::path folder = *c.folder ? root_ / c.name / c.folder : root_ / c.name;
    launched_.clear();
    XlsxOptions options{
        .find_program =
            [] {
              return std::optional{SpreadsheetProgram{{"fake-calc"}, {}}};
            },
        .launch = [this](const std::vector<std::string>& argv) { return launched_.push_back(argv), true; },
        .folder = folder.string(),
    };
    messages_ = start_panel(make_xlsx_spreadsheet(options));
    calculator_shows(0, "H", "500X200X6X8X1000", "47.916");
    user::click(按钮1);
    // "规" and 32767 X's make 32768 characters, one more than a cell holds; the message reports
    // both counts.
    if (c.long_text) set_cell_text(高级表格1, 1, 2, "规" + Text(32767, 'X'));
    std::vector<Text> list;
    for (int r = 0; r < get_row_count(高级表格1); ++r)
      for (int col = 0; col < get_column_count(高级表格1); ++col) list.push_back(get_cell_text(高级表格1, r, col));
    {
      // Every guard is an optional scoped to this block, so the user id, file size limit,
      // environment, library and descriptor path are all restored before the assertions and the
      // next case.
      std::optional<OrdinaryUser> user;
      std::optional<FullDisk> full;
      std::optional<test::ScopedEnv> home, broken;
      std::optional<test::ScopedDescriptorPath> no_proc;
      if (c.as_ordinary_user) user.emplace();
      if (c.disk_full) full.emplace();
      if (c.home) home.emplace("HOME", (root_ / c.name / c.home).c_str());
      if (c.broken) {
        broken.emplace("KV_BROKEN_XLSXWRITER", c.broken);
        // Swaps in the BROKEN_XLSXWRITER library, whose failing call is chosen by
        // KV_BROKEN_XLSXWRITER, then restores the real one right after the click.
        set_xlsxwriter_library(BROKEN_XLSXWRITER);
      }
      // The descriptor path seam returns an empty path for every descriptor, as when /proc is
      // absent.
      if (c.no_proc) no_proc.emplace([](int, const std::string&) { return std::string(); });
      user::click(按钮5);
      set_xlsxwriter_library(XLSXWRITER_SONAME);
    }

    ASSERT_EQ(messages_->shown.size(), 1u);
    EXPECT_EQ(messages_->shown[0].first, "导出失败！" + c.reason + "\n导出文件夹：" + utf8_to_gbk(folder.string()));
    EXPECT_TRUE(launched_.empty());
    // Only checked when the folder exists; several cases leave no folder at all.
    if (fs::is_directory(folder)) { EXPECT_TRUE(files_in(folder).empty()); }
    // A missing HOME must not be created by the export.
    if (c.home) { EXPECT_FALSE(fs::exists(root_ / c.name / c.home)); }
    std::vector<Text> after;
    for (int r = 0; r < get_row_count(高级表格1); ++r)
      for (int col = 0; col < get_column_count(高级表格1); ++col) after.push_back(get_cell_text(高级表格1, r, col));
    EXPECT_EQ(after, list);
    ::chmod((root_ / c.name).c_str(), 0755);
  }
}

// A racer who may change the exports folder turns the hidden folder the export has just
// made into a link to the user's private file, or to its folder, before the write.
TEST_F(XlsxExport, ATemporarySwappedForALinkLeavesItsTargetAloneAndTheExportWholeOrRefused) {
  const fs::path private_folder = root_ / "private", victim = private_folder / "secret.txt";
  const fs::path targets[] = {victim, private_folder};
  for (const fs::path& target : targets) {
    SCOPED_TRACE(target);
    // Clears the exports folder and the moved entry left by the previous target, so each target
    // starts fresh.
    fs::remove_all(folder_);
    fs::remove_all(root_ / "moved");
    fs::create_directories(private_folder);
    std::ofstream(victim) << "secret";
    int swaps = 0;
    start(true);
    // As the hidden folder the file is written in is reached, before the write.
    const test::ScopedDescriptorPath racer([&](int, const std::string& found) {
      for (const std::string& entry : files_in(folder_)) {
        if (fs::path(entry).filename().string()[0] != '.') continue;
        fs::rename(entry, root_ / "moved");
        fs::create_symlink(target, entry);
        ++swaps;
      }
      return found;
    });
    calculator_shows(0, "H", "500X200X6X8X1000", "47.916");
    user::click(按钮1);
    user::click(按钮5);

    // The hidden working folder was there and was swapped exactly once.
    EXPECT_EQ(swaps, 1);
    std::ifstream in(victim);
    // The target file keeps its contents, and the private folder gains no file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "secret");
    EXPECT_EQ(files_in(private_folder), std::vector<std::string>{victim.string()});
    std::vector<std::string> exported;
    for (const std::string& file : files_in(folder_))
      if (fs::path(file).filename().string()[0] != '.') exported.push_back(file);
    // A refused export leaves no visible file. Otherwise exactly one visible regular file, not a
    // link, must hold the whole grid.
    if (!messages_->shown.empty()) {
      EXPECT_TRUE(exported.empty());
      continue;
    }
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(exported[0])));
    if (have_openpyxl()) expect_file_holds_the_grid(exported[0]);
  }
}

// refused names the folder the message must report, relative to the place: "" is the place itself,
// and nullptr means the export goes through.
TEST_F(XlsxExport, AFolderOnTheWayThatOthersCanChangeIsRefusedByName) {
  const struct {
    const char* name;
    std::function<void(const fs::path& place)> prepare;
    const char* folder;   // the exports folder inside the place
    const char* refused;  // inside the place, "" the place itself; nullptr when the export is written
    // Changing a folder's or link's owner to 65534 needs root, so those cases are skipped
    // otherwise.
    bool needs_root = false;
  } cases[] = {
      {"others may write in it", [](const fs::path& p) { ::chmod(p.c_str(), 0777); }, "kelvorin/exports", ""},
      {"a link to a folder others may write in",
       [](const fs::path& p) {
         fs::create_directories(p / "shared");
         ::chmod((p / "shared").c_str(), 0777);
         fs::create_directory_symlink("shared", p / "link");
       },
       "link/exports", "link"},
      {"another user's",
       [](const fs::path& p) {
         fs::create_directories(p / "exports");
         ::chown(p.c_str(), 65534, 65534);
       },
       "exports", "", true},
      {"a sticky folder others may write in, as /tmp", [](const fs::path& p) { ::chmod(p.c_str(), 01777); },
       "kelvorin/exports", nullptr},
      // The data folder not yet made in a shared one: another user plants a link there to one of ours.
      {"another user's link in a sticky folder",
       [](const fs::path& p) {
         ::chmod(p.c_str(), 01777);
         fs::create_directories(p / "ours");
         fs::create_directory_symlink("ours", p / "data");
         ::lchown((p / "data").c_str(), 65534, 65534);
       },
       "data/kelvorin/exports", "data", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_root && ::geteuid() != 0) continue;
    const fs::path place = root_ / c.name, folder = place / c.folder;
    fs::create_directories(place);
    c.prepare(place);
    launched_.clear();
    folder_ = folder;
    start(true);
    // Snapshot of the refused folder, following links, to prove afterwards that nothing was
    // created there.
    const std::vector<std::string> before =
        c.refused ? files_in(fs::canonical(place / c.refused)) : std::vector<std::string>{};
    user::click(按钮5);
    if (!c.refused) {
      EXPECT_TRUE(messages_->shown.empty());
      EXPECT_EQ(launched_.size(), 1u);
      EXPECT_EQ(files_in(folder).size(), 1u);
      continue;
    }
    const fs::path refused = *c.refused ? place / c.refused : place;
    ASSERT_EQ(messages_->shown.size(), 1u);
    // The message names the refused folder by the path as given, here the link name and not its
    // target, followed by the exports folder.
    EXPECT_EQ(messages_->shown[0].first, "导出失败！导出文件夹的路径上有一个别人也能改动的文件夹：" +
                                             utf8_to_gbk(refused.string()) + "\n导出文件夹：" +
                                             utf8_to_gbk(folder.string()));
    EXPECT_TRUE(launched_.empty());
    EXPECT_EQ(files_in(fs::canonical(refused)), before) << "nothing is made where others can change it";
    EXPECT_TRUE(files_in(folder).empty());
  }
}

// The lookup runs xdg-mime, a third of a second that every export would freeze the window for.
TEST_F(XlsxExport, TheProgramIsLookedUpOnceOffTheWindowsThread) {
  for (const bool found : {true, false}) {
    SCOPED_TRACE(found ? "a program" : "none");
    // Shared with the lookup lambda through shared_ptr. It counts lookups, records the thread they
    // ran on, and holds each lookup at the gate for up to 20 seconds.
    struct Lookup {
      std::atomic<int> calls{0};
      std::thread::id thread;
      std::promise<void> gate;
    };
    const auto lookup = std::make_shared<Lookup>();
    const std::shared_future<void> opened = lookup->gate.get_future().share();
    launched_.clear();
    const std::shared_ptr<SpreadsheetService> sheet = make_xlsx_spreadsheet({
        .find_program = [lookup, opened, found]() -> std::optional<SpreadsheetProgram> {
          ++lookup->calls;
          lookup->thread = std::this_thread::get_id();
          opened.wait_for(std::chrono::seconds(20));
          if (!found) return std::nullopt;
          return SpreadsheetProgram{{"fake-calc"}, {}};
        },
        .launch = [this](const std::vector<std::string>& argv) { return launched_.push_back(argv), true; },
        .folder = folder_.string(),
    });
    // Making the service alone must not start the lookup.
    EXPECT_EQ(lookup->calls, 0) << "nothing is looked up before the program is up";
    messages_ = start_panel(sheet);
    // prepare starts the lookup. The test polls for up to 20 s until it has begun, while the gate
    // still holds it.
    sheet->prepare();
    for (int i = 0; i < 2000 && lookup->calls == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(lookup->calls, 1) << "prepared: the lookup begins before any export";
    // The program is up while the lookup still waits.
    lookup->gate.set_value();
    // Three exports after the gate opens all reuse the one result: three launches when found,
    // three messages when not.
    for (int i = 0; i < 3; ++i) user::click(按钮5);
    EXPECT_EQ(lookup->calls, 1);
    // The lookup ran on a thread other than the test's, which stands for the window's thread.
    EXPECT_NE(lookup->thread, std::this_thread::get_id());
    EXPECT_EQ(launched_.size(), found ? 3u : 0u);
    EXPECT_EQ(messages_->shown.size(), found ? 0u : 3u);
  }
}

// With launch left null the service's own launcher runs; the program cannot start, yet the file
// stays written and its GBK path is shown.
TEST_F(XlsxExport, AProgramThatCannotStartIsSaidWithTheWrittenFile) {
  messages_ = start_panel(make_xlsx_spreadsheet({
      .find_program =
          [] {
            return std::optional{SpreadsheetProgram{{"/nonexistent/calc"}, {}}};
          },
      .launch = nullptr,  // the spreadsheet's own
      .folder = folder_.string(),
  }));
  user::click(按钮5);
  const auto files = files_in(folder_);
  ASSERT_EQ(files.size(), 1u);
  ASSERT_EQ(messages_->shown.size(), 1u);
  EXPECT_EQ(messages_->shown[0].first, "电子表格程序启动失败！文件已导出，请手动打开：\n" + utf8_to_gbk(files[0]));
}

// With only the header, exactly seven string cells exist, all in row 0.
TEST_F(XlsxExport, HeaderOnlyGivesSevenTextsInRowOne) {
  if (!have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed: the file cannot be read back";
  start(true);
  user::click(按钮5);
  const auto files = files_in(folder_);
  ASSERT_EQ(files.size(), 1u);
  const ReadBack book = read_back(files[0]);
  ASSERT_TRUE(book.ok);
  ASSERT_EQ(book.cells.size(), 7u);
  for (int c = 0; c < 7; ++c) EXPECT_EQ(book.cells.at({0, c}), gbk_to_utf8(header[c]));
}

// 规格 spilled into 材质 when every column had one width.
TEST_F(XlsxExport, EachColumnIsAsWideAsItsLongestTextWithinBounds) {
  if (!have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed: the file cannot be read back";
  const struct {
    int column;
    const char *header, *first, *second;
    // Worked widths: "B12X250X1000X1" has 14 bytes, +2 gives 16. The remark's 13 Chinese
    // characters are 26 GBK bytes, +2 gives 28. Column 0's "12" gives 4, raised to 8.43.
    double characters;  // its longest text's GBK bytes and two to spare, within 8.43 and 60
  } cases[] = {
      {0, "", "1", "12", 8.43},
      {1, "材料名称 ", "钢梁", "", 11},
      {2, "规  格", "B12X250X1000X1", "H500X200X6X8", 16},
      {3, "材 质", "Q235B", "Q345", 8.43},
      {4, "长 度(m) ", "", "", 11},
      {5, "重 量(T)", "0.047916", "1234567.891234", 16},
      {6, "备 注", "现场拼装，另加加劲肋十二块", "", 28},
  };
  start(true);
  set_row_count(高级表格1, 3);
  for (const auto& c : cases) {
    set_cell_text(高级表格1, 0, c.column, c.header);
    set_cell_text(高级表格1, 1, c.column, c.first);
    set_cell_text(高级表格1, 2, c.column, c.second);
  }
  user::click(按钮5);
  auto files = files_in(folder_);
  ASSERT_EQ(files.size(), 1u);
  ReadBack book = read_back(files[0]);
  ASSERT_TRUE(book.ok);
  // The file holds a width with the cell's padding: 5 pixels of a 7-pixel digit.
  auto characters = [&](int column) { return book.widths.count(column) ? book.widths.at(column) - 5.0 / 7 : 0.0; };
  for (const auto& c : cases) EXPECT_NEAR(characters(c.column), c.characters, 0.1) << "column " << c.column;
  // No width is set past the seventh column.
  EXPECT_FALSE(book.widths.count(7));

  // A remark longer than a screen stops at the widest column.
  fs::remove(files[0]);
  // 300 bytes plus 2 would be 302, so the width is capped at 60.
  set_cell_text(高级表格1, 1, 6, Text(300, 'x'));
  user::click(按钮5);
  files = files_in(folder_);
  ASSERT_EQ(files.size(), 1u);
  book = read_back(files[0]);
  ASSERT_TRUE(book.ok);
  EXPECT_NEAR(characters(6), 60, 0.1);
}

// Each export makes a new file. argv[2] is the file path, between "fake-calc --calc" and
// "--after", and differs each time.
TEST_F(XlsxExport, EachExportIsANewFile) {
  start(true);
  user::click(按钮5);
  user::click(按钮5);
  user::click(按钮5);
  EXPECT_EQ(files_in(folder_).size(), 3u);
  ASSERT_EQ(launched_.size(), 3u);
  EXPECT_NE(launched_[0][2], launched_[1][2]);
  EXPECT_NE(launched_[1][2], launched_[2][2]);
}

// Without a program the export stops before writing, so the folder stays empty.
TEST_F(XlsxExport, WithoutAProgramOnlyTheMessageAndNoFile) {
  start(false);
  user::click(按钮5);
  ASSERT_EQ(messages_->shown.size(), 1u);
  EXPECT_EQ(messages_->shown[0].first, "Excel 程序创建失败！可能没有安装Excel2000");
  EXPECT_TRUE(files_in(folder_).empty());
  EXPECT_TRUE(launched_.empty());
}

// Invalid GBK bytes and control characters still give a file openpyxl can open. Bad bytes must
// read back exactly as gbk_to_utf8 turns them; for the control characters only the cell's presence
// is checked.
TEST_F(XlsxExport, BrokenGbkStillGivesAValidFile) {
  if (!have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed: the file cannot be read back";
  start(true);
  user::click(按钮1);
  user::click(按钮1);
  set_cell_text(高级表格1, 1, 0, "\x81");  // a lead byte with nothing after it
  set_cell_text(高级表格1, 1, 1,
                "A\xFF\x80"
                "B");  // bytes GBK does not have
  set_cell_text(高级表格1, 1, 3, "规\x81");
  set_cell_text(高级表格1, 2, 0, "\x01\x1F");  // control characters XML cannot hold as such
  set_cell_text(高级表格1, 2, 6, "好");
  user::click(按钮5);
  const auto files = files_in(folder_);
  ASSERT_EQ(files.size(), 1u);
  const ReadBack book = read_back(files[0]);
  ASSERT_TRUE(book.ok);
  EXPECT_EQ(book.cells.at({0, 0}), gbk_to_utf8(header[0]));
  EXPECT_EQ(book.cells.at({2, 6}), gbk_to_utf8("好"));
  EXPECT_EQ(book.cells.at({1, 0}), gbk_to_utf8("\x81"));
  EXPECT_EQ(book.cells.at({1, 1}), gbk_to_utf8("A\xFF\x80"
                                               "B"));
  EXPECT_EQ(book.cells.at({1, 3}), gbk_to_utf8("规\x81"));
  EXPECT_TRUE(book.cells.count({2, 0}));
}

// Corners in either order and case select the same rectangle ("B2" to "a1" fills a1:b2). set_value
// writes every cell of the range. Malformed names, and columns or rows beyond the sheet (xfe, row
// 1048577), write nothing.
TEST(XlsxSpreadsheet, RangesAndCellNamesIgnoreCaseAndBadNamesWriteNothing) {
  if (!have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed: the file cannot be read back";
  char pattern[] = "/tmp/kv-summary-XXXXXX";
  const fs::path root = ::mkdtemp(pattern);
  const fs::path folder = root / "exports";
  auto sheet = make_xlsx_spreadsheet({.find_program =
                                          [] {
                                            return std::optional{SpreadsheetProgram{{"calc"}, {}}};
                                          },
                                      .launch = [](const std::vector<std::string>&) { return true; },
                                      .folder = folder.string()});
  ASSERT_TRUE(sheet->start());
  sheet->new_workbook();
  sheet->set_caption("t");
  sheet->select_range("B2", "a1");
  sheet->set_value("x");
  sheet->select_range("AA10", "aa10");
  sheet->set_value("y");
  for (const char* bad : {"", "1a", "a0", "a", "a1b", "xfe1", "a1048577", "甲1"}) {
    sheet->select_range(bad, bad);
    sheet->set_value("bad");
  }
  sheet->release_workbook();
  sheet->release();
  const auto files = files_in(folder);
  ASSERT_EQ(files.size(), 1u);
  const ReadBack book = read_back(files[0]);
  EXPECT_EQ(book.cells, (std::map<std::pair<int, int>, std::string>{
                            {{0, 0}, "x"}, {{0, 1}, "x"}, {{1, 0}, "x"}, {{1, 1}, "x"}, {{9, 26}, "y"}}));
  fs::remove_all(root);
}

TEST(XlsxSpreadsheet, AnExportKilledWhileItWritesLeavesNoSpreadsheetBehind) {
  char pattern[] = "/tmp/kv-summary-XXXXXX";
  const fs::path root = ::mkdtemp(pattern);
  const fs::path folder = root / "exports";
  // Writes rows a..g with one text per row against a fresh service. r*7919 makes each row's text
  // differ.
  const auto export_rows = [&](int rows) {
    auto sheet = make_xlsx_spreadsheet({.find_program =
                                            [] {
                                              return std::optional{SpreadsheetProgram{{"calc"}, {}}};
                                            },
                                        .launch = [](const std::vector<std::string>&) { return true; },
                                        .folder = folder.string()});
    sheet->start();
    sheet->new_workbook();
    sheet->set_caption("t");
    for (int r = 1; r <= rows; ++r) {
      sheet->select_range("a" + std::to_string(r), "g" + std::to_string(r));
      sheet->set_value("row " + std::to_string(r * 7919));
    }
    sheet->release_workbook();
  };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // In the child, the 16 KiB limit plus the default SIGXFSZ action kill the process mid-write.
  if (child == 0) {
    // The kernel kills the export as a file it writes passes 16 KiB, as a crash would.
    const rlimit small{16384, 16384};
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::signal(SIGXFSZ, SIG_DFL);
    export_rows(3000);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
  // The killed export leaves only dot-named entries: no visible spreadsheet.
  for (const std::string& file : files_in(folder)) EXPECT_EQ(fs::path(file).filename().string()[0], '.') << file;

  // What the killed export left does not stand in the way of the next one.
  export_rows(3);
  int whole = 0;
  for (const std::string& file : files_in(folder)) whole += fs::path(file).extension() == ".xlsx";
  EXPECT_EQ(whole, 1);

  // A day later, an export sweeps it away.
  const std::vector<std::string> left = files_in(folder);
  ASSERT_EQ(left.size(), 2u);
  // Access and modification times are set 25 hours back on every entry, without following
  // symlinks.
  const timespec day_ago[2] = {{std::time(nullptr) - 25 * 3600L, 0}, {std::time(nullptr) - 25 * 3600L, 0}};
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    ::utimensat(AT_FDCWD, entry.path().c_str(), day_ago, AT_SYMLINK_NOFOLLOW);
  // The next export sweeps the aged hidden leftover away, leaving only the two visible files.
  export_rows(3);
  for (const std::string& file : files_in(folder)) EXPECT_NE(fs::path(file).filename().string()[0], '.') << file;
  EXPECT_EQ(files_in(folder).size(), 2u);
  fs::remove_all(root);
}

// An absolute XDG_DATA_HOME is used as given; a relative one is ignored. A non-empty HOME gives
// HOME/.local/share/…; an unset or empty HOME falls back to the password database's home for the
// real user id.
TEST(ExportsFolder, WithoutHomeTheHomeFolderComesFromThePasswordDatabase) {
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  const std::string account_home = std::string(user->pw_dir) + "/.local/share/kelvorin/exports";
  const struct {
    const char *xdg_data_home, *home;
    std::string folder;
  } cases[] = {
      {nullptr, nullptr, account_home},
      {nullptr, "", account_home},
      {"relative", nullptr, account_home},
      {nullptr, "/home/h", "/home/h/.local/share/kelvorin/exports"},
      {"/data", nullptr, "/data/kelvorin/exports"},
  };
  // Both variables start unset and are restored when the guards go out of scope.
  const test::ScopedEnv xdg_data_home("XDG_DATA_HOME", nullptr), home("HOME", nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    xdg_data_home.set(c.xdg_data_home);
    home.set(c.home);
    EXPECT_EQ(exports_folder(), c.folder);
  }
}

// A fake desktop: its own PATH, data folders and programs, put back afterwards.
class FakeDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kv-desktop-XXXXXX";
    root_ = ::mkdtemp(pattern);
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "data" / "applications");
    fs::create_directories(root_ / "system");
    // PATH holds only the fake bin folder, so only programs made by program() can be found.
    env_.emplace_back("PATH", (root_ / "bin").c_str());
    env_.emplace_back("XDG_DATA_HOME", (root_ / "data").c_str());
    env_.emplace_back("XDG_DATA_DIRS", (root_ / "system").c_str());
  }
  void TearDown() override {
    env_.clear();
    fs::remove_all(root_);
  }
  // Writes an executable shell script that runs body.
  void program(const std::string& name, const std::string& body = "exit 0") {
    const fs::path p = root_ / "bin" / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    ::chmod(p.c_str(), 0755);
  }
  fs::path root_;
  std::deque<test::ScopedEnv> env_;  // a deque, which never moves what it holds
};

// xdg-mime answers only the exact default query. Only the [Desktop Entry] group's Exec is used,
// and %F becomes the path as one argument, spaces kept.
TEST_F(FakeDesktop, TheDefaultApplicationForXlsxComesFirst) {
  program("xdg-mime",
          "[ \"$1 $2 $3\" = \"query default application/vnd.openxmlformats-officedocument.spreadsheetml.sheet\" ] "
          "&& echo fake-calc.desktop");
  program("fakecalc");
  program("localc");
  std::ofstream(root_ / "data" / "applications" / "fake-calc.desktop")
      << "[Desktop Action New]\nExec=wrong\n[Desktop Entry]\nName=Fake\nExec=fakecalc --sheet %F\n";
  const auto found = find_spreadsheet_program();
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->command_for("/x/y z.xlsx"), (std::vector<std::string>{"fakecalc", "--sheet", "/x/y z.xlsx"}));
}

// The default entry's program is missing, so the lookup falls back to libreoffice with --calc,
// which wins over the other program on PATH.
TEST_F(FakeDesktop, AnEntryWhoseProgramIsMissingFallsBackToCalcOnPath) {
  program("xdg-mime", "echo gone.desktop");
  std::ofstream(root_ / "data" / "applications" / "gone.desktop") << "[Desktop Entry]\nExec=not-installed %U\n";
  program("libreoffice");
  program("gnumeric");
  const auto found = find_spreadsheet_program();
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->command_for("f.xlsx"), (std::vector<std::string>{"libreoffice", "--calc", "f.xlsx"}));
}

// With only gnumeric on PATH, the command is the program and the path, with no extra options.
TEST_F(FakeDesktop, GnumericAloneIsFound) {
  program("gnumeric");
  const auto found = find_spreadsheet_program();
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->command_for("f.xlsx"), (std::vector<std::string>{"gnumeric", "f.xlsx"}));
}

// xdg-mime fails and no known program is on PATH, so nothing is found.
TEST_F(FakeDesktop, NoSpreadsheetProgramAtAll) {
  program("xdg-mime", "exit 4");
  EXPECT_FALSE(find_spreadsheet_program().has_value());
}

TEST_F(FakeDesktop, LaunchPassesThePathAsOneArgumentWithoutAShell) {
  const fs::path out = root_ / "argv.txt";
  // Writes each argument in brackets to a temporary file, then moves it into place, so the file
  // appears only when complete.
  program("fakecalc", "for a in \"$@\"; do echo \"[$a]\"; done > '" + out.string() + ".tmp' && /bin/mv '" +
                          out.string() + ".tmp' '" + out.string() + "'");
  Launcher launcher;
  // The path holds a space, $HOME and ;rm: it must arrive verbatim as one argument, so no shell
  // expands it.
  ASSERT_TRUE(launcher.launch({"fakecalc", "/a b/$HOME;rm -rf x.xlsx"}));
  for (int i = 0; i < 3000 && !fs::exists(out); ++i) ::usleep(10000);  // up to 30 s on a busy machine
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "[/a b/$HOME;rm -rf x.xlsx]\n");
  // launch reports false for a program not on PATH and for an empty argv.
  EXPECT_FALSE(launcher.launch({"not-installed", "f.xlsx"}));
  EXPECT_FALSE(launcher.launch({}));
}

}  // namespace
}  // namespace kv
