/*
 * UI tests of the units page, driven through a test shell by simulated user actions such as tab
 * choice, presses, clicks, typing and list picks, with control state checked afterwards. Sixteen
 * categories sit as four groups of four tiles (category_at). Group 0 uses the form's own labels,
 * and the other groups use label copies held in shell_state. Each category owns a unit list and a
 * value box indexed by category number. Quantities 0 to 14 fill the one-column conversion grid
 * 高级表格_换算. Category 15 (size_table_list) instead shows a five-column size grid and the formula
 * button, which opens a docked side window.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "platform/model.h"
#include "platform/services.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "shell/program.h"
#include "shell/shell_controls.h"
#include "tests/app/shell_fixture.h"
#include "units/conversion.h"
#include "units/size_tables.h"
#include "units/unit_lists.h"
#include "units/units_controls.h"
#include "units/units_page.h"

namespace kv {
namespace {

using size_formula_window::图片框_衣帽示图;
using size_formula_window::超级编辑框_尺码公式;

// Tab index passed to 选择夹1 to reach the units page.
constexpr int units_page = 6;
// Category of the size tables, which has no conversion rows and no value box.
constexpr int size_tables = size_table_list;
const WindowRef main_ref = window_ref(WindowId::main_window);
const WindowRef formulas_ref = window_ref(WindowId::size_formula_window);

// Indexed by category to build resource names such as "tile_length_on.png" for the selected
// picture and "tile_length.png" otherwise.
const char* const tile_stems[unit_list_count] = {"length", "area",     "mass",    "volume", "temperature", "time",
                                                 "speed",  "pressure", "force",   "energy", "power",       "angle",
                                                 "data",   "fuel",     "cooking", "sizes"};
// category_at[group][slot] gives the category a tile shows; for example, group 1 slot 3 is 15, the
// size tables.
const int category_at[4][4] = {{0, 1, 2, 3}, {4, 5, 6, 15}, {7, 8, 9, 10}, {11, 12, 13, 14}};

ControlRef group_label(int group) {
  const Ctl labels[] = {标签_基本, 标签_生活, 标签_科学, 标签_其它};
  return labels[group];
}
ControlRef tile(int group, int slot) {
  const Ctl form[] = {标签_长度, 标签_面积, 标签_重量, 标签_体积};
  // Groups 1 to 3 index the shared copies as (group-1)*4+slot, so group 2 slot 1 is copy 5.
  return group == 0 ? ControlRef(form[slot])
                    : shell_state().quantity_label_copies[static_cast<size_t>((group - 1) * 4 + slot)];
}
ControlRef unit_list(int k) { return shell_state().quantity_unit_lists[static_cast<size_t>(k)]; }
ControlRef value_box(int k) { return shell_state().quantity_value_boxes[static_cast<size_t>(k)]; }
ControlRef size_table_grid() { return shell_state().size_table_grid; }

ByteBlock tile_picture(int category, bool selected) {
  return resource(std::string("tile_") + tile_stems[category] + (selected ? "_on.png" : ".png"));
}
bool has_picture(ControlRef c, const ByteBlock& picture) {
  const ByteBlock& shown = control_state(c)->back_picture;
  // An empty expected picture never matches, so a missing resource fails the check instead of
  // comparing two empty blocks.
  return !picture.empty() && shown.size() == picture.size() && bytes_equal(shown, picture);
}

std::vector<Text> items_of(ControlRef list) {
  std::vector<Text> items;
  for (int i = 0; i < get_item_count(list); ++i) items.push_back(get_item_text(list, i));
  return items;
}
std::vector<Text> expected_items(int category) {
  std::vector<Text> items;
  for (std::string_view item : unit_list_items(category)) items.emplace_back(item);
  return items;
}
std::vector<Text> grid_column(ControlRef grid, int column = 0) {
  std::vector<Text> cells;
  for (int row = 0; row < get_row_count(grid); ++row) cells.push_back(get_cell_text(grid, row, column));
  return cells;
}

// The one visible unit list among the sixteen, -1 when none or several are.
int visible_category() {
  int found = -1;
  for (int k = 0; k < unit_list_count; ++k) {
    if (!is_visible(unit_list(k))) continue;
    // A second visible list makes the answer -1.
    if (found >= 0) return -1;
    found = k;
  }
  return found;
}

class UnitsPage : public testing_shell::ShellTest {
 protected:
  void SetUp() override {
    // Every test begins on the units page in its opening state, with group 0 and length shown.
    ShellTest::SetUp();
    start();
    open_page();
  }
  void open_page() { user::choose_tab(选择夹1, units_page); }
  void press(ControlRef c) {
    // Press and release together make one click; the arrow test sends them apart to see the state
    // in between.
    user::press(c);
    user::release(c);
  }
  void choose(int group, int slot) {
    press(group_label(group));
    // The group label goes first so that its tiles are the ones on show when the tile is pressed.
    press(tile(group, slot));
  }
  void show_quantity(int k) {
    // Each category appears once in category_at, so exactly one choose runs for any k from 0 to
    // 15.
    for (int g = 0; g < 4; ++g)
      for (int s = 0; s < 4; ++s)
        if (category_at[g][s] == k) choose(g, s);
  }
  // What a person does: select the box's text and type over it.
  void type_value(int k, std::string_view text) {
    user::click(value_box(k));
    user::select_all(value_box(k));
    // Empty text is entered as a key press over the selected text, since typing nothing would
    // leave it in place.
    if (text.empty()) {
      user::key(8);
    } else {
      user::type(text);
    }
  }
  // Text of column 0 of the conversion grid at row r.
  Text row(int r) { return get_cell_text(高级表格_换算, r, 0); }
};

TEST_F(UnitsPage, OpeningSelectsGroupBasicAndLength) {
  // 128 is the back colour of the selected group label and 24768 that of the others, the same pair
  // checked on every group switch.
  EXPECT_EQ(control_state(标签_基本)->back, 128);
  for (int g = 1; g < 4; ++g) EXPECT_EQ(control_state(group_label(g))->back, 24768) << g;
  for (int g = 0; g < 4; ++g)
    for (int s = 0; s < 4; ++s) {
      EXPECT_EQ(is_visible(tile(g, s)), g == 0) << g << " " << s;
      // Slot 0 shows its selected picture in every group, hidden ones included.
      EXPECT_TRUE(has_picture(tile(g, s), tile_picture(category_at[g][s], s == 0))) << g << " " << s;
    }
  EXPECT_EQ(visible_category(), 0);
  EXPECT_EQ(items_of(unit_list(0)), expected_items(0));
  EXPECT_EQ(get_item_text(unit_list(0), get_selected_index(unit_list(0))), "千米(km)");
  for (int k = 0; k < unit_list_count; ++k) EXPECT_EQ(is_visible(value_box(k)), k == 0) << k;
  EXPECT_EQ(get_control_text(value_box(0)), "1");
  EXPECT_TRUE(is_shown(value_box(0)));
  EXPECT_TRUE(is_shown(高级表格_换算));
  EXPECT_EQ(row(0), "1 千米(km)");
  EXPECT_EQ(row(1), "1000 米(m)");
  // 1 km is 39370.07874016 in, in the last of the 18 length rows.
  EXPECT_EQ(row(17), "39370.07874016 英寸(in)");
  EXPECT_FALSE(is_visible(size_table_grid()));
  EXPECT_FALSE(is_visible(按钮_尺码换算公式));
  EXPECT_FALSE(is_visible(组合框_单位));
  EXPECT_FALSE(is_visible(编辑框_单位));
  EXPECT_EQ(get_control_text(透明标签_左), "");
  EXPECT_EQ(get_control_text(透明标签_右), ">>");
  const GridState& grid = control_state(高级表格_换算)->grid;
  EXPECT_EQ(grid.rows, 18);
  EXPECT_EQ(grid.columns, 1);
  // All 18 rows share alignment 2.
  for (int r = 0; r < 18; ++r) EXPECT_EQ(grid.alignment[static_cast<size_t>(r)], 2) << r;
}

TEST_F(UnitsPage, EveryTileShowsItsQuantityWithItsOwnList) {
  const char* first_items[unit_list_count] = {
      "千米(km)", "平方千米(km2)", "千克(kg)", "立方米(m3)", "摄氏度(℃)", "年(Y)",         "米/秒(m/s)", "帕斯卡(Pa)",
      "牛(N)",    "焦耳(J)",       "瓦(W)",    "圆周",       "比特(Bit)", "千米/升(km/l)", "毫升(ml)",   "男鞋"};
  // Left positions of the tile copies by slot; copies also sit at top 40.
  const int copy_left[] = {-3, 94, 191, 288};
  for (int g = 0; g < 4; ++g) {
    for (int s = 0; s < 4; ++s) {
      const int k = category_at[g][s];
      SCOPED_TRACE("category " + std::to_string(k));
      choose(g, s);
      choose(g, s);  // a second press changes nothing
      ASSERT_EQ(visible_category(), k);
      EXPECT_EQ(items_of(unit_list(k)), expected_items(k));
      EXPECT_EQ(get_item_text(unit_list(k), get_selected_index(unit_list(k))), first_items[k]);
      // Only the chosen quantity's value box is shown, and none for the size tables.
      for (int j = 0; j < unit_list_count; ++j) EXPECT_EQ(is_visible(value_box(j)), j == k && k != size_tables) << j;
      EXPECT_EQ(is_visible(高级表格_换算), k != size_tables);
      EXPECT_EQ(is_visible(size_table_grid()), k == size_tables);
      EXPECT_EQ(is_visible(按钮_尺码换算公式), k == size_tables);
      EXPECT_FALSE(is_visible(组合框_单位));
      EXPECT_FALSE(is_visible(编辑框_单位));
      for (int h = 0; h < 4; ++h) {
        EXPECT_EQ(control_state(group_label(h))->back, h == g ? 128 : 24768) << h;
        for (int t = 0; t < 4; ++t) {
          EXPECT_EQ(is_visible(tile(h, t)), h == g) << h << " " << t;
          EXPECT_TRUE(has_picture(tile(h, t), tile_picture(category_at[h][t], t == s))) << h << " " << t;
        }
      }
      if (g > 0) {
        EXPECT_EQ(get_left(tile(g, s)), copy_left[s]);
        EXPECT_EQ(get_top(tile(g, s)), 40);
      }
      // Rows at or past the unit count stay empty; fuel (13) has 6 units, so rows 6 to 17 are
      // blank, and the size tables blank all 18.
      const int units = k == size_tables ? 0 : conversion_unit_count(k);
      const std::vector<Text> rows = grid_column(高级表格_换算);
      for (int r = 0; r < 18; ++r) EXPECT_EQ(rows[static_cast<size_t>(r)].empty(), r >= units) << r;
    }
  }
}

TEST_F(UnitsPage, AGroupPressAlwaysLandsOnItsFirstSlot) {
  choose(1, 1);  // 时间
  ASSERT_EQ(visible_category(), 5);
  press(标签_其它);
  // A group press always selects slot 0, here the angle category 11.
  EXPECT_EQ(visible_category(), 11);
  EXPECT_TRUE(has_picture(tile(3, 0), tile_picture(11, true)));
  // One circle is 360 degrees.
  EXPECT_EQ(row(3), "360 度(°)");

  choose(3, 1);  // 数据: slot 2 selected in every group
  // The selected slot is shared by all groups, so slot 1 shows its selected picture in every
  // group.
  for (int g = 0; g < 4; ++g)
    for (int s = 0; s < 4; ++s) EXPECT_TRUE(has_picture(tile(g, s), tile_picture(category_at[g][s], s == 1))) << g << s;
}

TEST_F(UnitsPage, EachQuantityKeepsItsTypedValueAndStartsFromItsFirstUnit) {
  type_value(0, "5");
  user::pick(unit_list(0), 1);
  // Picking metres makes row 0 show 5 m in km.
  EXPECT_EQ(row(0), "0.005 千米(km)");
  press(标签_面积);
  EXPECT_EQ(get_control_text(value_box(1)), "1");
  EXPECT_EQ(row(1), "1000000 平方米(m2)");
  press(标签_长度);
  EXPECT_EQ(get_control_text(value_box(0)), "5");
  // The typed value comes back, but the unit list restarts at its first item.
  EXPECT_EQ(get_selected_index(unit_list(0)), 0);
  EXPECT_EQ(get_item_count(unit_list(0)), 18);
  EXPECT_EQ(row(0), "5 千米(km)");

  // Opening the page again resets the selection but not the values.
  choose(2, 2);
  open_page();
  EXPECT_EQ(visible_category(), 0);
  EXPECT_EQ(get_control_text(value_box(0)), "5");
  // The science group, chosen before the reopen, loses its selected colour.
  EXPECT_EQ(control_state(标签_科学)->back, 24768);
}

TEST_F(UnitsPage, TypedValuesShowTheWorkedRows) {
  struct Example {
    int quantity, from_unit;
    const char* value_text;
    int row;
    const char* expected;
  };
  // The same include as conversion_test, so the page must show exactly what conversion_rows
  // returns.
  const Example examples[] = {
#include "conversion_examples.inc"
  };
  for (const Example& e : examples) {
    SCOPED_TRACE(std::to_string(e.quantity) + " from " + std::to_string(e.from_unit) + " \"" + e.value_text + "\"");
    // Each step runs only when it is needed, so examples sharing a quantity, unit or text are not
    // entered again.
    if (visible_category() != e.quantity) show_quantity(e.quantity);
    if (get_selected_index(unit_list(e.quantity)) != e.from_unit) user::pick(unit_list(e.quantity), e.from_unit);
    if (get_control_text(value_box(e.quantity)) != e.value_text) type_value(e.quantity, e.value_text);
    // Confirms the box holds the exact text before the grid is read.
    ASSERT_EQ(get_control_text(value_box(e.quantity)), e.value_text);
    EXPECT_EQ(row(e.row), e.expected);
  }
}

TEST_F(UnitsPage, OddInputsConvertTheirLeadingNumber) {
  struct Case {
    const char* typed;
    const char* row_1;
  } cases[] = {
      {"１２", "12000 米(m)"}, {"1d3", "1000000 米(m)"}, {"12abc", "12000 米(m)"},
      {" 7", "7000 米(m)"},    {"abc", "0 米(m)"},       {"", "0 米(m)"},
  };
  for (const Case& c : cases) {
    type_value(0, c.typed);
    EXPECT_EQ(row(1), c.row_1) << c.typed;
  }
}

TEST_F(UnitsPage, AShorterQuantityLeavesTheLowerRowsEmpty) {
  EXPECT_FALSE(row(17).empty());
  choose(3, 2);  // 油耗
  // Rows past fuel's 6 units are cleared of the 18 length rows shown before.
  for (int r = 6; r < 18; ++r) EXPECT_EQ(row(r), "") << r;
  EXPECT_EQ(row(0), "1 千米/升(km/l)");
}

TEST_F(UnitsPage, AListWithoutACurrentItemLeavesTheGridEmpty) {
  clear_combo(unit_list(0));
  type_value(0, "3");
  // With no current item, typing still leaves all 18 rows empty.
  EXPECT_EQ(grid_column(高级表格_换算), std::vector<Text>(18));
}

TEST_F(UnitsPage, DegreesMinutesSecondsInputShowsTheHintAndKeepsIt) {
  EXPECT_FALSE(is_visible(透明标签_度分秒说明));
  choose(3, 0);
  user::pick(unit_list(11), dms_unit);
  type_value(11, "105/47/24");
  EXPECT_TRUE(is_visible(透明标签_度分秒说明));
  EXPECT_EQ(get_control_text(透明标签_度分秒说明),
            "说明：为了输入方便，度分秒输入匀以‘/’分隔；如：105°47'24\"输入：105/47/24");
  // The hidden edit box holds dms_input_filler.
  EXPECT_EQ(get_control_text(编辑框_度分秒), "/0/0/0/0/0");
  EXPECT_FALSE(is_visible(编辑框_度分秒));
  // 105 + 47/60 + 24/3600 = 105.79 degrees.
  EXPECT_EQ(row(3), "105.79 度(°)");
  EXPECT_EQ(row(6), "105°47 '24\" 度分秒");
  user::pick(unit_list(11), 3);
  press(标签_基本);
  // The hint stays visible after another unit is picked and the group is left.
  EXPECT_TRUE(is_visible(透明标签_度分秒说明));
}

TEST_F(UnitsPage, EverySizeTableIsWrittenCellByCell) {
  choose(1, 3);
  ASSERT_EQ(visible_category(), size_tables);
  EXPECT_EQ(grid_column(高级表格_换算), std::vector<Text>(18));
  // Rows each of the six tables writes; tables 3 and 4 write 12.
  const int written_rows[] = {18, 18, 18, 12, 12, 18};
  for (int t = 0; t < size_table_count; ++t) {
    SCOPED_TRACE("table " + std::to_string(t));
    // For t = 3 this writes table 0 (18 rows) first, so rows 12 to 17 of the 12-row table 3 must
    // come back empty.
    user::pick(unit_list(size_tables), (t + 3) % size_table_count);  // an earlier table is overwritten
    user::pick(unit_list(size_tables), t);
    const auto rows = size_table_rows(t);
    ASSERT_EQ(static_cast<int>(rows.size()), written_rows[t]);
    const GridState& grid = control_state(size_table_grid())->grid;
    EXPECT_EQ(grid.rows, 18);
    EXPECT_EQ(grid.columns, 5);
    EXPECT_EQ(grid.fixed_rows, 1);
    EXPECT_EQ(grid.fixed_columns, 5);
    EXPECT_EQ(grid.column_widths, std::vector<int>(5, 76));
    EXPECT_EQ(grid.row_height, 20);
    EXPECT_TRUE(grid.editable);
    // 90 entries, one per cell, all with alignment 2.
    EXPECT_EQ(grid.alignment, std::vector<int>(18 * 5, 2));
    for (int r = 0; r < 18; ++r)
      for (int c = 0; c < 5; ++c)
        EXPECT_EQ(get_cell_text(size_table_grid(), r, c),
                  r < written_rows[t] ? Text(rows[static_cast<size_t>(r)][static_cast<size_t>(c)]) : Text())
            << r << " " << c;
  }
}

TEST_F(UnitsPage, SizeTablesShowTheirStatedCells) {
  choose(1, 3);
  EXPECT_EQ(get_item_text(unit_list(size_tables), get_selected_index(unit_list(size_tables))), "男鞋");
  EXPECT_FALSE(is_visible(value_box(size_tables)));
  EXPECT_EQ(get_left(按钮_尺码换算公式), 6);
  auto row_of = [](int r) {
    std::vector<Text> cells;
    for (int c = 0; c < 5; ++c) cells.push_back(get_cell_text(size_table_grid(), r, c));
    return cells;
  };
  using Row = std::vector<Text>;
  EXPECT_EQ(row_of(0), (Row{"厘米(CM)", "中国(CN)", "美国(US)", "英国(UK)", "欧码(EU)"}));
  EXPECT_EQ(row_of(1), (Row{"24.5", "39", "6", "5", "38.5"}));
  EXPECT_EQ(row_of(16), Row(5));
  EXPECT_EQ(row_of(17), Row(5));
  user::pick(unit_list(size_tables), 2);
  EXPECT_EQ(row_of(6), (Row{"15", "24.5", "11", "10.5", "24.5"}));
  EXPECT_EQ(row_of(12), (Row{"18", "30", "1", "13.5", "30"}));
  user::pick(unit_list(size_tables), 1);
  user::pick(unit_list(size_tables), 3);
  EXPECT_EQ(get_cell_text(size_table_grid(), 0, 4), "S-M-L");
  EXPECT_EQ(get_cell_text(size_table_grid(), 1, 4), "XXS");
  EXPECT_EQ(get_cell_text(size_table_grid(), 11, 4), "XXXL");
  for (int r = 12; r < 18; ++r) EXPECT_EQ(row_of(r), Row(5)) << r;
  user::pick(unit_list(size_tables), 4);
  EXPECT_EQ(get_cell_text(size_table_grid(), 0, 3), "德国 (DE)");
  user::pick(unit_list(size_tables), 5);
  EXPECT_EQ(get_cell_text(size_table_grid(), 0, 3), "英寸 (inch)");
  EXPECT_EQ(get_cell_text(size_table_grid(), 1, 1), "5-7/8");
  EXPECT_EQ(get_cell_text(size_table_grid(), 1, 3), "18-3/4");
}

TEST_F(UnitsPage, LeavingTheSizeTablesBringsBackTheConversionGrid) {
  choose(1, 3);
  user::pick(unit_list(size_tables), 5);
  press(标签_科学);
  EXPECT_EQ(visible_category(), 7);
  EXPECT_EQ(get_item_count(unit_list(7)), 17);
  EXPECT_EQ(get_item_text(unit_list(7), get_selected_index(unit_list(7))), "帕斯卡(Pa)");
  EXPECT_TRUE(is_visible(value_box(7)));
  EXPECT_TRUE(is_visible(高级表格_换算));
  EXPECT_EQ(row(0), "1 帕斯卡（Pa)");  // the grid label has a full-width parenthesis
  EXPECT_FALSE(is_visible(size_table_grid()));
  EXPECT_FALSE(is_visible(按钮_尺码换算公式));
  // The hidden size grid keeps the table last written.
  user::pick(unit_list(7), 1);
  EXPECT_EQ(get_cell_text(size_table_grid(), 0, 3), "英寸 (inch)");
  EXPECT_EQ(row(0), "1000000 帕斯卡（Pa)");
}

TEST_F(UnitsPage, ArrowsOnlyGivePressFeedback) {
  press(标签_其它);
  const int category = visible_category();
  user::press(透明标签_左);
  EXPECT_EQ(control_state(透明标签_左)->fore, 16711680);
  user::release(透明标签_左);
  EXPECT_EQ(control_state(透明标签_左)->fore, 16777215);
  EXPECT_EQ(get_control_text(透明标签_左), "");

  user::press(透明标签_右);
  EXPECT_EQ(control_state(透明标签_右)->fore, 16711680);
  // The right arrow's press also sets the left arrow's text.
  EXPECT_EQ(get_control_text(透明标签_左), "<<");
  user::release(透明标签_右);
  EXPECT_EQ(control_state(透明标签_右)->fore, 16777215);
  EXPECT_EQ(get_control_text(透明标签_右), ">>");
  EXPECT_EQ(visible_category(), category);
  EXPECT_EQ(control_state(标签_其它)->back, 128);

  press(标签_生活);
  EXPECT_EQ(get_control_text(透明标签_左), "<<");
  press(标签_基本);
  // The left arrow's text depends on the group: "<<" after 标签_生活, empty after 标签_基本.
  EXPECT_EQ(get_control_text(透明标签_左), "");
}

TEST_F(UnitsPage, SizeFormulaWindowOpensHidesShowsAndDocks) {
  choose(1, 3);
  EXPECT_FALSE(is_loaded(formulas_ref));
  user::click(按钮_尺码换算公式);
  ASSERT_TRUE(is_loaded(formulas_ref));
  EXPECT_TRUE(is_visible(formulas_ref));
  EXPECT_EQ(window_state(static_cast<int>(WindowId::size_formula_window)).owner,
            static_cast<int>(WindowId::main_window));
  // The window docks 2 pixels over the main window's right edge.
  EXPECT_EQ(get_left(formulas_ref), get_left(main_ref) + get_width(main_ref) - 2);
  EXPECT_EQ(get_top(formulas_ref), get_top(main_ref));
  EXPECT_EQ(get_width(formulas_ref), 400);
  EXPECT_EQ(get_height(formulas_ref), 575);
  EXPECT_EQ(get_control_text(formulas_ref), "尺码计算公式");

  // A second click hides the window without unloading it, and a third shows it again.
  user::click(按钮_尺码换算公式);
  EXPECT_TRUE(is_loaded(formulas_ref));
  EXPECT_FALSE(is_visible(formulas_ref));
  user::click(按钮_尺码换算公式);
  EXPECT_TRUE(is_visible(formulas_ref));

  user::move(main_ref, 300, 120);
  // The main window is 400 wide here, so the side window's left becomes 300 + 400 - 2 = 698.
  EXPECT_EQ(get_left(formulas_ref), 300 + 400 - 2);
  EXPECT_EQ(get_top(formulas_ref), 120);

  // It stays when the page moves on; only the button goes.
  press(标签_基本);
  EXPECT_TRUE(is_visible(formulas_ref));
  EXPECT_FALSE(is_visible(按钮_尺码换算公式));

  user::close(formulas_ref);
  // Closing unloads the window; when it is opened again, it docks at the same spot.
  EXPECT_FALSE(is_loaded(formulas_ref));
  choose(1, 3);
  user::click(按钮_尺码换算公式);
  EXPECT_TRUE(is_visible(formulas_ref));
  EXPECT_EQ(get_left(formulas_ref), 300 + 400 - 2);
}

TEST_F(UnitsPage, SizeFormulaWindowHoldsTheFormulasAndTheFootPicture) {
  choose(1, 3);
  user::click(按钮_尺码换算公式);
  const Text text = get_control_text(超级编辑框_尺码公式);
  // The text begins with a space and a CRLF.
  ASSERT_EQ(text.substr(0, 3), " \r\n");
  EXPECT_EQ(static_cast<int>(std::count(text.begin(), text.end(), '\n')), 23);
  // byte_length gives the byte size of the multibyte heading, which must end the text.
  EXPECT_EQ(text.substr(text.size() - byte_length("鞋子尺码测量方法：")), "鞋子尺码测量方法：");
  EXPECT_NE(text.find("\r\n\r\n其他疑问\r\n"), Text::npos);
  EXPECT_NE(text.find("\r\n\xA1\xA1 （欧码+10）×5=中国鞋号"), Text::npos);  // ideographic space, then an ASCII one
  EXPECT_NE(text.find("上海人身高为：脚长ⅹ6.75；"), Text::npos);
  const ElementSpec& picture = element_spec(图片框_衣帽示图);
  // The picture box is set to display mode 1.
  EXPECT_EQ(picture.display_mode, 1);
  EXPECT_EQ(get_control_picture(图片框_衣帽示图), resource("foot_measure.png"));
  EXPECT_FALSE(resource("foot_measure.png").empty());
  EXPECT_EQ(get_left(图片框_衣帽示图), -3);
  EXPECT_EQ(get_top(图片框_衣帽示图), 240);
}

}  // namespace
}  // namespace kv
