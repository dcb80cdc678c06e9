#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/edit_box.h"
#include "platform/grids.h"
#include "platform/model.h"
#include "platform/qt/front_end.h"
#include "platform/qt/paint.h"
#include "platform/qt/ruler.h"
#include "platform/rich_text.h"
#include "platform/user.h"
#include "tests/qt/offscreen_app.h"
#include "tests/qt/pointer_events.h"

namespace kv {
namespace {

using namespace test;

KV_CONTROL(main_window, box);
KV_CONTROL(main_window, rich);
KV_CONTROL(main_window, grid);
KV_CONTROL(main_window, combo);

void define_layout() {
  define_window(
      WindowId::main_window,
      {.caption = "long texts",
       .left = 40,
       .top = 40,
       .width = 330,
       .height = 360,
       // clang-format off
                 .elements = {
                     {.kind = Kind::EditBox, .name = "box", .left = 10, .top = 10, .width = 300, .height = 20},
                     {.kind = Kind::RichText, .name = "rich", .left = 10, .top = 40, .width = 300, .height = 200},
                     {.kind = Kind::Grid, .name = "grid", .left = 10, .top = 250, .width = 300, .height = 70,
                      .grid = {.rows = 3, .columns = 2, .fixed_rows = 1, .row_height = 20, .column_width = 140,
                               .editable = true}},
                     {.kind = Kind::ComboBox, .name = "combo", .left = 10, .top = 330, .width = 300, .height = 20,
                      .flags = editable_text},
                 }});
  // clang-format on
}

// `count` characters of a text a person might paste: numbers, units, Chinese, pairs that a kerning
// font would draw closer ("T." and ".X") and "℃", which is drawn as two characters.
Text long_text(std::size_t count) {
  static const std::vector<Text> chars = [] {
    std::vector<Text> out;
    Text pattern = utf8_to_gbk("12.5 kg 钢材 T.X0 4500℃ ");
    for (std::size_t i = 0; i < pattern.size(); i += gbk_char_length(pattern, i))
      out.push_back(pattern.substr(i, gbk_char_length(pattern, i)));
    return out;
  }();
  Text out;
  for (std::size_t i = 0; i < count; ++i) out += chars[i % chars.size()];
  return out;
}

class LongTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensure_offscreen_application();
    define_layout();
    reset_model({.clipboard = board});
    front = std::make_unique<qt::FrontEnd>();
    user::start([] { open_window(WindowId::main_window); });
    front->sync();
    QApplication::processEvents();
    QWidget* window = window_titled("long texts");
    ASSERT_NE(window, nullptr);
    canvas = window->childAt(20, 20);
    ASSERT_NE(canvas, nullptr);
  }
  void TearDown() override {
    front.reset();
    QApplication::processEvents();
  }

  std::shared_ptr<RecordingClipboard> board = std::make_shared<RecordingClipboard>();
  std::unique_ptr<qt::FrontEnd> front;
  QWidget* canvas = nullptr;
};

QImage painted() {
  QImage image(330, 360, QImage::Format_RGB32);
  QPainter p(&image);
  qt::paint_window(p, 0);
  return image;
}

// Where two pictures differ inside a part of them.
QRect difference(const QImage& a, const QImage& b, QRect part) {
  QRect differs;
  for (int y = part.top(); y <= part.bottom(); ++y)
    for (int x = part.left(); x <= part.right(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) differs |= QRect(x, y, 1, 1);
  return differs;
}

// What a person sees decides where the caret goes, also in the part of a long text that is in
// view: a press on the left of a character puts the caret before it, on its right after it. Kerned
// pairs ("P." draws its point a pixel closer) and "℃" (drawn as two characters) stand just before it.
TEST_F(LongTextTest, APressOnACharacterPutsTheCaretBesideIt) {
  const Text before = utf8_to_gbk("P.P.P.P.P.P.P.P.℃℃"), mark = utf8_to_gbk("中"), blank = utf8_to_gbk("　");
  struct Case {
    const char* what;
    ControlRef c;
    Text head, tail;
    bool caret_after_mark;  // else at the end of the text
  } cases[] = {
      {"edit box, the text in view", box, "", " kg", false},
      {"edit box, scrolled to the end", box, long_text(3000), long_text(5), false},
      {"edit box, scrolled to a caret in the middle", box, long_text(3000), long_text(3000), true},
      {"rich text, a line far down", rich, long_text(3000), long_text(3000), false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const int mark_at = static_cast<int>(k.head.size() + before.size());
    auto show = [&](const Text& middle) {
      set_control_text(k.c, k.head + before + middle + k.tail);
      set_focus(k.c);
      if (k.caret_after_mark)
        user::set_caret(k.c, mark_at + 2);
      else
        user::set_caret(k.c, static_cast<int>(get_control_text(k.c).size()));
      if (kind_of(k.c) == Kind::RichText) {
        std::vector<detail::TextLine> lines = detail::rich_text_lines(k.c);
        auto line =
            std::find_if(lines.begin(), lines.end(), [&](const detail::TextLine& l) { return l.end > mark_at; });
        user::scroll(k.c, static_cast<int>(line - lines.begin()) - 3);
      }
    };
    show(blank);
    QImage without = painted();
    show(mark);
    QRect ink = difference(without, painted(), qt::rect_of(k.c));
    ASSERT_GT(ink.width(), 6);
    for (auto [x, caret] : {std::pair{ink.left() + 1, mark_at}, std::pair{ink.right() - 1, mark_at + 2}}) {
      show(mark);
      left_press(canvas, {x, ink.center().y()}), left_release(canvas, {x, ink.center().y()});
      EXPECT_EQ(control_state(k.c)->caret, caret) << "pressed at " << x << " of " << ink.left() << ".." << ink.right();
    }
  }
}

// Columns in which two pictures differ inside a part of them.
int differing_columns(const QImage& a, const QImage& b, QRect part) {
  int columns = 0;
  for (int x = part.left(); x <= part.right(); ++x)
    for (int y = part.top(); y <= part.bottom(); ++y)
      if (a.pixel(x, y) != b.pixel(x, y)) {
        ++columns;
        break;
      }
  return columns;
}

// A text scrolled to show its end stays where it is when a press puts the caret into the part in
// view, and when the caret moves within it: only the carets' columns change. A text that jumped
// would also make a drag select other characters than those the pointer crosses.
TEST_F(LongTextTest, APressIntoAScrolledTextLeavesTheTextWhereItIs) {
  set_control_text(box, long_text(3000));
  set_focus(box);
  user::set_caret(box, static_cast<int>(get_control_text(box).size()));
  const QRect r = qt::rect_of(box);
  QImage before = painted();
  for (int x : {r.center().x(), r.left() + 40}) {
    left_press(canvas, {x, r.center().y()}), left_release(canvas, {x, r.center().y()});
    QImage after = painted();
    EXPECT_LE(differing_columns(before, after, r), 4) << "pressed at " << x;
    before = after;
  }
  press_key(canvas, Qt::Key_Left);
  EXPECT_LE(differing_columns(before, painted(), r), 4) << "Left";
}

// A cell holding a long text shows what Qt shows of the whole text: its beginning in the largest
// size up to the grid's that takes it, else in the smallest, cut off with "…". Measuring only what
// can be shown changes nothing of it.
TEST_F(LongTextTest, ALongCellShowsWhatTheWholeTextWouldShow) {
  const QRect cell(11, 271, 140, 20), room = cell.adjusted(2, 0, -2, 0);
  Text ideographs;
  while (ideographs.size() < 1000) ideographs += utf8_to_gbk("钢材");
  for (const Text& text : {long_text(500), ideographs}) {
    set_cell_text(grid, 1, 0, "");
    QImage expected = painted();
    {
      const QString whole = qt::shown_text(text);
      QFont f = qt::font_of(element_spec(grid));
      while (f.pixelSize() > 9 && QFontMetrics(f).horizontalAdvance(whole) > room.width())
        f.setPixelSize(f.pixelSize() - 1);
      QPainter p(&expected);
      p.setClipRect(cell);
      p.setFont(f);
      p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                 QFontMetrics(f).elidedText(whole, Qt::ElideRight, room.width()));
    }
    set_cell_text(grid, 1, 0, text);
    EXPECT_EQ(difference(expected, painted(), cell), QRect()) << gbk_to_utf8(text.substr(0, 20));
  }
}

// A combo box's field shows what drawing its whole text shows, though it draws only the characters
// in view: from its start, cut off by its room, or scrolled to its end; and its caret there.
TEST_F(LongTextTest, AComboFieldShowsWhatItsWholeTextWould) {
  const struct {
    const char* what;
    Text text;
    bool at_end;  // the caret at the end, the text scrolled to show it; else at the start
  } cases[] = {
      {"a short text", utf8_to_gbk("地区选择 12.5 kg"), false},
      {"a long text from its start", long_text(500), false},
      {"a long text scrolled to its end", long_text(500), true},
      {"a long text of ideographs scrolled to its end", long_text(500) + utf8_to_gbk("钢材钢材钢材"), true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    set_control_text(combo, "");
    set_focus(box);
    QImage expected = painted();
    set_control_text(combo, k.text);
    if (k.at_end) {
      set_focus(combo);
      user::set_caret(combo, static_cast<int>(k.text.size()));
      const std::optional<Rect> caret = caret_rect(combo);
      ASSERT_TRUE(caret);
      const QImage image = painted();
      EXPECT_EQ(image.pixel(caret->left, caret->top + caret->height / 2), QColor(Qt::black).rgb()) << "the caret";
      set_focus(box);  // the field stays scrolled, without its caret
    }
    const std::optional<EditLine> line = edit_line(combo);
    ASSERT_TRUE(line);
    const QRect inner = qt::to_qrect(line->inner);
    ASSERT_EQ(k.at_end, line->x0 < inner.left());
    {
      QPainter p(&expected);
      p.setClipRect(inner);
      p.setFont(qt::font_of(element_spec(combo)));
      p.drawText(QRectF(line->x0, inner.top(), 1e6, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
                 qt::shown_text(k.text));
    }
    EXPECT_EQ(difference(expected, painted(), inner), QRect());
  }
}

// A text of more pairs of symbols than a font keeps the kerning of (pasted tables of every character
// there is): the font keeps no more than its ceiling, and measures as Qt does all the same.
TEST_F(LongTextTest, AFontKeepsTheKerningOfSoManyPairsAtMost) {
  const QFont font = qt::font_of(element_spec(box));
  std::vector<Text> symbols;  // of GBK's rows of signs, Greek, Cyrillic and kana, which may kern
  for (int lead = 0xA1; lead <= 0xA8; ++lead)
    for (int trail = 0xA1; trail <= 0xFE; ++trail)
      if (Text c{static_cast<char>(lead), static_cast<char>(trail)}; !gbk_to_utf8(c).empty()) symbols.push_back(c);
  Text pairs;
  for (std::size_t a = 0; a < symbols.size() && a < 280; ++a)
    for (std::size_t b = 0; b < 280 && b < symbols.size(); ++b) pairs += symbols[a] + symbols[b];
  const std::size_t ceiling = 65536;
  ASSERT_GT(pairs.size() / 4, ceiling);
  const qt::Ruler all_pairs(pairs, font);
  EXPECT_LE(qt::kerning_pairs_kept(font), ceiling);
  const Text some = pairs.substr(0, 400);
  EXPECT_EQ(qt::Ruler(some, font).width(), QFontMetrics(font).horizontalAdvance(qt::shown_text(some)));
}

// This thread's processor time: a busy machine that keeps the thread waiting adds nothing to it.
double worked_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The least of three runs: caches and the processor's clock slow some runs, a cost that grows with
// the text all of them.
double least_ms(const std::function<void()>& prepare, const std::function<void()>& action) {
  double least = 1e9;
  for (int run = 0; run < 3; ++run) {
    QApplication::processEvents();
    prepare();
    QApplication::processEvents();
    const double start = worked_ms();
    action();
    QApplication::processEvents();  // the repaint that answers it
    least = std::min(least, worked_ms() - start);
  }
  return least;
}

// A press, a drag step, a double click, End and a paint cost no more than a pass over the text:
// a click into a long text must not freeze the window. A grid's cell shows what its column has
// room for, and costs no more than that.
TEST_F(LongTextTest, PointerKeysAndPaintCostAtMostTheTextsLength) {
  struct Control {
    const char* name;
    ControlRef c;
    QPoint at, drag_to;
    std::function<void(const Text&)> set;
  } controls[] = {
      {"edit box", box, {160, 20}, {200, 20}, [](const Text& t) { set_control_text(box, t); }},
      {"rich text", rich, {160, 140}, {200, 160}, [](const Text& t) { set_control_text(rich, t); }},
      {"grid cell",
       grid,
       {80, 282},
       {120, 282},
       [](const Text& t) {
         detail::grid_end_edit(grid, false);
         for (int row : {1, 2}) set_cell_text(grid, row, 0, t), set_cell_text(grid, row, 1, t);
       }},
  };
  QImage window(330, 360, QImage::Format_RGB32);
  const QFont font = qt::font_of(element_spec(box));
  const Text short_text = long_text(20);
  for (std::size_t chars : {1000u, 32000u, 1048576u}) {
    const Text text = long_text(chars);
    // Each action is timed against the same action on a short text and a pass measuring the whole
    // text, both in this run, so that a slow machine slows the bound as it slows the action; 5 ms
    // more for what the processor's caches and clock add to one of them. A cost with the square of the length passes it
    // many times over from 32,000 characters on.
    const double pass_ms = least_ms([] {}, [&] { qt::Ruler(text, font); });
    for (const Control& c : controls) {
      Text shown;
      int change = 0;
      struct Case {
        const char* what;
        std::function<void()> prepare, action;
      } cases[] = {
          {"paint after a change", [&] { c.set(shown + (++change % 2 ? "1" : "2")); },
           [&] {
             QPainter p(&window);
             qt::paint_window(p, 0);
           }},
          {"End", [&] { press_key(canvas, Qt::Key_Home); }, [&] { press_key(canvas, Qt::Key_End); }},
          {"press", [] {}, [&] { left_press(canvas, c.at), left_release(canvas, c.at); }},
          {"drag step", [&] { left_press(canvas, c.at); }, [&] { left_drag(canvas, c.drag_to); }},
          {"double click", [] {}, [&] { left_double_click(canvas, c.at); }},
      };
      for (const Case& k : cases) {
        const auto cost = [&](const Text& t) {
          shown = t;
          c.set(t);
          left_press(canvas, c.at), left_release(canvas, c.at);
          const double ms = least_ms(k.prepare, k.action);
          left_release(canvas, c.at);
          return ms;
        };
        const double reference_ms = cost(short_text), ms = cost(text);
        EXPECT_LT(ms, 10 * (reference_ms + pass_ms) + 5)
            << c.name << ", " << k.what << ", " << chars << " characters: " << ms << " ms, against " << reference_ms
            << " ms for " << short_text.size() << " characters and " << pass_ms << " ms for measuring them all";
      }
    }
    if (HasFailure()) return;  // a cost that grows faster than the text would take hours at the next size
  }
}

// The keys a person presses in a long line, the box holding it with the caret at its end: each costs
// no more than a pass over the text, in a combo box's field as in an edit box and a cell's edit. A key
// that selects or copies all of it also hands it over to the desktop, as UTF-8, which is another pass.
TEST_F(LongTextTest, KeysInALongLineCostAtMostTheTextsLength) {
  const auto at_end = [](ControlRef c, const Text& t) {
    set_control_text(c, t);
    set_focus(c);
    user::set_caret(c, static_cast<int>(t.size()));
  };
  const struct {
    const char* name;
    std::function<void(const Text&)> hold;
  } boxes[] = {
      {"edit box", [&](const Text& t) { at_end(box, t); }},
      {"combo box's field", [&](const Text& t) { at_end(combo, t); }},
      {"cell edit",
       [](const Text& t) {
         detail::grid_end_edit(grid, false);
         set_cell_text(grid, 1, 0, t);
         set_focus(grid);
         detail::grid_choose_cell(grid, 1, 0, true);
       }},
  };
  struct Key {
    int key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text = {};
  };
  const Key ctrl_a{Qt::Key_A, Qt::ControlModifier};
  const struct {
    const char* what;
    std::vector<Key> before;  // pressed first, untimed
    Key key;
    bool hands_over = false;
  } cases[] = {
      {"typing", {}, {Qt::Key_1, Qt::NoModifier, QStringLiteral("1")}},
      {"Backspace", {}, {Qt::Key_Backspace}},
      {"Left", {}, {Qt::Key_Left}},
      {"Shift+Left", {}, {Qt::Key_Left, Qt::ShiftModifier}},
      {"Home", {}, {Qt::Key_Home}},
      {"End", {{Qt::Key_Home}}, {Qt::Key_End}},
      {"Shift+Home", {}, {Qt::Key_Home, Qt::ShiftModifier}, true},
      {"Ctrl+A", {}, ctrl_a, true},
      {"Ctrl+C", {ctrl_a}, {Qt::Key_C, Qt::ControlModifier}, true},
      {"typing over the whole text", {ctrl_a}, {Qt::Key_1, Qt::NoModifier, QStringLiteral("1")}},
  };
  const QFont font = qt::font_of(element_spec(box));
  const Text short_text = long_text(20);
  for (std::size_t chars : {1000u, 32000u, 1048576u}) {
    const Text text = long_text(chars);
    const double measure_ms = least_ms([] {}, [&] { qt::Ruler(text, font); });
    const double hand_over_ms = least_ms([] {}, [&] { gbk_to_clipboard(text); });
    for (const auto& b : boxes) {
      for (const auto& k : cases) {
        const auto cost = [&](const Text& t) {
          return least_ms(
              [&] {
                b.hold(t);
                for (const Key& before : k.before) press_key(canvas, before.key, before.modifiers, before.text);
              },
              [&] { press_key(canvas, k.key.key, k.key.modifiers, k.key.text); });
        };
        const double reference_ms = cost(short_text), ms = cost(text);
        const double pass_ms = measure_ms + (k.hands_over ? hand_over_ms : 0);
        EXPECT_LT(ms, 10 * (reference_ms + pass_ms) + 5)
            << b.name << ", " << k.what << ", " << chars << " characters: " << ms << " ms, against " << reference_ms
            << " ms for " << short_text.size() << " characters and " << pass_ms << " ms for a pass over them all";
      }
    }
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace kv
