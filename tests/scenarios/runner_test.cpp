/*
 * Exercises the scenario runner against a small main window defined here, whose handlers change an
 * edit box, a grid cell, the sound, a copied combo box, a tray icon and a menu check. Each test
 * passes scenario text through the local run helper, which starts the window by the program's
 * start order and collects the runner's messages. Tests then check the pass and fail counts, the
 * exit status and the wording of messages, which carry the file name and line.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/model.h"
#include "tests/scenarios/runner.h"

namespace kv {
namespace {

KV_CONTROL(main_window, 编辑框_甲);
KV_CONTROL(main_window, 组合框_源);
KV_CONTROL(main_window, 高级表格_表);

// Gives one click three separate things for scenario lines to check: the edit box text, cell 1 0
// of the grid, and a played sound.
void on_button() {
  set_control_text(编辑框_甲, "按过");
  set_cell_text(高级表格_表, 1, 0, "格");
  play_sound(ByteBlock{1});
}

// A handler that leaves the model inconsistent: the focus on a box it then disables.
void on_bad_button() {
  // Order matters here: focus first, then disable, so the model is left holding focus on a
  // disabled control, which the runner reports after the step.
  set_focus(编辑框_甲);
  set_disabled(编辑框_甲, true);
}

void on_menu_item() { set_checked(find_control(WindowId::main_window, "选项"), true); }

// Runs when the window is created, so the copy, the hidden source and the tray tip exist before
// the first scenario line after start; the tests address the copy as 组合框_源#1 and the original as
// #0.
void on_created() {
  ControlRef copy = copy_control(组合框_源);
  set_visible(组合框_源, false);
  add_combo_item(copy, "复制");
  show_tray_icon(window_ref(WindowId::main_window), ByteBlock{1}, Text("提示"));
}

void define() {
  define_window(WindowId::main_window,
                {.caption = "试",
                 .width = 300,
                 .height = 200,
                 .sizable = true,
                 .maximise_box = true,
                 // clang-format off
                 .elements = {{.kind = Kind::Button, .name = "按钮_甲", .on = {.click = handler<on_button>}},
                              {.kind = Kind::Button, .name = "按钮_乙", .on = {.click = handler<on_bad_button>}},
                              {.kind = Kind::EditBox, .name = "编辑框_甲"},
                              {.kind = Kind::ComboBox, .name = "组合框_源"},
                              {.kind = Kind::Grid, .name = "高级表格_表", .grid = {.rows = 2, .columns = 2}},
                              {.kind = Kind::Menu, .name = "菜单", .text = "菜单", .flags = hidden},
                              {.kind = Kind::MenuItem, .name = "选项", .parent = "菜单", .text = "选项",
                               .on = {.menu_command = handler<on_menu_item>}}},
                 // clang-format on
                 .on = {.created = handler<on_created>}});
}

// Scenario files are UTF-8, while this file's ordinary literals are GBK.
std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Builds a fresh Program on each call from define and an opener of main_window, with no desktop
// clipboard or offer; the messages are copied out only when output is non-null.
scenario::Result run(const std::string& text, std::string* output = nullptr) {
  std::istringstream in(text);
  std::ostringstream out;
  scenario::Program program{define, [] { open_window(WindowId::main_window); }};
  auto result = scenario::run(in, "test.scn", program, out);
  if (output) *output = out.str();
  return result;
}

TEST(ScenarioRunner, RunsActionsAndExpectations) {
  std::string out;
  auto r = run(utf8(u8R"(# a person presses the button
start
expect main_window rect 50 50 300 200
expect tray tip "提示"
click 按钮_甲
expect 编辑框_甲 text "按过"
expect 高级表格_表 cell 1 0 "格"
expect sound
type 编辑框_甲 "a \"b\""
expect 编辑框_甲 text "a \"b\""
expect silence
expect 组合框_源 items 1
expect 组合框_源#1 item 0 "复制"
menu main_window "选项"
expect menu main_window "选项" checked
)"),
               &out);
  EXPECT_EQ(r.failed, 0) << out;
  // Ten is the number of expect lines in the scenario, so action lines such as click, type and
  // menu add nothing to the count.
  EXPECT_EQ(r.passed, 10) << out;
  EXPECT_EQ(r.exit_status(), 0);
  EXPECT_NE(out.find("10 passed, 0 failed"), std::string::npos);
}

TEST(ScenarioRunner, ReportsFailuresWithLineAndGoesOn) {
  std::string out;
  auto r = run(utf8(u8"start\nexpect 编辑框_甲 text \"x\"\nexpect 编辑框_甲 text \"\"\n"), &out);
  EXPECT_EQ(r.failed, 1);
  EXPECT_EQ(r.passed, 1);
  EXPECT_EQ(r.exit_status(), 1);
  EXPECT_NE(out.find("test.scn:2: expected text \"x\", actual \"\""), std::string::npos) << out;
}

TEST(ScenarioRunner, EveryActionHasAStep) {
  const char8_t* cases[] = {
      u8"start\ntype 编辑框_甲 \"a\\x81\"\nexpect 编辑框_甲 text \"a\"\n",
      u8"start\ntype 编辑框_甲 \"\\x81?中\\xFF\"\nexpect 编辑框_甲 text \"?中\"\n",
      u8"start\nclick 编辑框_甲\ntype \"xy\"\ncaret 编辑框_甲 1\nkey 65 \"Q\"\nexpect 编辑框_甲 text \"xQy\"\n",
      u8"start\ntype 编辑框_甲 \"abc\"\nselect-all 编辑框_甲\ntype \"d\"\nexpect 编辑框_甲 text \"d\"\n",
      u8"start\nmenu 选项\nexpect menu main_window \"选项\" checked\ndismiss-menu\n",
      u8"start\nresize main_window 500 400\nexpect main_window rect 50 50 500 400\n",
      (u8"start\nmaximise main_window\nexpect main_window rect 0 0 1920 1080\nrestore main_window\n"
       u8"expect main_window rect 50 50 300 200\n"),
      u8"start\npick 组合框_源#1 0\nexpect 组合框_源#1 selected 0\nexpect 组合框_源#0 selected -1\n",
      u8"start\nscroll 高级表格_表 1\ncursor 10 10\ntray main_window 0\nexpect main_window loaded\n",
  };
  // The first two cases expect bytes that are not valid UTF-8 to be dropped from typed text; every
  // case must end with status 0 and at least one pass.
  for (const char8_t* text : cases) {
    std::string out;
    auto r = run(utf8(text), &out);
    EXPECT_EQ(r.exit_status(), 0) << utf8(text) << out;
    EXPECT_GT(r.passed, 0) << utf8(text);
  }
}

TEST(ScenarioRunner, AStepThatLeavesTheModelInconsistentFails) {
  std::string out;
  auto r = run(utf8(u8"start\nclick 按钮_乙\n"), &out);
  EXPECT_EQ(r.failed, 1);
  EXPECT_NE(out.find(utf8(u8"test.scn:2: model inconsistent: focus on a disabled control (main_window/编辑框_甲)")),
            std::string::npos)
      << out;
}

TEST(ScenarioRunner, UnreadableLinesExitWithTwo) {
  const char8_t* cases[] = {u8"start\nfrobnicate\n", u8"start\nclick 没有这个\n",
                            u8"start\nexpect 编辑框_甲 text \"open\n", u8"start\nkey x\n"};
  // An unknown action, an unknown control name, an unclosed quote and a key code that is not a
  // number each make the line unreadable, which gives status 2.
  for (const char8_t* text : cases) EXPECT_EQ(run(utf8(text)).exit_status(), 2) << utf8(text);
}

}  // namespace
}  // namespace kv
