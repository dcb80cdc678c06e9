/*
 * Checks how the main window works with its tray icon. Minimising hides the window and sets a tip.
 * A left click or the 打开 menu entry brings it back centred with focus on 编辑框6, and the right-click
 * menu's 关闭 ends the program. tip() reads the tray tip of window_state(0), and shown_centred
 * checks visibility, normal placement and the centred corner.
 */
#include "calculator/evaluator.h"
#include "shell/shell_controls.h"
#include "shell_fixture.h"

namespace kv::testing_shell {
namespace {

// A 400 by 575 window centred on a 1920 by 1080 screen has left 760 and top 252.
constexpr int centred_left = (1920 - 400) / 2;
constexpr int centred_top = (1080 - 575) / 2;

class TrayTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    start();
  }
  std::optional<Text> tip() { return window_state(0).tray.tip; }
  bool shown_centred() {
    return is_visible(main_ref()) && get_window_placement(main_ref()) == placement::normal &&
           get_left(main_ref()) == centred_left && get_top(main_ref()) == centred_top;
  }
};

TEST_F(TrayTest, MinimisingHidesTheWindowIntoTheIconWithItsTip) {
  user::minimise(main_ref());
  EXPECT_FALSE(is_visible(main_ref()));
  EXPECT_TRUE(is_loaded(WindowId::main_window));
  EXPECT_EQ(tip(), Text("Kelvorin"));
}

TEST_F(TrayTest, LeftClickRestoresCentredClearsTheTipAndFocusesTheKeyBox) {
  user::minimise(main_ref());
  // Focus is moved away first, so the restore must put it back on 编辑框6.
  set_focus(选择框1);
  user::tray(main_ref(), tray_code::left_click);
  EXPECT_TRUE(shown_centred());
  EXPECT_FALSE(tip().has_value());
  EXPECT_EQ(model().focus, ControlRef(编辑框6));
  // The restore keeps the panel width and the topmost state.
  EXPECT_EQ(get_width(main_ref()), 400);
  EXPECT_TRUE(window_state(0).topmost);
}

TEST_F(TrayTest, DoubleClickRestoresOnce) {
  user::minimise(main_ref());
  // The double click between two left clicks does not undo the restore; the window ends shown and
  // centred.
  for (int code : {tray_code::left_click, tray_code::double_click, tray_code::left_click}) user::tray(main_ref(), code);
  EXPECT_TRUE(shown_centred());
  EXPECT_FALSE(tip().has_value());
}

TEST_F(TrayTest, LeftClickWhileShownRecentresTheWindow) {
  user::move(main_ref(), 10, 20);
  user::tray(main_ref(), tray_code::left_click);
  EXPECT_TRUE(shown_centred());
}

TEST_F(TrayTest, OpenFromTheMenuKeepsTheTipUntilTheNextLeftClick) {
  user::minimise(main_ref());
  user::tray(main_ref(), tray_code::right_click);
  user::choose_menu(打开);
  EXPECT_TRUE(shown_centred());
  EXPECT_EQ(model().focus, ControlRef(编辑框6));
  // A restore from the menu leaves the tip in place; only a tray left click clears it.
  EXPECT_EQ(tip(), Text("Kelvorin"));
  user::tray(main_ref(), tray_code::left_click);
  EXPECT_FALSE(tip().has_value());
}

TEST_F(TrayTest, RightClickOpensTheMenuAndCloseEndsWithCodeZero) {
  for (bool minimised : {false, true}) {
    // start runs again on the second pass as well, because 关闭 ended the first run.
    start();
    if (minimised) user::minimise(main_ref());
    user::tray(main_ref(), tray_code::right_click);
    ASSERT_TRUE(model().popup.has_value()) << minimised;
    EXPECT_EQ(model().popup->menu, ControlRef(托盘菜单));
    user::choose_menu(关闭);
    EXPECT_FALSE(program_running()) << minimised;
    EXPECT_EQ(model().exit_code, 0);
    // The exit clean-up has freed the evaluator's stacks.
    EXPECT_TRUE(evaluator_operator_stack().empty());
  }
}

TEST_F(TrayTest, ComingBackHidesTheAngleHint) {
  const ControlRef hint = find_control(WindowId::main_window, "透明标签_度分秒说明");
  for (bool by_menu : {false, true}) {
    // The hint is made visible before each return, so each path must hide it.
    set_visible(hint, true);
    user::minimise(main_ref());
    if (by_menu) {
      user::choose_menu(打开);
    } else {
      user::tray(main_ref(), tray_code::left_click);
    }
    EXPECT_FALSE(is_visible(hint)) << by_menu;
  }
}

TEST_F(TrayTest, DoubleClickCodeAloneDoesNothing) {
  user::minimise(main_ref());
  // A bare code 2 leaves the window hidden and opens no menu.
  user::tray(main_ref(), 2);
  EXPECT_FALSE(is_visible(main_ref()));
  EXPECT_FALSE(model().popup.has_value());
}

}  // namespace
}  // namespace kv::testing_shell
