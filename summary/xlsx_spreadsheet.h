// The spreadsheet the export drives, on Linux: the cells are collected, written
// to a new .xlsx file when the workbook is let go (a plain decimal number as a
// number, as a spreadsheet stores it when typed), and that file is opened in the
// desktop's spreadsheet program without waiting for it. A file that cannot be
// written whole (a text longer than a cell holds among them), or a program that
// cannot start, is said in a message box; a failed file is never left.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop_entries.h"
#include "platform/services.h"

namespace kv {

using SpreadsheetProgram = DesktopCommand;

struct XlsxOptions {
  // The program that opens .xlsx files; none means there is no spreadsheet program.
  // Called once, on a thread of its own, as the spreadsheet is made; the first export
  // waits for its answer if it has not come yet, and every export takes it.
  std::function<std::optional<SpreadsheetProgram>()> find_program;
  // Starts argv without a shell and without waiting; false when it cannot start. None: the
  // spreadsheet's own launcher, which reaps the programs it started.
  std::function<bool(const std::vector<std::string>& argv)> launch;
  std::string folder;  // where the files go, UTF-8; "" means exports_folder()
};

std::shared_ptr<SpreadsheetService> make_xlsx_spreadsheet();
std::shared_ptr<SpreadsheetService> make_xlsx_spreadsheet(XlsxOptions options);

// The default application for .xlsx (xdg-mime and its .desktop entry), else
// LibreOffice Calc or Gnumeric on PATH.
std::optional<SpreadsheetProgram> find_spreadsheet_program();
// $XDG_DATA_HOME/kelvorin/exports, else ~/.local/share/kelvorin/exports; without
// $HOME the home folder is the account's in the password database.
std::string exports_folder();

}  // namespace kv
