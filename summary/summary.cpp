/*
 * Adds the current calculation as a new first entry of 高级表格1 and copies the whole table into a
 * spreadsheet through Excel程序1 and Excel工作簿1. build_summary_entry turns the page number and three
 * edit boxes' texts into the row's spec, length and weight; add_current_member writes them to
 * columns 2, 4 and 5 of row 1, just under the header. The export opens a workbook, writes each
 * cell by its name from excel_cell_name, then releases the workbook before the program.
 */
#include "summary/summary.h"

#include <string>

#include "calculator/formulas.h"
#include "calculator/material_controls.h"
#include "calculator/material_page.h"
#include "shell/shell_controls.h"
#include "summary/summary_controls.h"

namespace kv {
namespace {

constexpr int spec_column = 2;
constexpr int length_column = 4;
constexpr int weight_column = 5;

void add_current_member() {
  const Text spec = get_control_text(编辑框3);
  // Called before the entry is built; build_summary_entry pads the same text again for its own
  // use.
  write_padded_spec_boxes(spec);

  const auto entry =
      build_summary_entry(get_current_page(选择夹1), get_control_text(编辑框2), spec, get_control_text(编辑框1));
  if (!entry) return;

  // Row 1 sits just under the header, so the newest entry is always on top.
  insert_row(高级表格1, 1);
  if (entry->blank) {
    set_cell_text(高级表格1, 1, weight_column, "");
    set_cell_text(高级表格1, 1, spec_column, "");
    set_cell_text(高级表格1, 1, length_column, "");
  } else {
    set_cell_text(高级表格1, 1, weight_column, entry->weight_t);
    set_cell_text(高级表格1, 1, spec_column, entry->spec_cell);
    set_cell_text(高级表格1, 1, length_column, entry->length_m);
  }
}

void export_list() {
  if (!excel_start(Excel程序1)) {
    show_message("Excel 程序创建失败！可能没有安装Excel2000");
    return;
  }
  excel_new_workbook(Excel工作簿1, Excel程序1);
  excel_set_sheet(Excel工作簿1, 1);
  excel_set_caption(Excel程序1, "用循环取高级表格数据到电子表格");
  excel_set_visible(Excel程序1, true);

  const int rows = get_row_count(高级表格1);
  for (int r = 0; r < rows; ++r) {
    const int columns = get_column_count(高级表格1);
    for (int c = 0; c < columns; ++c)
      write_excel_cell(Excel工作簿1, excel_cell_name(c, r), "", get_cell_text(高级表格1, r, c));
  }

  excel_release_workbook(Excel工作簿1);
  excel_release(Excel程序1);
}

}  // namespace

std::optional<SummaryEntry> build_summary_entry(int page, const Text& code, const Text& spec, const Text& result) {
  if (page < 0 || page > 2) return std::nullopt;
  SummaryEntry entry;
  // Page 0 with an empty code gives a blank row, not none.
  if (page == 0 && code.empty()) {
    entry.blank = true;
    return entry;
  }

  // Padding leaves at least seven parts, so parts 1 to 5 always exist.
  const std::vector<Text> part = split_by(pad_spec_text(spec), "X");
  if (page == 2)
    entry.spec_cell = "PL" + part[1] + "X" + part[1] + "X" + part[2] + "X" + part[3];
  else
    entry.spec_cell = code + part[0] + "X" + part[1] + "X" + part[2] + "X" + part[3];
  // Both divided by 1000: a part 4 of 6000 gives 6, a result of 125 gives 0.125.
  entry.length_m = text_to_number(part[4]) / 1000;
  entry.weight_t = text_to_number(result) / 1000;
  return entry;
}

Text excel_cell_name(int column, int row) {
  if (column < 0 || row < 0) return "";
  Text letters;
  // Example: column 27 starts with c = 28, giving 'b' from 27 % 26; c then becomes 1, giving 'a'
  // in front, so "ab". long long keeps column + 1 from overflowing.
  for (long long c = column + 1LL; c > 0; c = (c - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('a' + (c - 1) % 26));
  return letters + std::to_string(row + 1LL);
}

void write_excel_cell(ControlRef workbook, const Text& start, const Text& end, const Text& value) {
  // An empty end selects the start cell alone.
  excel_select_range(workbook, start, end.empty() ? start : end);
  excel_set_value(workbook, value);
}

void on_add_item_clicked() { add_current_member(); }

void on_export_excel_clicked() { export_list(); }

}  // namespace kv
