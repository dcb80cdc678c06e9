/*
 * Tests the started main window by driving simulated user actions (choose_tab, press, click,
 * close) and then reading window, control, model and shell state. The fixture starts the program
 * in SetUp, so each TEST_F begins from the state of a fresh start. The window's width shows the
 * panel state throughout: 400 when closed, 850 when open. The MainWindowLayout tests read the
 * layout specs directly and start nothing.
 */
#include <string_view>
#include <utility>
#include <vector>

#include "app/static_pages.h"
#include "shell/shell_controls.h"
#include "shell_fixture.h"
#include "summary/summary_controls.h"
#include "units/units_controls.h"

namespace kv::testing_shell {
namespace {

class MainWindowTest : public ShellTest {
 protected:
  // The base SetUp runs first, and the program is started only after it. Every TEST_F therefore
  // sees the window as the program first shows it, not the bare layout.
  void SetUp() override {
    ShellTest::SetUp();
    start();
  }
  int width() { return get_width(main_ref()); }
};

TEST_F(MainWindowTest, FreshStartShowsThePagesOnlyOnTopWithTheFocusInTheKeyBox) {
  EXPECT_TRUE(program_running());
  EXPECT_EQ(get_left(main_ref()), 50);
  EXPECT_EQ(get_top(main_ref()), 50);
  EXPECT_EQ(width(), 400);
  EXPECT_EQ(get_height(main_ref()), 575);
  EXPECT_TRUE(window_state(0).topmost);
  EXPECT_TRUE(is_checked(选择框1));
  EXPECT_EQ(get_current_page(选择夹1), 0);
  EXPECT_EQ(model().focus, ControlRef(编辑框6));
  EXPECT_EQ(shell_state().main_window_placed, 1);
  EXPECT_TRUE(window_state(0).tray.shown);
  EXPECT_FALSE(window_state(0).tray.tip.has_value());
  EXPECT_TRUE(bytes_equal(window_state(0).tray.icon, resource("tray.ico")));
  // A fresh start must not write the settings file.
  EXPECT_FALSE(std::filesystem::exists(settings_path()));
}

TEST_F(MainWindowTest, HeaderRowKeepsItsSpacesExactly) {
  // The header texts include their inner and trailing spaces, and they are compared byte for byte.
  // The grid holds only this one row.
  const char* header[] = {"序  号 ", "材料名称 ", "规  格", "材 质", "长 度(m) ", "重 量(T)", "备 注"};
  ASSERT_EQ(get_column_count(高级表格1), 7);
  EXPECT_EQ(get_row_count(高级表格1), 1);
  for (int column = 0; column < 7; ++column) EXPECT_EQ(get_cell_text(高级表格1, 0, column), header[column]);
}

// The count is 12 families × 2 combos = 24, plus 3 rounds × 4 tiles = 12, plus 16 categories × 2
// controls = 32, plus 1 grid, giving 69. The family order starts 1, 0. Category 15 comes between 6
// and 7.
TEST_F(MainWindowTest, SixtyNineCopiesAreMadeInTheStatedOrder) {
  std::vector<std::pair<ControlRef, std::string_view>> expected;
  for (int family : {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) {
    expected.emplace_back(shell_state().catalogue_family_combos[family].models, "组合框_型号");
    expected.emplace_back(shell_state().catalogue_family_combos[family].sizes, "组合框_规格");
  }
  const char* tiles[] = {"标签_长度", "标签_面积", "标签_重量", "标签_体积"};
  for (int round = 0; round < 3; ++round)
    for (int slot = 0; slot < 4; ++slot)
      expected.emplace_back(shell_state().quantity_label_copies[round * 4 + slot], tiles[slot]);
  for (int category : {0, 1, 2, 3, 4, 5, 6, 15, 7, 8, 9, 10, 11, 12, 13, 14}) {
    expected.emplace_back(shell_state().quantity_unit_lists[category], "组合框_单位");
    expected.emplace_back(shell_state().quantity_value_boxes[category], "编辑框_单位");
  }
  expected.emplace_back(shell_state().size_table_grid, "高级表格_换算");
  ASSERT_EQ(expected.size(), 69u);

  // Copies are appended after the layout's own elements in window 0, so copy i gets control index
  // first + i. For example, family 1's model combo is first + 0, and the size grid is first + 68.
  const int first = static_cast<int>(window_spec(0).elements.size());
  EXPECT_EQ(control_count(0), first + 69);
  for (size_t i = 0; i < expected.size(); ++i) {
    const ControlRef copy = expected[i].first;
    EXPECT_EQ(copy.control, first + static_cast<int>(i)) << "copy " << i + 1;
    EXPECT_EQ(std::string_view(element_spec(copy).name), expected[i].second) << "copy " << i + 1;
    EXPECT_TRUE(control_state(copy)->is_copy);
  }
}

// A new model has none of the old one's controls: copies kept across a reset would name them.
TEST_F(MainWindowTest, ResettingTheModelResetsTheShellsState) {
  // After the reset, each stored copy is back to a default ControlRef, and main_window_placed is
  // back to 0.
  ASSERT_EQ(shell_state().main_window_placed, 1);
  reset_model();
  EXPECT_EQ(shell_state().main_window_placed, 0);
  EXPECT_EQ(shell_state().catalogue_family_combos[0].models, ControlRef{});
  EXPECT_EQ(shell_state().quantity_value_boxes[15], ControlRef{});
  EXPECT_EQ(shell_state().size_table_grid, ControlRef{});
}

TEST_F(MainWindowTest, CopiesStartFromTheirSourcesLayout) {
  const ControlRef models = shell_state().catalogue_family_combos[0].models;
  EXPECT_EQ(get_left(models), 72);
  EXPECT_EQ(get_top(models), 157);
  EXPECT_EQ(get_item_count(models), 0);
  EXPECT_EQ(get_selected_index(models), -1);
  EXPECT_EQ(get_top(shell_state().catalogue_family_combos[11].sizes), 193);
  // All 16 unit lists share the same left edge, as do all 16 value boxes. Every value box starts
  // with the text "1".
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(get_left(shell_state().quantity_unit_lists[k]), 202);
    EXPECT_EQ(get_left(shell_state().quantity_value_boxes[k]), 6);
    EXPECT_EQ(get_control_text(shell_state().quantity_value_boxes[k]), "1");
  }
  EXPECT_EQ(get_row_count(shell_state().size_table_grid), 18);
  EXPECT_EQ(get_column_count(shell_state().size_table_grid), 1);
  EXPECT_EQ(get_width(shell_state().size_table_grid), 384);
}

TEST_F(MainWindowTest, OpeningAPageOtherThanMaterialsClosesThePanel) {
  for (int page = 0; page < 8; ++page) {
    user::choose_tab(选择夹1, 0);
    // A press on 标签1 toggles the panel. From the second pass on, the panel is still open from the
    // page-0 pass, so a press here would close it. The press is made only when the width shows the
    // panel closed.
    if (width() != 850) user::press(标签1);
    ASSERT_EQ(width(), 850);
    user::choose_tab(选择夹1, page);
    EXPECT_EQ(get_current_page(选择夹1), page);
    // Only page 0 keeps the panel open. Every other page closes it.
    EXPECT_EQ(width(), page == 0 ? 850 : 400) << "page " << page;
    // The focus goes to 编辑框6 on each page except page 2, where it goes to the box named in the
    // layout.
    const ControlRef key_box = page == 2 ? find_control(WindowId::main_window, "编辑框规格") : 编辑框6;
    EXPECT_EQ(model().focus, key_box) << "page " << page;
  }
}

TEST_F(MainWindowTest, ClickOnTheCurrentMaterialsTabOnlyMovesTheFocus) {
  set_focus(选择框1);
  // The tab chosen is the one already shown. The panel stays closed and only the focus moves.
  user::choose_tab(选择夹1, 0);
  EXPECT_EQ(model().focus, ControlRef(编辑框6));
  EXPECT_EQ(width(), 400);
}

TEST_F(MainWindowTest, PanelOpenedOnTheCataloguePageStaysOpenOnMaterials) {
  user::choose_tab(选择夹1, 1);
  user::press(标签4);
  EXPECT_EQ(width(), 850);
  EXPECT_EQ(get_control_text(标签4), "收起材料汇总");
  user::choose_tab(选择夹1, 0);
  EXPECT_EQ(width(), 850);
  // Opening the panel from page 1 with 标签4 also leaves 标签1's caption in its open state.
  EXPECT_EQ(get_control_text(标签1), "收起材料汇总");
  user::press(标签1);
  EXPECT_EQ(width(), 400);
  EXPECT_EQ(get_control_text(标签1), "展开材料汇总");
}

TEST_F(MainWindowTest, PanelOpenedOnTheCncPageLeavesTheMaterialsTabCaption) {
  user::choose_tab(选择夹1, 2);
  user::press(标签_展收1);
  EXPECT_EQ(width(), 850);
  EXPECT_EQ(get_control_text(标签_展收1), "收起材料汇总");
  user::choose_tab(选择夹1, 0);
  EXPECT_EQ(width(), 850);
  // Opening from page 2 with 标签_展收1 does not change 标签1's caption. The caption and the width now
  // disagree.
  EXPECT_EQ(get_control_text(标签1), "展开材料汇总");
  // The width alone decides: this press closes the panel.
  user::press(标签1);
  EXPECT_EQ(width(), 400);
  EXPECT_EQ(get_control_text(标签1), "展开材料汇总");
  EXPECT_EQ(model().focus, ControlRef(编辑框6));
}

TEST_F(MainWindowTest, PanelWidthDoesNotMoveTheWindow) {
  user::press(标签1);
  // Only the width changes when the panel opens; the window keeps its left and top at 50.
  EXPECT_EQ(get_left(main_ref()), 50);
  EXPECT_EQ(get_top(main_ref()), 50);
}

TEST_F(MainWindowTest, TopmostBoxSwitchesAlwaysOnTopOffAndOn) {
  user::click(选择框1);
  EXPECT_FALSE(window_state(0).topmost);
  EXPECT_FALSE(is_checked(选择框1));
  user::click(选择框1);
  EXPECT_TRUE(window_state(0).topmost);
  EXPECT_TRUE(is_checked(选择框1));
}

// A press lands on the uppermost shown, enabled control under the pointer: the latest in layout
// order. The shell's own controls on the pages must not lie under another page's group boxes or frames.
TEST_F(MainWindowTest, ShellControlsAreUppermostWhereAPersonPressesThem) {
  // Each entry is a page to show and the control on it to press. The last entry presses a fixed
  // point 11 pixels right of and 252 below its top-left corner, not its centre.
  const struct {
    int page;
    const char* name;
    int dx = -1, dy = -1;  // the point pressed inside it; its centre when not given
  } pressed[] = {
      {0, "标签1"},     {0, "选择框1"}, {0, "图片框_小喇叭"}, {0, "按钮_其它"},       {0, "按钮_设置"},
      {0, "按钮_工具"}, {1, "标签4"},   {2, "标签_展收1"},    {0, "图片框3", 11, 252}};  // bare skin left of the keypad
  // A half-open test: x == left + width lies outside the rectangle.
  auto inside = [](const Rect& r, int x, int y) {
    return x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height;
  };
  // Follows parent indexes until a negative one. A control nested inside the target does not count
  // as covering it.
  auto descends_from = [](ControlRef c, ControlRef ancestor) {
    for (int p = control_state(c)->parent; p >= 0; p = control_state({c.window, p})->parent)
      if (p == ancestor.control) return true;
    return false;
  };
  for (const auto& target : pressed) {
    user::choose_tab(选择夹1, target.page);
    const ControlRef c = find_control(WindowId::main_window, target.name);
    ASSERT_TRUE(is_shown(c)) << gbk_to_utf8(target.name);
    const Rect r = client_rect(c);
    const int x = r.left + (target.dx < 0 ? r.width / 2 : target.dx);
    const int y = r.top + (target.dy < 0 ? r.height / 2 : target.dy);
    // Only controls later in layout order can lie above the target. Menus, menu items and
    // invisible kinds are skipped, as are hidden, disabled and nested controls, since none of them
    // can take the press.
    for (int i = c.control + 1; i < control_count(0); ++i) {
      const ControlRef above{0, i};
      const Kind k = kind_of(above);
      if (k == Kind::Menu || k == Kind::MenuItem || k == Kind::Invisible) continue;
      if (!is_shown(above) || is_disabled(above) || descends_from(above, c)) continue;
      EXPECT_FALSE(inside(client_rect(above), x, y))
          << gbk_to_utf8(target.name) << " lies under " << gbk_to_utf8(element_spec(above).name);
    }
  }
}

TEST_F(MainWindowTest, UnitsPageStartsOnTheLengthTile) {
  user::press(标签1);
  user::choose_tab(选择夹1, 6);
  // The panel is open before the switch. Opening page 6 closes it like any other page that is not
  // 0.
  EXPECT_EQ(width(), 400);
  EXPECT_TRUE(bytes_equal(control_state(标签_长度)->back_picture, resource("tile_length_on.png")));
}

TEST_F(MainWindowTest, ClosingTheMainWindowEndsTheProgramWithCodeZero) {
  user::close(main_ref());
  EXPECT_FALSE(program_running());
  EXPECT_EQ(model().exit_code, 0);
}

TEST(MainWindowLayout, EightPagesInTheirOrder) {
  const WindowSpec spec = main_window_spec();
  // These are layout checks only: they read the spec and start nothing.
  EXPECT_STREQ(spec.caption, "Tarnivo-KelvorinV1.54");
  const ElementSpec& pages = spec.elements.front();
  ASSERT_STREQ(pages.name, "选择夹1");
  const std::vector<std::string_view> captions(pages.items.begin(), pages.items.end());
  EXPECT_EQ(captions,
            (std::vector<std::string_view>{"材料", "型材", "CNC备料", "螺栓", "围护", "密度", "单位", "风震"}));
}

TEST(MainWindowLayout, DensityTableHasItsEighteenRowsAsWritten) {
  const std::vector<ElementSpec> page = density_page_elements();
  ASSERT_EQ(page.size(), 1u);
  const ElementSpec& list = page[0];
  EXPECT_EQ(list.kind, Kind::ListView);
  EXPECT_EQ(list.page, 5);
  // The list has 19 rows of 3 columns, with row 0 as the header. Item index = 3 × row + column, so
  // items[3 * 18 + 2] is row 18, column 2.
  ASSERT_EQ(list.items.size(), 3u * 19);
  EXPECT_EQ(list.grid.rows, 19);
  EXPECT_EQ(list.grid.column_widths, (std::vector<int>{60, 220, 100}));
  EXPECT_STREQ(list.items[2], "密度(g/cm3)");
  EXPECT_STREQ(list.items[3 + 1], "灰铸铁(<=HT200)");
  EXPECT_STREQ(list.items[3 + 2], "7.2g");
  EXPECT_STREQ(list.items[3 * 18 + 0], "18");
  EXPECT_STREQ(list.items[3 * 18 + 2], "8.50");
}

TEST(MainWindowLayout, CladdingFormHoldsEveryCaptionAndTheAluminiumWidth) {
  const std::vector<ElementSpec> page = cladding_page_elements();
  auto find_text = [&](std::string_view text) {
    for (const ElementSpec& e : page)
      if (text == e.text) return &e;
    return static_cast<const ElementSpec*>(nullptr);
  };
  // Each caption must be the text of some element on the page. The element's kind does not matter.
  for (const char* caption : {"屋面斜长(m)",
                              "屋面宽度(m)",
                              "坡数(n)",
                              "檩条根数(n1)",
                              "屋面面积(m2)",
                              "围护：",
                              "外板厚度(mm)",
                              "内板厚度(mm)",
                              "屋面外板",
                              "型号760",
                              "型号470",
                              "型号820",
                              "屋面折件",
                              "屋脊",
                              "山墙",
                              "合计",
                              "屋面内板",
                              "型号900",
                              "塑头钉",
                              "外板支架",
                              "760支座",
                              "470支座",
                              "820支座",
                              "铁头钉",
                              "有钢丝网",
                              "保温棉",
                              "铝  箔",
                              "单坡数量",
                              "抗风长钉",
                              "单坡<=30m",
                              "单坡>30m",
                              "合金钢丝",
                              "Φ1.0mm",
                              "约1000平方70kg钢丝",
                              "保温棉厚度大于75mm支架要加高(商定)",
                              "说明:",
                              "1.面板以支架固定,内板以自攻钉固定.",
                              "2.一中支架加一边支架为一套.",
                              "3.一般保温棉宽1.2m,20m长为一卷.",
                              "4.抗风长钉760选用6.3x125,820选用5.5x75,470无此项"})
    EXPECT_NE(find_text(caption), nullptr) << gbk_to_utf8(caption);
  // Every child of 外形框3 must fit inside 384 × 512. The right edge left + width and the bottom edge
  // top + height are both checked.
  for (const ElementSpec& e : page) {
    if (e.parent != std::string_view("外形框3")) continue;
    EXPECT_LE(e.left + e.width, 384) << gbk_to_utf8(e.name);
    EXPECT_LE(e.top + e.height, 512) << gbk_to_utf8(e.name);
  }
  // The edit box is found by its starting text "1.3". It must be enabled.
  const ElementSpec* width = find_text("1.3");
  ASSERT_NE(width, nullptr);
  EXPECT_EQ(width->kind, Kind::EditBox);
  EXPECT_FALSE(width->flags & disabled);
  const ElementSpec* calculate = find_text("计算");
  ASSERT_NE(calculate, nullptr);
  EXPECT_STREQ(calculate->name, "按钮围护_计算");
  EXPECT_EQ(calculate->on.click, nullptr);
}

}  // namespace
}  // namespace kv::testing_shell
