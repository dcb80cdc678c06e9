// Where the model's parts and the characters of its texts lie in Qt's terms, and what lies under a
// point, as platform/geometry.h finds it (see paint.h).
#include "platform/qt/painting.h"

#include <QFontMetrics>
#include <algorithm>
#include <map>

#include "platform/control_keys.h"

namespace kv::qt {

namespace {

// Each edit box's text, and each grid's cell edit, as last measured.
MeasuredText& measured(ControlRef owner, const Text& text, const QFont& font, int room, bool fit) {
  static auto& lines = *new std::map<std::pair<int, int>, MeasuredText>;  // kept to the end, as the fonts are
  MeasuredText& m = lines[{owner.window, owner.control}];
  if (m.room == room && m.font == font && m.text == text) return m;
  if (m.text.capacity() > 4 * (text.size() + 1)) m.text = Text();  // a long text gone is let go
  m.text = text, m.font = font, m.room = room, m.fitted = font;
  m.ruler.measure(text, font);
  while (fit && m.fitted.pixelSize() > 9 && m.ruler.width() > room) {
    m.fitted.setPixelSize(m.fitted.pixelSize() - 1);
    m.ruler.measure(text, m.fitted);
  }
  return m;
}

EditLine edit_line(ControlRef owner, const EditableText& s, const QFont& font, QRect inner, unsigned flags) {
  MeasuredText& m = measured(owner, s.text, font, inner.width(), (flags & centred) != 0);
  int width = m.ruler.width();
  int x0 = 0;
  if (flags & right_aligned) {
    x0 = inner.right() - width;
  } else if (flags & centred) {
    x0 = inner.left() + std::max(0, (inner.width() - width) / 2);
  } else {
    // The text scrolls only as far as the caret leaving the view needs, so that a press into a
    // scrolled text does not move it under the pointer; a shorter text scrolls back.
    int caret = m.ruler.pixel(std::max(0, s.caret));
    m.scrolled = std::min({m.scrolled, std::max(0, width - inner.width() + 2), caret});
    m.scrolled = std::max(m.scrolled, caret - inner.width() + 2);
    x0 = inner.left() - m.scrolled;
  }
  return {inner, x0, m};
}

// Byte offset in the line's text nearest to x.
int caret_in_line(const EditLine& line, int x) { return line.text.ruler.nearest(x - line.x0); }

}  // namespace

EditLine edit_line(ControlRef c) {
  return edit_line(c, st(c), font_of(spec(c)), rect_of(c).adjusted(3, 1, -3, -1), spec(c).flags);
}

EditLine cell_edit_line(ControlRef grid, QRect cell) {
  return edit_line(grid, st(grid).grid.edit, font_of(spec(grid)), cell.adjusted(2, 0, -3, 0), 0);
}

QRect rect_of(ControlRef c) { return to_qrect(client_rect(c)); }

ControlRef control_at(int window, QPoint point) { return kv::control_at(window, to_point(point)); }

namespace {

// A tab's caption as the page control's font draws it.
CaptionWidth caption_width(ControlRef pages) {
  return [fm = QFontMetrics(font_of(element_spec(pages)))](const char* gbk) {
    return fm.horizontalAdvance(shown_text(gbk));
  };
}

}  // namespace

std::vector<QRect> tab_rects(ControlRef pages) {
  std::vector<QRect> out;
  for (const Rect& r : kv::tab_rects(pages, caption_width(pages))) out.push_back(to_qrect(r));
  return out;
}

int tab_at(ControlRef pages, QPoint point) { return kv::tab_at(pages, to_point(point), caption_width(pages)); }

int caret_at(ControlRef c, int x) {
  if (kind_of(c) != Kind::Grid) return caret_in_line(edit_line(c), x);
  const GridState& g = st(c).grid;
  std::optional<Rect> cell = kv::cell_rect(c, g.current_row, g.current_column);
  return g.editing && cell ? caret_in_line(cell_edit_line(c, to_qrect(*cell)), x) : 0;
}

int rich_text_caret_at(ControlRef c, QPoint point) {
  const ControlState& s = st(c);
  QRect inner = to_qrect(rich_text_lines_rect(c));
  const detail::TextLine l = rich_text_line_at(c, point.y());
  Text line = s.text.substr(static_cast<size_t>(l.begin), static_cast<size_t>(l.end - l.begin));
  QFont f = fitted(font_of(spec(c)), shown_text(line), inner.width());
  return l.begin + Ruler(line, f).nearest(point.x() - inner.left());
}

namespace {

int byte_at(ControlRef c, Point p) {
  return kind_of(c) == Kind::RichText ? rich_text_caret_at(c, QPoint(p.x, p.y)) : caret_at(c, p.x);
}
int tab_at_point(ControlRef pages, Point p) { return kv::tab_at(pages, p, caption_width(pages)); }
// A cell's text at the grid's own font, as a cell shows it with room to spare.
int text_width(ControlRef c, const Text& gbk) {
  return QFontMetrics(font_of(element_spec(c))).horizontalAdvance(shown_text(gbk));
}

}  // namespace

const user::TextPlaces& text_places() {
  static const user::TextPlaces places{byte_at, tab_at_point, text_width};
  return places;
}

namespace {

std::optional<ScrollBar> in_qt_terms(const std::optional<kv::ScrollBar>& b) {
  if (!b) return std::nullopt;
  return ScrollBar{to_qrect(b->bar), to_qrect(b->thumb)};
}

}  // namespace

std::optional<ScrollBar> scroll_bar_of(ControlRef c) { return in_qt_terms(kv::scroll_bar(c, Orientation::vertical)); }

std::optional<ScrollBar> horizontal_bar_of(ControlRef c) {
  return in_qt_terms(kv::scroll_bar(c, Orientation::horizontal));
}

std::optional<std::pair<int, int>> cell_at(ControlRef c, QPoint point) {
  std::optional<Cell> cell = kv::cell_at(c, to_point(point));
  if (!cell) return std::nullopt;
  return std::make_pair(cell->row, cell->column);
}

int list_hit(ControlRef c, QPoint point) { return kv::list_item_at(c, to_point(point)).value_or(-1); }

}  // namespace kv::qt
