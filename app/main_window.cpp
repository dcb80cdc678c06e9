/*
 * Builds the main window's layout and lists the layout of every window, then runs the start-up
 * that opens the main window and sets it up once it is created. main_window_spec puts the parts in
 * a fixed order: the shell's elements first, then each page's elements, then the skin just after
 * group box 分组框1, and the shell's page controls last. start_program allocates the evaluator stacks
 * and registers the exit cleanup that frees them. The same cleanup drops the control copies that
 * on_main_window_created stores in shell_state. The three side-tab handlers share one piece of
 * state, the window's width, which is 400 with the side panel hidden and 850 with it shown.
 */
#include "app/main_window.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "app/satellites.h"
#include "app/static_pages.h"
#include "app/themes.h"
#include "app/tray.h"
#include "calculator/evaluator.h"
#include "calculator/material_page.h"
#include "catalogue/catalogue_controls.h"
#include "catalogue/catalogue_page.h"
#include "fabrication/cnc_controls.h"
#include "fabrication/fabrication_pages.h"
#include "platform/model.h"
#include "regional/regional_page.h"
#include "resources/resources.h"
#include "shell/docking.h"
#include "shell/program.h"
#include "shell/shell_controls.h"
#include "summary/summary.h"
#include "summary/summary_controls.h"
#include "units/units_controls.h"
#include "units/units_page.h"

namespace kv {

namespace {

// A fresh handle to the main window on each call, so no handle is kept between handlers.
WindowRef main_ref() { return window_ref(WindowId::main_window); }

// Typing after a click on a button, check box, radio box or picture would otherwise go nowhere: the
// calculator's key box takes it, and on page CNC备料 its keypad's box.
ControlRef key_box_of_page() { return get_current_page(选择夹1) == 2 ? ControlRef(编辑框规格) : ControlRef(编辑框6); }

// Every side tab is 16 wide, with vertical wrapped text and a tab stop. It starts with the caption
// 展开材料汇总, which matches the width of 400 the window gets on creation. Only a left-button press
// reaches it.
ElementSpec side_tab(Kind kind, const char* name, const char* parent, int page, int left, int top, int height,
                     Handler pressed) {
  return {.kind = kind,
          .name = name,
          .parent = parent,
          .page = page,
          .left = left,
          .top = top,
          .width = 16,
          .height = height,
          .text = "展开材料汇总",
          .flags = vertical_text | word_wrap | tab_stop,
          .on = {.left_button_down = pressed}};
}

// clang-format off
ElementSpec side_button(const char* name, int left, const char* caption, Handler click) {
  // All five side buttons sit in one row at top 490 and are 80 by 40. Their lefts step by 88 (404,
  // 492, 580, 668, 756), which leaves an 8-pixel gap between buttons.
  return {.kind = Kind::Button,
          .name = name,
          .left = left,
          .top = 490,
          .width = 80,
          .height = 40,
          .text = caption,
          .on = {.click = click}};
}
// clang-format on

std::vector<ElementSpec> shell_elements() {
  // clang-format off
  return {
      {.kind = Kind::PageControl,
       .name = "选择夹1",
       .width = 400,
       .height = 552,
       .items = {"材料", "型材", "CNC备料", "螺栓", "围护", "密度", "单位", "风震"},
       .on = {.click = handler<on_page_tab_clicked>,
              .left_button_down = handler<on_page_tab_mouse_pressed>,
              .page_changing = handler<on_page_tab_changing>}},

      // The side panel, outside the window while it is 400 wide.
      {.kind = Kind::Grid,
       .name = "高级表格1",
       .left = 400,
       .top = 2,
       .width = 451,
       .height = 480,
       .grid = {.rows = 1, .columns = 7, .fixed_rows = 1, .row_height = 24, .column_width = 65, .editable = true}},
      side_button("按钮1", 404, "添加项(A)", handler<on_add_item_clicked>),
      side_button("按钮2", 492, "删除选项(D)", nullptr),
      side_button("按钮5", 580, "导出EXCEL", handler<on_export_excel_clicked>),
      side_button("按钮4", 668, "选择全部", nullptr),
      side_button("按钮3", 756, "全部汇总(G)", nullptr),

      {.kind = Kind::EditBox, .name = "编辑框6", .left = 421, .top = 42, .width = 112, .height = 24, .flags = hidden | decimal_entry,
       .on = {.key_down = handler<on_key_box_key_pressed>}},
      {.kind = Kind::Invisible, .name = "Excel程序1"},
      {.kind = Kind::Invisible, .name = "Excel工作簿1"},
      {.kind = Kind::Menu, .name = "托盘菜单", .text = "托盘菜单", .flags = hidden},
      {.kind = Kind::MenuItem, .name = "打开", .parent = "托盘菜单", .text = "打开",
       .on = {.menu_command = handler<on_tray_open_selected>}},
      {.kind = Kind::MenuItem, .name = "关闭", .parent = "托盘菜单", .text = "关闭",
       .on = {.menu_command = handler<on_tray_close_selected>}},
  };
  // clang-format on
}

// The skin of page "材料": above its group box, beneath the page's displays and keys.
std::vector<ElementSpec> skin_elements() {
  // The picture box stretches theme_1.png over 392 by 521 inside 分组框1. Frame 外形框16 sits inside it
  // and is the parent of the speaker picture that page_controls adds.
  return {
      {.kind = Kind::PictureBox,
       .name = "图片框3",
       .parent = "分组框1",
       .left = -1,
       .top = 1,
       .width = 392,
       .height = 521,
       .picture = "theme_1.png",
       .display_mode = picture_mode::stretch,
       .on = {.left_button_down = handler<on_skin_picture_pressed>}},
      {.kind = Kind::Frame,
       .name = "外形框16",
       .parent = "图片框3",
       .left = 32,
       .top = 32,
       .width = 329,
       .height = 104},
  };
}

// The shell's controls on the pages come last, so that a press finds them above the pages' group boxes and frames.
std::vector<ElementSpec> page_controls() {
  // The check box 选择框1 starts checked, matching the topmost order that on_main_window_created
  // sets.
  return {
      side_tab(Kind::TransparentLabel, "标签1", "图片框3", -1, 377, 221, 80, handler<on_calc_panel_toggle_pressed>),
      {.kind = Kind::PictureBox,
       .name = "图片框_小喇叭",
       .parent = "外形框16",
       .left = 3,
       .top = 4,
       .width = 20,
       .height = 20,
       .picture = "speaker_on.png",
       .display_mode = picture_mode::stretch,
       .on = {.left_button_down = handler<on_speaker_pressed>}},
      {.kind = Kind::CheckBox,
       .name = "选择框1",
       .parent = "分组框1",
       .left = 320,
       .top = 5,
       .width = 14,
       .height = 14,
       .flags = checked,
       .on = {.left_button_down = handler<on_topmost_box_pressed>}},
      {.kind = Kind::TransparentLabel,
       .name = "透明标签_置顶",
       .parent = "图片框3",
       .left = 337,
       .top = 4,
       .width = 30,
       .height = 16,
       .text = "置顶",
       .fore = color::white},
      {.kind = Kind::Button,
       .name = "按钮_其它",
       .parent = "选择夹1",
       .page = 0,
       .left = 97,
       .top = 472,
       .width = 55,
       .height = 40,
       .text = "其它",
       .picture = "key_tools.png",
       .on = {.click = handler<on_tools_button_clicked>}},
      {.kind = Kind::Button,
       .name = "按钮_设置",
       .parent = "选择夹1",
       .page = 0,
       .left = 167,
       .top = 472,
       .width = 55,
       .height = 40,
       .text = "设置",
       .picture = "key_settings.png",
       .on = {.click = handler<on_settings_button_clicked>,
              .left_button_down = handler<on_settings_button_pressed>,
              .left_button_up = handler<on_settings_button_released>}},
      {.kind = Kind::Button,
       .name = "按钮_工具",
       .parent = "选择夹1",
       .page = 0,
       .left = 305,
       .top = 472,
       .width = 55,
       .height = 40,
       .text = "帮助",
       .picture = "key_help.png",
       .on = {.click = handler<on_help_button_clicked>,
              .left_button_down = handler<on_help_button_pressed>,
              .left_button_up = handler<on_help_button_released>}},

      // The side tabs of pages "型材" and "CNC备料".
      side_tab(Kind::Label, "标签4", "分组框2", -1, 366, 201, 81, handler<on_catalogue_panel_toggle_pressed>),
      side_tab(Kind::Label, "标签_展收1", "选择夹1", 2, 371, 195, 80, handler<on_cnc_panel_toggle_pressed>),
  };
}

// Runs from on_main_window_created, once the originals exist. Each copy is kept in shell_state
// until forget_control_copies clears it.
void make_control_copies() {
  ShellState& state = shell_state();
  // The families in the order their pairs are made: 工材 comes before H材.
  constexpr int family_order[] = {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  // Slots are indexed by family number, not by position in family_order, so family 1 fills slot 1
  // even though it is made first.
  for (int family : family_order) {
    state.catalogue_family_combos[family].models = copy_control(组合框_型号);
    state.catalogue_family_combos[family].sizes = copy_control(组合框_规格);
  }
  // Three rounds of the four tiles give 12 copies at index round * 4 + slot. For example, round 2,
  // slot 1 (面积) lands at index 9.
  const ControlRef tiles[] = {标签_长度, 标签_面积, 标签_重量, 标签_体积};
  for (int round = 0; round < 3; ++round)
    for (int slot = 0; slot < 4; ++slot) state.quantity_label_copies[round * 4 + slot] = copy_control(tiles[slot]);
  // Group by group, slot by slot: 衣帽 (the size tables, 15) is slot 4 of group 生活.
  constexpr int category_order[] = {0, 1, 2, 3, 4, 5, 6, 15, 7, 8, 9, 10, 11, 12, 13, 14};
  // As with the families, each category's copies go in slot category, so category 15 is made
  // eighth but is stored at index 15.
  for (int category : category_order) {
    state.quantity_unit_lists[category] = copy_control(组合框_单位);
    state.quantity_value_boxes[category] = copy_control(编辑框_单位);
  }
  state.size_table_grid = copy_control(高级表格_换算);
}

// Resets all five copy fields in shell_state to empty values. It runs from the exit cleanup that
// start_program registers.
void forget_control_copies() {
  ShellState& state = shell_state();
  state.catalogue_family_combos = {};
  state.quantity_label_copies = {};
  state.quantity_unit_lists = {};
  state.quantity_value_boxes = {};
  state.size_table_grid = {};
}

// The side-tab rule: the width alone decides; gives the caption to write.
Text toggle_side_panel() {
  // Only an exact width of 850 counts as open. That case narrows the window to 400 and returns the
  // caption that offers to expand again. Any other width, 400 included, widens the window to 850
  // and returns the caption that offers to collapse.
  if (get_width(main_ref()) == 850) {
    set_width(main_ref(), 400);
    return "展开材料汇总";
  }
  set_width(main_ref(), 850);
  return "收起材料汇总";
}

// Runs each time tab 6 is clicked. It marks group 基本 dark red and the other three groups orange,
// gives the four original tiles their pictures with length shown as selected, and gives the
// round-0 copies (indexes 0 to 3) their own tiles.
void set_up_units_page() {
  activate_window(标签_基本);
  set_background_color(标签_基本, color::dark_red);
  for (ControlRef group : {标签_生活, 标签_科学, 标签_其它}) set_background_color(group, color::orange);
  set_background_picture(标签_长度, resource("tile_length_on.png"));
  set_background_picture(标签_面积, resource("tile_area.png"));
  set_background_picture(标签_重量, resource("tile_mass.png"));
  set_background_picture(标签_体积, resource("tile_volume.png"));
  const char* round_one[] = {"tile_temperature.png", "tile_time.png", "tile_speed.png", "tile_sizes.png"};
  for (int slot = 0; slot < 4; ++slot)
    set_background_picture(shell_state().quantity_label_copies[slot], resource(round_one[slot]));
  // The unit list is emptied before the two presses below run as if clicked at (1, 1) with shift
  // 1.
  clear_combo(组合框_单位);
  on_basic_group_pressed(1, 1, 1);
  on_first_quantity_pressed(1, 1, 1);
}

}  // namespace

// The spec's width is 850, but on_main_window_created narrows the window to 400 as soon as it
// exists.
WindowSpec main_window_spec() {
  std::vector<ElementSpec> elements = shell_elements();
  // Moved in, not copied: the layouts are made while Qt starts, and every copy slows it.
  const auto take = [&elements](std::vector<ElementSpec>::iterator at, std::vector<ElementSpec> part) {
    elements.insert(at, std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
  };
  for (auto page : {material_page_elements, catalogue_page_elements, cnc_page_elements, bolt_page_elements,
                    cladding_page_elements, density_page_elements, units_page_elements, regional_page_elements})
    take(elements.end(), page());
  // The skin goes right after 分组框1. If no element has that name, the find returns end and the skin
  // is appended after all page elements instead.
  auto group = std::find_if(elements.begin(), elements.end(),
                            [](const ElementSpec& e) { return std::string_view(e.name) == "分组框1"; });
  take(group == elements.end() ? group : group + 1, skin_elements());
  for (ElementSpec& e : page_controls()) elements.push_back(std::move(e));
  return {.caption = "Tarnivo-KelvorinV1.54",
          .left = 50,
          .top = 50,
          .width = 850,
          .height = 575,
          .minimise_box = true,
          .back = color::white,
          .elements = std::move(elements),
          .on = {.created = handler<on_main_window_created>,
                 .moved = handler<on_main_window_moved>,
                 .tray_notify = handler<on_tray_event>},
          .keys_after_click = key_box_of_page};
}

// Eight layouts, the main window's first. prepare in main reads the pictures of the main window's
// layout only.
Layouts window_layouts() {
  Layouts layouts;
  layouts.emplace_back(WindowId::main_window, main_window_spec());
  layouts.emplace_back(WindowId::help_window, help_window_spec());
  layouts.emplace_back(WindowId::tools_window, tools_window_spec());
  layouts.emplace_back(WindowId::theme_window, theme_window_spec());
  layouts.emplace_back(WindowId::rail_detail_window, rail_detail_window_spec());
  layouts.emplace_back(WindowId::seismic_grade_window, seismic_grade_window_spec());
  layouts.emplace_back(WindowId::aspect_ratio_window, aspect_ratio_window_spec());
  layouts.emplace_back(WindowId::size_formula_window, size_formula_window_spec());
  return layouts;
}

// Each picture name is answered from the built-in resources. main calls this before Qt starts, and
// define_layouts calls it again before registering windows.
void use_built_in_pictures() {
  set_resource_loader([](const char* name) { return resource_copy(name); });
}

// Each spec is moved into define_window, so the layouts returned by window_layouts are not used
// again.
void define_layouts() {
  use_built_in_pictures();
  for (auto& [window, spec] : window_layouts()) define_window(window, std::move(spec));
}

// Always returns 0; start_program ignores the result.
int startup_routine() { return 0; }

// The stacks are allocated before the cleanup that frees them is registered. main_window_placed is
// reset to 0 before the window opens, so the tools button does not dock its window until the first
// move of the main window sets the flag to 1.
void start_program() {
  allocate_evaluator_stacks();
  set_exit_cleanup([] {
    free_evaluator_stacks();
    forget_control_copies();
  });
  startup_routine();
  shell_state().main_window_placed = 0;
  open_window(WindowId::main_window);
}

// Row 0 of 高级表格1 is its single fixed row, and it gets the seven column headings. The copies are
// made only after the window's controls exist.
void on_main_window_created() {
  show_tray_icon_without_tip();
  set_width(main_ref(), 400);
  set_z_order(main_ref(), z_order::topmost);
  restore_saved_theme();
  const char* header[] = {"序  号 ", "材料名称 ", "规  格", "材 质", "长 度(m) ", "重 量(T)", "备 注"};
  for (int column = 0; column < 7; ++column) set_cell_text(高级表格1, 0, column, header[column]);
  make_control_copies();
  focus_key_box();
}

// A minimised main window is hidden and replaced by a tray icon. In every case the window counts
// as placed, and any loaded satellite windows are docked to it.
void on_main_window_moved() {
  if (get_window_placement(main_ref()) == placement::minimised) {
    set_visible(main_ref(), false);
    show_tray_icon(main_ref(), resource("tray.ico"), "Kelvorin");
  }
  shell_state().main_window_placed = 1;
  dock_satellite_windows();
  focus_key_box();
}

// Page 0 (材料) keeps the current width. Every other page narrows the window to 400. Page 1 receives
// a simulated press and release on the H-section picture, page 2 moves focus to 编辑框规格, and page 6
// sets up the units page.
void on_page_tab_clicked() {
  focus_key_box();
  const int page = get_current_page(选择夹1);
  // Only page "材料" keeps the side panel open.
  if (page == 0) return;
  set_width(main_ref(), 400);
  switch (page) {
    case 1:
      on_h_section_picture_pressed(1, 1, 1);
      on_h_section_picture_released(1, 1, 1);
      break;
    case 2: set_focus(编辑框规格); break;
    case 6: set_up_units_page(); break;
  }
}

void on_page_tab_mouse_pressed(int, int, int) { focus_key_box(); }

void on_page_tab_changing() {}

// Writes the new caption to 标签1 only. The other two side tabs keep their text until they are
// pressed.
void on_calc_panel_toggle_pressed(int, int, int) {
  set_control_text(标签1, toggle_side_panel());
  focus_key_box();
}

// Writes the caption to both 标签4 and 标签1 so the 材料 page's tab agrees. Unlike the calculator's tab,
// it leaves focus where it is.
void on_catalogue_panel_toggle_pressed(int, int, int) {
  const Text caption = toggle_side_panel();
  set_control_text(标签4, caption);
  set_control_text(标签1, caption);
}

void on_cnc_panel_toggle_pressed(int, int, int) { set_control_text(标签_展收1, toggle_side_panel()); }

// The box's state is read at the press: a checked box turns topmost off, and an unchecked one
// turns it on.
void on_topmost_box_pressed(int, int, int) {
  set_z_order(main_ref(), is_checked(选择框1) ? z_order::not_topmost : z_order::topmost);
}

void on_skin_picture_pressed(int, int, int) { focus_key_box(); }

}  // namespace kv
