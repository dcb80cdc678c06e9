#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/geometry.h"
#include "platform/keys.h"
#include "platform/model.h"
#include "platform/services.h"
#include "platform/user.h"

namespace kv {

// Where a test's rectangle differs, in words.
void PrintTo(const Rect& r, std::ostream* out) {
  *out << r.width << "x" << r.height << " at " << r.left << "," << r.top;
}

namespace {

std::vector<std::string> log;
void on_list_down() { log.emplace_back("list down"); }
void on_list_up() { log.emplace_back("list up"); }
void on_list_pick() { log.emplace_back("list pick"); }

KV_CONTROL(main_window, 列表框_地);
KV_CONTROL(main_window, 高级表格_表);
KV_CONTROL(main_window, 图片框_格内);
KV_CONTROL(main_window, 超级编辑框_文);
KV_CONTROL(main_window, 编辑框_字);
KV_CONTROL(main_window, 标签_外);

// Ten items in six rows; a grid of 7 scrolling rows (3 in view) and 3 columns of 100 (1 in view)
// inside 200 x 100; five lines of rich text, three in view.
void define_layout() {
  // clang-format off
  define_window(WindowId::main_window, {.width = 400, .height = 300, .elements = {
      {.kind = Kind::ListBox, .name = "列表框_地", .left = 10, .top = 10, .width = 100, .height = 100,
       .items = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"},
       .on = {.left_button_down = handler<on_list_down>, .left_button_up = handler<on_list_up>,
              .selection_changed = handler<on_list_pick>}},
      {.kind = Kind::Grid, .name = "高级表格_表", .left = 150, .top = 10, .width = 202, .height = 102,
       .grid = {.rows = 8, .columns = 3, .fixed_rows = 1, .row_height = 20, .column_width = 100}},
      {.kind = Kind::PictureBox, .name = "图片框_格内", .parent = "高级表格_表", .left = 20, .top = 30,
       .width = 10, .height = 10},
      {.kind = Kind::RichText, .name = "超级编辑框_文", .left = 10, .top = 150, .width = 70, .height = 55,
       .text = "1\r\n2\r\n3\r\n4\r\n5"},
      {.kind = Kind::EditBox, .name = "编辑框_字", .left = 150, .top = 150, .width = 200, .height = 20},
      {.kind = Kind::Label, .name = "标签_外", .left = 10, .top = 230, .width = 50, .height = 20},
  }});
  // clang-format on
}

class PointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    define_layout();
    reset_model();
    user::start([] { open_window(WindowId::main_window); });
    log.clear();
  }
};

int first_in_view(ControlRef c, Orientation o = Orientation::vertical) { return scroll_range(c, o)->first; }

std::string selected(ControlRef c) { return selected_text(*edited_text(c)); }

TEST_F(PointerTest, ScrollBarsShowWhereTheRowsOverflowTheirThumbsSizedToWhatIsInView) {
  const struct {
    const char* what;
    ControlRef c;
    Orientation o;
    int items;  // of the list; -1: as laid out
    bool shown;
    Rect bar, thumb;
  } cases[] = {
      {"list of ten in six rows", 列表框_地, Orientation::vertical, -1, true, {93, 11, 16, 98}, {94, 27, 14, 39}},
      {"list of six", 列表框_地, Orientation::vertical, 6, false, {}, {}},
      {"list has no horizontal bar", 列表框_地, Orientation::horizontal, -1, false, {}, {}},
      {"grid's rows", 高级表格_表, Orientation::vertical, -1, true, {335, 11, 16, 84}, {336, 27, 14, 22}},
      {"grid's columns", 高级表格_表, Orientation::horizontal, -1, true, {151, 95, 184, 16}, {167, 96, 50, 14}},
      {"rich text", 超级编辑框_文, Orientation::vertical, -1, true, {63, 151, 16, 53}, {64, 167, 14, 12}},
      {"edit box", 编辑框_字, Orientation::vertical, -1, false, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.items >= 0) mutable_control_state(列表框_地)->items.resize(static_cast<size_t>(c.items));
    std::optional<ScrollBar> bar = scroll_bar(c.c, c.o);
    ASSERT_EQ(bar.has_value(), c.shown);
    if (!bar) continue;
    EXPECT_EQ(bar->bar, c.bar);
    EXPECT_EQ(bar->thumb, c.thumb);
  }
  // With nothing to scroll a rich text box's thumb fills the track.
  set_control_text(超级编辑框_文, "1");
  EXPECT_EQ(scroll_bar(超级编辑框_文)->thumb.height, 53 - 2 * scroll_bar_width);
}

TEST_F(PointerTest, APressReachesTheItemCellOrScrollBarPartUnderIt) {
  const struct {
    const char* what;
    Point p;
    bool scrolled;  // the list to its fourth item, the grid to row 2 and column 1
    ControlRef control;
    ScrollPart part;
    std::optional<int> item;
    std::optional<Cell> cell;
  } cases[] = {
      {"the list's first row", {20, 14}, false, 列表框_地, ScrollPart::none, 0, {}},
      {"its third row", {20, 48}, false, 列表框_地, ScrollPart::none, 2, {}},
      {"its first row scrolled", {20, 14}, true, 列表框_地, ScrollPart::none, 4, {}},
      {"its up arrow", {100, 15}, false, 列表框_地, ScrollPart::back_arrow, {}, {}},
      {"its thumb", {100, 40}, false, 列表框_地, ScrollPart::thumb, {}, {}},
      {"its track below the thumb", {100, 80}, false, 列表框_地, ScrollPart::forward_page, {}, {}},
      {"its track above the thumb scrolled", {100, 40}, true, 列表框_地, ScrollPart::back_page, {}, {}},
      {"its down arrow", {100, 100}, false, 列表框_地, ScrollPart::forward_arrow, {}, {}},
      {"a header cell", {160, 15}, false, 高级表格_表, ScrollPart::none, {}, Cell{0, 0}},
      {"a cell", {260, 40}, false, 高级表格_表, ScrollPart::none, {}, Cell{1, 1}},
      {"a cell scrolled", {160, 35}, true, 高级表格_表, ScrollPart::none, {}, Cell{3, 1}},
      {"the header scrolled sideways", {160, 15}, true, 高级表格_表, ScrollPart::none, {}, Cell{0, 1}},
      {"the rows' track", {340, 70}, false, 高级表格_表, ScrollPart::forward_page, {}, {}},
      {"the columns' track", {300, 100}, false, 高级表格_表, ScrollPart::forward_page, {}, {}},
      {"the corner between the bars", {340, 100}, false, 高级表格_表, ScrollPart::none, {}, {}},
      {"a picture over the cells", {175, 45}, false, 图片框_格内, ScrollPart::none, {}, {}},
      {"the rich text's track", {70, 182}, false, 超级编辑框_文, ScrollPart::forward_page, {}, {}},
      {"the rich text's down arrow", {70, 195}, false, 超级编辑框_文, ScrollPart::forward_arrow, {}, {}},
      {"no control", {380, 280}, false, window_ref(WindowId::main_window), ScrollPart::none, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    user::scroll(列表框_地, c.scrolled ? 4 : 0);
    user::scroll(高级表格_表, c.scrolled ? 2 : 0);
    user::scroll_sideways(高级表格_表, c.scrolled ? 1 : 0);
    PointerTarget t = pointer_target(0, c.p);
    EXPECT_EQ(t.control, ControlRef(c.control));
    EXPECT_EQ(t.part, c.part);
    EXPECT_EQ(t.item, c.item);
    EXPECT_EQ(t.cell, c.cell);
  }
}

// The wheel walks up to what scrolls and goes as far as it can, as user::scroll does.
TEST_F(PointerTest, TheWheelScrollsWhatLiesUnderThePointerAsFarAsItGoes) {
  const struct {
    const char* what;
    ControlRef under;
    int steps;
    int list, grid, rich;  // first in view afterwards
  } cases[] = {
      {"list", 列表框_地, 3, 3, 0, 0},
      {"list past its end", 列表框_地, 1000, 4, 0, 0},
      {"list before its start", 列表框_地, -3, 0, 0, 0},
      {"list, the most a wheel gives", 列表框_地, INT_MAX, 4, 0, 0},
      {"list, the least", 列表框_地, INT_MIN, 0, 0, 0},
      {"a picture inside the grid", 图片框_格内, 2, 0, 2, 0},
      {"grid past its end", 高级表格_表, 99, 0, 4, 0},
      {"rich text", 超级编辑框_文, 10, 0, 0, 2},
      {"a label in nothing that scrolls", 标签_外, 5, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (ControlRef s : {ControlRef(列表框_地), ControlRef(高级表格_表), ControlRef(超级编辑框_文)}) user::scroll(s, 0);
    user::wheel(c.under, c.steps);
    EXPECT_EQ(first_in_view(列表框_地), c.list);
    EXPECT_EQ(first_in_view(高级表格_表), c.grid);
    EXPECT_EQ(first_in_view(超级编辑框_文), c.rich);
  }
  // A list scrolled by code stops where the wheel does: its last item in its last row.
  user::scroll(列表框_地, 99);
  EXPECT_EQ(first_in_view(列表框_地), 4);
  // What a person cannot see does not take the wheel.
  user::scroll(列表框_地, 0);
  set_visible(列表框_地, false);
  user::wheel(列表框_地, 2);
  EXPECT_EQ(control_state(列表框_地)->first_visible_item, 0);
}

// The front end reports the wheel in parts of a notch; three rows a notch, fine steps adding up.
TEST_F(PointerTest, WheelNotchesTurnIntoThreeRowsEachAndFineStepsAddUp) {
  const struct {
    const char* what;
    int from;
    std::vector<int> parts;
    int first;  // the grid's first row in view afterwards
  } cases[] = {
      {"a notch", 0, {120}, 3},
      {"a notch up", 4, {-120}, 1},
      {"eighths of a notch add up to a row", 0, {15, 15, 15}, 1},
      {"thirds of a notch, a row each", 0, {40, 40, 40}, 3},
      {"there and back is nothing", 0, {30, -30, 30}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    user::scroll(高级表格_表, c.from);
    interaction().wheel_rest = 0;
    for (int part : c.parts) user::turn_wheel(图片框_格内, part);
    EXPECT_EQ(first_in_view(高级表格_表), c.first);
  }
}

TEST_F(PointerTest, AnArrowMovesARowTheTrackAPageTheThumbWaitsForADrag) {
  const struct {
    const char* what;
    ControlRef c;
    Orientation o;
    int from;
    ScrollPart part;
    int to;
  } cases[] = {
      {"list up", 列表框_地, Orientation::vertical, 2, ScrollPart::back_arrow, 1},
      {"list down", 列表框_地, Orientation::vertical, 2, ScrollPart::forward_arrow, 3},
      {"list a page down, to its end", 列表框_地, Orientation::vertical, 3, ScrollPart::forward_page, 4},
      {"list a page up, to its start", 列表框_地, Orientation::vertical, 4, ScrollPart::back_page, 0},
      {"list's thumb", 列表框_地, Orientation::vertical, 2, ScrollPart::thumb, 2},
      {"grid a page of three rows", 高级表格_表, Orientation::vertical, 0, ScrollPart::forward_page, 3},
      {"grid up a row", 高级表格_表, Orientation::vertical, 4, ScrollPart::back_arrow, 3},
      {"grid right a column", 高级表格_表, Orientation::horizontal, 0, ScrollPart::forward_arrow, 1},
      {"grid a page of columns", 高级表格_表, Orientation::horizontal, 2, ScrollPart::back_page, 1},
      {"rich text a page keeps a line", 超级编辑框_文, Orientation::vertical, 0, ScrollPart::forward_page, 2},
      {"rich text has no sideways bar", 超级编辑框_文, Orientation::horizontal, 0, ScrollPart::forward_arrow, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    user::scroll(c.c, c.o == Orientation::vertical ? c.from : 0);
    user::scroll_sideways(c.c, c.o == Orientation::horizontal ? c.from : 0);
    user::press_scroll_bar(c.c, c.o, c.part);
    std::optional<ScrollRange> range = scroll_range(c.c, c.o);
    EXPECT_EQ(range ? range->first : first_in_view(c.c), c.to);
  }
  // Paging is the track's step, any number of times.
  user::scroll(高级表格_表, 0);
  user::page(高级表格_表, -2);
  EXPECT_EQ(first_in_view(高级表格_表), 0);
  user::page(高级表格_表, 1);
  EXPECT_EQ(first_in_view(高级表格_表), 3);
  user::page(列表框_地, INT_MAX);
  EXPECT_EQ(first_in_view(列表框_地), 4);
}

// Like the rest of the bar, the thumb is the bar's alone: the list sees no press, release or pick.
TEST_F(PointerTest, TheThumbFollowsThePointerWithinItsTrack) {
  set_focus(编辑框_字);
  for (auto [y, first] : {std::pair{1000, 4}, std::pair{-1000, 0}, std::pair{46 + 14, 2}}) {
    SCOPED_TRACE(y);
    const Rect thumb = scroll_bar(列表框_地)->thumb;
    const Point grab{100, thumb.top + thumb.height / 2};
    user::press_at(0, grab);
    user::drag_to(0, {grab.x, y});
    user::release_over(列表框_地);
    EXPECT_EQ(first_in_view(列表框_地), first);
  }
  user::press_at(0, {100, 100});  // the down arrow
  user::release_over(列表框_地);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(model().focus, ControlRef(编辑框_字));
  EXPECT_EQ(get_selected_index(列表框_地), -1);
  // On an item the press reaches the list, and its release too.
  user::press_at(0, {20, 14});
  user::release_over(列表框_地);
  EXPECT_EQ(log, (std::vector<std::string>{"list down", "list pick", "list up"}));
  EXPECT_EQ(get_selected_index(列表框_地), 3);  // the first row shows the fourth item now
}

TEST_F(PointerTest, ADoubleClickSelectsTheWordAtAByte) {
  const struct {
    const char* text;
    int byte;
    const char* word;
  } cases[] = {
      {"12 4500 kg", 4, "4500"},
      {"12 4500 kg", 0, "12"},
      {"12 4500 kg", 2, "12"},  // a space ends the word before it
      {"12 4500 kg", 10, "kg"},
      {"12 4500 kg", -5, "12"},
      {"12 4500 kg", 99, "kg"},
      {"钢梁 4500", 1, "钢梁"},  // a byte inside a character counts as its start
      {"", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.byte));
    set_control_text(编辑框_字, c.text);
    set_focus(编辑框_字);
    user::select_word(编辑框_字, c.byte);
    EXPECT_EQ(selected(编辑框_字), c.word);
  }
  // Only where the keyboard is.
  set_control_text(编辑框_字, "12 4500 kg");
  set_focus(列表框_地);
  user::select_word(编辑框_字, 4);
  EXPECT_EQ(selected(编辑框_字), "");
}

// A font whose characters are all ten pixels wide, counting the lines it lays out that still live.
struct TenPixelLine : TextLayout {
  static inline int alive = 0;
  explicit TenPixelLine(const Text& t) : text(t) { ++alive; }
  ~TenPixelLine() override { --alive; }
  TenPixelLine(const TenPixelLine&) = delete;
  TenPixelLine& operator=(const TenPixelLine&) = delete;
  int x_of(int byte) const override { return 10 * std::clamp(byte, 0, static_cast<int>(text.size())); }
  int nearest(int x) const override { return std::clamp((x + 4) / 10, 0, static_cast<int>(text.size())); }
  Text text;
};

class TenPixelFont : public PointerTest {
 protected:
  void SetUp() override {
    PointerTest::SetUp();
    set_text_measure([](ControlRef, const Text& line, int, MeasureSlot& slot) -> const TextLayout& {
      auto* last = dynamic_cast<TenPixelLine*>(slot.layout.get());
      if (!last || last->text != line) slot.layout = std::make_unique<TenPixelLine>(line);
      return *slot.layout;
    });
  }
  void TearDown() override { set_text_measure({}); }
};

// A press puts the caret where the front end's font says the point falls, and a drag selects from there.
TEST_F(TenPixelFont, APressInATextPlacesTheCaretADragSelects) {
  set_control_text(编辑框_字, "12 4500 kg");  // its characters start 3 pixels into the box, at 153
  user::press_at(0, {180, 160});
  EXPECT_EQ(model().focus, ControlRef(编辑框_字));
  EXPECT_EQ(control_state(编辑框_字)->caret, 3);
  user::drag_to(0, {210, 160});
  user::release_over(编辑框_字);
  EXPECT_EQ(selected(编辑框_字), "450");
  // After the release the pointer moving selects nothing more.
  user::drag_to(0, {250, 160});
  EXPECT_EQ(selected(编辑框_字), "450");
  user::double_click_at(0, {240, 160});
  EXPECT_EQ(selected(编辑框_字), "kg");
}

// A font in which every point of a text falls after its first byte.
struct AfterTheFirstByte : TextLayout {
  int x_of(int) const override { return 0; }
  int nearest(int) const override { return 1; }
};

// The middle and right buttons act on a text where they fall: an edit box's, or a grid's cell being
// edited; on another cell of a grid they act on the cells, and over a label the right one only brings
// the window forward.
TEST(OtherButtons, ActOnATextWhereTheyFall) {
  // clang-format off
  define_window(WindowId::main_window, {.width = 300, .height = 200, .elements = {
      {.kind = Kind::EditBox, .name = "编辑框_字", .left = 10, .top = 10, .width = 200, .height = 20},
      {.kind = Kind::Grid, .name = "高级表格_表", .left = 10, .top = 50, .width = 202, .height = 62,
       .grid = {.rows = 3, .columns = 2, .fixed_rows = 1, .row_height = 20, .column_width = 100, .editable = true}},
      {.kind = Kind::Label, .name = "标签_外", .left = 10, .top = 150, .width = 50, .height = 20},
  }});
  // clang-format on
  const Point box{60, 20}, cell{60, 80}, other_cell{160, 80}, label{30, 160};
  set_text_measure([](ControlRef, const Text&, int, MeasureSlot& slot) -> const TextLayout& {
    slot.layout = std::make_unique<AfterTheFirstByte>();
    return *slot.layout;
  });
  const ControlRef none{};
  const struct Case {
    const char* what;
    bool cell_edited;  // cell (1, 0), whose edit holds "cd"
    user::Button button;
    Point at;
    ControlRef menu, focus;            // focus `none`: where it was
    const char *box_text, *cell_text;  // the cell's edit while edited
  } cases[] = {
      {"right on the box", false, user::Button::right, box, 编辑框_字, 编辑框_字, "ab", "cd"},
      {"middle on the box", false, user::Button::middle, box, none, 编辑框_字, "aXb", "cd"},
      {"right on a cell", false, user::Button::right, cell, 高级表格_表, 高级表格_表, "ab", "cd"},
      {"middle on a cell", false, user::Button::middle, cell, none, 高级表格_表, "ab", "X"},
      {"right on the cell edit", true, user::Button::right, cell, 高级表格_表, 高级表格_表, "ab", "cd"},
      {"middle on the cell edit", true, user::Button::middle, cell, none, 高级表格_表, "ab", "cXd"},
      {"right beside the cell edit", true, user::Button::right, other_cell, 高级表格_表, 高级表格_表, "ab", "cd"},
      {"middle beside the cell edit", true, user::Button::middle, other_cell, none, 高级表格_表, "ab", "cd"},
      {"right on a label", false, user::Button::right, label, none, none, "ab", "cd"},
      {"middle on a label", false, user::Button::middle, label, none, none, "ab", "cd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto clipboard = std::make_shared<RecordingClipboard>();
    clipboard->selected = "X";
    Services services;
    services.clipboard = clipboard;
    reset_model(services);
    user::start([] { open_window(WindowId::main_window); });
    set_control_text(编辑框_字, "ab");
    set_cell_text(高级表格_表, 1, 0, "cd");
    user::activate(window_ref(WindowId::main_window));
    if (c.cell_edited) user::click_cell(高级表格_表, 1, 0, true);
    const ControlRef focus = model().focus;
    user::press_at(0, c.at, c.button);
    user::release_over(control_at(0, c.at), c.button);
    EXPECT_EQ(interaction().edit_menu.value_or(none), c.menu);
    EXPECT_EQ(model().focus, c.focus == none ? focus : c.focus);
    EXPECT_EQ(get_control_text(编辑框_字), c.box_text);
    const EditableText* edit = edited_text(高级表格_表);
    EXPECT_EQ(edit ? edit->text : get_cell_text(高级表格_表, 1, 0), c.cell_text);
  }
  set_text_measure({});
}

// A line scrolls sideways only as far as keeps the caret in view: a caret moved within the view
// leaves the text where it is, so a press lands on the character under the pointer.
TEST_F(TenPixelFont, ALineScrollsOnlyAsFarAsTheCaretNeeds) {
  set_control_text(编辑框_字, Text(100, 'x'));  // 1000 pixels in a room of 194
  set_focus(编辑框_字);
  struct Step {
    const char* what;
    int caret;
    int x0;  // where the text starts
  } steps[] = {
      {"at the start", 0, 153},
      {"at the end: the end in view", 100, 153 - (1000 - 194 + 2)},
      {"back within the view: no scroll", 90, 153 - 808},
      {"left of the view: scrolled to it", 10, 153 - 100},
      {"a little right: stays", 20, 153 - 100},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    user::set_caret(编辑框_字, s.caret);
    ASSERT_TRUE(edit_line(编辑框_字));
    EXPECT_EQ(edit_line(编辑框_字)->x0, s.x0);
    EXPECT_EQ(caret_rect(编辑框_字)->left, s.x0 + 10 * s.caret);
  }
  user::press_at(0, {153 - 100 + 256, 160});
  EXPECT_EQ(control_state(编辑框_字)->caret, 26);
  EXPECT_EQ(edit_line(编辑框_字)->x0, 153 - 100);
  // A shorter text scrolls back.
  set_control_text(编辑框_字, "12");
  EXPECT_EQ(edit_line(编辑框_字)->x0, 153);
}

// What was measured of a control's text goes with it: nothing of a closed window stays.
TEST_F(TenPixelFont, AMeasureGoesWithItsControl) {
  set_control_text(编辑框_字, Text(1000, 'x'));
  set_control_text(超级编辑框_文, "1 2 3");
  mutable_control_state(高级表格_表)->grid.editable = true;
  user::click_cell(高级表格_表, 1, 0, true);
  ASSERT_TRUE(edit_line(编辑框_字) && edit_line(高级表格_表));
  text_byte_at(超级编辑框_文, {20, 160});
  EXPECT_EQ(TenPixelLine::alive, 2);
  user::key(vk::escape);  // the cell edit ends
  EXPECT_EQ(TenPixelLine::alive, 1);
  destroy_window(WindowId::main_window);
  EXPECT_EQ(TenPixelLine::alive, 0);
}

// The grid's columns are 100 wide from x 151, so column 0's right line is drawn at x 250.
TEST_F(PointerTest, WithinThreePixelsOfAHeaderLineAPressTakesTheColumnsDivider) {
  const struct {
    const char* what;
    Point p;
    bool scrolled;  // sideways to column 1
    std::optional<int> divider;
  } cases[] = {
      {"on column 0's line", {250, 20}, false, 0},
      {"3 px left of it", {247, 20}, false, 0},
      {"3 px right of it", {253, 20}, false, 0},
      {"4 px left of it", {246, 20}, false, {}},
      {"4 px right of it", {254, 20}, false, {}},
      {"below the header", {250, 40}, false, {}},
      {"scrolled sideways, the line after column 1", {250, 20}, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    user::scroll_sideways(高级表格_表, c.scrolled ? 1 : 0);
    const PointerTarget t = pointer_target(0, c.p);
    EXPECT_EQ(t.control, ControlRef(高级表格_表));
    EXPECT_EQ(t.divider, c.divider);
    EXPECT_EQ(t.cell.has_value(), !c.divider);
    EXPECT_EQ(pointer_shape(0, c.p), c.divider ? PointerShape::column_resize : PointerShape::arrow);
  }
}

TEST_F(PointerTest, ADividerDraggedSetsItsColumnsWidthAndTheSidewaysScrollFollows) {
  const auto width = [](int col) { return control_state(高级表格_表)->grid.width_of(col); };
  set_focus(编辑框_字);
  user::press_at(0, {252, 20});
  // The arrows stay while the divider is held, wherever the pointer goes.
  EXPECT_EQ(pointer_shape(0, {20, 280}), PointerShape::column_resize);
  for (auto [x, w] : {std::pair{302, 150}, std::pair{-5000, min_column_width}, std::pair{INT_MAX, max_column_width},
                      std::pair{212, 60}}) {
    user::drag_to(0, {x, 60});
    EXPECT_EQ(width(0), w) << "dragged to " << x;
  }
  user::release_over(高级表格_表);
  EXPECT_EQ(pointer_shape(0, {20, 280}), PointerShape::arrow);
  user::drag_to(0, {400, 60});
  EXPECT_EQ(width(0), 60);
  EXPECT_EQ(width(1), 100);
  // The divider is the header's: no cell became current, the focus stayed and no handler heard it.
  EXPECT_EQ(control_state(高级表格_表)->grid.current_row, -1);
  EXPECT_EQ(model().focus, ControlRef(编辑框_字));
  // Scrolled to the last column, the others narrowed until all fit: nothing scrolls sideways any more.
  user::scroll_sideways(高级表格_表, 2);
  ASSERT_EQ(first_in_view(高级表格_表, Orientation::horizontal), 2);
  user::size_column(高级表格_表, 1, 50);
  user::size_column(高级表格_表, 2, 50);
  EXPECT_EQ(first_in_view(高级表格_表, Orientation::horizontal), 0);
  EXPECT_EQ(control_state(高级表格_表)->grid.first_visible_column, 0);
  EXPECT_FALSE(scroll_bar(高级表格_表, Orientation::horizontal));
  EXPECT_TRUE(grid_cell_in_view(高级表格_表, 1, 2));
}

TEST_F(TenPixelFont, ADoubleClickOnADividerFitsTheColumnToItsWidestText) {
  const auto width = [](int col) { return control_state(高级表格_表)->grid.width_of(col); };
  set_cell_text(高级表格_表, 0, 0, "规  格");        // 6 bytes
  set_cell_text(高级表格_表, 5, 0, "H500X200X6X8");  // 12 bytes, in a row out of view
  set_cell_text(高级表格_表, 0, 1, "材料名称材料名称");
  const struct {
    const char* what;
    int column;  // scrolled sideways to it, so that its line is drawn at x 250
    int width;
  } cases[] = {
      {"the widest text below the header", 0, 10 * 12 + fitted_column_margin},
      {"the header's text", 1, 10 * 16 + fitted_column_margin},
      {"an empty column: as narrow as a divider lets it be", 2, min_column_width},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    user::scroll_sideways(高级表格_表, c.column);
    user::double_click_at(0, {250, 20});
    EXPECT_EQ(width(c.column), c.width);
  }
  // The measure handed over decides: without one, the model's estimate.
  set_text_measure({});
  user::scroll_sideways(高级表格_表, 0);
  const Rect first = *cell_rect(高级表格_表, 0, 0);
  user::double_click_at(0, {first.left + first.width - 1, 20});
  EXPECT_EQ(width(0), text_width(高级表格_表, "H500X200X6X8") + fitted_column_margin);
  EXPECT_NE(text_width(高级表格_表, "H500X200X6X8"), 10 * 12);
}

void on_combo_pick() { log.emplace_back("pick"); }
void on_button_click() { log.emplace_back("click"); }
KV_CONTROL(main_window, 组合框_选);
KV_CONTROL(main_window, 按钮_外);

// A combo box's list opened by a press is the model's: the keys mark an item in it and Enter picks,
// a press on an item picks it, its scroll bar and the wheel scroll it, and any other press closes it
// without reaching what lies under it.
TEST(ComboBoxList, OpensByAPressAndTakesTheKeysAndPressesUntilItCloses) {
  std::vector<const char*> items;
  for (const char* i : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}) items.push_back(i), items.push_back(i);
  // clang-format off
  define_window(WindowId::main_window, {.width = 300, .height = 400, .elements = {
      {.kind = Kind::ComboBox, .name = "组合框_选", .left = 10, .top = 10, .width = 100, .height = 20,
       .items = items, .on = {.selection_changed = handler<on_combo_pick>}},
      {.kind = Kind::Button, .name = "按钮_外", .left = 10, .top = 300, .width = 60, .height = 20,
       .on = {.click = handler<on_button_click>}},
  }});
  // clang-format on
  // The list: 12 rows of 16 from y = 32 beside a scroll bar; item rows start 2 inside its frame.
  const Point box{50, 20}, outside{30, 310};
  auto row = [](int r) { return Point{40, 32 + r * list_item_height + 8}; };
  auto click = [](Point p, user::Button b = user::Button::left) {
    user::press_at(0, p, b);
    user::release_over(control_at(0, p), b);
  };
  const struct Case {
    const char* what;
    std::function<void()> act;  // after a press on the box
    bool dropped;
    int current, highlight, first;  // first: the first item in view
    std::vector<std::string> heard;
  } cases[] = {
      {"the press opens it, the current item marked", [] {}, true, 3, 3, 0, {}},
      {"keys mark an item, in view",
       [] {
         for (int i = 0; i < 12; ++i) user::key(vk::down);
       },
       true,
       3,
       15,
       4,
       {}},
      {"Enter picks it",
       [] { user::key(vk::down), user::key(vk::down), user::key(vk::enter); },
       false,
       5,
       -1,
       0,
       {"pick"}},
      {"Esc picks nothing", [] { user::key(vk::down), user::key(vk::escape); }, false, 3, -1, 0, {}},
      {"a press on an item picks it", [&] { click(row(6)); }, false, 6, -1, 0, {"pick"}},
      {"a press outside closes it, not heard by the button there",
       [&] {
         ASSERT_EQ(control_at(0, outside), ControlRef(按钮_外));
         click(outside);
       },
       false,
       3,
       -1,
       0,
       {}},
      {"so does the right button", [&] { click(outside, user::Button::right); }, false, 3, -1, 0, {}},
      {"so does a press on the box", [&] { click(box); }, false, 3, -1, 0, {}},
      {"the wheel scrolls it", [] { user::wheel(组合框_选, 100); }, true, 3, 3, 8, {}},
      {"its scroll bar too",
       [] { user::press_scroll_bar(组合框_选, Orientation::vertical, ScrollPart::forward_page); },
       true,
       3,
       3,
       8,
       {}},
      {"a press on a row scrolled into view",
       [&] { user::wheel(组合框_选, 5), click(row(0)); },
       false,
       5,
       -1,
       5,
       {"pick"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_model();
    user::start([] { open_window(WindowId::main_window); });
    user::pick(组合框_选, 3);
    click(box);
    log.clear();
    c.act();
    const ControlState& s = *control_state(组合框_选);
    EXPECT_EQ(s.dropped, c.dropped);
    EXPECT_EQ(s.current, c.current);
    EXPECT_EQ(s.highlight, c.highlight);
    EXPECT_EQ(s.first_visible_item, c.first);
    EXPECT_EQ(model().focus, ControlRef(组合框_选));
    EXPECT_EQ(log, c.heard);
  }
}

}  // namespace
}  // namespace kv
