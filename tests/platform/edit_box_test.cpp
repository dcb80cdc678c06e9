#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls.h"
#include "platform/edit_box.h"
#include "platform/geometry.h"
#include "platform/keys.h"
#include "platform/model.h"
#include "platform/user.h"

namespace kv {
namespace {

// Clipboard texts are UTF-8 whatever the execution character set.
std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

int changes = 0;
int clicks = 0;
void on_changed() { ++changes; }
void on_click() { ++clicks; }

KV_CONTROL(main_window, 编辑框_文);
KV_CONTROL(main_window, 编辑框_数);
KV_CONTROL(main_window, 编辑框_读);
KV_CONTROL(main_window, 按钮_确定);
KV_CONTROL(main_window, 选择框_选);
KV_CONTROL(main_window, 组合框_地);
KV_CONTROL(help_window, 编辑框_帮);

// The right button over the middle of c; the middle button there, where the fonts put byte `at`.
void right_click(ControlRef c) {
  Rect r = client_rect(c);
  user::press_at(c.window, {r.left + r.width / 2, r.top + r.height / 2}, user::Button::right);
  user::release_over(c, user::Button::right);
}

struct AtByte : TextLayout {
  explicit AtByte(int byte) : at(byte) {}
  int x_of(int) const override { return 0; }
  int nearest(int) const override { return at; }
  int at;
};

void middle_click(ControlRef c, int at) {
  Rect r = client_rect(c);
  set_text_measure([at](ControlRef, const Text&, int, MeasureSlot& slot) -> const TextLayout& {
    slot.layout = std::make_unique<AtByte>(at);
    return *slot.layout;
  });
  user::press_at(c.window, {r.left + r.width / 2, r.top + r.height / 2}, user::Button::middle);
  user::release_over(c, user::Button::middle);
  set_text_measure({});
}

class EditBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Handlers changed{.content_changed = handler<on_changed>};
    define_window(WindowId::main_window,
                  // clang-format off
                  {.width = 300, .height = 200, .elements = {
                       {.kind = Kind::EditBox, .name = "编辑框_文", .left = 10, .top = 10, .width = 100, .height = 20,
                        .on = changed},
                       {.kind = Kind::EditBox, .name = "编辑框_数", .left = 10, .top = 40, .width = 100, .height = 20,
                        .flags = decimal_entry, .on = changed},
                       {.kind = Kind::EditBox, .name = "编辑框_读", .left = 10, .top = 70, .width = 100, .height = 20,
                        .text = "47.916", .flags = read_only, .on = changed},
                       {.kind = Kind::Button, .name = "按钮_确定", .left = 10, .top = 100, .width = 60, .height = 20,
                        .on = {.click = handler<on_click>}},
                       {.kind = Kind::CheckBox, .name = "选择框_选", .left = 10, .top = 130, .width = 60, .height = 20},
                       {.kind = Kind::ComboBox, .name = "组合框_地", .left = 10, .top = 160, .width = 100, .height = 20,
                        .items = {"北京"}, .flags = editable_text, .on = changed},
                   }});
    // clang-format on
    define_window(WindowId::help_window, {.elements = {{.kind = Kind::EditBox, .name = "编辑框_帮"}}});
    clipboard = std::make_shared<RecordingClipboard>();
    Services services;
    services.clipboard = clipboard;
    reset_model(services);
    user::start([] { open_window(WindowId::main_window); });
    changes = clicks = 0;
  }

  // Clicks into the box, selects all of it and sets the clipboard.
  void ready(ControlRef box, const std::string& clipboard_utf8) {
    user::click(box);
    user::select_all(box);
    clipboard->content = clipboard_utf8;
    changes = 0;
  }

  std::shared_ptr<RecordingClipboard> clipboard;
};

TEST_F(EditBoxTest, PasteKeepsWhatTypingWouldKeepAndChangesOnce) {
  struct Case {
    Ctl box;
    const char* before;
    const char8_t* clipboard;
    const char* after;  // GBK
    int changes;
  } cases[] = {
      {编辑框_文, "", u8"12.5", "12.5", 1},
      {编辑框_文, "旧", u8"钢\U0001F600材", "钢材", 1},  // GBK holds no emoji: dropped, not "?"
      {编辑框_文, "", u8"3\r\n4", "3", 1},               // a single-line box takes the first line
      {编辑框_数, "9", u8"1a2.5-x", "12.5-", 1},
      {编辑框_数, "9", u8"abc", "9", 0},
      {编辑框_读, "47.916", u8"5", "47.916", 0},
  };
  for (const Case& c : cases) {
    if (!(element_spec(c.box).flags & read_only)) set_control_text(c.box, c.before);
    ready(c.box, utf8(c.clipboard));
    user::key(vk::v, user::ctrl_held);
    EXPECT_EQ(get_control_text(c.box), c.after) << utf8(c.clipboard);
    EXPECT_EQ(changes, c.changes) << utf8(c.clipboard);
  }
  // Shift+Insert pastes as Ctrl+V does.
  ready(编辑框_文, "7");
  user::key(vk::insert, user::shift_held);
  EXPECT_EQ(get_control_text(编辑框_文), "7");
}

TEST_F(EditBoxTest, ReadOnlyBoxCopiesButNeitherCutsNorPastes) {
  ready(编辑框_读, "");
  user::key(vk::c, user::ctrl_held);
  EXPECT_EQ(clipboard->content, "47.916");
  clipboard->content = "x";
  user::key(vk::x, user::ctrl_held);
  user::key(vk::del, user::shift_held);
  EXPECT_EQ(clipboard->content, "x");
  EXPECT_EQ(get_control_text(编辑框_读), "47.916");
  user::key(vk::insert, user::ctrl_held);  // Ctrl+Insert copies
  EXPECT_EQ(clipboard->content, "47.916");
  EXPECT_EQ(changes, 0);
}

TEST_F(EditBoxTest, CutCopiesUtf8AndRemovesTheSelectionOnce) {
  for (auto [vk, held] : {std::pair{vk::x, int(user::ctrl_held)}, {vk::del, user::shift_held}}) {
    set_control_text(编辑框_文, "钢材Q235");
    ready(编辑框_文, "");
    user::key(vk, held);
    EXPECT_EQ(clipboard->content, utf8(u8"钢材Q235")) << vk;  // GBK inside, UTF-8 on the clipboard
    EXPECT_EQ(get_control_text(编辑框_文), "") << vk;
    EXPECT_EQ(changes, 1) << vk;
  }
}

TEST_F(EditBoxTest, CtrlChordsTypeNothing) {
  user::click(编辑框_文);
  for (int vk : {vk::c, vk::v, vk::a, vk::z, vk::q}) user::key(vk, user::ctrl_held, "");
  EXPECT_EQ(get_control_text(编辑框_文), "");
}

TEST_F(EditBoxTest, ShiftKeysExtendTheSelectionAndTypingReplacesIt) {
  user::click(编辑框_文);
  user::type("1235");
  user::key(vk::home, user::shift_held);
  user::type("7");
  EXPECT_EQ(get_control_text(编辑框_文), "7");

  set_control_text(编辑框_文, "1235");
  move_caret_to_end(编辑框_文);
  user::key(vk::left, user::shift_held);
  user::key(vk::left, user::shift_held);
  user::key(vk::right, user::shift_held);  // shrinks from the caret's side
  user::type("9");
  EXPECT_EQ(get_control_text(编辑框_文), "1239");

  set_control_text(编辑框_文, "钢材");  // caret at the start: Shift+Right takes a whole character
  user::key(vk::right, user::shift_held);
  user::key(vk::del);
  EXPECT_EQ(get_control_text(编辑框_文), "材");
}

TEST_F(EditBoxTest, UndoTakesBackOneChangeAndASecondUndoRedoesIt) {
  user::click(编辑框_文);
  user::type("12");
  user::key(vk::backspace);  // typing and deleting in a run are one change
  user::key(vk::z, user::ctrl_held);
  EXPECT_EQ(get_control_text(编辑框_文), "");
  user::key(vk::z, user::ctrl_held);
  EXPECT_EQ(get_control_text(编辑框_文), "1");

  clipboard->content = "55";
  user::key(vk::v, user::ctrl_held);
  changes = 0;
  user::key(vk::z, user::ctrl_held);
  EXPECT_EQ(get_control_text(编辑框_文), "1");
  EXPECT_EQ(changes, 1);

  set_control_text(编辑框_文, "由程序写");  // a text set by code leaves nothing to undo
  user::key(vk::z, user::ctrl_held);
  EXPECT_EQ(get_control_text(编辑框_文), "由程序写");
}

// Code writes a short text into a combo box's field whose caret and selection stood at the end of a
// long one, with a change to undo: the keys then act on the new text from its start.
TEST_F(EditBoxTest, ANewTextFromCodeStartsAComboFieldsCaretSelectionAndUndoAfresh) {
  const int shift = user::shift_held, ctrl = user::ctrl_held;
  struct Case {
    std::vector<std::pair<int, int>> keys;  // key, held
    const char* text;
    const char8_t* clipboard;
  } cases[] = {
      {{{vk::left, shift}, {vk::c, ctrl}}, "AB", u8"旧"},  // at the start nothing lies to the left
      {{{vk::right, shift}, {vk::c, ctrl}}, "AB", u8"A"},
      {{{vk::end, shift}, {vk::x, ctrl}}, "", u8"AB"},
      {{{vk::z, ctrl}}, "AB", u8"旧"},  // the long text's change is not the new one's to undo
      {{{vk::y, ctrl}}, "AB", u8"旧"},
      {{{vk::right, shift}, {vk::del, 0}, {vk::z, ctrl}}, "AB", u8"旧"},
      {{{vk::end, 0}, {vk::left, shift}, {vk::del, shift}}, "A", u8"B"},
  };
  for (const Case& c : cases) {
    set_control_text(组合框_地, "北京市朝阳区建国门外大街一号");
    user::click(组合框_地);
    user::key(vk::end);
    user::type("楼");
    user::key(vk::left, shift);
    user::key(vk::left, shift);
    clipboard->content = utf8(u8"旧");
    changes = 0;
    set_control_text(组合框_地, "AB");
    EXPECT_EQ(changes, 0);  // content_changed is an edit box's alone
    EXPECT_EQ(selected_text(*edited_text(组合框_地)), "");
    for (auto [vk, held] : c.keys) EXPECT_NO_THROW(user::key(vk, held)) << c.text;
    EXPECT_EQ(get_control_text(组合框_地), c.text);
    EXPECT_EQ(clipboard->content, utf8(c.clipboard)) << c.text;
  }
}

// Bytes caret - selection .. caret as far as the text reaches: never out of range.
TEST(SelectedText, StaysInsideTheTextWhereverTheCaretStands) {
  struct Case {
    int caret, selection;
    const char* selected;
  } cases[] = {{3, 2, "bc"}, {9, 3, ""}, {9, 8, "bc"}, {2, 5, "ab"}, {-1, 0, ""}, {0, 0, ""}};
  for (const Case& c : cases) {
    EditableText s;
    s.text = "abc";
    s.caret = c.caret;
    s.selection = c.selection;
    EXPECT_EQ(selected_text(s), c.selected) << c.caret << " " << c.selection;
  }
}

TEST_F(EditBoxTest, MenuDisablesWhatCannotAct) {
  auto enabled = [](ControlRef box) {
    std::string flags;
    for (const EditMenuItem& item : edit_menu_items(box)) flags += item.enabled ? '1' : '0';
    return flags;  // undo cut copy paste delete select-all
  };
  right_click(编辑框_读);
  EXPECT_EQ(model().focus, ControlRef(编辑框_读));
  EXPECT_EQ(enabled(编辑框_读), "000001");
  user::choose_edit_command(EditCommand::select_all);
  EXPECT_EQ(enabled(编辑框_读), "001000");

  // 粘贴 is offered without a look into the clipboard, whose owner may never answer; an empty
  // clipboard pastes nothing.
  right_click(编辑框_文);
  EXPECT_EQ(enabled(编辑框_文), "000100");
  EXPECT_EQ(clipboard->reads, 0);
  user::choose_edit_command(EditCommand::paste);
  EXPECT_EQ(get_control_text(编辑框_文), "");
  EXPECT_EQ(changes, 0);
  clipboard->content = "3";
  right_click(编辑框_文);
  user::choose_edit_command(EditCommand::paste);
  EXPECT_EQ(get_control_text(编辑框_文), "3");
  EXPECT_FALSE(interaction().edit_menu);
  user::select_all(编辑框_文);
  EXPECT_EQ(enabled(编辑框_文), "111110");
  right_click(编辑框_文);
  user::choose_edit_command(EditCommand::clear);
  EXPECT_EQ(get_control_text(编辑框_文), "");
}

TEST_F(EditBoxTest, MiddleClickPastesThePrimarySelectionWhereItFalls) {
  struct Case {
    Ctl box;
    const char* before;
    int at;
    const char8_t* primary;
    const char* after;  // GBK
    int changes;
  } cases[] = {
      {编辑框_文, "ab", 1, u8"X", "aXb", 1},
      {编辑框_文, "钢材", 1, u8"X", "X钢材", 1},    // inside a character: before it
      {编辑框_文, "ab", 99, u8"c\r\nd", "abc", 1},  // past the end: at the end; the first line
      {编辑框_数, "12", 2, u8"a.5", "12.5", 1},
      {编辑框_数, "12", 0, u8"abc", "12", 0},
      {编辑框_文, "ab", 0, u8"", "ab", 0},
      {编辑框_读, "47.916", 0, u8"5", "47.916", 0},
  };
  for (const Case& c : cases) {
    if (!(element_spec(c.box).flags & read_only)) set_control_text(c.box, c.before);
    user::click(按钮_确定);
    clipboard->selected = utf8(c.primary);
    changes = 0;
    middle_click(c.box, c.at);
    EXPECT_EQ(model().focus, ControlRef(c.box)) << c.before;
    EXPECT_EQ(get_control_text(c.box), c.after) << c.before;
    EXPECT_EQ(changes, c.changes) << c.before;
  }
  // Neither the clipboard nor a selection is touched; undo takes the paste back.
  set_control_text(编辑框_文, "abcd");
  user::set_caret(编辑框_文, 2, 2);
  clipboard->content = "clip";
  clipboard->selected = "X";
  middle_click(编辑框_文, 4);
  EXPECT_EQ(get_control_text(编辑框_文), "abcdX");
  EXPECT_EQ(clipboard->content, "clip");
  user::key(vk::z, user::ctrl_held);
  EXPECT_EQ(get_control_text(编辑框_文), "abcd");
}

TEST_F(EditBoxTest, WhatIsSelectedBecomesThePrimarySelection) {
  user::click(编辑框_文);
  user::type("钢材Q235");
  EXPECT_EQ(clipboard->selected, "");
  user::key(vk::home, user::shift_held);
  EXPECT_EQ(clipboard->selected, utf8(u8"钢材Q235"));
  user::set_caret(编辑框_文, 4, 4);  // the pointer dragged over it
  EXPECT_EQ(clipboard->selected, utf8(u8"钢材"));
  user::key(vk::end);  // nothing selected: the primary selection stays
  EXPECT_EQ(clipboard->selected, utf8(u8"钢材"));
  right_click(编辑框_读);
  user::choose_edit_command(EditCommand::select_all);
  EXPECT_EQ(clipboard->selected, "47.916");
  user::click(编辑框_文);
  user::key(vk::a, user::ctrl_held);
  EXPECT_EQ(clipboard->selected, utf8(u8"钢材Q235"));
  EXPECT_EQ(clipboard->writes, 0);
}

// A clipboard whose owner never answers costs a wait at each read: each way to paste reads it once,
// into an edit box, a combo box's field or a grid's cells, whatever the text. When another program's
// text did not come, a paste asked for by key or menu says why, once the keys typed while it waited have
// come; a middle click stays silent.
TEST(ClipboardReads, EachPasteReadsTheClipboardOnceAndTellsWhyNothingCame) {
  // clang-format off
  define_window(WindowId::main_window, {.width = 300, .height = 200, .elements = {
      {.kind = Kind::EditBox, .name = "编辑框_文", .left = 10, .top = 10, .width = 200, .height = 20},
      {.kind = Kind::Grid, .name = "高级表格_表", .left = 10, .top = 50, .width = 202, .height = 62,
       .grid = {.rows = 3, .columns = 2, .fixed_rows = 1, .row_height = 20, .column_width = 100, .editable = true}},
      {.kind = Kind::ComboBox, .name = "组合框_地", .left = 10, .top = 130, .width = 200, .height = 20,
       .flags = editable_text},
  }});
  // clang-format on
  const ControlRef box = find_control(WindowId::main_window, "编辑框_文");
  const ControlRef grid = find_control(WindowId::main_window, "高级表格_表");
  const ControlRef field = find_control(WindowId::main_window, "组合框_地");
  auto press = [](ControlRef c, user::Button button) {  // on the box, or on cell (1, 0)
    Rect r = client_rect(c);
    if (std::optional<Rect> cell = kind_of(c) == Kind::Grid ? cell_rect(c, 1, 0) : std::nullopt) r = *cell;
    user::press_at(c.window, {r.left + r.width / 2, r.top + r.height / 2}, button);
    user::release_over(c, button);
  };
  auto middle = [&](ControlRef c) { press(c, user::Button::middle); };
  auto menu_paste = [&](ControlRef c) {
    press(c, user::Button::right);
    user::choose_edit_command(EditCommand::paste);
  };
  auto ctrl_v = [](ControlRef) { user::key(vk::v, user::ctrl_held); };
  struct Case {
    const char* what;
    ControlRef c;
    bool cell_edited;
    const char8_t* arriving;  // on the clipboard and as the primary selection
    std::function<void(ControlRef)> paste;
    bool tells;  // why another program's text did not come
  } cases[] = {
      {"Ctrl+V", box, false, u8"钢材", ctrl_v, true},
      {"Shift+Insert", box, false, u8"钢材", [](ControlRef) { user::key(vk::insert, user::shift_held); }, true},
      {"the menu", box, false, u8"钢材", menu_paste, true},
      {"the middle button", box, false, u8"钢材", middle, false},
      {"Ctrl+V in a combo box's field", field, false, u8"钢材", ctrl_v, true},
      {"the menu in a combo box's field", field, false, u8"钢材", menu_paste, true},
      {"Ctrl+V on a cell", grid, false, u8"钢材", ctrl_v, true},
      {"a block on a cell", grid, false, u8"1\t2\n3\t4", ctrl_v, true},
      {"the cells' menu", grid, false, u8"钢材", menu_paste, true},
      {"the middle button on a cell", grid, false, u8"钢材", middle, false},
      {"Ctrl+V in a cell edit", grid, true, u8"钢材", ctrl_v, true},
      {"a block in a cell edit", grid, true, u8"1\t2\n3\t4", ctrl_v, true},
      {"the cell edit's menu", grid, true, u8"钢材", menu_paste, true},
      {"the middle button in a cell edit", grid, true, u8"钢材", middle, false},
  };
  struct Owner {
    const char* what;
    bool holds_text;  // an owner that refuses, or holds no text, fails nothing: it gives empty
    ClipboardText::Failure failure;
    const char* told;  // GBK
    std::size_t most = clipboard_most;
  } const owners[] = {
      {"text", true, ClipboardText::none, nullptr},
      {"empty", false, ClipboardText::none, nullptr},
      {"no answer", true, ClipboardText::no_answer, "粘贴失败：提供剪贴板内容的程序没有应答。"},
      {"stopped midway", true, ClipboardText::stopped_midway, "粘贴失败：剪贴板的内容没有传送完，没有粘贴。"},
      {"too long", true, ClipboardText::too_long, "粘贴失败：剪贴板的内容超过 64 MB，没有粘贴。"},
      {"too long for 8 MiB", true, ClipboardText::too_long, "粘贴失败：剪贴板的内容超过 8 MB，没有粘贴。", 8 << 20},
  };
  for (const Case& c : cases) {
    for (const Owner& o : owners) {
      SCOPED_TRACE(std::string(c.what) + ", " + o.what);
      auto clipboard = std::make_shared<RecordingClipboard>();
      clipboard->content = clipboard->selected = o.holds_text ? utf8(c.arriving) : "";
      clipboard->failure = o.failure;
      clipboard->bound = o.most;
      auto messages = std::make_shared<RecordingMessages>();
      Services services;
      services.clipboard = clipboard;
      services.messages = messages;
      reset_model(services);
      user::start([] { open_window(WindowId::main_window); });
      user::click(c.c == grid ? box : c.c);
      if (c.c == grid) user::click_cell(grid, 1, 0, c.cell_edited);
      c.paste(c.c);
      EXPECT_EQ(clipboard->reads, 1);
      if (c.cell_edited) user::key(vk::enter);
      const Text now = c.c == grid ? get_cell_text(grid, 1, 0) : get_control_text(c.c);
      EXPECT_EQ(now.empty(), !o.holds_text || o.failure != ClipboardText::none);
      const std::vector<std::pair<Text, Text>> told = {{o.told ? o.told : "", "信息："}};
      EXPECT_EQ(messages->shown, c.tells && o.told ? told : decltype(told){});
      EXPECT_EQ(messages->after_input, messages->shown.size());
    }
  }
}

TEST(ClipboardText, LeavesWithLfAndArrivesWithCrLfOrLfAlike) {
  struct Case {
    const char *in, *out;
  };
  const Case leaving[] = {
      {"a\r\nb", "a\nb"}, {"a\rb", "a\nb"}, {"a\nb", "a\nb"}, {"\r\n\r\n", "\n\n"}, {"a\r", "a\n"},
  };
  const Case arriving[] = {{"a\r\nb", "a\nb"}, {"a\nb", "a\nb"}, {"a\rb", "a\nb"}, {"\r\n\r\n", "\n\n"}};
  for (const Case& c : leaving) EXPECT_EQ(gbk_to_clipboard(c.in), c.out) << c.in;
  for (const Case& c : arriving) EXPECT_EQ(clipboard_to_gbk(c.in), c.out) << c.in;
}

// An input method composes only where typing goes in as free text: a box that takes digits or keys
// gets the keys themselves, so that a section letter reaches a key box whatever mode the method is in.
TEST(InputMethod, ComposesOnlyWhereTypingIsFreeText) {
  // clang-format off
  define_window(WindowId::main_window, {.elements = {
      {.kind = Kind::EditBox, .name = "文"},
      {.kind = Kind::EditBox, .name = "数", .flags = decimal_entry},
      {.kind = Kind::EditBox, .name = "读", .flags = read_only},
      {.kind = Kind::EditBox, .name = "键", .flags = hidden},
      {.kind = Kind::EditBox, .name = "停", .flags = disabled},
      {.kind = Kind::ComboBox, .name = "地", .items = {"北京"}, .flags = editable_text},
      {.kind = Kind::ComboBox, .name = "单", .items = {"米"}},
      {.kind = Kind::Grid, .name = "表", .grid = {.rows = 3, .columns = 2, .fixed_rows = 1, .editable = true}},
      {.kind = Kind::Grid, .name = "换", .grid = {.rows = 3, .columns = 2, .fixed_rows = 1}},
      {.kind = Kind::RichText, .name = "文本", .text = "说明"},
      {.kind = Kind::Button, .name = "钮"},
  }});
  // clang-format on
  reset_model();
  user::start([] { open_window(WindowId::main_window); });
  auto named = [](const char* name) { return find_control(WindowId::main_window, name); };
  struct Case {
    const char* name;
    bool composes;
  } const cases[] = {
      {"文", true},  {"数", false},   {"读", false}, {"键", false},
      {"停", false}, {"地", true},    {"单", false}, {"表", false},  // no current cell yet
      {"换", false}, {"文本", false}, {"钮", false},
  };
  for (const Case& c : cases) EXPECT_EQ(takes_free_text(named(c.name)), c.composes) << c.name;
  user::click_cell(named("表"), 1, 1);
  EXPECT_TRUE(takes_free_text(named("表")));
  user::key(vk::f2);
  EXPECT_TRUE(takes_free_text(named("表"))) << "its cell edit";
  user::click_cell(named("换"), 1, 1);
  EXPECT_FALSE(takes_free_text(named("换")));
}

// Every way text comes in (keys, input methods, pastes into boxes, fields and cells) keeps what this lets in.
TEST(Typeable, LetsInWholeCharactersButControlCharacters) {
  struct Case {
    const char* in;  // GBK
    unsigned flags;
    const char* out;
  } const cases[] = {
      {"", 0, ""},
      {"ab 1", 0, "ab 1"},
      {"a\tb\r\n\x1B\x7F"
       "c",
       0, "abc"},
      {"钢\x05材", 0, "钢材"},
      {"1a2.5-x", decimal_entry, "12.5-"},
      {"１２\t3", decimal_entry, "3"},  // full-width digits are not a decimal box's
  };
  for (const Case& c : cases) EXPECT_EQ(typeable(c.in, c.flags), c.out) << c.in;
}

TEST_F(EditBoxTest, EachWindowKeepsItsFocusAndKeysGoToTheActiveOne) {
  user::click(编辑框_文);
  open_window(WindowId::help_window, WindowId::main_window);
  EXPECT_EQ(model().focus, ControlRef(编辑框_文));  // opening a window leaves the keys where they were
  user::click(编辑框_帮);
  user::type("5");
  EXPECT_EQ(get_control_text(编辑框_文), "");
  EXPECT_EQ(get_control_text(编辑框_帮), "5");
  user::activate(window_ref(WindowId::main_window));
  EXPECT_EQ(model().focus, ControlRef(编辑框_文));
  user::type("6");
  EXPECT_EQ(get_control_text(编辑框_文), "6");
  user::activate(window_ref(WindowId::help_window));
  EXPECT_EQ(model().focus, ControlRef(编辑框_帮));
  user::close(window_ref(WindowId::help_window));  // the owner gets the keys back
  EXPECT_EQ(model().focus, ControlRef(编辑框_文));
}

TEST_F(EditBoxTest, SpaceAndEnterPressTheFocusedButtonOrCheckBox) {
  user::click(按钮_确定);
  clicks = 0;
  user::key(vk::space);
  user::key(vk::enter);
  EXPECT_EQ(clicks, 2);
  user::key(vk::space, user::ctrl_held);
  EXPECT_EQ(clicks, 2);
  user::click(选择框_选);
  EXPECT_TRUE(is_checked(选择框_选));
  user::key(vk::space);
  EXPECT_FALSE(is_checked(选择框_选));
  user::key(vk::enter);  // Enter is a button's key only
  EXPECT_FALSE(is_checked(选择框_选));
}

}  // namespace
}  // namespace kv
