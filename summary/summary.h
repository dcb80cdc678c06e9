// The side panel's summary list: adding the current result and the export.
#pragma once

#include <optional>

#include "platform/controls.h"

namespace kv {

// What the add button puts into the new row 1 of 高级表格1.
struct SummaryEntry {
  bool blank = false;   // an empty row
  Text spec_cell;       // column 2, 规格
  double length_m = 0;  // column 4, 长度(m)
  double weight_t = 0;  // column 5, 重量(T)
};

// `page` is the current page of 选择夹1; `code`, `spec` and `result` the contents of
// 编辑框2, 编辑框3 and 编辑框1. None on pages 3 to 7, which add no row.
std::optional<SummaryEntry> build_summary_entry(int page, const Text& code, const Text& spec, const Text& result);

// Lower-case column letter(s) and the 1-based row: (0, 0) -> "a1", (6, 11) -> "g12".
// Columns past z go on as aa, ab, ...; a negative column or row gives "".
Text excel_cell_name(int column, int row);

// Selects start..end (end "" means start alone) on the workbook's sheet and sets its value.
void write_excel_cell(ControlRef workbook, const Text& start, const Text& end, const Text& value);

void on_add_item_clicked();
void on_export_excel_clicked();

}  // namespace kv
