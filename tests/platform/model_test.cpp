/*
 * Exercises the model that stands behind the program's windows: events raised by opening, moving
 * and resizing, presses and clicks, focus and keys, combo boxes, page controls, grids, rich text,
 * copies of controls, layout checks, model resets and installs, and messages held until the input
 * ends. Handlers write into two shared vectors, `log` and `senders`, and each test compares them
 * with the sequence it expects. ModelTest defines the layouts, resets the model with a recording
 * sound service, empties both vectors and only then opens the main window, so the log starts with
 * the opening events alone. Tests that need other layouts or services call define_window before
 * reset_model and user::start themselves, in that order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/keys.h"
#include "platform/model.h"
#include "platform/rich_text.h"
#include "platform/user.h"

namespace kv {
namespace {

// Each handler appends one entry here, in the order the model raises events. start() empties it,
// and most tests clear it again just before the action they check, so earlier events drop out.
std::vector<std::string> log;
// Holds the ControlRef handed to the handlers that take a sender, in the order they ran: a copy
// and a window each report themselves here.
std::vector<ControlRef> senders;

void note(const char* what) { log.emplace_back(what); }

void on_created() { note("created"); }
void on_moved() { note("moved"); }
void on_resized(ControlRef sender) {
  note("resized");
  senders.push_back(sender);
}
void on_button_down() { note("button down"); }
void on_button_click() { note("button click"); }
// Logs only the key code and ignores the second argument, so vk::a shows as "key 65" and Enter as
// "key 13".
void on_key_down(int key, int) { log.push_back("key " + std::to_string(key)); }
void on_changed() { note("changed"); }
void on_focus() { note("focus"); }
void on_pick(ControlRef sender) {
  note("pick");
  senders.push_back(sender);
}
void on_page_click() { note("page click"); }
void on_radio_click() { note("radio click"); }
// Logs the tray code alone: tray_code::right_click arrives as "tray 3".
void on_tray(int code, int) { log.push_back("tray " + std::to_string(code)); }
void on_menu() { note("menu"); }

// These names match the elements that test_layouts gives each window, main_window or help_window.
KV_CONTROL(main_window, 按钮_面);
KV_CONTROL(main_window, 按钮_普通);
KV_CONTROL(main_window, 编辑框_键);
KV_CONTROL(main_window, 编辑框_数);
KV_CONTROL(main_window, 组合框_表);
KV_CONTROL(main_window, 选择夹_页);
KV_CONTROL(main_window, 单选框_甲);
KV_CONTROL(main_window, 单选框_乙);
KV_CONTROL(main_window, 高级表格_格);
KV_CONTROL(main_window, 标签_灰);
KV_CONTROL(help_window, 关闭项);
KV_CONTROL(help_window, 超级编辑框_文);

// The face change inside its own press: no click follows.
void on_face_button_down() {
  // Logged under its own name so a test can tell this press from an ordinary button's "button
  // down".
  note("face down");
  // Rebuilds the face while the press is still going on;
  // FaceChangeInsideItsOwnPressGivesNoClickAndKeepsFocus expects no click and an unmoved focus
  // after this.
  set_control_picture(按钮_面, ByteBlock{1, 2, 3});
}

// The helper window's moved handler bounces the main window back, which
// bounces it again: only an unchanged position ends the exchange.
void on_help_moved() {
  // Logged so TwoWindowsThatMoveEachOtherSettle can bound the number of moves.
  note("help moved");
  // Puts the main window 10 to the left of the help window: with the help window at 110 this asks
  // for 100, and if the main window already stands there, nothing more is raised.
  place_window(window_ref(WindowId::main_window), get_left(window_ref(WindowId::help_window)) - 10, 0);
}
void on_main_moved_follow() {
  note("main moved");
  // Follows only while the help window is open; without this check a move of the main window would
  // reach a window that is not loaded.
  if (is_loaded(WindowId::help_window))
    place_window(window_ref(WindowId::help_window), get_left(window_ref(WindowId::main_window)) + 10, 0);
}

// The element order carries meaning elsewhere: index 0 is 按钮_面 and index 9 is 标签_灰 in the main
// window, index 2 is the rich text in the help window, and
// AModelBuiltApartHasTheControlsAndPicturesOfAResetOne indexes by these numbers. main_moved lets a
// test swap in another moved handler.
Layouts test_layouts(Handler main_moved = handler<on_moved>) {
  Layouts layouts;
  layouts.emplace_back(
      WindowId::main_window,
      WindowSpec{
          .caption = "测试",
          .width = 400,
          .height = 300,
          .elements =
              // clang-format off
                     {
                         {.kind = Kind::Button, .name = "按钮_面", .width = 55, .height = 40,
                          .on = {.click = handler<on_button_click>, .left_button_down = handler<on_face_button_down>}},
                         {.kind = Kind::Button, .name = "按钮_普通", .width = 55, .height = 40,
                          .on = {.click = handler<on_button_click>, .left_button_down = handler<on_button_down>}},
                         {.kind = Kind::EditBox, .name = "编辑框_键", .text = "", .flags = hidden,
                          .on = {.content_changed = handler<on_changed>, .focus_gained = handler<on_focus>,
                                 .key_down = handler<on_key_down>}},
                         {.kind = Kind::EditBox, .name = "编辑框_数", .text = "", .flags = decimal_entry,
                          .on = {.content_changed = handler<on_changed>}},
                         {.kind = Kind::ComboBox, .name = "组合框_表", .items = {"甲", "乙"},
                          .on = {.selection_changed = handler<on_pick>}},
                         {.kind = Kind::PageControl, .name = "选择夹_页", .items = {"一", "二"},
                          .on = {.click = handler<on_page_click>}},
                         {.kind = Kind::RadioBox, .name = "单选框_甲", .flags = checked,
                          .on = {.click = handler<on_radio_click>}},
                         {.kind = Kind::RadioBox, .name = "单选框_乙", .on = {.click = handler<on_radio_click>}},
                         {.kind = Kind::Grid, .name = "高级表格_格", .grid = {.rows = 2, .columns = 3, .fixed_rows = 1}},
                         {.kind = Kind::Label, .name = "标签_灰", .parent = "选择夹_页", .page = 1,
                          .on = {.left_button_down = handler<on_button_down>}},
                     },
          // clang-format on
          .on = {.created = handler<on_created>,
                 .moved = main_moved,
                 .resized = handler<on_resized>,
                 .tray_notify = handler<on_tray>}});
  // The help window raises only moved; it has no created or resized handler, so opening it adds
  // nothing to the log beyond moves.
  layouts.emplace_back(
      WindowId::help_window,
      WindowSpec{.caption = "帮助",
                 .width = 200,
                 .height = 100,
                 // clang-format off
                 .elements = {{.kind = Kind::Menu, .name = "文件", .text = "文件"},
                              {.kind = Kind::MenuItem, .name = "关闭项", .parent = "文件", .text = "关闭",
                               .on = {.menu_command = handler<on_menu>}},
                              // Room for four double-byte or six single-byte characters a line, three lines in view.
                              {.kind = Kind::RichText, .name = "超级编辑框_文", .width = 70, .height = 55}},
                 // clang-format on
                 .on = {.moved = handler<on_help_moved>}});
  return layouts;
}

// Puts each of test_layouts' windows into the program's layouts; reset_model and user::start take
// them up from there.
void define_test_layouts(Handler main_moved = handler<on_moved>) {
  for (auto& [window, spec] : test_layouts(main_moved)) define_window(window, std::move(spec));
}

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  // The order matters: the layouts must be defined before reset_model builds from them, and the
  // vectors are emptied after the reset but before user::start, so the log begins with exactly the
  // opening events of the main window.
  void start(Handler main_moved = handler<on_moved>) {
    define_test_layouts(main_moved);
    sound = std::make_shared<RecordingSound>();
    reset_model({.sound = sound});
    log.clear();
    senders.clear();
    user::start([] { open_window(WindowId::main_window); });
  }
  // Kept so a test can check which sound service the current model holds.
  std::shared_ptr<RecordingSound> sound;
};

// Drawing and the walks up through the parents rely on a parent laid out before its children: a layout
// that puts a child first, or whose parents make a cycle, is refused whole, naming the element.
TEST_F(ModelTest, ALayoutWithAChildBeforeItsParentOrACycleOfParentsIsRefused) {
  // One refused layout: the elements as written and the exact text the invalid_argument must
  // carry.
  struct Case {
    const char* what;
    std::vector<ElementSpec> elements;
    std::string error;
  };
  const Case cases[] = {
      {"a caption before its group box",
       {{.kind = Kind::Label, .name = "caption", .parent = "group"}, {.kind = Kind::GroupBox, .name = "group"}},
       "layout element caption comes before its parent group"},
      {"a hint two levels before its parent",
       {{.kind = Kind::Frame, .name = "frame"},
        {.kind = Kind::TransparentLabel, .name = "hint", .parent = "picture"},
        {.kind = Kind::Label, .name = "other", .parent = "frame"},
        {.kind = Kind::PictureBox, .name = "picture", .parent = "frame"}},
       "layout element hint comes before its parent picture"},
      {"its own parent",
       {{.kind = Kind::Frame, .name = "a", .parent = "a"}},
       "layout element a: its parents make a cycle"},
      {"two parents of each other",
       {{.kind = Kind::Frame, .name = "a", .parent = "b"}, {.kind = Kind::Frame, .name = "b", .parent = "a"}},
       "layout element a: its parents make a cycle"},
      {"a cycle above a child",
       {{.kind = Kind::Label, .name = "child", .parent = "b"},
        {.kind = Kind::Frame, .name = "a", .parent = "c"},
        {.kind = Kind::Frame, .name = "b", .parent = "a"},
        {.kind = Kind::Frame, .name = "c", .parent = "b"}},
       "layout element a: its parents make a cycle"},
  };
  // Each case must throw; reaching ADD_FAILURE means the layout was taken in.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // A different caption is given so that any part of a refused layout taken in would show in
      // window_spec(0).caption.
      define_window(WindowId::main_window, {.caption = "refused", .elements = c.elements});
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) { EXPECT_EQ(e.what(), c.error); }
    // The window keeps the layout it had.
    EXPECT_STREQ(window_spec(0).caption, "测试");
    // The old layout's first button can still be found, so the refusal left the whole window
    // unchanged.
    EXPECT_TRUE(try_find_control(WindowId::main_window, "按钮_面"));
  }
  // A three-level chain with each parent ahead of its child is the accepted form.
  EXPECT_NO_THROW(define_window(WindowId::main_window,
                                {.elements = {{.kind = Kind::Frame, .name = "frame"},
                                              {.kind = Kind::Frame, .name = "inner", .parent = "frame"},
                                              {.kind = Kind::Label, .name = "caption", .parent = "inner"}}}));
}

TEST_F(ModelTest, OpeningRaisesCreatedMovedResizedInOrder) {
  // Only the main window's handlers have run so far: created, then moved, then resized.
  EXPECT_EQ(log, (std::vector<std::string>{"created", "moved", "resized"}));
}

TEST_F(ModelTest, SetWidthRaisesResizedButNotMoved) {
  log.clear();
  // A width change raises resized only; the position does not change, so moved stays silent.
  set_width(window_ref(WindowId::main_window), 850);
  EXPECT_EQ(log, std::vector<std::string>{"resized"});
  EXPECT_EQ(get_width(window_ref(WindowId::main_window)), 850);
}

// The test relies on the main window standing at (50, 50) once it opens.
TEST_F(ModelTest, PlaceWindowAtItsOwnPositionRaisesNothing) {
  log.clear();
  place_window(window_ref(WindowId::main_window), 50, 50);
  EXPECT_TRUE(log.empty());
  // A change of a single coordinate is enough to raise moved once.
  place_window(window_ref(WindowId::main_window), 60, 50);
  EXPECT_EQ(log, std::vector<std::string>{"moved"});
}

// Trace: the user moves the main window to 100, "main moved" places the help window at 110, "help
// moved" asks for the main window at 110 - 10 = 100, which is where it already is, so no further
// event comes.
TEST_F(ModelTest, TwoWindowsThatMoveEachOtherSettle) {
  start(handler<on_main_moved_follow>);
  open_window(WindowId::help_window, WindowId::main_window);
  log.clear();
  user::move(window_ref(WindowId::main_window), 100, 0);
  EXPECT_EQ(get_left(window_ref(WindowId::help_window)), 110);
  EXPECT_EQ(get_left(window_ref(WindowId::main_window)), 100);
  // The trace gives two entries; the bound of four only requires that the exchange end instead of
  // bouncing without limit.
  EXPECT_LE(log.size(), 4u);
}

TEST_F(ModelTest, FaceChangeInsideItsOwnPressGivesNoClickAndKeepsFocus) {
  // The focus is put elsewhere first so the check below shows that a press with a rebuilt face did
  // not take it.
  set_focus(编辑框_键);
  log.clear();
  user::click(按钮_面);
  EXPECT_EQ(log, std::vector<std::string>{"face down"});
  EXPECT_EQ(model().focus, ControlRef(编辑框_键));
  EXPECT_EQ(get_control_picture(按钮_面), (ByteBlock{1, 2, 3}));

  log.clear();
  // An ordinary button gives the press and then the click, and it takes the focus.
  user::click(按钮_普通);
  EXPECT_EQ(log, (std::vector<std::string>{"button down", "button click"}));
  EXPECT_EQ(model().focus, ControlRef(按钮_普通));
}

TEST_F(ModelTest, ReleaseElsewhereGivesNoClick) {
  log.clear();
  user::press(按钮_普通);
  // The release falls on another control, so only the press reaches a handler.
  user::release(按钮_面);
  EXPECT_EQ(log, std::vector<std::string>{"button down"});
}

TEST_F(ModelTest, DisabledControlRaisesNothing) {
  // A disabled button raises neither its press nor its click.
  set_disabled(按钮_普通, true);
  log.clear();
  user::click(按钮_普通);
  EXPECT_TRUE(log.empty());
}

TEST_F(ModelTest, DisabledBoxHoldingTheFocusTakesNoKeysOrTyping) {
  set_focus(编辑框_键);
  // The box keeps the focus after it is disabled, yet no key handler runs and no typing lands in
  // it.
  set_disabled(编辑框_键, true);
  log.clear();
  user::key(vk::a);
  user::key(vk::backspace);
  user::type("b");
  EXPECT_EQ(get_control_text(编辑框_键), "");
  EXPECT_TRUE(log.empty());
}

// Each call below changes state by code; none of them raises the handler that the same change by a
// person would raise.
TEST_F(ModelTest, ActionsOfCodeRaiseNoEvents) {
  log.clear();
  set_selected_index(组合框_表, 1);
  set_current_page(选择夹_页, 1);
  set_checked(单选框_乙, true);
  clear_combo(组合框_表);
  add_combo_item(组合框_表, "丙");
  set_visible(按钮_普通, false);
  EXPECT_TRUE(log.empty());
  // set_checked leaves the rest of the group alone.
  EXPECT_TRUE(is_checked(单选框_甲));
}

// Worked cases: an empty combo gives -1 whatever index is asked; with two items 5 is clamped to 1,
// -7 gives -1, and 0 stays 0.
TEST_F(ModelTest, SetSelectedIndexClampsAndEmptyComboHasNoCurrentItem) {
  struct Case {
    int items;
    int index;
    int expected;
  } cases[] = {{0, 0, -1}, {0, 5, -1}, {2, 5, 1}, {2, -7, -1}, {2, 0, 0}};
  for (const Case& c : cases) {
    // Each case empties the combo and refills it to its own count, so cases do not depend on one
    // another.
    clear_combo(组合框_表);
    for (int i = 0; i < c.items; ++i) add_combo_item(组合框_表, "x");
    set_selected_index(组合框_表, c.index);
    EXPECT_EQ(get_selected_index(组合框_表), c.expected) << c.items << " " << c.index;
  }
}

// A pick by a person raises selection_changed, and the new index is already current when the
// handler reads it.
TEST_F(ModelTest, PersonsPickRaisesSelectionChangedWithTheNewItemCurrent) {
  log.clear();
  user::pick(组合框_表, 1);
  EXPECT_EQ(log, std::vector<std::string>{"pick"});
  EXPECT_EQ(get_selected_index(组合框_表), 1);
}

TEST_F(ModelTest, TabClickRunsClickEvenOnTheCurrentPage) {
  log.clear();
  // Page 0 is the current page already, and choosing it still raises the click.
  user::choose_tab(选择夹_页, 0);
  user::choose_tab(选择夹_页, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"page click", "page click"}));
  EXPECT_EQ(get_current_page(选择夹_页), 1);
}

TEST_F(ModelTest, APressOnAPageBodyLeavesTheFocusAlone) {
  set_focus(编辑框_键);
  // A click on the page control itself does not take the focus away from the key box.
  user::click(选择夹_页);
  EXPECT_EQ(model().focus, ControlRef(编辑框_键));
}

TEST_F(ModelTest, ControlsOnAPageThatIsNotCurrentAreNotShown) {
  // 标签_灰 lies on page 1, which is not current at first.
  EXPECT_FALSE(is_shown(标签_灰));
  set_current_page(选择夹_页, 1);
  EXPECT_TRUE(is_shown(标签_灰));
}

TEST_F(ModelTest, PersonsRadioClickUnchecksTheOthers) {
  // A person's click checks this radio box and unchecks the other in the group, unlike set_checked
  // by code.
  user::click(单选框_乙);
  EXPECT_TRUE(is_checked(单选框_乙));
  EXPECT_FALSE(is_checked(单选框_甲));
}

TEST_F(ModelTest, CopiesComeFromTheLayoutAndRaiseTheSourcesEvents) {
  // The source is emptied and moved, so a copy that took its state from the source would show 0
  // items at 300.
  clear_combo(组合框_表);
  set_left(组合框_表, 300);
  ControlRef copy = copy_control(组合框_表);
  EXPECT_TRUE(is_loaded(copy));
  // Two items and left 0 come from the layout, not from the source as it stands now.
  EXPECT_EQ(get_item_count(copy), 2);  // the layout's items, not the cleared source's
  EXPECT_EQ(get_left(copy), 0);
  log.clear();
  // The copy runs the source's selection handler.
  user::pick(copy, 0);
  EXPECT_EQ(log, std::vector<std::string>{"pick"});
  EXPECT_EQ(copies_of(组合框_表), std::vector<ControlRef>{copy});
}

// A copy is its own sender, though it runs its source's handler.
TEST_F(ModelTest, HandlersLearnTheControlOrWindowTheEventWasRaisedOn) {
  // The copy reports itself as sender, the source reports itself, and the window reports itself
  // for its resize, in that order.
  ControlRef copy = copy_control(组合框_表);
  senders.clear();
  user::pick(组合框_表, 1);
  user::pick(copy, 0);
  set_width(window_ref(WindowId::main_window), 500);
  EXPECT_EQ(senders, (std::vector<ControlRef>{组合框_表, copy, window_ref(WindowId::main_window)}));
}

// A loader whose picture of each name is the name's bytes.
ByteBlock name_as_picture(const char* name) { return ByteBlock(name, name + std::strlen(name)); }

// A window's layout pictures come from the program when it opens, for its controls and their
// copies alike, and again for its layout when asked for once it is closed.
TEST_F(ModelTest, LayoutPicturesReachTheOpenWindowItsCopiesAndItsClosedLayout) {
  // The loader is set before reset_model so the new model reads "face" for the picture box.
  set_resource_loader(name_as_picture);
  define_window(WindowId::help_window,
                {.caption = "帮助", .elements = {{.kind = Kind::PictureBox, .name = "图片", .picture = "face"}}});
  reset_model({});
  const ByteBlock face{'f', 'a', 'c', 'e'};
  open_window(WindowId::help_window, WindowId::main_window);
  const ControlRef picture = find_control(WindowId::help_window, "图片");
  const ControlRef copy = copy_control(picture);
  // Only the source's picture changes; the copy keeps the layout's "face".
  set_control_picture(picture, ByteBlock{1});
  EXPECT_EQ(get_control_picture(copy), face);
  // Once the window is destroyed, the picture read back is the closed layout's, not the
  // ByteBlock{1} set on the open control.
  destroy_window(WindowId::help_window);
  EXPECT_EQ(get_control_picture(picture), face);
  // Reopening reads the layout's picture again and does not keep the picture set while it was
  // open.
  open_window(WindowId::help_window, WindowId::main_window);
  EXPECT_EQ(get_control_picture(picture), face);
  // The loader is cleared so later tests do not read pictures through it.
  set_resource_loader(nullptr);
}

TEST_F(ModelTest, CopyOfAControlOfAnUnloadedWindowNamesNothing) {
  // The help window is not open, so the copy refers to no control and reads back as empty text.
  ControlRef copy = copy_control(关闭项);
  EXPECT_FALSE(is_loaded(copy));
  EXPECT_EQ(get_control_text(copy), "");
  open_window(WindowId::help_window, WindowId::main_window);
  // Opening the window later does not bring the copy to life.
  EXPECT_FALSE(is_loaded(copy));
}

TEST_F(ModelTest, SetControlTextRaisesContentChangedOnce) {
  log.clear();
  // A text set by code raises content_changed exactly once.
  set_control_text(编辑框_键, "12");
  EXPECT_EQ(log, std::vector<std::string>{"changed"});
}

TEST_F(ModelTest, HiddenBoxHoldsFocusAndKeysReachIt) {
  // 编辑框_键 is hidden in the layout, yet it can hold the focus.
  set_focus(编辑框_键);
  log.clear();
  user::key(vk::a);
  user::key(vk::enter);
  user::key(vk::escape);
  // The key handler runs before the typed character lands: 'a' gives "key 65" then "changed";
  // Enter and Escape type nothing and change nothing.
  EXPECT_EQ(log, (std::vector<std::string>{"key 65", "changed", "key 13", "key 27"}));
  EXPECT_EQ(get_control_text(编辑框_键), "a");
}

// The key code and the typed text are separate: '8' can type "*", 'A' can type nothing, and 'Q'
// can type a double-byte character.
TEST_F(ModelTest, AKeyTypesWhatTheKeyboardTyped) {
  struct Case {
    int key;
    const char* typed;
    const char* text;
  } cases[] = {{'A', "A", "A"}, {'8', "*", "*"}, {'A', "", ""}, {'Q', "中", "中"}};
  for (const Case& c : cases) {
    set_control_text(编辑框_键, "");
    set_focus(编辑框_键);
    log.clear();
    user::key(c.key, c.typed);
    // The key handler's entry comes first whatever was typed.
    EXPECT_EQ(log.front(), "key " + std::to_string(c.key));
    EXPECT_EQ(get_control_text(编辑框_键), c.text) << c.typed;
  }
}

TEST_F(ModelTest, TabMovesFocusBeforeAnyHandler) {
  // Leaving the decimal box would rewrite its text; the empty log shows that Tab moved the focus
  // before any handler or rewrite raised an event.
  set_focus(编辑框_数);
  log.clear();
  user::key(vk::tab);
  EXPECT_TRUE(log.empty());
  // 组合框_表 is the element that follows 编辑框_数 in the layout.
  EXPECT_EQ(model().focus, ControlRef(组合框_表));
}

TEST_F(ModelTest, BackspaceRemovesAWholeDoubleByteCharacter) {
  set_control_text(编辑框_键, "a中");
  set_focus(编辑框_键);
  // The caret is put after the last character; backspace then takes both bytes of 中.
  move_caret_to_end(编辑框_键);
  user::key(vk::backspace);
  EXPECT_EQ(get_control_text(编辑框_键), "a");
}

// Worked cases: typing drops what a decimal box cannot hold ("1a2" gives "12", "中1" gives "1"),
// and leaving rewrites the number: "9.30" becomes "9.3", "0" becomes "", "-.5" becomes "-0.5".
TEST_F(ModelTest, DecimalBoxFiltersTypingAndRewritesOnFocusLoss) {
  struct Case {
    const char* typed;
    const char* after_typing;
    const char* after_leaving;
  } cases[] = {
      {"9.30", "9.30", "9.3"}, {"0", "0", ""}, {"1a2", "12", "12"}, {"-.5x", "-.5", "-0.5"}, {"中1", "1", "1"},
  };
  for (const Case& c : cases) {
    set_control_text(编辑框_数, "");
    set_focus(编辑框_数);
    user::type(c.typed);
    EXPECT_EQ(get_control_text(编辑框_数), c.after_typing) << c.typed;
    // Moving the focus away is what triggers the rewrite.
    set_focus(编辑框_键);
    EXPECT_EQ(get_control_text(编辑框_数), c.after_leaving) << c.typed;
  }
}

// Each scroll bar takes room from the other direction, so one can bring on the other.
TEST_F(ModelTest, GridScrollBarsShowWhereRowsOrColumnsOverflow) {
  // Each case gives the rows, fixed columns and column widths, and the view expected for them:
  // which bars show, the body rows in view, and the furthest first row and first column a scroll
  // can reach.
  const struct {
    const char* what;
    int rows, fixed_columns;
    std::vector<int> widths;
    bool vertical_bar, horizontal_bar;
    int rows_in_view, last_first_row, last_first_column;
    // Whether the bottom-right cell is wholly in view once scrolled to the end in both directions.
    bool last_column_whole;  // scrolled to the end
  } cases[] = {
      {"all fits", 5, 0, {100, 100}, false, false, 4, 0, 0, true},
      {"the rows' bar pushes the columns over", 6, 0, {100, 100}, true, true, 3, 2, 1, true},
      {"the columns' bar pushes the rows over", 5, 0, {100, 101}, true, true, 3, 1, 1, true},
      {"only the columns overflow", 4, 0, {100, 101}, false, true, 3, 0, 1, true},
      {"fixed columns never scroll", 5, 2, {100, 150}, false, false, 4, 0, 0, false},
      {"a last column wider than the grid is scrolled to alone", 2, 0, {50, 40, 300}, false, true, 3, 0, 2, false},
  };
  // 200 x 100 inside the frame, a header row of 20 and rows of 20.
  set_width(高级表格_格, 202);
  // With the frame, the inside is 200 x 100; a header of 20 leaves 80, or four rows of 20, before
  // any horizontal bar.
  set_height(高级表格_格, 102);
  // "All fits": 5 rows are the header plus 4 body rows, exactly 80. One more row brings the
  // vertical bar, which narrows 200 enough that two columns of 100 overflow, and the horizontal
  // bar then leaves room for 3 rows.
  set_default_row_height(高级表格_格, 20);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case sets the counts and widths afresh on the same grid.
    set_row_count(高级表格_格, c.rows);
    set_column_count(高级表格_格, static_cast<int>(c.widths.size()));
    set_fixed_column_count(高级表格_格, c.fixed_columns);
    for (size_t i = 0; i < c.widths.size(); ++i) set_column_width(高级表格_格, static_cast<int>(i), c.widths[i]);
    const GridView v = grid_view(高级表格_格);
    EXPECT_EQ(v.vertical_bar, c.vertical_bar);
    EXPECT_EQ(v.horizontal_bar, c.horizontal_bar);
    EXPECT_EQ(v.rows_in_view, c.rows_in_view);
    EXPECT_EQ(v.last_first_row, c.last_first_row);
    EXPECT_EQ(v.last_first_column, c.last_first_column);
    // A vertical bar takes its width from the view's width, and a horizontal bar its width from
    // the height.
    EXPECT_EQ(v.width, 200 - (c.vertical_bar ? grid_scroll_bar_width : 0));
    EXPECT_EQ(v.height, 100 - (c.horizontal_bar ? grid_scroll_bar_width : 0));
    // Scrolled as far as it goes both ways, the last cell shows whole where it can.
    user::scroll(高级表格_格, 99);
    // Scrolling by 99 stops at the furthest first row and column; scrolling back by -5 stops at 0.
    user::scroll_sideways(高级表格_格, 99);
    EXPECT_EQ(grid_view(高级表格_格).first_row, c.last_first_row);
    EXPECT_EQ(grid_view(高级表格_格).first_column, c.last_first_column);
    EXPECT_EQ(grid_cell_in_view(高级表格_格, c.rows - 1, static_cast<int>(c.widths.size()) - 1), c.last_column_whole);
    user::scroll(高级表格_格, -5);
    user::scroll_sideways(高级表格_格, -5);
    EXPECT_EQ(grid_view(高级表格_格).first_row, 0);
    EXPECT_EQ(grid_view(高级表格_格).first_column, 0);
    // The fixed columns are cleared so the next case starts with none.
    set_fixed_column_count(高级表格_格, 0);
  }
  // Rows taken away leave no scrolled-off gap: the view keeps within what is left.
  set_row_count(高级表格_格, 30);
  // The view is scrolled well past where 6 rows could reach.
  user::scroll(高级表格_格, 25);
  set_row_count(高级表格_格, 6);
  // Shrinking to 6 rows pulls the first row back to the furthest allowed, and the last row, 5,
  // shows.
  EXPECT_EQ(grid_view(高级表格_格).first_row, grid_view(高级表格_格).last_first_row);
  EXPECT_TRUE(grid_cell_in_view(高级表格_格, 5, 0));
}

TEST_F(ModelTest, GridCellsCountsAlignmentAndInsertion) {
  // The grid has 2 rows and 3 columns, so (0, 2) exists while row 2 and column -1 do not; writes
  // there return false.
  EXPECT_TRUE(set_cell_text(高级表格_格, 0, 2, "头"));
  EXPECT_FALSE(set_cell_text(高级表格_格, 2, 0, "x"));
  EXPECT_FALSE(set_cell_text(高级表格_格, 0, -1, "x"));
  set_cell_text(高级表格_格, 1, 0, 2.5);
  // Inserting at row 1 pushes 2.5 down to row 2 and leaves an empty row 1.
  insert_row(高级表格_格, 1);
  EXPECT_EQ(get_row_count(高级表格_格), 3);
  EXPECT_EQ(get_cell_text(高级表格_格, 1, 0), "");
  EXPECT_EQ(get_cell_text(高级表格_格, 2, 0), "2.5");
  // An index past the end appends, so the count becomes 4.
  insert_row(高级表格_格, 99);
  EXPECT_EQ(get_row_count(高级表格_格), 4);

  // An end beyond the grid is accepted; a negative start, or a start row after the end row, is
  // refused.
  EXPECT_TRUE(align_cells(高级表格_格, 0, 0, 99, 99, cell_align::right));
  EXPECT_FALSE(align_cells(高级表格_格, -1, 0, 1, 1, cell_align::right));
  EXPECT_FALSE(align_cells(高级表格_格, 2, 0, 1, 1, cell_align::right));
  // The model stores right alignment as 3 in the alignment vector.
  EXPECT_EQ(control_state(高级表格_格)->grid.alignment.back(), 3);

  // Clearing keeps the row count, empties the texts and resets alignment to 1.
  clear_grid(高级表格_格);
  EXPECT_EQ(get_row_count(高级表格_格), 4);
  EXPECT_EQ(get_cell_text(高级表格_格, 0, 2), "");
  EXPECT_EQ(control_state(高级表格_格)->grid.alignment.back(), 1);
}

TEST_F(ModelTest, MenuOfAnUnopenedWindowKeepsItsCheckMarkAndCaption) {
  EXPECT_FALSE(is_loaded(WindowId::help_window));
  // The menu item's window is not open; the check mark is kept and its caption still reads from
  // the layout.
  set_checked(关闭项, true);
  EXPECT_EQ(get_control_text(关闭项), "关闭");
  open_window(WindowId::help_window, WindowId::main_window);
  EXPECT_TRUE(is_checked(关闭项));
}

TEST_F(ModelTest, LayoutKeptPlaceOfAnUnloadedWindowIsUsedWhenItOpens) {
  // A place set while the window is closed is kept and used when it opens.
  place_window(window_ref(WindowId::help_window), 300, 200);
  open_window(WindowId::help_window, WindowId::main_window);
  EXPECT_EQ(get_left(window_ref(WindowId::help_window)), 300);
  EXPECT_EQ(get_top(window_ref(WindowId::help_window)), 200);
}

// Worked numbers: (1920 - 201) / 2 = 859 and (1080 - 101) / 2 = 489; (100 - 201) / 2 = -50.5 gives
// -50, not -51, because the halving rounds toward zero, and likewise -25 for the height.
TEST_F(ModelTest, CentredLayoutOpensAtTheScreenCentreHalvedTowardZero) {
  define_window(WindowId::theme_window, {.caption = "中", .width = 201, .height = 101, .flags = centred});
  struct Case {
    int screen_width, screen_height;
    int left, top;
  } cases[] = {{1920, 1080, 859, 489}, {1025, 769, 412, 334}, {100, 50, -50, -25}};
  for (const Case& c : cases) {
    // Each case starts a fresh model; the screen size is written after the main window opens and
    // before the centred window does.
    reset_model();
    user::start([] { open_window(WindowId::main_window); });
    model().screen_width = c.screen_width;
    model().screen_height = c.screen_height;
    open_window(WindowId::theme_window, WindowId::main_window);
    WindowRef w = window_ref(WindowId::theme_window);
    EXPECT_EQ(get_left(w), c.left) << c.screen_width;
    EXPECT_EQ(get_top(w), c.top) << c.screen_height;
    EXPECT_EQ(get_width(w), 201);
    EXPECT_EQ(get_height(w), 101);
  }
}

TEST_F(ModelTest, ResetHooksRunWithEveryResetFromTheirRegistrationOn) {
  // Static, since the hook is a lambda without captures and must still reach the count.
  static int resets = 0;
  resets = 0;
  reset_model();
  on_model_reset([] { ++resets; });
  // Registering does not run the hook; only later resets do, once each.
  EXPECT_EQ(resets, 0);
  reset_model();
  reset_model();
  EXPECT_EQ(resets, 2);
}

// The program's start builds its model on another thread while the main thread starts the front end.
TEST_F(ModelTest, AModelBuiltApartBecomesTheProgramsOnlyWhenInstalled) {
  // The count is zeroed after registering, so only the install below is counted.
  static int resets = 0;
  on_model_reset([] { ++resets; });
  resets = 0;
  Layouts layouts = test_layouts();
  layouts[0].second.caption = "另一";
  const auto other_sound = std::make_shared<RecordingSound>();
  const std::uint64_t revision = model().revision;
  // new_model builds from its own layouts and services without touching the current model; reading
  // its pictures also leaves the program's model alone.
  Model built = new_model(std::move(layouts), {.sound = other_sound});
  read_layout_pictures(built, WindowId::main_window);
  EXPECT_TRUE(is_loaded(WindowId::main_window));
  EXPECT_EQ(window_spec(0).caption, "测试");
  EXPECT_EQ(model().services.sound, sound);
  // The program's model is unchanged so far: still loaded, same caption, same sound, same
  // revision, and no reset hook has run.
  EXPECT_EQ(model().revision, revision);
  EXPECT_EQ(resets, 0);

  // Installing replaces the model whole: nothing is loaded, the new caption and sound are current,
  // and the reset hooks run once.
  install_model(std::move(built));
  EXPECT_FALSE(is_loaded(WindowId::main_window));
  EXPECT_EQ(window_spec(0).caption, "另一");
  EXPECT_EQ(model().services.sound, other_sound);
  EXPECT_EQ(resets, 1);
  log.clear();
  user::start([] { open_window(WindowId::main_window); });
  // Opening the installed model's main window raises the same events as a reset one.
  EXPECT_EQ(log, (std::vector<std::string>{"created", "moved", "resized"}));
}

// A press or a menu left open when the program restarts belongs to the old program: its release in
// the new one clicks nothing, however the new model came.
TEST_F(ModelTest, APressHeldAcrossAResetClicksNothingAfterIt) {
  // Both ways of restarting must drop what the old program left held.
  const struct {
    const char* reset;
    void (*restart)();
  } cases[] = {
      {"reset_model", [] { reset_model(); }},
      {"install_model", [] { install_model(new_model(test_layouts(), {})); }},
  };
  for (const auto& c : cases) {
    start();
    user::press(按钮_普通);
    // An open edit menu is set directly on the interaction state, so that it too is held across
    // the restart.
    interaction().edit_menu = ControlRef(编辑框_键);
    c.restart();
    // Both the press and the menu are gone right after the restart.
    EXPECT_FALSE(interaction().pressed) << c.reset;
    EXPECT_FALSE(interaction().edit_menu) << c.reset;
    user::start([] { open_window(WindowId::main_window); });
    log.clear();
    // The release falls on the same button in the new model and still clicks nothing.
    user::release(按钮_普通);
    EXPECT_EQ(log, std::vector<std::string>{}) << c.reset;
  }
}

TEST_F(ModelTest, AModelBuiltApartHasTheControlsAndPicturesOfAResetOne) {
  set_resource_loader(name_as_picture);
  // Adds a button picture (element 0), a label background (element 9) and a picture in the help
  // window, which is not opened here.
  const auto with_pictures = [] {
    Layouts layouts = test_layouts();
    layouts[0].second.elements[0].picture = "face";  // a button's picture
    layouts[0].second.elements[9].picture = "back";  // a label's background
    layouts[1].second.elements[2].picture = "help";  // in a window whose pictures wait for its opening
    return layouts;
  };
  for (auto& [window, spec] : with_pictures()) define_window(window, std::move(spec));
  reset_model();
  // The reset model's main window is not opened, so its pictures are read explicitly, as they are
  // for the built model below.
  read_layout_pictures(WindowId::main_window);
  Model built = new_model(with_pictures(), {});
  read_layout_pictures(built, WindowId::main_window);
  // The loader is cleared only after both models have read through it.
  set_resource_loader({});

  // Lays out each window's kept geometry and every kept control's state as one string, so a
  // difference shows as a text mismatch.
  const auto described = [](const WindowState& w) {
    std::string out = std::to_string(w.kept_left) + "," + std::to_string(w.kept_top) + "," +
                      std::to_string(w.kept_width) + "," + std::to_string(w.kept_height) +
                      (w.kept_visible ? " shown" : " hidden") + (w.pictures_due ? " pictures due" : "");
    for (const ControlState& c : w.kept)
      out += "\n" + std::to_string(c.source) + " in " + std::to_string(c.parent) + " page " + std::to_string(c.page) +
             " at " + std::to_string(c.left) + "," + std::to_string(c.top) + " " + std::to_string(c.width) + "x" +
             std::to_string(c.height) + (c.visible ? "" : " hidden") + (c.disabled ? " disabled" : "") +
             (c.checked ? " checked" : "") + " '" + c.text + "' caret " + std::to_string(c.caret) + " items " +
             std::to_string(c.items.size()) + " current " + std::to_string(c.current) + " grid " +
             std::to_string(c.grid.rows) + "x" + std::to_string(c.grid.columns) + " picture '" +
             std::string(c.picture.begin(), c.picture.end()) + "' back '" +
             std::string(c.back_picture.begin(), c.back_picture.end()) + "'";
    return out;
  };
  for (int w : {0, 1}) {
    // A built model loads no window.
    EXPECT_FALSE(built.windows[static_cast<size_t>(w)].loaded);
    EXPECT_EQ(described(built.windows[static_cast<size_t>(w)]), described(window_state(w))) << "window " << w;
    EXPECT_EQ(built.names[static_cast<size_t>(w)], model().names[static_cast<size_t>(w)]) << "window " << w;
  }
  // The help window is never read, so its pictures stay due, while the main window's were read.
  EXPECT_TRUE(built.windows[1].pictures_due);
  EXPECT_FALSE(built.windows[0].pictures_due);
}

TEST_F(ModelTest, TrayTipIsCutTo62Bytes) {
  show_tray_icon(window_ref(WindowId::main_window), ByteBlock{9}, std::string(70, 'x'));
  // A 70-byte tip is stored as its first 62 bytes.
  EXPECT_EQ(window_state(0).tray.tip->size(), 62u);
  // Calling without a tip leaves no tip at all, not an empty one.
  show_tray_icon(window_ref(WindowId::main_window), ByteBlock{9});
  EXPECT_FALSE(window_state(0).tray.tip.has_value());
}

TEST_F(ModelTest, TrayActionsReachTheWindowsHandler) {
  show_tray_icon(window_ref(WindowId::main_window), ByteBlock{9});
  log.clear();
  // The person's tray action reaches the main window's tray_notify handler with its code.
  user::tray(window_ref(WindowId::main_window), tray_code::right_click);
  EXPECT_EQ(log, std::vector<std::string>{"tray 3"});
}

TEST_F(ModelTest, ClosingTheOwnerDestroysOwnedWindowsAndEndsTheProgram) {
  open_window(WindowId::help_window, WindowId::main_window);
  // Closing the owner takes the owned help window with it and ends the program with code 0.
  user::close(window_ref(WindowId::main_window));
  EXPECT_FALSE(is_loaded(WindowId::help_window));
  EXPECT_FALSE(program_running());
  EXPECT_EQ(model().exit_code, 0);
}

TEST_F(ModelTest, ClosingASatelliteKeepsTheProgramAndItReopensFromTheLayout) {
  open_window(WindowId::help_window, WindowId::main_window);
  place_window(window_ref(WindowId::help_window), 500, 10);
  // Closing the owned help window leaves the program running.
  user::close(window_ref(WindowId::help_window));
  EXPECT_FALSE(is_loaded(WindowId::help_window));
  EXPECT_TRUE(program_running());
}

// Called from inside user::start, so the exit happens during the program's start.
void on_menu_exit() { exit_program(3); }

TEST_F(ModelTest, ExitProgramEndsAtOnceWithItsCode) {
  bool cleaned = false;
  // The cleanup set here runs as part of exit_program.
  set_exit_cleanup([&] { cleaned = true; });
  user::start([] { on_menu_exit(); });
  EXPECT_TRUE(cleaned);
  EXPECT_FALSE(program_running());
  EXPECT_EQ(model().exit_code, 3);
}

TEST_F(ModelTest, MinimiseAndRestoreMoveTheWindow) {
  log.clear();
  // Minimising raises one moved, and restoring to centred raises another.
  user::minimise(window_ref(WindowId::main_window));
  EXPECT_EQ(get_window_placement(window_ref(WindowId::main_window)), placement::minimised);
  set_window_placement(window_ref(WindowId::main_window), placement::centred);
  EXPECT_EQ(get_window_placement(window_ref(WindowId::main_window)), placement::normal);
  // Centred on a 1920-wide screen: (1920 - 400) / 2 = 760.
  EXPECT_EQ(get_left(window_ref(WindowId::main_window)), (1920 - 400) / 2);
  EXPECT_EQ(log, (std::vector<std::string>{"moved", "moved"}));
}

TEST_F(ModelTest, MinimisingHidesOwnedWindowsUntilTheOwnerComesBackUnlessTheProgramDecidedMeanwhile) {
  WindowRef main = window_ref(WindowId::main_window), help = window_ref(WindowId::help_window);
  open_window(WindowId::help_window, WindowId::main_window);
  // Two rounds show that a second minimise hides and restores the help window just as the first
  // did.
  for (int round = 0; round < 2; ++round) {
    user::minimise(main);
    EXPECT_FALSE(is_visible(help));
    set_window_placement(main, placement::centred);
    EXPECT_TRUE(is_visible(help));
  }
  user::minimise(main);
  // Code hides the help window while the owner is minimised; restoring the owner must not show it
  // again.
  set_visible(help, false);
  set_window_placement(main, placement::centred);
  EXPECT_FALSE(is_visible(help));
}

TEST_F(ModelTest, AReferenceToNothingIsNotLoadedAndTakesWritesHarmlessly) {
  // A default ControlRef refers to nothing; reads give false or empty and writes change nothing.
  ControlRef nothing;
  EXPECT_FALSE(is_loaded(nothing));
  EXPECT_FALSE(is_visible(nothing));
  set_visible(nothing, true);
  set_control_text(nothing, "x");
  place_window(nothing, 1, 2);
  EXPECT_FALSE(is_loaded(nothing));
  EXPECT_EQ(get_control_text(nothing), "");
}

TEST_F(ModelTest, ActionsAimedAtAWindowInsteadOfAControlDoNothing) {
  WindowRef main = window_ref(WindowId::main_window);
  set_focus(编辑框_键);
  // Focusing a window reference is ignored, so the key box keeps the focus and 'a' is typed into
  // it.
  set_focus(main);
  user::key(vk::a);
  user::pick(main, 0);
  user::choose_tab(main, 0);
  EXPECT_EQ(model().focus, ControlRef(编辑框_键));
  EXPECT_EQ(get_control_text(编辑框_键), "a");
}

TEST_F(ModelTest, OnlyASizableBorderCanBeDragged) {
  log.clear();
  // The main window's layout has no sizable border, so a drag leaves the width at 400 and raises
  // nothing.
  user::resize(window_ref(WindowId::main_window), 500, 400);
  EXPECT_EQ(get_width(window_ref(WindowId::main_window)), 400);
  EXPECT_TRUE(log.empty());
}

TEST_F(ModelTest, PictureReadsBackTheExactBytes) {
  // The bytes include a zero, so equality shows that nothing was cut at it.
  ByteBlock bytes{0x89, 'P', 'N', 'G', 0};
  set_control_picture(按钮_普通, bytes);
  EXPECT_TRUE(bytes_equal(get_control_picture(按钮_普通), bytes));
}

// Trace: with nothing current, Down picks item 0; Down picks 1; Down at the last item changes
// nothing and raises no pick; Up picks 0. That gives three picks and ends on 0.
TEST_F(ModelTest, KeysMoveAComboBoxsItemAndRaiseAPickOnlyWhenItChanges) {
  set_focus(组合框_表);
  log.clear();
  user::key(vk::down);  // nothing current: the first item
  user::key(vk::down);
  user::key(vk::down);  // already the last
  user::key(vk::up);
  EXPECT_EQ(log, (std::vector<std::string>{"pick", "pick", "pick"}));
  EXPECT_EQ(get_selected_index(组合框_表), 0);
  // Alt+Down opens the list; Down in the open list only marks an item, and Escape closes it with 0
  // still current and no fourth pick.
  user::key(vk::down, user::alt_held);
  user::key(vk::down);
  EXPECT_EQ(get_selected_index(组合框_表), 0);  // the open list only marks
  user::key(vk::escape);
  EXPECT_EQ(get_selected_index(组合框_表), 0);
  EXPECT_FALSE(control_state(组合框_表)->dropped);
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(ModelTest, GridCellsTakeTypingOnlyWhereEditingIsAllowed) {
  set_cell_text(高级表格_格, 1, 1, "旧");
  user::click_cell(高级表格_格, 1, 1);
  user::type("新");
  user::key(vk::enter);
  // The grid's layout does not allow editing, so the typed text and Enter leave the cell as it
  // was.
  EXPECT_EQ(get_cell_text(高级表格_格, 1, 1), "旧");  // the layout does not allow editing

  set_grid_editable(高级表格_格, true);
  // The last argument asks for an edit, but a header cell opens none.
  user::click_cell(高级表格_格, 0, 1, true);  // a header cell
  EXPECT_FALSE(control_state(高级表格_格)->grid.editing);
  user::click_cell(高级表格_格, 1, 1, true);
  user::type("新");
  // Escape drops the typed text and keeps "旧".
  user::key(vk::escape);
  EXPECT_EQ(get_cell_text(高级表格_格, 1, 1), "旧");
  // F2 opens an edit on the current cell, which keeps its text and appends what is typed.
  user::key(vk::f2);
  user::type("新");
  // A row inserted by code while the cell is edited moves the edit with its row.
  insert_row(高级表格_格, 1);
  // Moving the focus away ends the edit and writes "旧新" into row 2, where the inserted row pushed
  // the edited cell.
  set_focus(组合框_表);
  EXPECT_EQ(get_cell_text(高级表格_格, 2, 1), "旧新");
  EXPECT_EQ(get_cell_text(高级表格_格, 1, 1), "");
  EXPECT_FALSE(control_state(高级表格_格)->grid.editing);
}

TEST_F(ModelTest, GridUndoTakesBackManyChangesNewestFirstWhereverTheirRowsMoved) {
  set_grid_editable(高级表格_格, true);
  // Twenty-five typed changes to the same cell, each ended by Enter.
  constexpr int changes = 25;
  for (int i = 0; i < changes; ++i) {
    user::click_cell(高级表格_格, 1, 1);
    user::type(std::to_string(i));
    user::key(vk::enter);
  }
  // Rows added by code above the changed cell take its changes along.
  insert_row(高级表格_格, 1);
  // Each undo takes back one change: after the change that typed i comes off, the cell holds i -
  // 1.
  for (int i = changes - 1; i > 0; --i) {
    user::key(vk::z, user::ctrl_held);
    ASSERT_EQ(get_cell_text(高级表格_格, 2, 1), std::to_string(i - 1));
  }
  // The last undo takes the first change back to empty and makes row 2 current.
  user::key(vk::z, user::ctrl_held);
  EXPECT_EQ(get_cell_text(高级表格_格, 2, 1), "");
  EXPECT_EQ(control_state(高级表格_格)->grid.current_row, 2);
  // With nothing left to take back, row 1 and row 2 both stay empty.
  user::key(vk::z, user::ctrl_held);  // nothing left to take back
  EXPECT_EQ(get_cell_text(高级表格_格, 2, 1), "");
  EXPECT_EQ(get_cell_text(高级表格_格, 1, 1), "");
}

// Undo and redo write back only cells that still hold what the step expects and still take typing;
// a change with nothing left to do gives way to the one before it.
TEST_F(ModelTest, GridUndoAndRedoLeaveCellsChangedSinceOrNoLongerEditable) {
  // Worked cases: with nothing in between, undo restores a and b and redo empties them again. When
  // code wrote z into (1, 1), only (1, 0) still holds what the step expects. When code wrote both
  // cells, the emptying has nothing left to do, so undo takes back the typed c instead.
  struct Case {
    const char* since;  // what happened to the grid after a person's two changes
    void (*happen)();
    std::vector<Text> after_undo, after_redo;  // cells (1, 0), (1, 1), (1, 2)
  } const cases[] = {
      {"nothing", [] {}, {"a", "b", "c"}, {"", "", "c"}},
      {"code wrote one cell", [] { set_cell_text(高级表格_格, 1, 1, "z"); }, {"a", "z", "c"}, {"", "z", "c"}},
      {"the first column became a header",
       [] { set_fixed_column_count(高级表格_格, 1); },
       {"", "b", "c"},
       {"", "", "c"}},
      {"code wrote both cells",
       [] {
         // Both cells of the second change now hold other text.
         set_cell_text(高级表格_格, 1, 0, "p");
         set_cell_text(高级表格_格, 1, 1, "q");
       },
       {"p", "q", ""},
       {"p", "q", "c"}},
      {"editing was switched off", [] { set_grid_editable(高级表格_格, false); }, {"", "", "c"}, {"", "", "c"}},
  };
  // Reads row 1's three cells in column order.
  auto cells = [] {
    std::vector<Text> out;
    for (int col = 0; col < 3; ++col) out.push_back(get_cell_text(高级表格_格, 1, col));
    return out;
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh model so earlier changes leave no undo steps behind.
    start();
    set_grid_editable(高级表格_格, true);
    set_cell_text(高级表格_格, 1, 0, "a");
    set_cell_text(高级表格_格, 1, 1, "b");
    user::click_cell(高级表格_格, 1, 2);  // the first change: a cell typed into
    user::type("c");
    user::key(vk::enter);
    // A shift-click across to (1, 1) selects two cells, and Delete empties both in one change.
    user::click_cell(高级表格_格, 1, 0);  // the second: two cells emptied
    user::shift_click_cell(高级表格_格, 1, 1);
    user::key(vk::del);
    c.happen();
    // A cell that still takes typing is current, so the undo keys are not refused for the current
    // cell itself.
    user::click_cell(高级表格_格, 1, 2);  // a cell that still takes typing is current
    user::key(vk::z, user::ctrl_held);
    EXPECT_EQ(cells(), c.after_undo) << c.since;
    user::key(vk::y, user::ctrl_held);
    EXPECT_EQ(cells(), c.after_redo) << c.since;
  }
}

TEST_F(ModelTest, GridUndoKeepsItsNewestChangesWithinItsBytes) {
  set_grid_editable(高级表格_格, true);
  // Each change after the first holds two texts of 3 MiB: only the two newest fit in 16 MiB.
  const std::size_t size = std::size_t{3} << 20;
  // Five changes: the first replaces an empty cell, and each later one holds the old and the new 3
  // MiB texts, 6 MiB in all. Two of them make 12 MiB, while a third would make 18, past 16 MiB.
  for (char letter : {'A', 'B', 'C', 'D', 'E'}) {
    user::click_cell(高级表格_格, 1, 0);
    user::type(Text(size, letter));
    user::key(vk::enter);
  }
  // Two undos take E back to D and D back to C; the third has nothing kept, so C stays.
  for (int i = 0; i < 3; ++i) user::key(vk::z, user::ctrl_held);
  EXPECT_EQ(get_cell_text(高级表格_格, 1, 0), Text(size, 'C'));
}

TEST_F(ModelTest, RichTextWrapsAtItsWidthAndScrollsWithinItsLines) {
  // The help window is opened so the rich text control is loaded and its width counts.
  open_window(WindowId::help_window, WindowId::main_window);
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"甲乙丙丁戊", {"甲乙丙丁", "戊"}}, {"ab cd efgh", {"ab cd ", "efgh"}},  // words of letters wrap whole
      {"abcdefghij", {"abcdef", "ghij"}}, {"甲乙abcd", {"甲乙", "abcd"}},
      {"一\r\n\r\n二", {"一", "", "二"}}, {"", {""}},
  };
  for (const Case& c : cases) {
    // The text is written straight into the state, which raises no event.
    mutable_control_state(超级编辑框_文)->text = c.text;
    std::vector<std::string> got;
    // Each line is a byte range [begin, end) into the text, cut back out of the case's text for
    // comparison.
    for (detail::TextLine l : detail::rich_text_lines(超级编辑框_文))
      got.push_back(std::string(c.text).substr(static_cast<size_t>(l.begin), static_cast<size_t>(l.end - l.begin)));
    EXPECT_EQ(got, c.lines) << c.text;
  }
  // Five lines with three in view.
  mutable_control_state(超级编辑框_文)->text = "1\r\n2\r\n3\r\n4\r\n5";
  user::click(超级编辑框_文);
  user::key(vk::end);
  // End brings the last line to the bottom: five lines minus three in view puts the first visible
  // line at 2.
  EXPECT_EQ(control_state(超级编辑框_文)->first_visible_item, 2);  // the last line at the bottom
  user::key(vk::down);
  // Down at the last line does not scroll past it.
  EXPECT_EQ(control_state(超级编辑框_文)->first_visible_item, 2);
  user::key(vk::page_up);
  EXPECT_EQ(control_state(超级编辑框_文)->first_visible_item, 0);
}

namespace keys_back {
// The box the window hands the keys to after a mouse click; the window's keys_after_click returns
// it.
KV_CONTROL(main_window, 编辑框_钥);  // the window's key box
KV_CONTROL(main_window, 编辑框_文);
KV_CONTROL(main_window, 按钮_甲);
KV_CONTROL(main_window, 按钮_换);  // its face rebuilt inside its press
KV_CONTROL(main_window, 按钮_移);  // its handler gives the focus to 编辑框_文
KV_CONTROL(main_window, 按钮_窗);  // its handler brings the help window forward
KV_CONTROL(main_window, 选择框_甲);
KV_CONTROL(main_window, 图片框_甲);
KV_CONTROL(main_window, 单选框_单);
KV_CONTROL(main_window, 组合框_甲);
KV_CONTROL(help_window, 按钮_帮);

// Passed as the main window's keys_after_click; the help window names none.
ControlRef key_box() { return 编辑框_钥; }
void rebuild_face() { set_control_picture(按钮_换, ByteBlock{1}); }
void focus_text_box() { set_focus(编辑框_文); }
void bring_help_forward() { activate_window(window_ref(WindowId::help_window)); }
}  // namespace keys_back

// A mouse click on a button, check box, radio box or picture box hands the keys to the box its window
// names, unless its handlers moved them; Space on a control reached by Tab, and controls that take
// text, keep them.
TEST(KeysAfterClick, GoToTheWindowsKeyBoxUnlessAHandlerMovedThemOrAKeyClicked) {
  using namespace keys_back;
  // clang-format off
  define_window(WindowId::main_window, {.elements = {
      {.kind = Kind::EditBox, .name = "编辑框_钥", .flags = hidden},
      {.kind = Kind::EditBox, .name = "编辑框_文"},
      {.kind = Kind::Button, .name = "按钮_甲"},
      {.kind = Kind::Button, .name = "按钮_换", .on = {.left_button_down = handler<rebuild_face>}},
      {.kind = Kind::Button, .name = "按钮_移", .on = {.click = handler<focus_text_box>}},
      {.kind = Kind::Button, .name = "按钮_窗", .on = {.click = handler<bring_help_forward>}},
      {.kind = Kind::CheckBox, .name = "选择框_甲"},
      {.kind = Kind::PictureBox, .name = "图片框_甲"},
      {.kind = Kind::RadioBox, .name = "单选框_单"},
      {.kind = Kind::ComboBox, .name = "组合框_甲", .flags = editable_text},
  }, .keys_after_click = key_box});
  define_window(WindowId::help_window, {.elements = {{.kind = Kind::Button, .name = "按钮_帮"}}});
  // Each case clicks the control, or reaches it and presses Space, and gives where the focus must
  // end.
  struct Case {
    Ctl control;
    bool by_key;  // Space on it, reached by Tab
    ControlRef focus;
  } cases[] = {
      {按钮_甲, false, 编辑框_钥},
      {按钮_甲, true, 按钮_甲},
      {选择框_甲, false, 编辑框_钥},
      {选择框_甲, true, 选择框_甲},
      {图片框_甲, false, 编辑框_钥},
      {按钮_换, false, 编辑框_文},  // no click follows: the focus stays where it was
      {按钮_移, false, 编辑框_文},
      {按钮_窗, false, window_ref(WindowId::help_window)},
      {单选框_单, false, 编辑框_钥},
      {单选框_单, true, 单选框_单},
      {组合框_甲, false, 组合框_甲},
      {按钮_帮, false, 按钮_帮},  // a window that names no key box
  };
  // clang-format on
  for (const Case& c : cases) {
    // Each case starts a fresh model with both windows open, then makes the main window active
    // with the focus on 编辑框_文.
    reset_model();
    user::start([] {
      open_window(WindowId::main_window);
      open_window(WindowId::help_window, WindowId::main_window);
    });
    user::activate(window_ref(WindowId::main_window));
    set_focus(编辑框_文);
    // By key: the focus is put on the control and Space presses it, which keeps the keys there.
    if (c.by_key) {
      set_focus(c.control);
      user::key(vk::space);
    } else {
      user::click(c.control);
    }
    // The control's layout name says which case failed.
    EXPECT_EQ(model().focus, c.focus) << element_spec(c.control).name << (c.by_key ? " by key" : "");
  }
}

namespace after_input {
KV_CONTROL(main_window, 按钮_报);
KV_CONTROL(main_window, 编辑框_见);

// A paste that failed, in a click that goes on after it.
void tell() {
  // Asked first but held back, since it waits for the input to end.
  show_message_after_input("后");
  // Shown at once, while the box is still empty.
  show_message("先");
  // Changed after both requests; the held message sees this text only if it comes after the action
  // ends.
  set_control_text(编辑框_见, "改");
}

// What each message found in the box when it was shown.
struct Messages : MessageService {
  // Each entry is the message text, a colon and the box's text at the moment of showing.
  std::vector<std::string> shown;
  void show(const Text& text, const Text&) override { shown.push_back(text + ":" + get_control_text(编辑框_见)); }
};
}  // namespace after_input

// A message that waits for the input before it comes at the end of the action that asked for it, after
// all that action did and showed, the outermost action's end where one runs inside another; outside any
// action, at once.
TEST(MessagesAfterInput, ComeAtTheEndOfTheOutermostAction) {
  using namespace after_input;
  define_window(WindowId::main_window, {.elements = {
                                            {.kind = Kind::Button, .name = "按钮_报", .on = {.click = handler<tell>}},
                                            {.kind = Kind::EditBox, .name = "编辑框_见"},
                                        }});
  // The cases give the action, and the messages in the order shown, each with what the box held
  // then.
  struct Case {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> shown;
  } cases[] = {
      {"a click", [] { user::click(按钮_报); }, {"先:", "后:改"}},
      {"Space on the button, which clicks it", [] { user::key(vk::space); }, {"先:", "后:改"}},
      {"no action", tell, {"后:", "先:"}},
  };
  for (const Case& c : cases) {
    auto messages = std::make_shared<Messages>();
    Services services;
    services.messages = messages;
    reset_model(services);
    user::start([] { open_window(WindowId::main_window); });
    // The button holds the focus so Space presses and clicks it.
    set_focus(按钮_报);
    // Outside any action, tell shows "后" at once while the box is empty, before "先"; inside a
    // click, "先" comes first and "后" comes at the end, after the box reads "改".
    c.act();
    EXPECT_EQ(messages->shown, c.shown) << c.what;
  }
}

}  // namespace
}  // namespace kv
