#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/keys.h"
#include "platform/model.h"
#include "platform/qt/front_end.h"
#include "platform/qt/paint.h"
#include "platform/user.h"
#include "tests/qt/offscreen_app.h"
#include "tests/qt/pointer_events.h"
#include "tests/qt/probes.h"

namespace kv {
namespace {

using namespace test;

std::vector<std::string> chosen;
void on_open() { chosen.emplace_back("open"); }
void on_close() { chosen.emplace_back("close"); }
void on_help_item() { chosen.emplace_back("help item"); }
void on_help_button() { chosen.emplace_back("help button"); }
void on_list_or_grid() { chosen.emplace_back("list or grid"); }

void define_windows() {
  define_window(
      WindowId::main_window,
      {.caption = "main",
       .left = 60,
       .top = 70,
       .width = 300,
       .height = 200,
       // clang-format off
                 .elements = {{.kind = Kind::Menu, .name = "tray", .text = "tray", .flags = hidden},
                              {.kind = Kind::MenuItem, .name = "open", .parent = "tray", .text = "open",
                               .on = {.menu_command = handler<on_open>}},
                              {.kind = Kind::MenuItem, .name = "close", .parent = "tray", .text = "close",
                               .on = {.menu_command = handler<on_close>}},
                              {.kind = Kind::Button, .name = "plain", .left = 10, .top = 10, .width = 80, .height = 24,
                               .text = "plain"},
                              {.kind = Kind::ComboBox, .name = "combo", .left = 10, .top = 50, .width = 100,
                               .height = 20, .items = {"one", "two", "three"}},
                              {.kind = Kind::EditBox, .name = "box", .left = 10, .top = 90, .width = 200,
                               .height = 20, .text = "12 4500 kg"},
                              {.kind = Kind::ListBox, .name = "list", .left = 220, .top = 10, .width = 70, .height = 68,
                               .items = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"},
                               .on = {.click = handler<on_list_or_grid>, .left_button_down = handler<on_list_or_grid>,
                                      .left_button_up = handler<on_list_or_grid>,
                                      .selection_changed = handler<on_list_or_grid>}},
                              {.kind = Kind::Grid, .name = "grid", .left = 120, .top = 120, .width = 170, .height = 70,
                               .grid = {.rows = 22, .columns = 2, .fixed_rows = 1, .row_height = 16},
                               .on = {.click = handler<on_list_or_grid>, .left_button_down = handler<on_list_or_grid>,
                                      .left_button_up = handler<on_list_or_grid>}}}});
  // clang-format on
  define_window(WindowId::help_window, {.caption = "help",
                                        .left = 400,
                                        .top = 70,
                                        .width = 120,
                                        .height = 90,
                                        // clang-format off
                 .elements = {{.kind = Kind::Menu, .name = "file", .text = "file"},
                              {.kind = Kind::MenuItem, .name = "item", .parent = "file", .text = "item",
                               .on = {.menu_command = handler<on_help_item>}},
                              {.kind = Kind::Button, .name = "help_button", .left = 10, .top = 10, .width = 60,
                               .height = 24, .on = {.click = handler<on_help_button>}}}});
  // clang-format on
}

class FrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensure_offscreen_application();
    define_windows();
    reset_model();
    front = std::make_unique<qt::FrontEnd>();
    chosen.clear();
    user::start([] { open_window(WindowId::main_window); });
    front->sync();
  }
  void TearDown() override {
    front.reset();
    QApplication::processEvents();
  }
  std::unique_ptr<qt::FrontEnd> front;
};

TEST_F(FrontEndTest, ModelWindowsBecomeTopLevelWindowsAtTheirPlace) {
  QWidget* main = window_titled("main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->frameGeometry(), QRect(60, 70, 300, 200));
  place_window(window_ref(WindowId::main_window), 90, 100);
  set_width(window_ref(WindowId::main_window), 250);
  front->sync();
  EXPECT_EQ(main->frameGeometry(), QRect(90, 100, 250, 200));
}

// What the window shows on the screen, as last painted.
QImage on_screen(QWidget* top, QRect part) {
  QApplication::processEvents();
  return top->screen()->grabWindow(top->winId()).toImage().copy(part);
}

// A button without handlers changes nothing in the model but its pressed look.
TEST_F(FrontEndTest, AButtonLooksPressedOnlyWhileTheButtonIsDown) {
  QWidget* main = window_titled("main");
  ControlRef plain = find_control(WindowId::main_window, "plain");
  QRect part(10, 10, 80, 24);
  user::press(plain);
  user::release(plain);
  front->sync();
  QImage up = on_screen(main, part);
  user::press(plain);
  front->sync();
  EXPECT_NE(on_screen(main, part), up);
  user::release(plain);
  front->sync();
  EXPECT_EQ(on_screen(main, part), up);
}

// The pointer selects in an edit box as it does everywhere else, so that typing replaces the selection.
TEST_F(FrontEndTest, DoubleClickOrDragSelectsTextThatTypingReplaces) {
  ControlRef box = find_control(WindowId::main_window, "box");
  QWidget* canvas = window_titled("main")->childAt(20, 100);
  ASSERT_NE(canvas, nullptr);
  auto x_at = [&](int byte) {  // the middle of the points that put the caret at byte
    int first = -1, last = -1;
    for (int x = 11; x < 210; ++x)
      if (qt::caret_at(box, x) == byte) last = x, first = first < 0 ? x : first;
    return (first + last) / 2;
  };
  struct Case {
    const char* how;
    int from, to;  // bytes of "12 4500 kg" the pointer goes over
    const char* after_typing_7;
  } cases[] = {
      {"double click", 4, 4, "12 7 kg"},
      {"double click", 0, 0, "7 4500 kg"},
      {"drag right", 3, 6, "12 70 kg"},
      {"drag left", 6, 3, "12 70 kg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.from));
    set_control_text(box, "12 4500 kg");
    QPoint from(x_at(c.from), 100), to(x_at(c.to), 100);
    if (c.from == c.to) {
      left_double_click(canvas, from);
    } else {
      left_press(canvas, from);
      left_drag(canvas, to);
      left_release(canvas, to);
    }
    EXPECT_EQ(model().focus, box);
    user::type("7");
    EXPECT_EQ(get_control_text(box), c.after_typing_7);
  }
}

// In the cell being edited the pointer does what it does in an edit box; the middle button
// pastes the primary selection where it falls.
TEST_F(FrontEndTest, PointerInACellEditPlacesTheCaretSelectsAndPastes) {
  auto clipboard = std::make_shared<RecordingClipboard>();
  model().services.clipboard = clipboard;
  ControlRef grid = find_control(WindowId::main_window, "grid");
  set_grid_editable(grid, true);
  set_column_width(grid, 0, 140);
  QWidget* canvas = window_titled("main")->childAt(20, 100);
  ASSERT_NE(canvas, nullptr);
  const int y = 120 + 1 + 16 + 8;  // the middle of row 1
  auto x_at = [&](int byte) {      // the middle of the points that put the caret at byte
    int first = -1, last = -1;
    for (int x = 121; x < 261; ++x)
      if (qt::caret_at(grid, x) == byte) last = x, first = first < 0 ? x : first;
    return (first + last) / 2;
  };
  enum class How { press, double_click, drag, middle_click };
  struct Case {
    How how;
    int from, to;  // bytes of "12 4500 kg" the pointer goes over
    const char* after_typing_7;
    const char* primary;  // the primary selection afterwards; "X" before
  } cases[] = {
      {How::press, 0, 0, "712 4500 kg", "X"},         {How::double_click, 4, 4, "12 7 kg", "4500"},
      {How::drag, 3, 6, "12 70 kg", "450"},           {How::drag, 6, 3, "12 70 kg", "450"},
      {How::middle_click, 2, 2, "12X7 4500 kg", "X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.how)) + " " + std::to_string(c.from));
    clipboard->selected = "X";
    set_cell_text(grid, 1, 0, "12 4500 kg");
    user::click_cell(grid, 1, 0, true);
    front->sync();
    ASSERT_TRUE(control_state(grid)->grid.editing);
    QPoint from(x_at(c.from), y), to(x_at(c.to), y);
    switch (c.how) {
      case How::press:
        left_press(canvas, from);
        left_release(canvas, from);
        break;
      case How::double_click: left_double_click(canvas, from); break;
      case How::drag:
        left_press(canvas, from);
        left_drag(canvas, to);
        left_release(canvas, to);
        break;
      case How::middle_click: middle_click(canvas, from); break;
    }
    EXPECT_EQ(clipboard->selected, c.primary);
    user::type("7");
    user::key(vk::enter);
    EXPECT_EQ(get_cell_text(grid, 1, 0), c.after_typing_7);
  }
}

// What an input method sends while a person composes, and what it commits.
void compose(QWidget* canvas, const QString& text) {
  QInputMethodEvent e(text, {{QInputMethodEvent::Cursor, static_cast<int>(text.size()), 1, {}}});
  QApplication::sendEvent(canvas, &e);
}
void commit(QWidget* canvas, const QString& text) {
  QInputMethodEvent e;
  e.setCommitString(text);
  QApplication::sendEvent(canvas, &e);
}
QRect caret_told(QWidget* canvas) { return canvas->inputMethodQuery(Qt::ImCursorRectangle).toRect(); }

// The composition shows at the caret, underlined, and the input method is told where: the model
// gets only what is committed, typed as keys type.
TEST_F(FrontEndTest, AnInputMethodComposesAtTheCaretAndCommitsAsTyping) {
  QWidget* main = window_titled("main");
  QWidget* canvas = main->childAt(20, 100);
  ASSERT_NE(canvas, nullptr);
  ControlRef box = find_control(WindowId::main_window, "box");
  const QRect box_rect(10, 90, 200, 20);
  set_focus(box);
  user::set_caret(box, 2);  // "12| 4500 kg"
  front->sync();
  EXPECT_TRUE(canvas->inputMethodQuery(Qt::ImEnabled).toBool());
  const QRect caret = caret_told(canvas);
  EXPECT_TRUE(box_rect.contains(caret)) << caret.x() << "," << caret.y();
  EXPECT_EQ(qt::caret_at(box, caret.x()), 2);
  EXPECT_EQ(canvas->inputMethodQuery(Qt::ImFont).value<QFont>().pixelSize(),
            qt::font_of(element_spec(box)).pixelSize());
  const QImage before = on_screen(main, box_rect);

  compose(canvas, "gang");
  EXPECT_EQ(get_control_text(box), "12 4500 kg");
  const QImage composed = on_screen(main, box_rect);
  const int left_of_caret = caret.x() - box_rect.left() - 1;
  EXPECT_EQ(composed.copy(0, 0, left_of_caret, 20), before.copy(0, 0, left_of_caret, 20)) << "the text before stays";
  EXPECT_NE(composed, before);
  EXPECT_GT(caret_told(canvas).x(), caret.x() + 10) << "the method's cursor is at the composition's end";

  commit(canvas, QString::fromUtf8("钢板"));
  EXPECT_EQ(get_control_text(box), qt::to_gbk(QString::fromUtf8("12钢板 4500 kg")));
  EXPECT_EQ(model().focus, box);

  // Away from the box mid-composition, the composition is dropped; the box shows what it holds.
  compose(canvas, "ban");
  set_focus(find_control(WindowId::main_window, "plain"));
  front->sync();
  EXPECT_FALSE(canvas->inputMethodQuery(Qt::ImEnabled).toBool()) << "a button takes no text";
  commit(canvas, "x");  // typed where the keys go, as keys would be
  set_focus(box);
  front->sync();
  EXPECT_EQ(get_control_text(box), qt::to_gbk(QString::fromUtf8("12钢板 4500 kg")));
  EXPECT_EQ(on_screen(main, box_rect), [&] {
    set_control_text(box, get_control_text(box));  // painted afresh from the model alone
    front->sync();
    return on_screen(main, box_rect);
  }());
}

// A key's text reaches the box as typing lets it in: the control characters Enter, Esc and a key
// without a code give are left out, what the keyboard typed otherwise goes in, Chinese included.
TEST_F(FrontEndTest, KeysTypeTheirTextWithoutControlCharacters) {
  QWidget* canvas = window_titled("main")->childAt(20, 100);
  ASSERT_NE(canvas, nullptr);
  ControlRef box = find_control(WindowId::main_window, "box");
  set_focus(box);
  user::set_caret(box, 2);  // "12| 4500 kg"
  front->sync();
  const struct {
    int key;
    QString text;
  } keys[] = {{Qt::Key_Return, "\r"},
              {Qt::Key_Escape, "\x1b"},
              {Qt::Key_unknown, "\x07"},
              {Qt::Key_X, "x"},
              {Qt::Key_unknown,
               "\t"
               "y"},
              {Qt::Key_unknown, QString::fromUtf8("钢")}};
  for (const auto& k : keys) {
    QKeyEvent e(QEvent::KeyPress, k.key, Qt::NoModifier, k.text);
    QApplication::sendEvent(canvas, &e);
  }
  EXPECT_EQ(get_control_text(box), qt::to_gbk(QString::fromUtf8("12xy钢 4500 kg")));
}

// The context-menu key reaches the model as a key: the edit menu opens just below the box's caret,
// and Esc in it closes it choosing nothing.
TEST_F(FrontEndTest, TheMenuKeyOpensTheEditMenuBelowTheCaret) {
  QWidget* canvas = window_titled("main")->childAt(20, 100);
  ASSERT_NE(canvas, nullptr);
  ControlRef box = find_control(WindowId::main_window, "box");
  set_focus(box);
  user::set_caret(box, 2);
  front->sync();
  const QRect caret = caret_told(canvas);
  press_key(canvas, Qt::Key_Menu);
  ASSERT_EQ(interaction().edit_menu, std::optional<ControlRef>(box));
  EXPECT_EQ(interaction().edit_menu_at.x, caret.x());
  EXPECT_EQ(interaction().edit_menu_at.y, caret.y() + caret.height());
  QWidget* menu = QApplication::activePopupWidget();
  ASSERT_NE(menu, nullptr);
  press_key(menu, Qt::Key_Escape);
  for (int i = 0; i < 5 && interaction().edit_menu; ++i) QApplication::processEvents();
  EXPECT_FALSE(interaction().edit_menu);
  EXPECT_EQ(get_control_text(box), "12 4500 kg");
}

// A grid's current cell composes before typing has begun its edit; a list that takes no text
// switches the input method off.
TEST_F(FrontEndTest, AGridCellComposesWhereItsEditWillStand) {
  QWidget* main = window_titled("main");
  QWidget* canvas = main->childAt(20, 100);
  ControlRef grid = find_control(WindowId::main_window, "grid");
  ControlRef combo = find_control(WindowId::main_window, "combo");
  user::click_cell(grid, 1, 0);
  front->sync();
  EXPECT_FALSE(canvas->inputMethodQuery(Qt::ImEnabled).toBool()) << "a grid that takes no typing";
  set_grid_editable(grid, true);
  front->sync();
  EXPECT_TRUE(canvas->inputMethodQuery(Qt::ImEnabled).toBool());
  const QRect cell = qt::to_qrect(*cell_rect(grid, 1, 0));
  EXPECT_TRUE(cell.contains(caret_told(canvas)));
  const QImage before = on_screen(main, cell);
  compose(canvas, "gang");
  EXPECT_NE(on_screen(main, cell), before);
  EXPECT_FALSE(control_state(grid)->grid.editing);
  commit(canvas, QString::fromUtf8("钢"));
  EXPECT_EQ(control_state(grid)->grid.edit.text, qt::to_gbk(QString::fromUtf8("钢")));
  set_focus(combo);
  front->sync();
  EXPECT_FALSE(canvas->inputMethodQuery(Qt::ImEnabled).toBool()) << "a combo box without a text field";
}

// The thumb is the scroll bar's alone, as the rest of the bar is: the list or
// grid scrolls to where it is dragged and sees no press, click or selection.
TEST_F(FrontEndTest, DraggingTheThumbScrollsTheListOrGrid) {
  QWidget* canvas = window_titled("main")->childAt(20, 100);
  ASSERT_NE(canvas, nullptr);
  ControlRef list = find_control(WindowId::main_window, "list");
  ControlRef grid = find_control(WindowId::main_window, "grid");
  auto first_visible = [](ControlRef c) {
    return kind_of(c) == Kind::Grid ? control_state(c)->grid.first_visible_row : control_state(c)->first_visible_item;
  };
  enum class To { far_below, far_above, bar_middle, nowhere };
  struct Case {
    const char* what;
    ControlRef c;
    To to;
    int first_visible;
  } cases[] = {
      {"list to the bottom, past the window", list, To::far_below, 6},  // 10 items, 4 in view
      {"list back to the top", list, To::far_above, 0},
      {"grid halfway", grid, To::bar_middle, 9},  // 21 rows under the fixed one, 3 in view
      {"grid thumb pressed, not moved", grid, To::nowhere, 9},
  };
  ControlRef focus = model().focus;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<qt::ScrollBar> bar = qt::scroll_bar_of(c.c);
    ASSERT_TRUE(bar.has_value());
    QPoint grab = bar->thumb.center(), to = grab;
    switch (c.to) {
      case To::far_below: to.setY(400); break;
      case To::far_above: to.setY(-100); break;
      case To::bar_middle: to.setY(bar->bar.center().y()); break;
      case To::nowhere: break;
    }
    left_press(canvas, grab);
    if (c.to != To::nowhere) {
      left_drag(canvas, (grab + to) / 2);
      left_drag(canvas, to);
    }
    left_release(canvas, to);
    EXPECT_EQ(first_visible(c.c), c.first_visible);
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(model().focus, focus);
  }
  EXPECT_EQ(get_selected_index(list), -1);
  // Scrolled to the bottom, the list shows its last item in its last row.
  left_press(canvas, qt::scroll_bar_of(list)->thumb.center());
  left_drag(canvas, QPoint(280, 400));
  left_release(canvas, QPoint(280, 400));
  QRect r = qt::rect_of(list);
  EXPECT_EQ(qt::list_hit(list, QPoint(r.left() + 10, r.bottom() - 8)), 9);
}

// On the horizontal bar an arrow moves one column, the track a page of them and the thumb goes
// where it is dragged, the grid seeing none of it; a click then reaches the column shown there.
TEST_F(FrontEndTest, TheHorizontalBarScrollsTheGridSideways) {
  QWidget* canvas = window_titled("main")->childAt(20, 100);
  ASSERT_NE(canvas, nullptr);
  ControlRef grid = find_control(WindowId::main_window, "grid");
  set_column_count(grid, 5);  // 5 x 64 beside the vertical bar's 152: two in view, the last three at the end
  auto bar = [&] { return qt::horizontal_bar_of(grid).value(); };
  auto first = [&] { return grid_view(grid).first_column; };
  ASSERT_TRUE(qt::horizontal_bar_of(grid).has_value());
  auto press_at = [&](QPoint at) {
    left_press(canvas, at);
    left_release(canvas, at);
  };
  const int y = bar().bar.center().y();
  ControlRef focus = model().focus;
  press_at(QPoint(bar().bar.right() - 4, y));
  EXPECT_EQ(first(), 1);
  press_at(QPoint(bar().thumb.right() + 3, y));
  EXPECT_EQ(first(), 3);
  press_at(QPoint(bar().bar.left() + 4, y));
  EXPECT_EQ(first(), 2);
  for (int to : {-100, 1000, 0}) {
    QPoint grab = bar().thumb.center();
    left_press(canvas, grab);
    left_drag(canvas, QPoint(to, grab.y()));
    left_release(canvas, QPoint(to, grab.y()));
    EXPECT_EQ(first(), to > 0 ? 3 : 0) << "dragged to " << to;
  }
  EXPECT_TRUE(chosen.empty());
  EXPECT_EQ(model().focus, focus);

  user::scroll_sideways(grid, 3);
  QRect r = qt::rect_of(grid);
  press_at(QPoint(r.left() + 5, r.top() + 1 + 16 + 8));
  EXPECT_EQ(control_state(grid)->grid.current_column, 3);
  EXPECT_EQ(first(), 3);
}

// The grid's cells start at x 121 and its columns are 64 wide, so column 0's right line is at x 184.
TEST_F(FrontEndTest, OverAHeaderDividerThePointerShowsTheResizeArrowsAndADragOrDoubleClickSizesTheColumn) {
  QWidget* canvas = window_titled("main")->childAt(20, 100);
  ASSERT_NE(canvas, nullptr);
  ControlRef grid = find_control(WindowId::main_window, "grid");
  auto width = [&] { return control_state(grid)->grid.width_of(0); };
  auto shape = [&] { return canvas->cursor().shape(); };
  auto hover = [&](QPoint at) { send_mouse(canvas, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); };
  const QPoint line(184, 128);
  hover(line + QPoint(3, 0));
  EXPECT_EQ(shape(), Qt::SplitHCursor);
  hover(line + QPoint(0, 20));
  EXPECT_EQ(shape(), Qt::ArrowCursor);
  left_press(canvas, line);
  left_drag(canvas, line + QPoint(30, 40));
  EXPECT_EQ(shape(), Qt::SplitHCursor);  // held, away from the line
  left_release(canvas, line + QPoint(30, 40));
  EXPECT_EQ(width(), 94);
  EXPECT_EQ(shape(), Qt::ArrowCursor);
  // The widest text as the grid's font draws it.
  set_cell_text(grid, 5, 0, "H500X200X6X8");
  left_double_click(canvas, line + QPoint(30, 0));
  EXPECT_EQ(width(),
            QFontMetrics(qt::font_of(element_spec(grid))).horizontalAdvance("H500X200X6X8") + fitted_column_margin);
  EXPECT_TRUE(chosen.empty());
  EXPECT_EQ(control_state(grid)->grid.current_row, -1);
}

// A satellite lying over the main window takes the whole click on its button.
TEST_F(FrontEndTest, ReleaseOverASatelliteAboveTheMainWindowReachesTheSatellite) {
  open_window(WindowId::help_window, WindowId::main_window);
  place_window(window_ref(WindowId::help_window), 60, 70);
  front->sync();
  QWidget* canvas = window_titled("help")->childAt(20, qt::menu_bar_height + 20);
  ASSERT_NE(canvas, nullptr);
  left_press(canvas, QPoint(20, 20));
  left_release(canvas, QPoint(20, 20));
  EXPECT_EQ(chosen, std::vector<std::string>{"help button"});
}

// An open drop-down list closes on Esc or on a press outside it, choosing nothing.
TEST_F(FrontEndTest, DropDownListClosesWithoutAChoice) {
  QWidget* main = window_titled("main");
  ControlRef combo = find_control(WindowId::main_window, "combo");
  for (bool by_escape : {true, false}) {
    SCOPED_TRACE(by_escape ? "Esc" : "press outside");
    left_press(main->childAt(20, 60), QPoint(20, 60));
    QWidget* list = QApplication::activePopupWidget();
    ASSERT_NE(list, nullptr);
    if (by_escape) {
      press_key(list, Qt::Key_Escape);
    } else {
      left_press(list, QPoint(-10, list->height() + 10));
    }
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(get_selected_index(combo), -1);
  }
}

TEST_F(FrontEndTest, SatellitesStayAboveTheirOwner) {
  open_window(WindowId::help_window, WindowId::main_window);
  front->sync();
  QWidget* main = window_titled("main");
  QWidget* help = window_titled("help");
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->windowHandle()->transientParent(), main->windowHandle());
  destroy_window(WindowId::help_window);
  front->sync();
  QApplication::processEvents();
  EXPECT_EQ(window_titled("help"), nullptr);
}

// On X11 only a dialog carries WM_TRANSIENT_FOR, which keeps it above an always-on-top owner.
TEST_F(FrontEndTest, SatellitesAreDialogsOfTheirOwnerWhichStaysAWindow) {
  open_window(WindowId::help_window, WindowId::main_window);
  front->sync();
  EXPECT_EQ(window_titled("help")->windowType(), Qt::Dialog);
  EXPECT_EQ(window_titled("main")->windowType(), Qt::Window);
}

// The window manager minimises owned windows with their owner and brings them back with it.
TEST_F(FrontEndTest, SatelliteMinimisedWithItsOwnerIsNoPersonsAction) {
  open_window(WindowId::help_window, WindowId::main_window);
  front->sync();
  QWidget* main = window_titled("main");
  QWidget* help = window_titled("help");
  main->showMinimized();
  help->showMinimized();
  QApplication::processEvents();
  EXPECT_EQ(get_window_placement(window_ref(WindowId::main_window)), placement::minimised);
  EXPECT_EQ(get_window_placement(window_ref(WindowId::help_window)), placement::normal);
  main->showNormal();
  QApplication::processEvents();
  EXPECT_EQ(get_window_placement(window_ref(WindowId::main_window)), placement::normal);
  EXPECT_FALSE(help->isMinimized());
  // Minimised on its own, it is.
  help->showMinimized();
  QApplication::processEvents();
  EXPECT_EQ(get_window_placement(window_ref(WindowId::help_window)), placement::minimised);
}

TEST_F(FrontEndTest, AlwaysOnTopFollowsTheModel) {
  set_z_order(window_ref(WindowId::main_window), z_order::topmost);
  front->sync();
  QWidget* main = window_titled("main");
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->windowFlags() & Qt::WindowStaysOnTopHint);
  set_z_order(window_ref(WindowId::main_window), z_order::not_topmost);
  front->sync();
  main = window_titled("main");
  ASSERT_NE(main, nullptr);
  EXPECT_FALSE(main->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(FrontEndTest, CloseBoxDestroysTheWindowAndEndsTheProgram) {
  QWidget* main = window_titled("main");
  ASSERT_NE(main, nullptr);
  main->close();
  QApplication::processEvents();
  EXPECT_FALSE(is_loaded(WindowId::main_window));
  EXPECT_FALSE(program_running());
}

TEST_F(FrontEndTest, HiddenWindowIsHiddenAndComesBack) {
  set_visible(window_ref(WindowId::main_window), false);
  front->sync();
  EXPECT_EQ(window_titled("main"), nullptr);
  set_visible(window_ref(WindowId::main_window), true);
  front->sync();
  EXPECT_NE(window_titled("main"), nullptr);
}

// Without a notification area, hiding into the icon would strand the window.
TEST_F(FrontEndTest, WithoutANotificationAreaAMinimisedWindowStaysOnTheTaskbar) {
  show_tray_icon(window_ref(WindowId::main_window), ByteBlock{1});
  set_window_placement(window_ref(WindowId::main_window), placement::minimised);
  set_visible(window_ref(WindowId::main_window), false);
  front->sync();
  QWidget* main = window_titled("main");
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->isMinimized());
}

// The pop-up menu hangs with its right edge and top where the model puts them.
TEST_F(FrontEndTest, PopupMenuChoiceReachesTheItem) {
  user::cursor(500, 400);
  show_tray_menu(window_ref(WindowId::main_window), find_control(WindowId::main_window, "tray"));
  front->sync();
  QApplication::processEvents();
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->geometry().right() + 1, 495);
  EXPECT_EQ(popup->geometry().top(), 395);
  press_key(popup, Qt::Key_Down);
  press_key(popup, Qt::Key_Down);
  press_key(popup, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(chosen, std::vector<std::string>{"close"});
  EXPECT_FALSE(model().popup.has_value());
}

TEST_F(FrontEndTest, DismissedPopupMenuChoosesNothing) {
  show_tray_menu(window_ref(WindowId::main_window), find_control(WindowId::main_window, "tray"));
  front->sync();
  QApplication::processEvents();
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr);
  press_key(popup, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(chosen.empty());
  EXPECT_FALSE(model().popup.has_value());
}

TEST_F(FrontEndTest, MenuBarShowsTheWindowsMenusAndChoosesItems) {
  open_window(WindowId::help_window, WindowId::main_window);
  front->sync();
  QWidget* help = window_titled("help");
  ASSERT_NE(help, nullptr);
  QMenuBar* bar = help->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  ASSERT_EQ(bar->actions().size(), 1);
  EXPECT_EQ(bar->actions()[0]->text(), "file");
  bar->actions()[0]->menu()->actions()[0]->trigger();
  EXPECT_EQ(chosen, std::vector<std::string>{"help item"});
  // The hidden pop-up menu of the main window is no menu bar.
  const QMenuBar* main_bar = window_titled("main")->findChild<QMenuBar*>();
  EXPECT_TRUE(main_bar == nullptr || !main_bar->isVisible());
  EXPECT_EQ(help->frameGeometry().size(), QSize(120, 90));
}

// main destroys the application after the run: the services' threads and Qt objects must be gone by then.
TEST(RunProgramTest, TheServicesGoBeforeTheRunEnds) {
  test::ensure_offscreen_application();
  define_windows();
  struct Sound : RecordingSound {
    explicit Sound(bool& gone) : gone_(gone) {}
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
    ~Sound() override { gone_ = true; }
    bool& gone_;
  };
  bool gone = false;
  reset_model(Services{.sound = std::make_shared<Sound>(gone)});
  const QFont font = QApplication::font();
  EXPECT_EQ(qt::run_program([] { exit_program(3); }), 3);
  QApplication::setFont(font);  // as the other tests paint
  EXPECT_TRUE(gone);
}

}  // namespace
}  // namespace kv
