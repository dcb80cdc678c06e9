#include <gtest/gtest.h>

#include <malloc.h>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/edit_box.h"
#include "platform/grids.h"
#include "platform/keys.h"
#include "platform/large_blocks.h"
#include "platform/model.h"
#include "platform/qt/front_end.h"
#include "platform/qt/paint.h"
#include "platform/text.h"
#include "platform/user.h"
#include "tests/gbk_characters.h"
#include "tests/qt/offscreen_app.h"
#include "tests/qt/resident_memory.h"

namespace kv {
namespace {

KV_CONTROL(main_window, grid);
KV_CONTROL(main_window, combo);

constexpr long mib = 1 << 20;

// The process's resident memory in bytes.
long resident() { return resident_kib() * 1024; }

// About `bytes` of UTF-8 a person might copy: numbers, units, Chinese, kerned pairs.
std::string copied(long bytes) {
  const std::string piece = "12.5 kg 钢材 T.X0 4500 ";
  std::string out;
  while (static_cast<long>(out.size()) < bytes) out += piece;
  return out;
}

// Every character GBK holds, as UTF-8, over and over to about `bytes`.
std::string every_gbk_character(long bytes) {
  const std::string once = gbk_to_utf8(test::every_gbk_character());
  std::string out;
  while (static_cast<long>(out.size()) < bytes) out += once;
  return out;
}

// A grid of thirteen rows whose cells take pastes, and a combo box with a text field below it, painted by
// the Qt front end as the program's are.
class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensure_offscreen_application();
    give_large_blocks_back();  // as the program does
    define_window(
        WindowId::main_window,
        {.caption = "memory",
         .width = 330,
         .height = 360,
         .elements = {
             {.kind = Kind::Grid,
              .name = "grid",
              .left = 10,
              .top = 10,
              .width = 300,
              .height = 300,
              .grid =
                  {.rows = 13, .columns = 2, .fixed_rows = 1, .row_height = 20, .column_width = 140, .editable = true}},
             {.kind = Kind::ComboBox,
              .name = "combo",
              .left = 10,
              .top = 325,
              .width = 300,
              .height = 20,
              .flags = editable_text}}});
    board = std::make_shared<RecordingClipboard>();
    reset_model({.clipboard = board});
    front = std::make_unique<qt::FrontEnd>();
    user::start([] { open_window(WindowId::main_window); });
    set_focus(grid);
    detail::grid_choose_cell(grid, 1, 0, false);
    // Fonts and measures in place before anything is counted.
    paste_into_edit("12.5 kg 钢材");
    user::key(vk::escape);
    paint();
  }
  void TearDown() override {
    front.reset();
    QApplication::processEvents();
  }

  QImage paint() {
    front->sync();
    QApplication::processEvents();
    QImage image(330, 360, QImage::Format_RGB32);
    QPainter p(&image);
    qt::paint_window(p, 0);
    return image;
  }
  void paste_into_edit(const std::string& utf8) {
    if (!control_state(grid)->grid.editing) user::key(vk::f2);
    board->content = utf8;
    user::key(vk::v, user::ctrl_held);
    let_go_of_clipboard();
    paint();
  }
  // The clipboard's text and its room: a string assigned an empty one keeps its room.
  void let_go_of_clipboard() { std::string().swap(board->content); }
  std::size_t edited_bytes() const { return control_state(grid)->grid.edit.text.size(); }

  std::shared_ptr<RecordingClipboard> board;
  std::unique_ptr<qt::FrontEnd> front;
};

// A cell edit costs a small multiple of its text beyond what the window held before, whatever was
// pasted before it, and gives it back when it closes.
TEST_F(MemoryTest, ACellEditCostsASmallMultipleOfItsText) {
  const struct {
    const char* what;
    std::string before;  // pasted into a cell edit and given up first
  } cases[] = {{"nothing pasted before", ""}, {"after a MiB of every GBK character", every_gbk_character(mib)}};
  const std::string a_mib = copied(mib);
  for (const auto& c : cases) {
    const long start = resident();
    if (!c.before.empty()) {
      paste_into_edit(c.before);
      user::key(vk::escape);
      paint();
    }
    for (int paste = 0; paste < 5; ++paste) paste_into_edit(a_mib);
    const long grown = resident() - start;
    ASSERT_GT(edited_bytes(), 4u * mib);
    EXPECT_LE(grown, 4 * static_cast<long>(edited_bytes()))
        << c.what << ": " << grown / 1024 << " KiB for " << edited_bytes() / 1024 << " KiB of text";
    user::key(vk::escape);
    paint();
    qt::let_fonts_go();  // as the front end does once memory has grown: the glyphs of every GBK character go
    EXPECT_LE(resident() - start, 2 * mib) << c.what << ": after the edit closed";
  }
}

// Twelve cells of a MiB each emptied by Delete cost no more than they did: their texts move into
// the record Ctrl+Z brings them back from.
TEST_F(MemoryTest, CellsEmptiedByDeleteKeepNoSecondCopy) {
  std::string rows;
  for (int row = 0; row < 12; ++row) rows += copied(mib) + "\n";
  board->content = rows;
  user::key(vk::v, user::ctrl_held);
  let_go_of_clipboard();
  paint();
  ASSERT_GT(control_state(grid)->grid.cell(12, 0).size(), 900u * 1000u);
  const long filled = resident();
  user::key(vk::a, user::ctrl_held);
  user::key(vk::del);
  paint();
  ASSERT_TRUE(control_state(grid)->grid.cell(12, 0).empty());
  EXPECT_LE(resident() - filled, 2 * mib) << "Delete, which Ctrl+Z takes back";
}

// Twelve cells of a MiB each, pasted and painted, give their memory back when the grid is cleared.
TEST_F(MemoryTest, AClearedGridGivesItsCellsMemoryBack) {
  const long before = resident();
  for (int row = 0; row < 12; ++row) board->content += copied(mib) + "\n";
  user::key(vk::v, user::ctrl_held);
  let_go_of_clipboard();
  paint();
  ASSERT_GT(control_state(grid)->grid.cell(12, 0).size(), 900u * 1000u);
  clear_grid(grid);
  paint();
  EXPECT_LE(resident() - before, 3 * mib);
}

// A long clipboard pasted into cells not being edited, as one field and as a block of two, is
// held twice at most while it goes in: read, made GBK and filtered where it lies, and moved in.
TEST_F(MemoryTest, ALongPasteIntoCellsPeaksAtTwiceItsText) {
  const std::string half = copied(4 * mib);
  const struct {
    const char* what;
    std::string text;
  } pastes[] = {{"one field", half + half}, {"two fields", half + "\t" + half}};
  for (const auto& p : pastes) {
    clear_grid(grid);
    detail::grid_choose_cell(grid, 1, 0, false);
    paint();
    board->content = p.text;
    const long before = resident();
    test::reset_peak();
    user::key(vk::v, user::ctrl_held);
    const long peak = test::status_kib("VmHWM:") * 1024 - before;
    let_go_of_clipboard();
    paint();
    ASSERT_GT(control_state(grid)->grid.cell(1, 0).size(), 3u * mib) << p.what;
    EXPECT_LE(peak, 2 * static_cast<long>(p.text.size()) + 2 * mib)
        << p.what << ": " << peak / 1024 << " KiB for " << p.text.size() / 1024 << " KiB of text";
  }
}

// A long paste into a combo box's field, painted and typed after, peaks as one into a cell's edit does:
// the field draws only what shows, as the cell does.
TEST_F(MemoryTest, ALongPasteIntoAComboFieldPeaksAsOneIntoACellEdit) {
  const std::string text = copied(8 * mib);
  // Above what was resident before the paste.
  const auto peak_of = [&](ControlRef box) {
    paint();
    board->content = text;
    const long before = resident();
    test::reset_peak();
    user::key(vk::v, user::ctrl_held);
    paint();
    user::key(vk::end);
    user::type("1");
    paint();
    const long peak = test::status_kib("VmHWM:") * 1024 - before;
    let_go_of_clipboard();
    EXPECT_GT(edited_text(box)->text.size(), 7u * mib);
    return peak;
  };
  detail::grid_choose_cell(grid, 1, 0, true);
  const long in_cell = peak_of(grid);
  user::key(vk::escape);
  set_focus(combo);
  const long in_field = peak_of(combo);
  EXPECT_LE(in_field, in_cell + 2 * mib) << in_field / 1024 << " KiB, against " << in_cell / 1024 << " KiB in the cell";
  EXPECT_LE(in_field, 4 * static_cast<long>(text.size()) + 2 * mib)
      << in_field / 1024 << " KiB for " << text.size() / 1024 << " KiB of text";
}

// The valve opens on the resident memory's growth above its lowest since the fonts last went.
TEST(GlyphValveTest, OpensOnGrowthAboveTheLowestSinceTheFontsWent) {
  constexpr long g = qt::GlyphValve::grown_kib;
  const struct {
    const char* what;
    std::optional<long> stays;                  // KiB resident once the fonts went; none: all that was
    std::vector<std::pair<long, bool>> checks;  // KiB resident, and whether the fonts are due to go
  } cases[] = {
      {"steady", {}, {{30000, false}, {30000 + g, false}, {30000, false}}},
      {"grown", {}, {{30000, false}, {30000 + g + 1, true}}},
      {"grown from the lowest", {}, {{30000, false}, {26000, false}, {26000 + g + 1, true}}},
      {"from what stayed when they went",
       30000,
       {{30000, false}, {40000, true}, {30000 + g, false}, {30000 + g + 1, true}}},
      {"nothing went back: a long text is held",
       {},
       {{30000, false}, {50000, true}, {52000, false}, {50000 + g + 1, true}}},
      {"no reading is not the lowest", {}, {{0, false}, {30000, false}, {30000 + g, false}, {0, false}}},
      {"no reading after they went", 0, {{30000, false}, {40000, true}, {40000, false}, {40000 + g, false}}},
  };
  for (const auto& c : cases) {
    qt::GlyphValve valve;
    for (const auto& [kib, due] : c.checks) {
      EXPECT_EQ(valve.due(kib), due) << c.what << ", at " << kib << " KiB";
      if (due) valve.went(c.stays.value_or(kib));
    }
  }
}

// Thousands of different ideographs drawn in a few sizes fill megabytes of Qt's glyph textures;
// they go back once the valve lets the fonts go, and the window draws the same after.
TEST_F(MemoryTest, GlyphsOfManyCharactersGoWithTheFonts) {
  const QImage drawn = paint();
  qt::GlyphValve valve;
  ASSERT_FALSE(valve.check());
  const long before = resident();
  QString ideographs;
  for (char16_t c = 0x4E00; c <= 0x9FA5; ++c) ideographs += QChar(c);
  {
    QImage image(800, 600, QImage::Format_RGB32);
    QPainter p(&image);
    for (int pixels = 10; pixels <= 12; ++pixels) {
      QFont f(QStringLiteral("WenQuanYi Micro Hei"));
      f.setPixelSize(pixels);
      p.setFont(f);
      for (qsizetype from = 0; from < ideographs.size(); from += 1000)  // each piece within the image
        p.drawText(QRect(0, 0, 800, 600), Qt::TextWrapAnywhere, ideographs.mid(from, 1000));
    }
  }
  const long filled = resident();
  ASSERT_GT(filled - before, 8 * mib) << "the glyphs were not kept: this test shows nothing";
  EXPECT_TRUE(valve.check());
  EXPECT_LE(resident() - before, 2 * mib) << (filled - before) / 1024 << " KiB were kept";
  EXPECT_EQ(paint(), drawn);
}

}  // namespace
}  // namespace kv
