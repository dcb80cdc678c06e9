// Where the model's parts and the characters of its texts lie in Qt's terms, and what lies under a
// point, as platform/geometry.h finds it (see paint.h).
#include "platform/qt/painting.h"

#include <QFontMetrics>
#include <algorithm>
#include <memory>

namespace kv::qt {

namespace {

// Reuses the layout cached in the slot when the room, the fit mode, the font key and the text all
// match what it was measured for. Otherwise it measures again: a rich text line shrinks as a whole
// through fitted, and a centred edit box loses one pixel of size per pass until the ruler fits
// `room` or reaches smallest_pixels.
const TextLayout& measure(ControlRef c, const Text& text, int room, MeasureSlot& slot) {
  const QFont font = font_of(spec(c));
  const QString key = font.key();
  const bool rich = kind_of(c) == Kind::RichText;
  const bool fit = rich || (kind_of(c) == Kind::EditBox && (spec(c).flags & centred));
  // The slot may hold no layout, or a layout of another type; either way it is replaced below by a
  // fresh MeasuredLine.
  auto* m = dynamic_cast<MeasuredLine*>(slot.layout.get());
  if (m && m->room == room && m->fit == fit && m->font_key == key && m->ruler.reads(text)) return *m;
  if (!m) slot.layout = std::make_unique<MeasuredLine>(), m = static_cast<MeasuredLine*>(slot.layout.get());
  // The keys are stored before measuring so that the next call can compare against them.
  m->font_key = key, m->room = room, m->fit = fit;
  // A rich text line is drawn in the size its whole line fits in; a centred line in the one its
  // characters fit in.
  QFont f = rich ? fitted(font, shown_text(text), room) : font;
  m->ruler.measure(text, f);
  while (fit && !rich && f.pixelSize() > smallest_pixels && m->ruler.width() > room) {
    f.setPixelSize(f.pixelSize() - 1);
    m->ruler.measure(text, f);
  }
  // The final size is kept so that painted_line can rebuild the same font for painting.
  m->pixels = f.pixelSize();
  return *m;
}

}  // namespace

// The one measure handed to the model's geometry (edit_line, tab_rects), so that its layouts use
// Qt's fonts.
const TextMeasure& font_measure() {
  static const TextMeasure qt_measure = measure;
  return qt_measure;
}

std::optional<EditLine> painted_line(ControlRef c) {
  std::optional<kv::EditLine> line = kv::edit_line(c, font_measure());
  if (!line) return std::nullopt;
  // The static_cast relies on this layout being the MeasuredLine that measure builds.
  const auto& m = static_cast<const MeasuredLine&>(*line->layout);
  QFont f = font_of(spec(c));
  f.setPixelSize(m.pixels);
  return EditLine{to_qrect(line->inner), line->x0, m, f};
}

const EditableText& no_text() {
  static const EditableText none;
  return none;
}

// A grid with no edit line of its own falls back to its cell editor's rectangle, with an empty
// measured line that starts at the cell's left edge.
std::optional<EditLine> line_at_caret(ControlRef c) {
  if (std::optional<EditLine> line = painted_line(c)) return line;
  if (c.is_window() || !is_loaded(c) || kind_of(c) != Kind::Grid) return std::nullopt;
  const std::optional<Rect> cell = kv::cell_edit_rect(c);
  if (!cell) return std::nullopt;
  static const MeasuredLine nothing;
  const QRect inner = to_qrect(*cell);
  return EditLine{inner, inner.left(), nothing, font_of(spec(c))};
}

// The composition takes the place of the selection from `from` to the caret. `after` is how far
// the text behind it moves. The shift pulls the composition left to end inside the box, but never
// so far that its cursor passes the left edge. Example: inner 0..99, start 80, width 40, cursor
// 100 gives shift min(0, 98−120) = −22 and max(−22, 0−100) = −22.
ComposedLine composed_line(const EditableText& s, const EditLine& line, const ShownComposition& composing) {
  const Ruler& ruler = line.text.ruler;
  const QFontMetrics fm(line.fitted);
  const int size = static_cast<int>(s.text.size());
  const int from = std::clamp(s.caret - s.selection, 0, size), to = std::clamp(s.caret, 0, size);
  ComposedLine c;
  c.width = fm.horizontalAdvance(composing.text);
  c.after = ruler.pixel(from) + c.width - ruler.pixel(to);
  const int start = line.x0 + ruler.pixel(from);
  const int cursor = start + fm.horizontalAdvance(composing.text.left(composing.cursor));
  c.shift = std::min(0, line.inner.right() - 1 - (start + c.width));
  c.shift = std::max(c.shift, line.inner.left() - cursor);
  c.start = start + c.shift;
  c.cursor = cursor + c.shift;
  return c;
}

ShownComposition shown_composition() {
  ShownComposition at;
  at.box = model().focus;
  if (const Composition* c = composition_at_focus()) {
    at.row = c->row;
    at.column = c->column;
    at.text = from_gbk(c->text);
    // The cursor arrives as a GBK byte offset, so the prefix is converted to find its length in
    // QString characters.
    at.cursor = static_cast<int>(from_gbk(c->text.substr(0, static_cast<size_t>(c->cursor))).size());
  } else if (!at.box.is_window() && is_loaded(at.box) && kind_of(at.box) == Kind::Grid) {
    at.row = st(at.box).grid.current_row;
    at.column = st(at.box).grid.current_column;
  }
  return at;
}

// Insets the text 3 pixels on the left, 2 at the top and bottom, and 19 on the right.
QRect combo_text_rect(ControlRef combo) { return rect_of(combo).adjusted(3, 2, -19, -2); }

QFont font_at_caret(ControlRef box) {
  if (std::optional<EditLine> line = line_at_caret(box)) return line->fitted;
  return font_of(spec(box));
}

// With no composition, the model's own caret is used. Otherwise the caret is a line one pixel wide
// at the composition's cursor, or at the line's left edge.
std::optional<QRect> caret_rect(const ShownComposition& at) {
  const ControlRef c = at.box;
  if (c.is_window() || !is_loaded(c)) return std::nullopt;
  if (at.text.isEmpty()) {
    if (std::optional<Rect> caret = kv::caret_rect(c)) return to_qrect(*caret);
  }
  const std::optional<EditLine> line = line_at_caret(c);
  if (!line) return std::nullopt;
  const EditableText* s = edited_text(c);
  const int x = at.text.isEmpty() ? line->inner.left() : composed_line(s ? *s : no_text(), *line, at).cursor;
  return QRect(x, line->inner.top(), 1, line->inner.height());
}

QRect rect_of(ControlRef c) { return to_qrect(client_rect(c)); }

ControlRef control_at(int window, QPoint point) { return kv::control_at(window, to_point(point)); }

std::vector<QRect> tab_rects(ControlRef pages) {
  std::vector<QRect> out;
  for (const Rect& r : kv::tab_rects(pages, font_measure())) out.push_back(to_qrect(r));
  return out;
}

}  // namespace kv::qt
