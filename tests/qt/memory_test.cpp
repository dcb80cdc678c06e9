#include <gtest/gtest.h>

#include <malloc.h>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/grids.h"
#include "platform/keys.h"
#include "platform/large_blocks.h"
#include "platform/model.h"
#include "platform/qt/front_end.h"
#include "platform/qt/paint.h"
#include "platform/user.h"
#include "tests/qt/offscreen_app.h"
#include "tests/qt/resident_memory.h"

namespace kv {
namespace {

KV_CONTROL(main_window, grid);

constexpr long mib = 1 << 20;

// The process's resident memory in bytes.
long resident() {
  long pages = 0, in_memory = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &in_memory) != 2) in_memory = 0;
    std::fclose(f);
  }
  return in_memory * 4096;
}

// About `bytes` of UTF-8 a person might copy: numbers, units, Chinese, kerned pairs.
std::string copied(long bytes) {
  const std::string piece = "12.5 kg 钢材 T.X0 4500 ";
  std::string out;
  while (static_cast<long>(out.size()) < bytes) out += piece;
  return out;
}

// A grid of thirteen rows whose cells take pastes, painted by the Qt front end as the program's are.
class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensure_offscreen_application();
    give_large_blocks_back();  // as the program does
    define_window(WindowId::main_window, {.caption = "memory",
                                          .width = 330,
                                          .height = 330,
                                          .elements = {{.kind = Kind::Grid,
                                                        .name = "grid",
                                                        .left = 10,
                                                        .top = 10,
                                                        .width = 300,
                                                        .height = 300,
                                                        .grid = {.rows = 13,
                                                                 .columns = 2,
                                                                 .fixed_rows = 1,
                                                                 .row_height = 20,
                                                                 .column_width = 140,
                                                                 .editable = true}}}});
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

  void paint() {
    front->sync();
    QApplication::processEvents();
    QImage image(330, 330, QImage::Format_RGB32);
    QPainter p(&image);
    qt::paint_window(p, 0);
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

// A cell edit costs a small multiple of its text and gives it back when it closes.
TEST_F(MemoryTest, ACellEditCostsASmallMultipleOfItsText) {
  const std::string a_mib = copied(mib);
  const long before = resident();
  for (int paste = 0; paste < 5; ++paste) paste_into_edit(a_mib);
  const long grown = resident() - before;
  ASSERT_GT(edited_bytes(), 4u * mib);
  EXPECT_LE(grown, 4 * static_cast<long>(edited_bytes()))
      << grown / 1024 << " KiB for " << edited_bytes() / 1024 << " KiB of text";
  user::key(vk::escape);
  paint();
  EXPECT_LE(resident() - before, 2 * mib) << "after the edit closed";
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

}  // namespace
}  // namespace kv
