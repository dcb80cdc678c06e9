// libxlsxwriter with one call failing, named by $KV_BROKEN_XLSXWRITER: "worksheet" (no worksheet
// can be made), "write" (no text can be written into a cell below the first row) or "close" (the file is not
// finished). Every other function comes from the real library, which this one needs.
#include <dlfcn.h>
#include <xlsxwriter.h>

#include <cstdlib>
#include <cstring>

namespace {

bool broken(const char* call) {
  const char* which = std::getenv("KV_BROKEN_XLSXWRITER");
  return which && std::strcmp(which, call) == 0;
}

template <typename Function>
Function* real(const char* name) {
  static void* library = ::dlopen(XLSXWRITER_SONAME, RTLD_NOW | RTLD_LOCAL);
  return reinterpret_cast<Function*>(::dlsym(library, name));
}

}  // namespace

lxw_worksheet* workbook_add_worksheet(lxw_workbook* workbook, const char* sheetname) {
  if (broken("worksheet")) return nullptr;
  return real<decltype(workbook_add_worksheet)>("workbook_add_worksheet")(workbook, sheetname);
}

lxw_error worksheet_write_string(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col, const char* string,
                                 lxw_format* format) {
  if (broken("write") && row > 0) return LXW_ERROR_MEMORY_MALLOC_FAILED;
  return real<decltype(worksheet_write_string)>("worksheet_write_string")(worksheet, row, col, string, format);
}

lxw_error workbook_close(lxw_workbook* workbook) {
  const lxw_error closed = real<decltype(workbook_close)>("workbook_close")(workbook);
  return broken("close") ? LXW_ERROR_CREATING_XLSX_FILE : closed;
}
