/*
 * Answers the tests' questions about a control by turning Qt points into the program's points,
 * calling the program's own hit tests and scroll bar geometry, and turning the rectangles found
 * back into QRects. No state is kept between calls.
 */
#include "tests/qt/probes.h"

#include "platform/geometry.h"
#include "platform/qt/painting.h"

namespace kv::qt {

void paint_control(QPainter& p, ControlRef c) {
  p.setFont(font_of(ElementSpec{}));
  in_place(p, c, nullptr);
}

// Through the places a press is found in, so a test sees the tab a person's press reaches.
int tab_at(ControlRef pages, QPoint point) { return kv::tab_at(pages, to_point(point), font_measure()); }

// Only x matters: y is fixed at 0, so the byte is found along the box's one line.
int caret_at(ControlRef c, int x) { return text_byte_at(c, {x, 0}, font_measure()); }

// value_or(-1) turns "no item" into the -1 the header promises.
int list_hit(ControlRef c, QPoint point) { return kv::list_item_at(c, to_point(point)).value_or(-1); }

std::optional<std::pair<int, int>> cell_at(ControlRef c, QPoint point) {
  std::optional<Cell> cell = kv::cell_at(c, to_point(point));
  if (!cell) return std::nullopt;
  return std::make_pair(cell->row, cell->column);
}

namespace {

// Both the bar and its thumb are converted; no bar stays nullopt.
std::optional<ScrollBar> in_qt_terms(const std::optional<kv::ScrollBar>& b) {
  if (!b) return std::nullopt;
  return ScrollBar{to_qrect(b->bar), to_qrect(b->thumb)};
}

}  // namespace

std::optional<ScrollBar> scroll_bar_of(ControlRef c) { return in_qt_terms(kv::scroll_bar(c, Orientation::vertical)); }

std::optional<ScrollBar> horizontal_bar_of(ControlRef c) {
  return in_qt_terms(kv::scroll_bar(c, Orientation::horizontal));
}

}  // namespace kv::qt
