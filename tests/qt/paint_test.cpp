#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "platform/keys.h"
#include "platform/model.h"
#include "platform/qt/keys.h"
#include "platform/qt/paint.h"
#include "platform/qt/snapshot.h"
#include "platform/user.h"
#include "tests/qt/offscreen_app.h"
#include "tests/qt/probes.h"

namespace kv {
namespace {

KV_CONTROL(main_window, label_red);
KV_CONTROL(main_window, label_page_2);
KV_CONTROL(main_window, picture_0);
KV_CONTROL(main_window, picture_1);
KV_CONTROL(main_window, picture_2);
KV_CONTROL(main_window, grid);
KV_CONTROL(main_window, pages);
KV_CONTROL(main_window, button_top);
KV_CONTROL(main_window, button_under);
KV_CONTROL(main_window, edit_text);
KV_CONTROL(main_window, edit_centred);
KV_CONTROL(main_window, caption_on_edge);
KV_CONTROL(main_window, hint_over_grid);
KV_CONTROL(main_window, caption_under_box);
KV_CONTROL(main_window, box_over_caption);

// A solid picture of one colour, PNG-encoded as a layout would carry it.
ByteBlock solid_png(QColor colour, QSize size = {10, 10}) {
  QImage img(size, QImage::Format_ARGB32);
  img.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  return ByteBlock(bytes.begin(), bytes.end());
}

// Model texts are GBK; this file is compiled as UTF-8 because Qt's headers need it.
const std::string tab_one = utf8_to_gbk("一页");
const std::string tab_two = utf8_to_gbk("二页");
const std::string edit_text_gbk = utf8_to_gbk("ab中");
const std::string remark_gbk = utf8_to_gbk("备注");

void define_layout() {
  define_window(
      WindowId::main_window,
      {.caption = "test",
       .width = 320,
       .height = 240,
       // clang-format off
                 .elements = {
                     {.kind = Kind::Label, .name = "label_red", .left = 10, .top = 10, .width = 50, .height = 20, .back = 0x0000FF},
                     {.kind = Kind::PictureBox, .name = "picture_0", .left = 70, .top = 10, .width = 40, .height = 20, .display_mode = 0},
                     {.kind = Kind::PictureBox, .name = "picture_1", .left = 120, .top = 10, .width = 40, .height = 20, .display_mode = 1},
                     {.kind = Kind::PictureBox, .name = "picture_2", .left = 170, .top = 10, .width = 40, .height = 20, .display_mode = 2},
                     {.kind = Kind::Grid, .name = "grid", .left = 10, .top = 40, .width = 200, .height = 80,
                      .grid = {.rows = 3, .columns = 2, .fixed_rows = 1, .row_height = 20, .column_widths = {60, 100}}},
                     {.kind = Kind::PageControl, .name = "pages", .left = 10, .top = 130, .width = 200, .height = 100,
                      .items = {tab_one.c_str(), tab_two.c_str()}},
                     {.kind = Kind::Label, .name = "label_page_2", .parent = "pages", .page = 1, .left = 5, .top = 30,
                      .width = 30, .height = 30, .back = 0x00FF00},
                     {.kind = Kind::Button, .name = "button_under", .left = 220, .top = 40, .width = 60, .height = 30, .text = "under"},
                     {.kind = Kind::Button, .name = "button_top", .left = 240, .top = 50, .width = 60, .height = 30, .text = "top"},
                     {.kind = Kind::EditBox, .name = "edit_text", .left = 220, .top = 90, .width = 90, .height = 20, .text = edit_text_gbk.c_str()},
                     {.kind = Kind::EditBox, .name = "edit_centred", .left = 222, .top = 125, .width = 18, .height = 16,
                      .flags = centred | no_border, .font_size = 14},
                     {.kind = Kind::Label, .name = "label_wrapped", .left = 290, .top = 120, .width = 16, .height = 30,
                      .text = remark_gbk.c_str(), .flags = centred | word_wrap | bold, .font_size = 15},
                     {.kind = Kind::GroupBox, .name = "group_over", .left = 215, .top = 35, .width = 100, .height = 80},
                     {.kind = Kind::Frame, .name = "frame_over", .left = 215, .top = 35, .width = 100, .height = 80},
                     {.kind = Kind::Label, .name = "caption_on_edge", .left = 225, .top = 165, .width = 70, .height = 16, .text = "AB"},
                     {.kind = Kind::GroupBox, .name = "group_under", .left = 215, .top = 165, .width = 100, .height = 60},
                     {.kind = Kind::TransparentLabel, .name = "hint_over_grid", .left = 20, .top = 85, .width = 150, .height = 20, .text = "HHHHHHHHHH"},
                     {.kind = Kind::TransparentLabel, .name = "caption_under_box", .left = 225, .top = 10, .width = 80, .height = 16, .text = "HHHHHH"},
                     {.kind = Kind::EditBox, .name = "box_over_caption", .left = 220, .top = 8, .width = 90, .height = 22},
                 }});
  define_window(WindowId::help_window, {.caption = "help", .width = 100, .height = 100});
  // clang-format on
}

class QtPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensure_offscreen_application();
    define_layout();
    reset_model();
    user::start([] { open_window(WindowId::main_window); });
    dir = std::filesystem::temp_directory_path() / ("kv_qt_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  QImage snap() {
    std::string path = (dir / "main.png").string();
    EXPECT_TRUE(snapshot_window(0, path));
    QImage img(QString::fromStdString(path));
    EXPECT_EQ(img.size(), QSize(320, 240));
    return img.convertToFormat(QImage::Format_RGB32);
  }

  std::filesystem::path dir;
};

bool is(const QImage& img, int x, int y, QColor c) { return img.pixelColor(x, y) == c; }

// The bounding box of the dark pixels in a part of the window.
QRect ink(const QImage& img, QRect part) {
  QRect box;
  for (int y = part.top(); y <= part.bottom(); ++y)
    for (int x = part.left(); x <= part.right(); ++x)
      if (qGray(img.pixel(x, y)) < 160) box |= QRect(x, y, 1, 1);
  return box;
}

TEST_F(QtPaintTest, LabelBackgroundIsItsColourValue) {
  QImage img = snap();
  EXPECT_TRUE(is(img, 12, 12, QColor(255, 0, 0)));  // 0x0000FF is red: 0x00BBGGRR
  EXPECT_TRUE(is(img, 58, 28, QColor(255, 0, 0)));
  EXPECT_TRUE(is(img, 5, 5, Qt::white));
  set_background_color(label_red, 0xFF0000);
  EXPECT_TRUE(is(snap(), 12, 12, QColor(0, 0, 255)));
}

TEST_F(QtPaintTest, PictureBoxDisplayModes) {
  ByteBlock green = solid_png(QColor(0, 255, 0));
  for (Ctl box : {picture_0, picture_1, picture_2}) set_control_picture(box, green);
  QImage img = snap();
  const QColor g(0, 255, 0);
  struct Case {
    int x, y;
    bool green;
  } cases[] = {
      // mode 0: own size at the top-left corner of (70, 10)
      {71, 11, true},
      {79, 19, true},
      {85, 15, false},
      // mode 1: stretched over (120, 10) 40 x 20
      {121, 11, true},
      {158, 28, true},
      // mode 2: own size centred in (170, 10) 40 x 20: x 185..194, y 15..24
      {186, 16, true},
      {193, 23, true},
      {172, 12, false},
      {207, 27, false},
  };
  for (const Case& c : cases) EXPECT_EQ(is(img, c.x, c.y, g), c.green) << c.x << "," << c.y;
}

// Pictures far bigger than their places, two of them many megabytes at their own size: each
// decoded once, to what its place shows, however often the window paints.
TEST_F(QtPaintTest, APictureOnShowIsDecodedOnceHoweverOftenTheWindowPaints) {
  const ByteBlock tile = solid_png(QColor(0, 0, 255), {2400, 1500});
  const ByteBlock other_tile = solid_png(QColor(255, 255, 0), {1500, 1500});
  const ByteBlock skin = solid_png(QColor(0, 255, 0), {1200, 1000});
  set_background_picture(label_red, tile);  // drawn at its own size, clipped to 50 x 20
  set_control_picture(picture_0, other_tile);
  set_width(picture_1, 310);
  set_height(picture_1, 220);
  set_control_picture(picture_1, skin);  // stretched
  QImage img = snap();
  EXPECT_TRUE(is(img, 58, 28, QColor(0, 0, 255)));
  EXPECT_TRUE(is(img, 108, 28, QColor(255, 255, 0)));
  EXPECT_TRUE(is(img, 300, 200, QColor(0, 255, 0)));
  const std::uint64_t decodes = picture_cache().decodes();
  for (int i = 0; i < 3; ++i) snap();
  EXPECT_EQ(picture_cache().decodes(), decodes);
  EXPECT_EQ(cached_picture(tile, {PictureView::clipped, 50, 20})->bgra.size(), 50u * 20 * 4);
  EXPECT_EQ(picture_cache().decodes(), decodes);
}

// A picture no longer drawn, its page left or its window hidden, is let go.
TEST_F(QtPaintTest, APictureNoLongerShownIsLetGo) {
  const ByteBlock skin = solid_png(QColor(0, 255, 0), {100, 100});
  set_background_picture(label_page_2, skin);
  set_current_page(pages, 1);
  snap();
  std::weak_ptr<const Image> shown = cached_picture(skin, {PictureView::clipped, 30, 30});
  EXPECT_FALSE(shown.expired());
  set_current_page(pages, 0);
  snap();
  EXPECT_TRUE(shown.expired());

  set_control_picture(picture_1, skin);
  snap();
  shown = cached_picture(skin, {PictureView::stretched, 40, 20});
  EXPECT_FALSE(shown.expired());
  open_window(WindowId::help_window, WindowId::main_window);
  set_visible(window_ref(WindowId::main_window), false);
  EXPECT_TRUE(snapshot_window(static_cast<int>(WindowId::help_window), (dir / "help.png").string()));
  EXPECT_TRUE(shown.expired());
}

TEST_F(QtPaintTest, GridCellTextIsDrawnInItsCell) {
  auto inked = [](const QImage& img, QRect r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (qGray(img.pixel(x, y)) < 128) ++n;
    return n;
  };
  QRect second_column_row_one(10 + 1 + 60 + 3, 40 + 1 + 20 + 3, 90, 14);
  EXPECT_EQ(inked(snap(), second_column_row_one), 0);
  set_cell_text(grid, 1, 1, utf8_to_gbk("钢材 12.5"));
  EXPECT_GT(inked(snap(), second_column_row_one), 10);
}

// The cell being edited shows its selection as an edit box does, and points in the cell map to its bytes.
TEST_F(QtPaintTest, CellEditShowsItsSelection) {
  const QRect cell(10 + 1 + 60, 40 + 1 + 20, 100, 20);
  auto selected_pixels = [&](const QImage& img) {
    int n = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x) n += img.pixelColor(x, y) == QColor(0, 120, 215);
    return n;
  };
  set_grid_editable(grid, true);
  set_cell_text(grid, 1, 1, edit_text_gbk);
  user::click_cell(grid, 1, 1, true);
  EXPECT_EQ(selected_pixels(snap()), 0);
  user::key(vk::home, user::shift_held);
  EXPECT_GT(selected_pixels(snap()), 50);
  EXPECT_EQ(qt::caret_at(grid, cell.left() + 1), 0);
  EXPECT_EQ(qt::caret_at(grid, cell.right() - 1), 4);  // "ab中" ends at byte 4
}

// Texts our wider font would cut short stay whole: they are drawn smaller where needed.
TEST_F(QtPaintTest, TextsFitTheirControls) {
  // A centred box keeps its text in the middle, and whole where it would not fit ("HB" in 18 pixels).
  QRect box(222, 125, 18, 16), inner = box.adjusted(3, 1, -3, -1);
  set_control_text(edit_centred, "1");
  QRect one = ink(snap(), box);
  ASSERT_FALSE(one.isEmpty());
  EXPECT_LE(std::abs((one.left() - box.left()) - (box.right() - one.right())), 2);
  set_control_text(edit_centred, "HB");
  QRect hb = ink(snap(), box);
  EXPECT_GT(hb.left(), inner.left());
  EXPECT_LT(hb.right(), inner.right());
  // A wrapped label shows its last line whole above its bottom edge.
  QRect remark = ink(snap(), QRect(290, 120, 16, 30));
  EXPECT_GT(remark.bottom(), 120 + 15);
  EXPECT_LT(remark.bottom(), 120 + 29);
  // A grid cell keeps its whole text inside the cell.
  set_cell_text(grid, 1, 1, "H500X200X6X8X1000");
  QRect room(10 + 1 + 60 + 2, 40 + 1 + 20, 100 - 5, 20);
  QRect cell = ink(snap(), room.adjusted(0, 0, 20, 0));
  EXPECT_LT(cell.right(), room.right());
  // Temperature signs show, although our font holds them as blank glyphs.
  set_cell_text(grid, 1, 0, utf8_to_gbk("℃"));
  EXPECT_FALSE(ink(snap(), QRect(10 + 1 + 2, 40 + 1 + 20 + 2, 55, 16)).isEmpty());
}

// A text too long for its column even drawn smaller ends in "…"; one that fits has no mark.
TEST_F(QtPaintTest, GridTextCutOffByItsColumnEndsInAnEllipsis) {
  const struct {
    const char* text;
    bool marked;
  } cases[] = {
      {"H500X200X6X8", false},
      {"B12X250X1000X1", true},
      {"现场拼装", false},
      {"焊接H型钢梁现场拼装", true},
  };
  set_column_width(grid, 0, 65);  // the summary list's columns
  const QRect cell(10 + 1, 40 + 1 + 20, 65, 20);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    set_cell_text(grid, 1, 0, utf8_to_gbk(c.text));
    QImage img = snap();
    QRect text = ink(img, cell.adjusted(1, 1, -2, -1));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_LT(text.right(), cell.right() - 1);
    // The mark's dots sit low and short where a cut letter would stand full height.
    QRect end = ink(img, QRect(text.right() - 4, text.top(), 5, text.height()));
    EXPECT_EQ(end.height() <= 3, c.marked) << end.height() << " pixels high at its end";
  }
}

// Columns wider than the grid keep their widths: a horizontal bar takes the bottom and
// scrolls them, and a press finds the column that shows there.
TEST_F(QtPaintTest, ColumnsWiderThanTheGridScrollSideways) {
  EXPECT_FALSE(qt::horizontal_bar_of(grid).has_value());
  set_column_width(grid, 1, 180);
  set_cell_text(grid, 1, 1, utf8_to_gbk("钢材"));
  std::optional<qt::ScrollBar> bar = qt::horizontal_bar_of(grid);
  ASSERT_TRUE(bar.has_value());
  EXPECT_EQ(bar->bar, QRect(11, 40 + 80 - 1 - qt::scroll_bar_width, 198, qt::scroll_bar_width));
  EXPECT_FALSE(qt::scroll_bar_of(grid).has_value());  // two rows under the header still fit above it
  QImage img = snap();
  EXPECT_TRUE(is(img, bar->bar.center().x() + 40, bar->bar.center().y(), QColor(240, 240, 240)));
  EXPECT_TRUE(is(img, bar->thumb.center().x(), bar->thumb.center().y(), QColor(205, 205, 205)));
  EXPECT_EQ(qt::cell_at(grid, bar->bar.center()), std::nullopt);
  EXPECT_EQ(qt::cell_at(grid, QPoint(11 + 70, 40 + 1 + 25)), std::make_pair(1, 1));

  user::scroll_sideways(grid, 1);
  EXPECT_EQ(qt::cell_at(grid, QPoint(11 + 5, 40 + 1 + 25)), std::make_pair(1, 1));
  EXPECT_GT(qt::horizontal_bar_of(grid)->thumb.left(), bar->thumb.left());
  QRect text = ink(snap(), QRect(11, 40 + 1 + 20, 198, 20));
  ASSERT_FALSE(text.isEmpty());
  EXPECT_LT(text.left(), 11 + 10);
}

TEST_F(QtPaintTest, PageChildrenAppearOnlyOnTheirPage) {
  const QColor g(0, 255, 0);
  // Placed from the page control's own corner, below its tab row.
  QPoint inside(10 + 5 + 2, 130 + 30 + 2);
  EXPECT_FALSE(is(snap(), inside.x(), inside.y(), g));
  set_current_page(pages, 1);
  EXPECT_TRUE(is(snap(), inside.x(), inside.y(), g));
}

// A label is opaque over a group box's frame laid out after it. A transparent label keeps its place
// in layout order, for presses too: over a grid laid out before it, beneath a box laid out after it.
TEST_F(QtPaintTest, GroupBoxesLieBeneathAndTransparentLabelsKeepTheirOrder) {
  const QRect caption(225, 165, 70, 16), hint(20, 85, 150, 20), boxed(222, 10, 86, 16);
  const QImage img = snap();
  int frame_row = -1;  // the group box's top line, beside the label
  for (int y = caption.top(); y <= caption.bottom() && frame_row < 0; ++y)
    if (img.pixelColor(305, y) == QColor(160, 160, 160)) frame_row = y;
  ASSERT_GE(frame_row, 0);
  EXPECT_TRUE(is(img, caption.right() - 2, frame_row, Qt::white));
  EXPECT_EQ(qt::control_at(0, QPoint(caption.right() - 2, frame_row)), ControlRef(caption_on_edge));
  EXPECT_FALSE(ink(img, caption).isEmpty());

  EXPECT_FALSE(ink(img, hint).isEmpty());
  EXPECT_EQ(qt::control_at(0, hint.center()), ControlRef(hint_over_grid));
  EXPECT_TRUE(ink(img, boxed).isEmpty());
  EXPECT_EQ(qt::control_at(0, boxed.center()), ControlRef(box_over_caption));

  set_visible(hint_over_grid, false);
  set_visible(box_over_caption, false);
  const QImage without = snap();
  EXPECT_TRUE(ink(without, hint.adjusted(2, 0, -2, 0)).isEmpty());
  EXPECT_EQ(qt::control_at(0, hint.center()), ControlRef(grid));
  EXPECT_FALSE(ink(without, boxed).isEmpty());
  EXPECT_EQ(qt::control_at(0, boxed.center()), ControlRef(caption_under_box));
}

TEST_F(QtPaintTest, PressGoesToTheTopmostShownEnabledControl) {
  EXPECT_EQ(qt::control_at(0, QPoint(250, 60)), ControlRef(button_top));
  EXPECT_EQ(qt::control_at(0, QPoint(225, 45)), ControlRef(button_under));
  set_disabled(button_top, true);
  EXPECT_EQ(qt::control_at(0, QPoint(250, 60)), ControlRef(button_under));
  set_visible(button_under, false);
  EXPECT_TRUE(qt::control_at(0, QPoint(225, 45)).is_window());
  // Frames and group boxes drawn over a control let the press through.
  EXPECT_EQ(qt::control_at(0, QPoint(225, 100)), ControlRef(edit_text));
  EXPECT_TRUE(qt::control_at(0, QPoint(312, 112)).is_window());
  // A control on a page that is not current takes nothing.
  EXPECT_EQ(qt::control_at(0, QPoint(20, 130 + qt::tab_row_height + 10)), ControlRef(pages));
}

TEST_F(QtPaintTest, TabsAndCaretPositions) {
  std::vector<QRect> tabs = qt::tab_rects(pages);
  ASSERT_EQ(tabs.size(), 2u);
  EXPECT_EQ(qt::tab_at(pages, tabs[1].center()), 1);
  EXPECT_EQ(qt::tab_at(pages, QPoint(100, 180)), -1);
  // Caret offsets are GBK bytes: "ab中" ends at byte 4.
  EXPECT_EQ(qt::caret_at(edit_text, 221), 0);
  EXPECT_EQ(qt::caret_at(edit_text, 309), 4);
}

TEST_F(QtPaintTest, SnapshotOfAnUnloadedWindowFails) {
  EXPECT_FALSE(snapshot_window(static_cast<int>(WindowId::help_window), (dir / "x.png").string()));
}

TEST(QtKeys, VirtualKeyCodes) {
  struct Case {
    int qt_key;
    bool keypad;
    int vk;
  } cases[] = {
      {Qt::Key_A, false, 65},        {Qt::Key_Z, false, 90},        {Qt::Key_0, false, 48},
      {Qt::Key_9, false, 57},        {Qt::Key_0, true, 96},         {Qt::Key_9, true, 105},
      {Qt::Key_Asterisk, true, 106}, {Qt::Key_Plus, true, 107},     {Qt::Key_Minus, true, 109},
      {Qt::Key_Period, true, 110},   {Qt::Key_Slash, true, 111},    {Qt::Key_Minus, false, 189},
      {Qt::Key_Equal, false, 187},   {Qt::Key_Period, false, 190},  {Qt::Key_Slash, false, 191},
      {Qt::Key_Return, false, 13},   {Qt::Key_Enter, true, 13},     {Qt::Key_Escape, false, 27},
      {Qt::Key_Backspace, false, 8}, {Qt::Key_Space, false, 32},    {Qt::Key_Tab, false, 9},
      {Qt::Key_Left, false, 37},     {Qt::Key_Up, false, 38},       {Qt::Key_Right, false, 39},
      {Qt::Key_Down, false, 40},     {Qt::Key_Delete, false, 46},   {Qt::Key_Home, false, 36},
      {Qt::Key_End, false, 35},      {Qt::Key_Asterisk, false, 56}, {Qt::Key_Plus, false, 187},
  };
  for (const Case& c : cases) EXPECT_EQ(qt::virtual_key(c.qt_key, c.keypad), c.vk) << c.qt_key;
}

}  // namespace
}  // namespace kv
