/*
 * Drives page 单位, where four group tabs each show four quantity tiles, and a tile picks a
 * category. The chosen category's unit list and value box then feed the conversion grid, or, for
 * the size tile, the size table grid. Tabs call press_group, which lays out the group's tiles and
 * then presses its first slot. Tiles call press_slot, which swaps the visible copies through
 * select_conversion_category or select_size_tables. List, value-box and tile copies live in
 * shell_state and are tested with exists before use. Selecting a group, tile or unit leads to
 * on_unit_value_changed, which rewrites the conversion grid.
 */
#include "units/units_page.h"

#include <array>
#include <string>

#include "resources/resources.h"
#include "shell/docking.h"
#include "shell/program.h"
#include "units/conversion.h"
#include "units/size_tables.h"
#include "units/unit_lists.h"
#include "units/units_controls.h"

namespace kv {
namespace {

constexpr int group_count = 4;
constexpr int slot_count = 4;
constexpr int size_tables = size_table_list;  // the category of the tile 衣帽
// The pressed tab is dark red and the other tabs orange. An arrow is blue while held and white
// otherwise.
constexpr ColorValue selected_group_color = color::dark_red;
constexpr ColorValue group_color = color::orange;
constexpr ColorValue arrow_pressed_color = color::blue;
constexpr ColorValue arrow_color = color::white;

// The category on each tile place: group 基本, 生活, 科学, 其它 by slot 1 to 4.
constexpr int category_at[group_count][slot_count] = {{0, 1, 2, 3}, {4, 5, 6, 15}, {7, 8, 9, 10}, {11, 12, 13, 14}};
// Left edges of the copied tiles of groups 生活, 科学 and 其它, set each time such a group is pressed.
// Group 基本 keeps the form tiles' own positions.
constexpr int copy_tile_left[slot_count] = {-3, 94, 191, 288};
constexpr int copy_tile_top = 40;

// Indexed by category, so the order must follow unit_lists. There are 16 entries, one per list.
constexpr const char* tile_stems[unit_list_count] = {"length", "area",     "mass",    "volume", "temperature", "time",
                                                     "speed",  "pressure", "force",   "energy", "power",       "angle",
                                                     "data",   "fuel",     "cooking", "sizes"};

// Category 11 gives "tile_angle_on.png" when selected and "tile_angle.png" otherwise. The category
// must be 0 to 15.
const ByteBlock& tile_picture(int category, bool selected) {
  return resource(std::string("tile_") + tile_stems[category] + (selected ? "_on.png" : ".png"));
}

// The shell's copies of the page's list, value box and grid, by category.
ControlRef unit_list(int category) { return shell_state().quantity_unit_lists[static_cast<size_t>(category)]; }
ControlRef value_box(int category) { return shell_state().quantity_value_boxes[static_cast<size_t>(category)]; }
ControlRef size_grid() { return shell_state().size_table_grid; }

// The copies are program-wide values that stay empty until the shell makes them.
bool exists(ControlRef c) { return c.window >= 0 && is_loaded(c); }
bool exists_and_visible(ControlRef c) { return exists(c) && is_visible(c); }
// Does nothing for a copy not made yet. The form's own controls are passed to set_visible
// directly.
void show(ControlRef c, bool visible) {
  if (exists(c)) set_visible(c, visible);
}

ControlRef group_label(int group) {
  static const Ctl labels[group_count] = {标签_基本, 标签_生活, 标签_科学, 标签_其它};
  return labels[group];
}

// Group 基本 uses the form's tiles, the others the three copy rounds.
ControlRef tile_label(int group, int slot) {
  static const Ctl form_tiles[slot_count] = {标签_长度, 标签_面积, 标签_重量, 标签_体积};
  if (group == 0) return form_tiles[slot];
  // Copies are stored group after group: group 1 slot 2 is copy 2, and group 3 slot 3 is copy (3 -
  // 1) * 4 + 3 = 11. So twelve copies cover the three copied groups.
  return shell_state().quantity_label_copies[static_cast<size_t>((group - 1) * slot_count + slot)];
}

// Only the tile at selected_slot gets the "_on" picture. Tiles whose copy does not exist are
// skipped.
void give_tiles_pictures(int group, int selected_slot) {
  for (int slot = 0; slot < slot_count; ++slot) {
    ControlRef tile = tile_label(group, slot);
    if (exists(tile)) set_background_picture(tile, tile_picture(category_at[group][slot], slot == selected_slot));
  }
}

// Adds the items with their index as item data, then selects item 0, so every category switch
// starts from the first unit.
void fill_unit_list(ControlRef list, int category) {
  clear_combo(list);
  int index = 0;
  for (std::string_view item : unit_list_items(category)) add_combo_item(list, Text(item), index++);
  set_selected_index(list, 0);
}

// Hides the form's template list and box and shows only this category's copies. It brings back the
// conversion grid in place of the size grid and formula button. It then refills the list and
// rebuilds the rows for unit 0.
void select_conversion_category(int category) {
  set_visible(组合框_单位, false);
  set_visible(编辑框_单位, false);
  for (int k = 0; k < unit_list_count; ++k) {
    show(unit_list(k), k == category);
    show(value_box(k), k == category);
  }
  set_visible(高级表格_换算, true);
  show(size_grid(), false);
  set_visible(按钮_尺码换算公式, false);
  ControlRef list = unit_list(category);
  if (exists(list)) fill_unit_list(list, category);
  clear_grid(高级表格_换算);
  on_unit_value_changed();
}

// Declared here because select_size_tables, just below, calls it before its definition.
void on_unit_selected();

// No value box is shown here, and the size grid and formula button take the conversion grid's
// place. The refill selects item 0, so on_unit_selected writes size table 0.
void select_size_tables() {
  set_visible(组合框_单位, false);
  set_visible(编辑框_单位, false);
  for (int k = 0; k < unit_list_count; ++k) {
    show(unit_list(k), k == size_tables);
    show(value_box(k), false);
  }
  set_visible(高级表格_换算, false);
  show(size_grid(), true);
  ControlRef list = unit_list(size_tables);
  if (exists(list)) fill_unit_list(list, size_tables);
  set_visible(按钮_尺码换算公式, true);
  on_unit_selected();
  on_unit_value_changed();
}

// Colours the pressed tab and shows only its four tiles. Copied tiles are moved into the tile row.
// The group's first tile is marked, and then slot 0 is pressed, so a group switch always opens its
// first quantity. The left arrow's text is emptied only for group 基本.
void press_group(int group) {
  set_control_text(透明标签_右, ">>");
  if (group == 0) set_control_text(透明标签_左, "");
  for (int g = 0; g < group_count; ++g)
    set_background_color(group_label(g), g == group ? selected_group_color : group_color);
  for (int g = 0; g < group_count; ++g)
    for (int slot = 0; slot < slot_count; ++slot) show(tile_label(g, slot), g == group);
  if (group != 0) {
    for (int slot = 0; slot < slot_count; ++slot) {
      ControlRef tile = tile_label(group, slot);
      if (!exists(tile)) continue;
      set_left(tile, copy_tile_left[slot]);
      set_top(tile, copy_tile_top);
    }
  }
  give_tiles_pictures(group, 0);
  clear_grid(高级表格_换算);
  on_unit_value_changed();
  // The handler ignores its three arguments. press_slot(0) then picks the category of the group
  // just made visible.
  on_first_quantity_pressed(1, 1, 1);
}

// Works only on the group whose label and tile are both visible. For example, group 1 slot 3 is
// category 15 and opens the size tables, while group 3 slot 0 is category 11, angle.
void press_slot(int slot) {
  set_control_text(透明标签_右, ">>");
  give_tiles_pictures(0, slot);
  // Exactly one group's tiles are visible; each group is tested on its own.
  for (int g = 0; g < group_count; ++g) {
    if (!exists_and_visible(group_label(g)) || !exists_and_visible(tile_label(g, slot))) continue;
    int category = category_at[g][slot];
    if (category == size_tables) {
      select_size_tables();
    } else {
      select_conversion_category(category);
    }
  }
  // Marks the same slot in the copied groups too, shown or hidden; group 基本 was marked above.
  for (int g = 1; g < group_count; ++g) give_tiles_pictures(g, slot);
}

// Tab and tile handlers ignore the mouse arguments. The first tile's handler is public and is
// defined below.
void on_daily_group_pressed(int, int, int) { press_group(1); }
void on_science_group_pressed(int, int, int) { press_group(2); }
void on_other_group_pressed(int, int, int) { press_group(3); }
void on_second_quantity_pressed(int, int, int) { press_slot(1); }
void on_third_quantity_pressed(int, int, int) { press_slot(2); }
void on_fourth_quantity_pressed(int, int, int) { press_slot(3); }

// The arrows only change colour; pressing ">>" also puts "<<" back on the left arrow.
void on_left_arrow_pressed(int, int, int) { set_text_color(透明标签_左, arrow_pressed_color); }
void on_left_arrow_released(int, int, int) { set_text_color(透明标签_左, arrow_color); }
void on_right_arrow_pressed(int, int, int) {
  set_text_color(透明标签_右, arrow_pressed_color);
  set_control_text(透明标签_左, "<<");
}
void on_right_arrow_released(int, int, int) { set_text_color(透明标签_右, arrow_color); }

// Sets one fixed heading row and five fixed columns before writing. Row 0 of size_table_rows fills
// the heading row, and each later row goes to the grid row of the same number. Callers must pass a
// table from 0 to size_table_count - 1, since rows[0] is read directly.
void write_size_table(ControlRef grid, int table) {
  set_fixed_row_count(grid, 1);
  set_fixed_column_count(grid, size_table_columns);
  set_default_column_width(grid, 76);
  set_default_row_height(grid, 20);
  set_grid_editable(grid, true);
  clear_grid(grid);
  align_cells(grid, 0, 0, 50, 5, cell_align::centre);
  const auto rows = size_table_rows(table);
  for (int column = 0; column < size_table_columns; ++column)
    set_cell_text(grid, 0, column, Text(rows[0][static_cast<size_t>(column)]));
  for (int column = 0; column < size_table_columns; ++column)
    for (size_t row = 1; row < rows.size(); ++row)
      set_cell_text(grid, static_cast<int>(row), column, Text(rows[row][static_cast<size_t>(column)]));
}

// First rewrites the conversion rows. Only while the size grid is shown does it then write the
// table chosen in the size list. An index outside 0 to 5 writes nothing.
void on_unit_selected() {
  on_unit_value_changed();
  if (!exists_and_visible(size_grid())) return;
  ControlRef list = unit_list(size_tables);
  int table = exists(list) ? get_selected_index(list) : -1;
  if (table >= 0 && table < size_table_count) write_size_table(size_grid(), table);
}

void clear_conversion_grid() {
  clear_grid(高级表格_换算);
  align_cells(高级表格_换算, 0, 0, 50, 0, cell_align::centre);
}

// Shows the 度分秒 hint and puts the bare filler into the hidden input box.
void show_dms_hint() {
  set_visible(透明标签_度分秒说明, true);
  set_control_text(透明标签_度分秒说明, Text(dms_hint_caption));
  set_control_text(编辑框_度分秒, Text(dms_input_filler));
}

void on_size_formula_button_clicked() {
  toggle_satellite_window(WindowId::size_formula_window);
  dock_window(WindowId::size_formula_window);
}

// Joins the formula lines once, with CR LF between them and none at the end: lines "a" and "b"
// give "a\r\nb". The static keeps the text alive for the program's run, and with it the c_str
// pointer that size_formula_window_spec hands on.
const Text& size_formula_text() {
  static const Text text = [] {
    Text joined;
    const auto lines = size_formula_lines();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) joined += "\r\n";
      joined += lines[i];
    }
    return joined;
  }();
  return text;
}

}  // namespace

void on_basic_group_pressed(int, int, int) { press_group(0); }
void on_first_quantity_pressed(int, int, int) { press_slot(0); }

// Scans only the 15 conversion lists, never the size list. For each visible list, the selected
// unit and the value box text go to conversion_rows, and row r lands in column 0 of grid row r.
// Length read from 千米 gives 18 rows, 0 to 17. An empty result, such as for no selected unit,
// leaves the grid as cleared.
void on_unit_value_changed() {
  clear_conversion_grid();
  for (int k = 0; k < conversion_quantity_count; ++k) {
    ControlRef list = unit_list(k);
    if (!exists_and_visible(list)) continue;
    // Clearing again before each list after the first means only the last visible list's rows stay
    // in the grid.
    if (k > 0) clear_conversion_grid();
    ControlRef box = value_box(k);
    const int from_unit = get_selected_index(list);
    const Text value = exists(box) ? get_control_text(box) : Text();
    // Converting from 度分秒 reads the value box as degrees/minutes/seconds, so the hint is shown
    // first.
    if (reads_dms_input(k, from_unit)) show_dms_hint();
    const std::vector<Text> rows = conversion_rows(k, from_unit, value);
    for (size_t row = 0; row < rows.size(); ++row) set_cell_text(高级表格_换算, static_cast<int>(row), 0, rows[row]);
  }
}

// Builds the page-6 elements. First comes the tab frame with its tabs, template tiles and arrows.
// Then comes the group box holding the template value box and list, the hidden formula button in
// the value box's place, the grid and the hidden 度分秒 controls.
std::vector<ElementSpec> units_page_elements() {
  constexpr unsigned group_flags = bold | centred;
  // The 18 rows fit the longest list, length, with 18 units. A single column 380 wide holds each
  // row's number and unit label.
  const GridSpec conversion_grid = {.rows = 18, .columns = 1, .row_height = 20, .column_width = 380};
  // clang-format off
  return {
      {.kind = Kind::Frame, .name = "外形框4", .parent = "选择夹1", .page = 6, .left = 5, .top = 24, .width = 384, .height = 88},
      {.kind = Kind::Label, .name = "标签_基本", .parent = "外形框4", .left = -2, .top = 0, .width = 96, .height = 40,
       .text = "基本", .flags = group_flags, .back = selected_group_color, .fore = color::white, .font_size = 14,
       .on = {.left_button_down = handler<on_basic_group_pressed>}},
      {.kind = Kind::Label, .name = "标签_生活", .parent = "外形框4", .left = 94, .top = 0, .width = 97, .height = 40,
       .text = "生活", .flags = group_flags, .back = group_color, .fore = color::white, .font_size = 14,
       .on = {.left_button_down = handler<on_daily_group_pressed>}},
      {.kind = Kind::Label, .name = "标签_科学", .parent = "外形框4", .left = 191, .top = 0, .width = 96, .height = 40,
       .text = "科学", .flags = group_flags, .back = group_color, .fore = color::white, .font_size = 14,
       .on = {.left_button_down = handler<on_science_group_pressed>}},
      {.kind = Kind::Label, .name = "标签_其它", .parent = "外形框4", .left = 287, .top = 0, .width = 97, .height = 40,
       .text = "其它", .flags = group_flags, .back = group_color, .fore = color::white, .font_size = 14,
       .on = {.left_button_down = handler<on_other_group_pressed>}},
      {.kind = Kind::Label, .name = "标签_长度", .parent = "外形框4", .left = -2, .top = 40, .width = 96, .height = 48,
       .picture = "tile_length_on.png", .on = {.left_button_down = handler<on_first_quantity_pressed>}},
      {.kind = Kind::Label, .name = "标签_面积", .parent = "外形框4", .left = 95, .top = 40, .width = 96, .height = 48,
       .picture = "tile_area.png", .on = {.left_button_down = handler<on_second_quantity_pressed>}},
      {.kind = Kind::Label, .name = "标签_重量", .parent = "外形框4", .left = 192, .top = 40, .width = 96, .height = 48,
       .picture = "tile_mass.png", .on = {.left_button_down = handler<on_third_quantity_pressed>}},
      {.kind = Kind::Label, .name = "标签_体积", .parent = "外形框4", .left = 289, .top = 40, .width = 96, .height = 48,
       .picture = "tile_volume.png", .on = {.left_button_down = handler<on_fourth_quantity_pressed>}},
      {.kind = Kind::TransparentLabel, .name = "透明标签_左", .parent = "外形框4", .left = 0, .top = 53, .width = 16,
       .height = 24, .text = "<<", .fore = color::white, .font_size = 13,
       .on = {.left_button_down = handler<on_left_arrow_pressed>, .left_button_up = handler<on_left_arrow_released>}},
      {.kind = Kind::TransparentLabel, .name = "透明标签_右", .parent = "外形框4", .left = 368, .top = 53, .width = 16,
       .height = 24, .text = ">>", .fore = color::white, .font_size = 13,
       .on = {.left_button_down = handler<on_right_arrow_pressed>, .left_button_up = handler<on_right_arrow_released>}},
      {.kind = Kind::GroupBox, .name = "分组框5", .parent = "选择夹1", .page = 6, .left = 0, .top = 112, .width = 392, .height = 432},
      {.kind = Kind::EditBox, .name = "编辑框_单位", .parent = "分组框5", .left = 6, .top = 12, .width = 185, .height = 20,
       .text = "1", .on = {.content_changed = handler<on_unit_value_changed>}},
      {.kind = Kind::ComboBox, .name = "组合框_单位", .parent = "分组框5", .left = 202, .top = 12, .width = 185,
       .height = 20, .on = {.selection_changed = handler<on_unit_selected>}},
      {.kind = Kind::Button, .name = "按钮_尺码换算公式", .parent = "分组框5", .left = 6, .top = 11, .width = 186,
       .height = 22, .text = "尺码换算公式", .flags = hidden, .on = {.click = handler<on_size_formula_button_clicked>}},
      {.kind = Kind::Label, .name = "标签_换算9", .parent = "分组框5", .left = 4, .top = 34, .width = 384, .height = 32,
       .text = "单位换算", .flags = bold | centred, .back = color::olive, .fore = color::white, .font_size = 14},
      {.kind = Kind::Grid, .name = "高级表格_换算", .parent = "分组框5", .left = 5, .top = 66, .width = 384, .height = 364,
       .grid = conversion_grid},
      {.kind = Kind::TransparentLabel, .name = "透明标签_度分秒说明", .parent = "分组框5", .left = 13, .top = 363,
       .width = 366, .height = 40, .flags = hidden | word_wrap},
      {.kind = Kind::EditBox, .name = "编辑框_度分秒", .parent = "分组框5", .left = 264, .top = 80, .width = 88,
       .height = 24, .flags = hidden},
  };
  // clang-format on
}

// A fixed-size window with no minimise or maximise box: the joined formula text at the top and the
// stretched picture below it.
WindowSpec size_formula_window_spec() {
  return {.caption = "尺码计算公式",
          .width = 400,
          .height = 575,
          .sizable = false,
          .minimise_box = false,
          .maximise_box = false,
          .elements = {
              {.kind = Kind::RichText,
               .name = "超级编辑框_尺码公式",
               .left = 0,
               .top = 0,
               .width = 395,
               .height = 256,
               .text = size_formula_text().c_str(),
               .flags = no_border | word_wrap},
              {.kind = Kind::PictureBox,
               .name = "图片框_衣帽示图",
               .left = -3,
               .top = 240,
               .width = 400,
               .height = 312,
               .picture = "foot_measure.png",
               .flags = no_border,
               .back = color::white,
               .display_mode = picture_mode::stretch},
          }};
}

}  // namespace kv
