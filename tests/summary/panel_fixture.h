// The parts of main_window the summary list works with: the page control, the
// calculator's boxes, the side panel and the two spreadsheet components.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "calculator/material_controls.h"
#include "platform/model.h"
#include "platform/user.h"
#include "shell/shell_controls.h"
#include "summary/summary.h"
#include "summary/summary_controls.h"

namespace kv::testing_panel {

inline const char* const header[7] = {"序  号 ", "材料名称 ", "规  格", "材 质", "长 度(m) ", "重 量(T)", "备 注"};

inline void write_header() {
  for (int c = 0; c < 7; ++c) set_cell_text(高级表格1, 0, c, header[c]);
}

inline void define_panel_layout() {
  define_window(
      WindowId::main_window,
      {.caption = "汇总",
       .width = 850,
       .height = 575,
       .elements =
           {
               {.kind = Kind::PageControl, .name = "选择夹1", .width = 400, .height = 552,
                .items = {"材料", "型材", "CNC备料", "螺栓", "围护", "密度", "单位", "风震"}},
               {.kind = Kind::EditBox, .name = "编辑框1", .parent = "选择夹1", .page = 0, .flags = read_only},
               {.kind = Kind::EditBox, .name = "编辑框2", .parent = "选择夹1", .page = 0, .flags = read_only | hidden},
               {.kind = Kind::EditBox, .name = "编辑框3", .parent = "选择夹1", .page = 0, .flags = read_only | hidden},
               {.kind = Kind::EditBox, .name = "编辑框_wen1", .parent = "选择夹1", .page = 0,
                .flags = hidden | disabled},
               {.kind = Kind::EditBox, .name = "编辑框_wen2", .parent = "选择夹1", .page = 0,
                .flags = hidden | disabled},
               {.kind = Kind::Grid, .name = "高级表格1", .left = 400, .top = 2, .width = 451, .height = 480,
                .grid = {.rows = 1, .columns = 7, .fixed_rows = 1, .row_height = 24, .column_width = 65}},
               {.kind = Kind::Button, .name = "按钮1", .left = 404, .top = 490, .width = 80, .height = 40,
                .text = "添加项(A)", .on = {.click = handler<on_add_item_clicked>}},
               {.kind = Kind::Button, .name = "按钮5", .left = 580, .top = 490, .width = 80, .height = 40,
                .text = "导出EXCEL", .on = {.click = handler<on_export_excel_clicked>}},
               {.kind = Kind::Invisible, .name = "Excel程序1"},
               {.kind = Kind::Invisible, .name = "Excel工作簿1"},
           },
       .on = {.created = handler<write_header>}});
}

// The program started with the given services; the header row is written.
inline std::shared_ptr<RecordingMessages> start_panel(std::shared_ptr<SpreadsheetService> spreadsheet = nullptr) {
  define_panel_layout();
  auto messages = std::make_shared<RecordingMessages>();
  Services services;
  services.messages = messages;
  services.spreadsheet = std::move(spreadsheet);
  reset_model(services);
  user::start([] { open_window(WindowId::main_window); });
  return messages;
}

// What the calculator leaves in its boxes, then the page a person is on.
inline void calculator_shows(int page, const char* code, const char* spec, const char* result) {
  set_control_text(编辑框2, code);
  set_control_text(编辑框3, spec);
  set_control_text(编辑框1, result);
  user::choose_tab(选择夹1, page);
}

}  // namespace kv::testing_panel
