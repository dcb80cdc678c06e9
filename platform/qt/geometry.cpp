// Where the model's parts and the characters of its texts lie in Qt's terms, and what lies under a
// point, as platform/geometry.h finds it (see paint.h).
#include "platform/qt/painting.h"

#include <QFontMetrics>
#include <algorithm>
#include <memory>

#include "platform/control_keys.h"

namespace kv::qt {

namespace {

const TextLayout& measure(ControlRef c, const Text& text, int room, MeasureSlot& slot) {
  const QFont font = font_of(spec(c));
  const QString key = font.key();
  const bool rich = kind_of(c) == Kind::RichText;
  const bool fit = rich || (kind_of(c) == Kind::EditBox && (spec(c).flags & centred));
  auto* m = dynamic_cast<MeasuredLine*>(slot.layout.get());
  if (m && m->room == room && m->fit == fit && m->font_key == key && m->text() == text) return *m;
  if (!m) slot.layout = std::make_unique<MeasuredLine>(), m = static_cast<MeasuredLine*>(slot.layout.get());
  m->font_key = key, m->room = room, m->fit = fit;
  // A rich text line is drawn in the size its whole line fits in; a centred line in the one its
  // characters fit in.
  QFont f = rich ? fitted(font, shown_text(text), room) : font;
  m->ruler.measure(text, f);
  while (fit && !rich && f.pixelSize() > smallest_pixels && m->ruler.width() > room) {
    f.setPixelSize(f.pixelSize() - 1);
    m->ruler.measure(text, f);
  }
  m->pixels = f.pixelSize();
  return *m;
}

}  // namespace

const TextMeasure& font_measure() {
  static const TextMeasure qt_measure = measure;
  return qt_measure;
}

std::optional<EditLine> painted_line(ControlRef c) {
  std::optional<kv::EditLine> line = kv::edit_line(c, font_measure());
  if (!line) return std::nullopt;
  const auto& m = static_cast<const MeasuredLine&>(*line->layout);
  QFont f = font_of(spec(c));
  f.setPixelSize(m.pixels);
  return EditLine{to_qrect(line->inner), line->x0, m, f};
}

const EditableText& no_text() {
  static const EditableText none;
  return none;
}

std::optional<EditLine> line_at_caret(ControlRef c) {
  if (std::optional<EditLine> line = painted_line(c)) return line;
  if (c.is_window() || !is_loaded(c) || kind_of(c) != Kind::Grid) return std::nullopt;
  const GridState& g = st(c).grid;
  const std::optional<Rect> cell = kv::cell_rect(c, g.current_row, g.current_column);
  if (!cell) return std::nullopt;
  static const MeasuredLine nothing;
  const QRect inner = to_qrect(*cell).adjusted(2, 0, -3, 0);  // where kv::edit_line puts the cell's edit
  return EditLine{inner, inner.left(), nothing, font_of(spec(c))};
}

ComposedLine composed_line(const EditableText& s, const EditLine& line, const Composition& composing) {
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

QRect combo_text_rect(ControlRef combo) { return rect_of(combo).adjusted(3, 2, -19, -2); }

QFont font_at_caret(ControlRef box) {
  if (std::optional<EditLine> line = line_at_caret(box)) return line->fitted;
  return font_of(spec(box));
}

std::optional<QRect> caret_rect(const Composition& at) {
  const ControlRef c = at.box;
  if (c.is_window() || !is_loaded(c)) return std::nullopt;
  if (kind_of(c) == Kind::ComboBox) {
    const ControlState& s = st(c);
    const QRect text = combo_text_rect(c);
    const QFontMetrics fm(font_of(spec(c)));
    const int size = static_cast<int>(s.text.size());
    const int before = at.text.isEmpty() ? std::clamp(s.caret, 0, size) : std::clamp(s.caret - s.selection, 0, size);
    const int x = text.left() + 1 + fm.horizontalAdvance(shown_text(s.text.substr(0, static_cast<size_t>(before)))) +
                  fm.horizontalAdvance(at.text.left(at.cursor));
    return QRect(x, text.top() + 1, 1, text.height() - 2);
  }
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

int caret_at(ControlRef c, int x) { return text_byte_at(c, {x, 0}, font_measure()); }

namespace {

int tab_at_point(ControlRef pages, Point p) { return kv::tab_at(pages, p, caption_width(pages)); }

// A cell's text at the grid's own font, as a cell shows it with room to spare.
int text_width(ControlRef c, const Text& gbk) {
  return QFontMetrics(font_of(element_spec(c))).horizontalAdvance(shown_text(gbk));
}

}  // namespace

const user::TextPlaces& text_places() {
  static const user::TextPlaces places{tab_at_point, text_width};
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
