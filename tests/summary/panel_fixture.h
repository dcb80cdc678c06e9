// The summary list inside the whole program: the header start-up writes, and the
// calculator's boxes as the list reads them.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "calculator/material_controls.h"
#include "platform/model.h"
#include "platform/user.h"
#include "shell/shell_controls.h"
#include "summary/summary.h"
#include "summary/summary_controls.h"
#include "tests/app/shell_fixture.h"

namespace kv::testing_panel {

inline const char* const header[7] = {"序  号 ", "材料名称 ", "规  格", "材 质", "长 度(m) ", "重 量(T)", "备 注"};

class PanelTest : public testing_shell::ShellTest {
 protected:
  // The program started with the given spreadsheet; the header row is written.
  std::shared_ptr<RecordingMessages> start_panel(std::shared_ptr<SpreadsheetService> spreadsheet = nullptr) {
    start(std::move(spreadsheet));
    return messages;
  }
};

// What the calculator leaves in its boxes, then the page a person is on.
inline void calculator_shows(int page, const char* code, const char* spec, const char* result) {
  set_control_text(编辑框2, code);
  set_control_text(编辑框3, spec);
  set_control_text(编辑框1, result);
  user::choose_tab(选择夹1, page);
}

}  // namespace kv::testing_panel
