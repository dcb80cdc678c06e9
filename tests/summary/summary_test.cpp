/*
 * Tests the summary panel's row building and its two buttons against a fake panel.
 * build_summary_entry turns a calculator page, code, spec and result into one grid row, a blank
 * row or nothing. The add button (按钮1) inserts that row under the header. The export button (按钮5)
 * walks the grid cell by cell and drives a SpreadsheetService. LoggingSpreadsheet records those
 * calls by name, so tests compare whole call sequences. excel_cell_name maps a zero-based column
 * and row to a lowercase A1-style name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "summary/summary.h"
#include "tests/summary/panel_fixture.h"

namespace kv {
namespace {

using namespace testing_panel;

// One table case: the inputs to build_summary_entry and the expected text of the three computed
// fields. Length and weight are compared through number_to_text, so their number format is part of
// the expectation.
struct EntryCase {
  int page;
  const char* code;
  const char* spec;
  const char* result;
  const char* spec_cell;
  const char* length_m;  // as the grid shows it
  const char* weight_t;
};

TEST(BuildSummaryEntry, SpecLengthAndWeightByPage) {
  // Worked case: spec "500X200X6X8X1000" gives the cell H500X200X6X8, because the fifth part is
  // the length in mm (1000 → "1" m). Result 47.916 is divided by 1000 into 0.047916 t. Missing
  // parts are padded with 1 ("20X6000" → D20X6000X1X1, length 0.001), while an empty middle part
  // stays empty. A result such as "12+3" counts only its leading number (0.012), and "ERROR"
  // counts as 0.
  const EntryCase cases[] = {
      {0, "H", "500X200X6X8X1000", "47.916", "H500X200X6X8", "1", "0.047916"},
      {0, "H", "", "", "H1X1X1X1", "0.001", "0"},
      {0, "D", "20X6000", "14.789", "D20X6000X1X1", "0.001", "0.014789"},
      {0, "H", "500XX6X8X1000", "22.796", "H500XX6X8", "1", "0.022796"},
      {0, "H", "500X200X6X8X1000", "0.003", "H500X200X6X8", "1", "3e-006"},
      {0, "L", "50X50X5X1X2500", "ERROR", "L50X50X5X1", "2.5", "0"},
      {0, "X", "100X100X4X4X6000", "12+3", "X100X100X4X4", "6", "0.012"},
      {1, "", "", "", "1X1X1X1", "0.001", "0"},
      {1, "I", "200X100X7X9X500", "10.5", "I200X100X7X9", "0.5", "0.0105"},
      // Page "CNC备料": part 2 twice, part 1 and the code unused.
      {2, "B", "10X1500X6000", "706.5", "PL1500X1500X6000X1", "0.001", "0.7065"},
      {2, "", "", "", "PL1X1X1X1", "0.001", "0"},
  };
  for (const EntryCase& c : cases) {
    // Labels each case by page, code and spec, so a failing assertion shows which row of the table
    // it came from.
    SCOPED_TRACE(std::to_string(c.page) + " " + c.code + " " + c.spec);
    const auto entry = build_summary_entry(c.page, c.code, c.spec, c.result);
    // Pages 0 to 2 always yield an entry here, so dereferencing it below is guarded by the ASSERT.
    ASSERT_TRUE(entry.has_value());
    EXPECT_FALSE(entry->blank);
    EXPECT_EQ(entry->spec_cell, c.spec_cell);
    EXPECT_EQ(number_to_text(entry->length_m), c.length_m);
    EXPECT_EQ(number_to_text(entry->weight_t), c.weight_t);
  }
}

// On page 0 an empty code yields a row marked blank, not no row, even though spec and result are
// present.
TEST(BuildSummaryEntry, MaterialPageWithoutCodeGivesABlankRow) {
  const auto entry = build_summary_entry(0, "", "500X200", "12+3");
  ASSERT_TRUE(entry.has_value());
  EXPECT_TRUE(entry->blank);
}

// Any page outside 0–2, negative ones included, produces no entry at all.
TEST(BuildSummaryEntry, OtherPagesAddNothing) {
  for (int page : {3, 4, 5, 6, 7, -1, 8})
    EXPECT_FALSE(build_summary_entry(page, "H", "500X200X6X8X1000", "47.916").has_value()) << page;
}

// Columns follow letters with no zero digit: 25 → z, 26 → aa, 701 → zz, 702 → aaa. Rows are shown
// from 1, and a negative column or row gives an empty name.
TEST(ExcelCellName, LetterForTheColumnAndRowFromOne) {
  const struct {
    int column, row;
    const char* name;
  } cases[] = {
      {0, 0, "a1"},    {6, 0, "g1"},    {2, 1, "c2"},     {6, 11, "g12"}, {25, 99, "z100"}, {26, 0, "aa1"},
      {27, 9, "ab10"}, {701, 0, "zz1"}, {702, 0, "aaa1"}, {-1, 0, ""},    {0, -1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(excel_cell_name(c.column, c.row), c.name) << c.column << "," << c.row;
}

// Starts the panel in SetUp, so every test begins with the header row alone. row(r) collects each
// cell of row r across the grid's current column count.
class AddButton : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    start_panel();
  }
  static std::vector<Text> row(int r) {
    std::vector<Text> cells;
    for (int c = 0; c < get_column_count(高级表格1); ++c) cells.push_back(get_cell_text(高级表格1, r, c));
    return cells;
  }
};

// Each insert goes to row 1, pushing older rows down: the second click's D row sits at 1 and the
// first H row moves to 2. Weight 0.003 / 1000 shows as 3e-006.
TEST_F(AddButton, InsertsUnderTheHeaderNewestOnTop) {
  calculator_shows(0, "H", "500X200X6X8X1000", "47.916");
  user::click(按钮1);
  calculator_shows(0, "D", "20X6000", "0.003");
  user::click(按钮1);

  ASSERT_EQ(get_row_count(高级表格1), 3);
  EXPECT_EQ(get_cell_text(高级表格1, 0, 0), "序  号 ");
  EXPECT_EQ(row(1), (std::vector<Text>{"", "", "D20X6000X1X1", "", "0.001", "3e-006", ""}));
  EXPECT_EQ(row(2), (std::vector<Text>{"", "", "H500X200X6X8", "", "1", "0.047916", ""}));
}

// Typed text moves with its row: after another insert at row 1, the text is in row 2 and the new
// row 1 is empty in that column.
TEST_F(AddButton, KeepsWhatTheUserTypedInOlderRows) {
  calculator_shows(0, "H", "500X200X6X8X1000", "47.916");
  user::click(按钮1);
  set_cell_text(高级表格1, 1, 1, "钢梁");
  user::click(按钮1);
  EXPECT_EQ(get_cell_text(高级表格1, 2, 1), "钢梁");
  EXPECT_EQ(get_cell_text(高级表格1, 1, 1), "");
}

// A blank entry still inserts a row, with all seven cells empty.
TEST_F(AddButton, NoCodeOnTheMaterialPageAddsAnEmptyRow) {
  calculator_shows(0, "", "", "12+3");
  user::click(按钮1);
  ASSERT_EQ(get_row_count(高级表格1), 2);
  EXPECT_EQ(row(1), std::vector<Text>(7, ""));
}

// Page 1 keeps the empty code and pads to 1X1X1X1. Page 2 builds PL from the spec's second part
// twice. The later click lands in row 1.
TEST_F(AddButton, CataloguePageAndCncPageReadTheCalculatorBoxes) {
  calculator_shows(1, "", "", "");
  user::click(按钮1);
  calculator_shows(2, "B", "10X1500X6000", "706.5");
  user::click(按钮1);
  EXPECT_EQ(row(1), (std::vector<Text>{"", "", "PL1500X1500X6000X1", "", "0.001", "0.7065", ""}));
  EXPECT_EQ(row(2), (std::vector<Text>{"", "", "1X1X1X1", "", "0.001", "0", ""}));
}

// On page 3 no row is added; the click only rewrites the two spec boxes, padding the spec with
// "X1" parts up to eight parts, and filling the second box with seven 1s.
TEST_F(AddButton, OtherPagesOnlyRefreshThePaddedSpec) {
  calculator_shows(3, "H", "500X200", "47.916");
  user::click(按钮1);
  EXPECT_EQ(get_row_count(高级表格1), 1);
  EXPECT_EQ(get_control_text(编辑框_wen1), "500X200X1X1X1X1X1X1");
  EXPECT_EQ(get_control_text(编辑框_wen2), "1X1X1X1X1X1X1");
}

// Keeps every spreadsheet call in order.
struct LoggingSpreadsheet : SpreadsheetService {
  // What start returns; false makes the fake behave as if no spreadsheet program could be created.
  bool available = true;
  std::vector<std::string> calls;
  bool start() override {
    calls.push_back("start");
    return available;
  }
  void set_caption(const Text& caption) override { calls.push_back("caption " + caption); }
  void set_visible(bool visible) override { calls.push_back(visible ? "visible" : "invisible"); }
  void new_workbook() override { calls.push_back("new workbook"); }
  void set_sheet(int index) override { calls.push_back("sheet " + std::to_string(index)); }
  void select_range(const Text& from, const Text& to) override { calls.push_back("select " + from + ":" + to); }
  void set_value(const Text& value) override { calls.push_back("value [" + value + "]"); }
  void release_workbook() override { calls.push_back("release workbook"); }
  void release() override { calls.push_back("release"); }
};

class ExportButton : public PanelTest {};

// Expected export order: start, new workbook, sheet 1, caption, visible, then for each row and
// each of the seven columns a one-cell select followed by its value, and finally release workbook
// and release.
TEST_F(ExportButton, WritesEveryCellRowByRowBetweenStartAndRelease) {
  auto sheet = std::make_shared<LoggingSpreadsheet>();
  start_panel(sheet);
  calculator_shows(0, "H", "500X200X6X8X1000", "47.916");
  user::click(按钮1);
  // Clearing here leaves only the calls made by the export in the comparison.
  sheet->calls.clear();
  user::click(按钮5);

  std::vector<std::string> want = {"start", "new workbook", "sheet 1", "caption 用循环取高级表格数据到电子表格",
                                   "visible"};
  const char* second_row[7] = {"", "", "H500X200X6X8", "", "1", "0.047916", ""};
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 7; ++c) {
      const Text name = excel_cell_name(c, r);
      want.push_back("select " + name + ":" + name);
      // Row 0 is compared against the fixture's header texts, and row 1 against the member just
      // added.
      want.push_back("value [" + std::string(r == 0 ? header[c] : second_row[c]) + "]");
    }
  }
  want.push_back("release workbook");
  want.push_back("release");
  EXPECT_EQ(sheet->calls, want);
  EXPECT_TRUE(messages->shown.empty());
  // Exporting reads the grid without changing it: still the header plus one member.
  EXPECT_EQ(get_row_count(高级表格1), 2);
}

// When start fails, each click calls only start and shows the message with the title "信息：";
// nothing else is called and the grid stays at its header.
TEST_F(ExportButton, WithoutASpreadsheetProgramOnlyTheMessageEachTime) {
  auto sheet = std::make_shared<LoggingSpreadsheet>();
  sheet->available = false;
  start_panel(sheet);
  user::click(按钮5);
  user::click(按钮5);
  EXPECT_EQ(sheet->calls, (std::vector<std::string>{"start", "start"}));
  ASSERT_EQ(messages->shown.size(), 2u);
  EXPECT_EQ(messages->shown[0].first, "Excel 程序创建失败！可能没有安装Excel2000");
  EXPECT_EQ(messages->shown[0].second, "信息：");
  EXPECT_EQ(get_row_count(高级表格1), 1);
}

class WriteExcelCell : public PanelTest {};

// An empty end selects the start cell as a one-cell range; a non-empty end selects from start to
// end as given.
TEST_F(WriteExcelCell, AnEmptyEndMeansTheStartCellAlone) {
  auto sheet = std::make_shared<LoggingSpreadsheet>();
  start_panel(sheet);
  // The workbook control is found by name on the main window and passed to write_excel_cell.
  const ControlRef workbook = find_control(WindowId::main_window, "Excel工作簿1");
  write_excel_cell(workbook, "b3", "", "x");
  write_excel_cell(workbook, "a1", "c2", "y");
  EXPECT_EQ(sheet->calls, (std::vector<std::string>{"select b3:b3", "value [x]", "select a1:c2", "value [y]"}));
}

}  // namespace
}  // namespace kv
