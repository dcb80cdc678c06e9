// The libxlsxwriter functions the export calls, each forwarded to the shared
// library opened on first use. Without the library a workbook cannot be made
// and every call reports an error, so the export fails as with a full disk.
#include "summary/xlsxwriter_on_demand.h"

#include <xlsxwriter.h>

#include "platform/lazy_library.h"

namespace kv {
namespace {

// A function-local static, so the library object is built on the first call that needs it.
// set_xlsxwriter_library and every forwarder below share this one instance.
LazyLibrary& xlsxwriter() {
  static LazyLibrary library(XLSXWRITER_SONAME);
  return library;
}

// The soname macro is joined into the text at compile time. The array is non-const because
// lxw_strerror returns a plain char*, and that pointer is what this array is handed back through.
char not_loaded[] = "the spreadsheet library " XLSXWRITER_SONAME " could not be loaded";

}  // namespace

// Points the shared instance at another file name. Tests use it to name a library that cannot be
// found, which drives every forwarder down its failure branch.
void set_xlsxwriter_library(const std::string& file_name) { xlsxwriter().open_instead(file_name); }

bool xlsxwriter_loaded() { return xlsxwriter().loaded(); }

}  // namespace kv

// Each forwarder has the name and signature that xlsxwriter.h declares, so callers compiled
// against that header reach these bodies. Each looks up the same-named symbol, typed by decltype
// of the declaration, and calls it. If the symbol is absent, it returns that function's failure
// value instead: nullptr here, so no workbook exists for later calls to use.
lxw_workbook* workbook_new(const char* filename) {
  auto* f = kv::xlsxwriter().symbol<decltype(workbook_new)>("workbook_new");
  return f ? f(filename) : nullptr;
}

lxw_workbook* workbook_new_opt(const char* filename, lxw_workbook_options* options) {
  auto* f = kv::xlsxwriter().symbol<decltype(workbook_new_opt)>("workbook_new_opt");
  return f ? f(filename, options) : nullptr;
}

lxw_worksheet* workbook_add_worksheet(lxw_workbook* workbook, const char* sheetname) {
  auto* f = kv::xlsxwriter().symbol<decltype(workbook_add_worksheet)>("workbook_add_worksheet");
  return f ? f(workbook, sheetname) : nullptr;
}

lxw_format* workbook_add_format(lxw_workbook* workbook) {
  auto* f = kv::xlsxwriter().symbol<decltype(workbook_add_format)>("workbook_add_format");
  return f ? f(workbook) : nullptr;
}

// Every lxw_error forwarder answers a missing symbol with LXW_ERROR_CREATING_XLSX_FILE. The export
// therefore sees the same error it would get from a file that could not be written.
lxw_error workbook_set_properties(lxw_workbook* workbook, lxw_doc_properties* properties) {
  auto* f = kv::xlsxwriter().symbol<decltype(workbook_set_properties)>("workbook_set_properties");
  return f ? f(workbook, properties) : LXW_ERROR_CREATING_XLSX_FILE;
}

lxw_error workbook_close(lxw_workbook* workbook) {
  auto* f = kv::xlsxwriter().symbol<decltype(workbook_close)>("workbook_close");
  return f ? f(workbook) : LXW_ERROR_CREATING_XLSX_FILE;
}

lxw_error worksheet_write_string(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col, const char* string,
                                 lxw_format* format) {
  auto* f = kv::xlsxwriter().symbol<decltype(worksheet_write_string)>("worksheet_write_string");
  return f ? f(worksheet, row, col, string, format) : LXW_ERROR_CREATING_XLSX_FILE;
}

lxw_error worksheet_write_number(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col, double number,
                                 lxw_format* format) {
  auto* f = kv::xlsxwriter().symbol<decltype(worksheet_write_number)>("worksheet_write_number");
  return f ? f(worksheet, row, col, number, format) : LXW_ERROR_CREATING_XLSX_FILE;
}

lxw_error worksheet_write_blank(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col, lxw_format* format) {
  auto* f = kv::xlsxwriter().symbol<decltype(worksheet_write_blank)>("worksheet_write_blank");
  return f ? f(worksheet, row, col, format) : LXW_ERROR_CREATING_XLSX_FILE;
}

lxw_error worksheet_set_column(lxw_worksheet* worksheet, lxw_col_t first_col, lxw_col_t last_col, double width,
                               lxw_format* format) {
  auto* f = kv::xlsxwriter().symbol<decltype(worksheet_set_column)>("worksheet_set_column");
  return f ? f(worksheet, first_col, last_col, width, format) : LXW_ERROR_CREATING_XLSX_FILE;
}

// The void setters have no way to report a failure, so a missing symbol makes the call do nothing.
void format_set_num_format(lxw_format* format, const char* num_format) {
  if (auto* f = kv::xlsxwriter().symbol<decltype(format_set_num_format)>("format_set_num_format"))
    f(format, num_format);
}

void format_set_bold(lxw_format* format) {
  if (auto* f = kv::xlsxwriter().symbol<decltype(format_set_bold)>("format_set_bold")) f(format);
}

void format_set_align(lxw_format* format, uint8_t alignment) {
  if (auto* f = kv::xlsxwriter().symbol<decltype(format_set_align)>("format_set_align")) f(format, alignment);
}

void format_set_text_wrap(lxw_format* format) {
  if (auto* f = kv::xlsxwriter().symbol<decltype(format_set_text_wrap)>("format_set_text_wrap")) f(format);
}

// Without the library there is no error table to read from. The caller gets not_loaded instead, so
// the message it shows names the library that failed to open.
char* lxw_strerror(lxw_error error_num) {
  auto* f = kv::xlsxwriter().symbol<decltype(lxw_strerror)>("lxw_strerror");
  return f ? f(error_num) : kv::not_loaded;
}
