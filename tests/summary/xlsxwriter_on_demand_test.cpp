/*
 * Checks that the xlsxwriter library is mapped into the process only when a spreadsheet export
 * runs, and that an export writes and launches nothing if the library cannot load. export_one_cell
 * builds a spreadsheet whose program finder always reports a viewer and whose launch callback only
 * counts calls. It writes one cell, releases the sheet and lists what landed in the folder. The
 * fixture gives each test a fresh temporary folder and restores the library name afterwards, so
 * the missing-library test cannot affect later tests.
 */
#include "summary/xlsxwriter_on_demand.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "summary/xlsx_spreadsheet.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Reads the whole memory map from /proc/self/maps and reports whether any line contains the given
// text. This works only on Linux.
bool mapped(const std::string& library) {
  std::ifstream maps("/proc/self/maps");
  const std::string all((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  return all.find(library) != std::string::npos;
}

struct Export {
  std::vector<std::string> files;
  // Counts calls of the launch callback; 0 means the export never tried to open a file.
  int launched = 0;
};

Export export_one_cell(const fs::path& folder) {
  Export result;
  auto sheet =
      make_xlsx_spreadsheet({.find_program =
                                 [] {
                                   // A program named "calc" with no extra arguments, so the
                                   // spreadsheet never searches for a real viewer.
                                   return std::optional{SpreadsheetProgram{{"calc"}, {}}};
                                 },
                             .launch = [&result](const std::vector<std::string>&) { return ++result.launched, true; },
                             .folder = folder.string()});
  sheet->start();
  sheet->set_visible(true);
  sheet->new_workbook();
  sheet->select_range("A1", "A1");
  sheet->set_value("x");
  sheet->release();
  std::error_code ec;
  // The error_code overload keeps a missing folder from throwing; the listing then stays empty.
  for (const auto& entry : fs::directory_iterator(folder, ec)) result.files.push_back(entry.path().string());
  return result;
}

class XlsxwriterOnDemand : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kv-xlsxwriter-XXXXXX";
    root_ = ::mkdtemp(pattern);
  }
  void TearDown() override {
    // set_xlsxwriter_library changes the name for the whole process, so it is reset after every
    // test.
    set_xlsxwriter_library(XLSXWRITER_SONAME);
    fs::remove_all(root_);
  }
  fs::path root_;
};

TEST_F(XlsxwriterOnDemand, OpenedByTheFirstExportAndNotBefore) {
  // Once loaded, the library stays mapped, so this test can only check the not-yet-mapped state
  // while no earlier export has run.
  if (xlsxwriter_loaded()) GTEST_SKIP() << "an earlier test in this process has exported already";
  // Creating a spreadsheet alone must map neither library.
  auto unused = make_xlsx_spreadsheet();
  EXPECT_FALSE(mapped("libxlsxwriter"));
  EXPECT_FALSE(mapped("libcrypto"));
  const Export done = export_one_cell(root_);
  EXPECT_TRUE(xlsxwriter_loaded());
  EXPECT_TRUE(mapped("libxlsxwriter"));
  ASSERT_EQ(done.files.size(), 1u);
  std::ifstream file(done.files[0], std::ios::binary);
  std::string start(2, '\0');
  file.read(start.data(), 2);
  EXPECT_EQ(start, "PK");  // a zip, as every .xlsx is
  EXPECT_EQ(done.launched, 1);
}

TEST_F(XlsxwriterOnDemand, WithoutTheLibraryTheExportWritesAndOpensNothing) {
  set_xlsxwriter_library("libkv-no-such-xlsxwriter.so");
  const Export done = export_one_cell(root_);
  EXPECT_FALSE(xlsxwriter_loaded());
  EXPECT_TRUE(done.files.empty());
  EXPECT_EQ(done.launched, 0);
  // The error text for a failed file creation must still be non-empty with no library loaded.
  EXPECT_STRNE(lxw_strerror(LXW_ERROR_CREATING_XLSX_FILE), "");
}

}  // namespace
}  // namespace kv
