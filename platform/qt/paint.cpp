// Draws the model's controls and windows with QPainter (see paint.h).
#include "platform/qt/paint.h"

#include <QFontMetrics>
#include <algorithm>
#include <limits>

#include "platform/qt/painting.h"
#include "platform/qt/ruler.h"
#include "platform/rich_text.h"

namespace kv::qt {

namespace {

const QColor face(240, 240, 240);
const QColor shadow(160, 160, 160);
const QColor dark(105, 105, 105);
const QColor grid_line(200, 200, 200);
const QColor selected_cells(204, 228, 252), unfocused_cells(228, 228, 228);
const QColor selection_back(0, 120, 215);

QColor text_color(ControlRef c, QColor normal = Qt::black) {
  if (!is_enabled(c)) return shadow;
  const ControlState& s = st(c);
  return s.fore != no_color ? color_of(s.fore) : normal;
}

// The one-pixel frame of boxes that take input.
void boxed(QPainter& p, QRect r) {
  p.setPen(shadow);
  p.drawRect(r);
}

void sunken(QPainter& p, QRect r) {
  p.setPen(shadow);
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(Qt::white);
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
}

void raised(QPainter& p, QRect r) {
  p.setPen(Qt::white);
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(dark);
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
}

// The dotted frame that shows where the keyboard is on a control without a caret.
void focus_frame(QPainter& p, ControlRef c, QRect r) {
  if (!(model().focus == c)) return;
  p.save();
  p.setPen(QPen(Qt::black, 1, Qt::DotLine));
  p.setBrush(Qt::NoBrush);
  p.drawRect(r.adjusted(2, 2, -3, -3));
  p.restore();
}

void etched(QPainter& p, QRect r) {
  p.setPen(shadow);
  p.drawRect(r.adjusted(0, 0, -1, -1));
  p.setPen(Qt::white);
  p.drawRect(r.adjusted(1, 1, 0, 0));
}

int horizontal_alignment(unsigned flags) {
  if (flags & centred) return Qt::AlignHCenter;
  if (flags & right_aligned) return Qt::AlignRight;
  return Qt::AlignLeft;
}

// One character per line, centred in the strip.
void draw_vertical(QPainter& p, QRect r, const QString& text) {
  QFontMetrics fm(p.font());
  // Lines close up, as the narrow strips need, rather than losing characters.
  int line = std::min(fm.height(), r.height() / std::max<int>(1, static_cast<int>(text.size())));
  int total = line * static_cast<int>(text.size());
  int y = r.top() + std::max(0, (r.height() - total) / 2);
  for (QChar ch : text) {
    p.drawText(QRect(r.left(), y, r.width(), line), Qt::AlignHCenter | Qt::AlignVCenter, QString(ch));
    y += line;
  }
}

void caption(QPainter& p, ControlRef c, QRect r, const Text& text, QColor color) {
  const ElementSpec& e = spec(c);
  p.setPen(color);
  QString t = shown_text(text);
  if (e.flags & vertical_text) return draw_vertical(p, r, t);
  int flags = horizontal_alignment(e.flags);
  flags |= (e.flags & word_wrap) ? (Qt::AlignTop | Qt::TextWordWrap) : Qt::AlignVCenter;
  if (e.flags & word_wrap) {
    // Wrapped lines stand taller in our font too: the last line ("注" under "备") must not drop out.
    QFont f = p.font();
    while (f.pixelSize() > smallest_pixels && QFontMetrics(f).boundingRect(r, flags, t).height() > r.height())
      f.setPixelSize(f.pixelSize() - 1);
    p.setFont(f);
  } else {
    p.setFont(fitted(p.font(), t, r.width()));
  }
  p.drawText(r, flags, t);
}

// The bar, its arrows and its thumb where the platform puts them.
void draw_scroll_bar(QPainter& p, const kv::ScrollBar& s) {
  const bool horizontal = s.orientation == Orientation::horizontal;
  p.fillRect(to_qrect(s.bar), face);
  QRect up = to_qrect(s.back_arrow), down = to_qrect(s.forward_arrow);
  for (QRect b : {up, down}) {
    p.fillRect(b, face);
    raised(p, b);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(dark);
  QPoint cu = up.center(), cd = down.center();
  if (horizontal) {
    p.drawPolygon(QPolygon({cu + QPoint(2, -4), cu + QPoint(2, 4), cu + QPoint(-2, 0)}));
    p.drawPolygon(QPolygon({cd + QPoint(-2, -4), cd + QPoint(-2, 4), cd + QPoint(2, 0)}));
  } else {
    p.drawPolygon(QPolygon({cu + QPoint(-4, 2), cu + QPoint(4, 2), cu + QPoint(0, -2)}));
    p.drawPolygon(QPolygon({cd + QPoint(-4, -2), cd + QPoint(4, -2), cd + QPoint(0, 2)}));
  }
  p.fillRect(to_qrect(s.thumb), QColor(205, 205, 205));
  raised(p, to_qrect(s.thumb));
}

void draw_scroll_bar(QPainter& p, ControlRef c, Orientation o = Orientation::vertical) {
  if (std::optional<kv::ScrollBar> bar = kv::scroll_bar(c, o)) draw_scroll_bar(p, *bar);
}

// The characters of bytes [lo, hi) of a measured line, its start at x0, that reach into the room, and
// where the first one's glyph stands: only those are shaped, so a long line costs no more to draw than
// its view.
struct InView {
  int from = 0, to = 0;
  double x = 0;
  QString text;
};
InView in_view(const Text& text, const Ruler& ruler, int x0, QRect room, int lo = 0,
               int hi = std::numeric_limits<int>::max()) {
  const auto [from, to] = ruler.bytes_between(room.left() - x0, room.right() + 1 - x0);
  InView in;
  in.from = std::max(from, lo), in.to = std::min(to, hi);
  if (in.from < in.to) {
    in.x = x0 + ruler.glyph_x(in.from);
    in.text = shown_text(text.substr(static_cast<size_t>(in.from), static_cast<size_t>(in.to - in.from)));
  }
  return in;
}

// Where the line's text is underlined, as the font puts it.
int underline_y(const QFontMetrics& fm, int baseline) { return baseline + std::max(1, fm.underlinePos()); }

// The text with a composition at its caret, underlined in place of the selection, and the caret at
// the composition's cursor.
void draw_composed_text(QPainter& p, const EditableText& s, const EditLine& line, QColor color,
                        const ShownComposition& composing) {
  const Ruler& ruler = line.text.ruler;
  const ComposedLine c = composed_line(s, line, composing);
  const QRect inner = line.inner;
  p.setFont(line.fitted);
  const QFontMetrics fm(line.fitted);
  p.save();
  p.setClipRect(inner, Qt::IntersectClip);
  const int size = static_cast<int>(s.text.size());
  const int from = std::clamp(s.caret - s.selection, 0, size), to = std::clamp(s.caret, 0, size);
  const int baseline = inner.top() + (inner.height() - fm.height()) / 2 + fm.ascent();
  // Bytes [lo, hi) of the text, its start at x0.
  auto draw_bytes = [&](int x0, int lo, int hi) {
    const InView shown = in_view(s.text, ruler, x0, inner, lo, hi);
    p.drawText(QPointF(shown.x, baseline), shown.text);
  };
  p.setPen(color);
  draw_bytes(line.x0 + c.shift, 0, from);
  draw_bytes(line.x0 + c.shift + c.after, to, size);
  p.drawText(QPointF(c.start, baseline), composing.text);
  p.drawLine(c.start, underline_y(fm, baseline), c.start + c.width - 1, underline_y(fm, baseline));
  p.setPen(Qt::black);
  p.drawLine(c.cursor, baseline - fm.ascent(), c.cursor, baseline + fm.descent());
  p.restore();
}

// The text, its selection and, where the keyboard is, the caret; or what an input method composes there.
void draw_edited_text(QPainter& p, const EditableText& s, const EditLine& line, QColor color, bool focused,
                      const ShownComposition* composing = nullptr) {
  if (composing) return draw_composed_text(p, s, line, color, *composing);
  const Ruler& ruler = line.text.ruler;
  QRect inner = line.inner;
  p.setFont(line.fitted);
  QFontMetrics fm(line.fitted);
  p.save();
  p.setClipRect(inner, Qt::IntersectClip);
  int x0 = line.x0;
  int baseline = inner.top() + (inner.height() - fm.height()) / 2 + fm.ascent();
  int sel_from = std::clamp(s.caret - s.selection, 0, static_cast<int>(s.text.size()));
  int caret = std::clamp(s.caret, 0, static_cast<int>(s.text.size()));
  auto x_of = [&](int byte) { return std::clamp(x0 + ruler.pixel(byte), inner.left() - 1, inner.right() + 1); };
  auto shown = [&](int from, int to) {
    return shown_text(s.text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
  };
  const InView in_sight = in_view(s.text, ruler, x0, inner);
  const int from = in_sight.from, to = in_sight.to;
  if (s.selection > 0 && focused) {
    QRect sel(x_of(sel_from), inner.top() + (inner.height() - fm.height()) / 2, x_of(caret) - x_of(sel_from),
              fm.height());
    p.fillRect(sel, selection_back);
  }
  p.setPen(color);
  p.drawText(QPointF(in_sight.x, baseline), in_sight.text);
  if (int a = std::max(sel_from, from), b = std::min(caret, to); s.selection > 0 && focused && a < b) {
    // The selected characters drawn again in white, from the selection's start as the box puts it.
    p.setPen(Qt::white);
    double start = x0 + ruler.pixel(sel_from) - ruler.glyph_x(sel_from);
    p.drawText(QPointF(start + ruler.glyph_x(a), baseline), shown(a, b));
  }
  if (focused) {
    int x = x_of(s.caret_left && s.selection > 0 ? sel_from : caret);
    p.setPen(Qt::black);
    p.drawLine(x, baseline - fm.ascent(), x, baseline + fm.descent());
  }
  p.restore();
}

void edit_box(QPainter& p, ControlRef c, QRect r, const ShownComposition* composing) {
  const ControlState& s = st(c);
  const ElementSpec& e = spec(c);
  p.fillRect(r, s.back != no_color ? color_of(s.back) : ((e.flags & read_only) ? face : QColor(Qt::white)));
  if (!(e.flags & no_border)) boxed(p, r.adjusted(0, 0, -1, -1));
  if (std::optional<EditLine> line = painted_line(c))
    draw_edited_text(p, s, *line, text_color(c), model().focus == c, composing);
}

// What a control without a colour of its own shows behind it: the colour of the nearest parent that
// has one, else the window's.
QColor surface_of(ControlRef c) {
  for (int parent = st(c).parent; parent >= 0; parent = st({c.window, parent}).parent)
    if (const ControlState& s = st({c.window, parent}); s.back != no_color) return color_of(s.back);
  return color_of(window_spec(c.window).back);
}

// A label is opaque, unlike a transparent one: what lies under it (a group box's frame) never crosses its text.
void label(QPainter& p, ControlRef c, QRect r) {
  const ControlState& s = st(c);
  p.fillRect(r, s.back != no_color ? color_of(s.back) : surface_of(c));
  if (!s.back_picture.empty()) draw_picture(p, r, s.back_picture, picture_mode::top_left);
  caption(p, c, r, s.text, text_color(c));
  focus_frame(p, c, r.adjusted(-2, -2, 2, 2));  // a side tab is only as wide as its characters
}

void button(QPainter& p, ControlRef c, QRect r) {
  const ControlState& s = st(c);
  if (!s.picture.empty()) {
    draw_picture(p, r, s.picture, picture_mode::stretch);
    return focus_frame(p, c, r);
  }
  bool down = interaction().pressed && *interaction().pressed == c;
  p.fillRect(r, s.back != no_color ? color_of(s.back) : face);
  QRect edge = r.adjusted(0, 0, -1, -1);
  if (down) {
    p.setPen(dark);
    p.drawRect(edge);
  } else {
    raised(p, edge);
  }
  p.setPen(text_color(c));
  p.drawText(r.translated(down ? 1 : 0, down ? 1 : 0), Qt::AlignCenter | Qt::TextWordWrap, shown_text(s.text));
  focus_frame(p, c, r);
}

void check_or_radio(QPainter& p, ControlRef c, QRect r, bool radio) {
  const ControlState& s = st(c);
  if (s.back != no_color) p.fillRect(r, color_of(s.back));
  QRect box(r.left(), r.top() + (r.height() - 13) / 2, 13, 13);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, radio);
  p.setPen(dark);
  p.setBrush(is_enabled(c) ? QColor(Qt::white) : face);
  if (radio) {
    p.drawEllipse(box.adjusted(0, 0, -1, -1));
    if (s.checked) {
      p.setBrush(Qt::black);
      p.setPen(Qt::NoPen);
      p.drawEllipse(box.adjusted(4, 4, -4, -4));
    }
  } else {
    p.drawRect(box.adjusted(0, 0, -1, -1));
    if (s.checked) {
      p.setPen(QPen(Qt::black, 2));
      p.drawPolyline(
          QPolygon({box.topLeft() + QPoint(3, 6), box.topLeft() + QPoint(5, 9), box.topLeft() + QPoint(10, 3)}));
    }
  }
  p.restore();
  p.setPen(text_color(c));
  p.drawText(r.adjusted(17, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, shown_text(s.text));
  focus_frame(p, c, r.adjusted(15, 0, 0, 0));
}

void combo_box(QPainter& p, ControlRef c, QRect r, const ShownComposition* composing) {
  const ControlState& s = st(c);
  p.fillRect(r, Qt::white);
  boxed(p, r.adjusted(0, 0, -1, -1));
  QRect arrow(r.right() - 16, r.top() + 2, 15, r.height() - 4);
  p.fillRect(arrow, face);
  raised(p, arrow.adjusted(0, 0, -1, -1));
  p.setPen(Qt::NoPen);
  p.setBrush(is_enabled(c) ? Qt::black : shadow);
  QPoint m = arrow.center();
  p.drawPolygon(QPolygon({m + QPoint(-3, -1), m + QPoint(4, -1), m + QPoint(0, 3)}));
  bool field = spec(c).flags & editable_text;
  bool focused = model().focus == c;
  QRect text = combo_text_rect(c);
  // The field is an edited line as an edit box's is: where it stands and scrolls is the model's.
  const std::optional<EditLine> line = field ? painted_line(c) : std::nullopt;
  if (composing && line) return draw_edited_text(p, s, *line, text_color(c), true, composing);
  // A text field shows its caret, the whole field highlighted while all its text is selected.
  const int size = static_cast<int>(s.text.size());
  bool marked = focused && (!field || (s.selection > 0 && s.selection == size));
  if (marked) p.fillRect(text, selection_back);
  p.save();
  if (line) p.setClipRect(text, Qt::IntersectClip);
  // Only the characters in view are shaped, as in a cell: a long text costs no more to draw than the field.
  InView shown;
  if (line) {
    shown = in_view(s.text, line->text.ruler, line->x0, text);
  } else {
    const Text& whole = !field && s.current >= 0 && s.current < static_cast<int>(s.items.size())
                            ? s.items[static_cast<size_t>(s.current)]
                            : s.text;
    shown.x = text.left() + 1;
    shown.text = shown_text(whole.substr(0, bytes_to_draw(whole, p.font(), text.width())));
  }
  // From where the piece starts to the field's edge: Qt clips it no more than the field does.
  const QRectF shown_at(shown.x, text.top(), text.right() + 1 - shown.x, text.height());
  p.setPen(marked ? QColor(Qt::white) : text_color(c));
  p.drawText(shown_at, Qt::AlignLeft | Qt::AlignVCenter, shown.text);
  if (focused && line && !marked) {
    if (s.selection > 0) {
      // Part of it selected: that part highlighted and drawn again in white over it.
      const int from = std::clamp(s.caret - s.selection, 0, size), to = std::clamp(s.caret, 0, size);
      const QRect sel(line->x0 + line->text.ruler.pixel(from), text.top(),
                      line->text.ruler.pixel(to) - line->text.ruler.pixel(from), text.height());
      p.fillRect(sel, selection_back);
      p.setClipRect(sel, Qt::IntersectClip);
      p.setPen(Qt::white);
      p.drawText(shown_at, Qt::AlignLeft | Qt::AlignVCenter, shown.text);
      p.setClipRect(text);
    }
    if (std::optional<Rect> caret = kv::caret_rect(c)) {
      p.setPen(Qt::black);
      p.drawLine(caret->left, caret->top, caret->left, caret->top + caret->height - 1);
    }
  }
  p.restore();
}

// A list's items from `first` down through `inner`, the `marked` one highlighted.
void list_items(QPainter& p, ControlRef c, QRect inner, int first, int marked) {
  const ControlState& s = st(c);
  int total = static_cast<int>(s.items.size());
  p.save();
  p.setClipRect(inner, Qt::IntersectClip);
  for (int i = first, y = inner.top(); i < total && y < inner.bottom(); ++i, y += list_item_height) {
    QRect row(inner.left(), y, inner.width(), list_item_height);
    if (i == marked) p.fillRect(row, selection_back);
    p.setPen(i == marked ? QColor(Qt::white) : text_color(c));
    p.drawText(row.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, shown_text(s.items[static_cast<size_t>(i)]));
  }
  p.restore();
}

void list_box(QPainter& p, ControlRef c, QRect r) {
  const ControlState& s = st(c);
  p.fillRect(r, s.back != no_color ? color_of(s.back) : QColor(Qt::white));
  boxed(p, r.adjusted(0, 0, -1, -1));
  list_items(p, c, to_qrect(list_items_rect(c)), s.first_visible_item, s.current);
  draw_scroll_bar(p, c);
}

void page_control(QPainter& p, ControlRef c, QRect r) {
  const ControlState& s = st(c);
  const WindowSpec& ws = window_spec(c.window);
  QRect body(r.left(), r.top() + tab_row_height - 2, r.width(), r.height() - tab_row_height + 2);
  p.fillRect(body, color_of(ws.back));
  raised(p, body.adjusted(0, 0, -1, -1));
  std::vector<QRect> tabs = qt::tab_rects(c);
  const ElementSpec& e = spec(c);
  for (size_t i = 0; i < tabs.size(); ++i) {
    bool current = static_cast<int>(i) == s.current;
    QRect t = current ? tabs[i].adjusted(-2, -2, 2, 1) : tabs[i];
    p.fillRect(t, current ? color_of(ws.back) : face);
    p.setPen(Qt::white);
    p.drawLine(t.bottomLeft(), t.topLeft());
    p.drawLine(t.topLeft(), t.topRight());
    p.setPen(dark);
    p.drawLine(t.topRight(), t.bottomRight());
    p.setPen(text_color(c));
    p.drawText(t, Qt::AlignCenter, shown_text(e.items[i]));
    if (current && model().focus == c) {
      p.setPen(QPen(Qt::black, 1, Qt::DotLine));
      p.drawRect(t.adjusted(3, 3, -4, -3));
    }
  }
}

void grid(QPainter& p, ControlRef c, QRect r, const ShownComposition* composing) {
  const ControlState& s = st(c);
  const GridState& g = s.grid;
  const GridView v = grid_view(c);
  p.fillRect(r, Qt::white);
  QRect inner = to_qrect(grid_cells_rect(c));
  p.save();
  p.setClipRect(inner, Qt::IntersectClip);
  const QFont cell_font = p.font();
  const CellRange range = g.selected();
  QFont smallest = cell_font;
  smallest.setPixelSize(std::min(cell_font.pixelSize(), smallest_pixels));
  std::vector<int> rows;
  for (int i = 0; i < g.fixed_rows && i < g.rows; ++i) rows.push_back(i);
  for (int i = g.fixed_rows + v.first_row; i < g.rows && i <= g.fixed_rows + v.first_row + v.rows_in_view; ++i)
    rows.push_back(i);
  const std::vector<int> columns = grid_columns_from_left(c);
  int y = inner.top();
  for (int row : rows) {
    if (y > inner.bottom()) break;
    int x = inner.left();
    for (int col : columns) {
      if (x > inner.right()) break;
      int w = g.width_of(col);
      QRect cell(x, y, w, g.row_height);
      bool fixed = row < g.fixed_rows || col < g.fixed_columns;
      if (fixed) {
        p.fillRect(cell, face);
        raised(p, cell.adjusted(0, 0, -1, -1));
      } else {
        p.setPen(grid_line);
        p.drawLine(cell.topRight(), cell.bottomRight());
        p.drawLine(cell.bottomLeft(), cell.bottomRight());
      }
      int a = g.alignment[static_cast<size_t>(row) * g.columns + col];
      int h = fixed                     ? Qt::AlignHCenter
              : a == cell_align::centre ? Qt::AlignHCenter
              : a == cell_align::right  ? Qt::AlignRight
                                        : Qt::AlignLeft;
      bool current = row == g.current_row && col == g.current_column;
      bool editing = current && g.editing;
      // A range of cells is shaded, its current cell left white inside its frame.
      if (!fixed && !current && !range.single() && range.contains(row, col))
        p.fillRect(cell.adjusted(0, 0, -1, -1), model().focus == c ? selected_cells : unfocused_cells);
      // A composition shows in the cell as its edit will, before typing has begun it.
      std::optional<EditLine> line = editing ? painted_line(c) : current && composing ? line_at_caret(c) : std::nullopt;
      if (line) {
        draw_edited_text(p, editing ? g.edit : no_text(), *line, text_color(c), model().focus == c, composing);
      } else {
        p.setPen(text_color(c));
        QRect room = cell.adjusted(cell_text_inset, 0, -2, 0);
        // Only what the cell can show is shaped, however long the text: what reaches past its room
        // even in the smallest size it may be drawn in.
        const Text& whole = g.cell(row, col);
        QString text = shown_text(whole.substr(0, bytes_wider_than(whole, smallest, room.width())));
        p.setFont(fitted(cell_font, text, room.width()));
        // A text its column cuts off even drawn smaller ends in "…": at full size the mark would
        // take the thicknesses off the list's usual spec (H500X200X6X8), which fits drawn smaller.
        text = QFontMetrics(p.font()).elidedText(text, Qt::ElideRight, room.width());
        p.drawText(room, h | Qt::AlignVCenter, text);
      }
      if (current) {
        p.setPen(QPen(model().focus == c ? Qt::black : shadow, editing ? 1 : 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cell.adjusted(1, 1, -2, -2));
      }
      x += w;
    }
    y += g.row_height;
  }
  p.restore();
  p.setPen(dark);
  p.drawRect(r.adjusted(0, 0, -1, -1));
  draw_scroll_bar(p, c, Orientation::vertical);
  draw_scroll_bar(p, c, Orientation::horizontal);
  if (v.vertical_bar && v.horizontal_bar)
    p.fillRect(QRect(inner.bottomRight() + QPoint(1, 1), QSize(scroll_bar_width, scroll_bar_width)), face);
}

// A list view's items are its cells row by row, the header row first; its
// columns are the layout's grid column widths.
void list_view(QPainter& p, ControlRef c, QRect r) {
  const ElementSpec& e = spec(c);
  p.fillRect(r, Qt::white);
  sunken(p, r.adjusted(0, 0, -1, -1));
  std::vector<int> widths = e.grid.column_widths;
  if (widths.empty()) widths.assign(static_cast<size_t>(std::max(1, e.grid.columns)), e.grid.column_width);
  size_t columns = widths.size();
  p.save();
  p.setClipRect(r.adjusted(2, 2, -2, -2), Qt::IntersectClip);
  int row_height = 18, y = r.top() + 2;
  for (size_t first = 0; first < e.items.size(); first += columns, y += row_height) {
    int x = r.left() + 2;
    bool header = first == 0;
    for (size_t col = 0; col < columns && first + col < e.items.size(); ++col) {
      QRect cell(x, y, widths[col], row_height);
      if (header) {
        p.fillRect(cell, face);
        raised(p, cell.adjusted(0, 0, -1, -1));
      }
      p.setPen(text_color(c));
      p.drawText(cell.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, shown_text(e.items[first + col]));
      x += widths[col];
    }
  }
  p.restore();
}

void group_box(QPainter& p, ControlRef c, QRect r) {
  const ControlState& s = st(c);
  if (s.back != no_color) p.fillRect(r, color_of(s.back));
  QFontMetrics fm(p.font());
  int top = r.top() + fm.height() / 2;
  etched(p, QRect(r.left(), top, r.width(), r.height() - (top - r.top())));
  if (!s.text.empty()) {
    QString t = shown_text(s.text);
    QRect title(r.left() + 8, r.top(), fm.horizontalAdvance(t) + 4, fm.height());
    p.fillRect(title, s.back != no_color ? color_of(s.back) : color_of(window_spec(c.window).back));
    p.setPen(text_color(c));
    p.drawText(title, Qt::AlignCenter, t);
  }
}

void frame(QPainter& p, ControlRef c, QRect r) {
  const ControlState& s = st(c);
  const ElementSpec& e = spec(c);
  if (s.back != no_color) p.fillRect(r, color_of(s.back));
  if (!s.picture.empty()) draw_picture(p, r, s.picture, e.display_mode);
  if (r.height() <= 2 || r.width() <= 2) {  // a rule
    p.fillRect(r, shadow);
    return;
  }
  if (!(e.flags & no_border)) etched(p, r);
  if (!s.text.empty()) caption(p, c, r.adjusted(4, 2, -4, -2), s.text, text_color(c));
}

// The model breaks the lines, so that keys scroll by the lines a person sees. Each line is short:
// only those in view are measured and drawn.
void rich_text(QPainter& p, ControlRef c, QRect r) {
  const ControlState& s = st(c);
  p.fillRect(r, s.back != no_color ? color_of(s.back) : QColor(Qt::white));
  if (!(spec(c).flags & no_border)) boxed(p, r.adjusted(0, 0, -1, -1));
  QRect inner = to_qrect(rich_text_lines_rect(c));
  int height = detail::rich_text_line_height(c);
  std::vector<detail::TextLine> lines = detail::rich_text_lines(c);
  int sel_from = s.caret - s.selection, sel_to = s.caret;
  bool show_selection = s.selection > 0 && model().focus == c;
  p.save();
  p.setClipRect(inner, Qt::IntersectClip);
  int y = inner.top();
  for (size_t i = static_cast<size_t>(std::max(0, s.first_visible_item)); i < lines.size() && y < inner.bottom();
       ++i, y += height) {
    const detail::TextLine& l = lines[i];
    Text line = s.text.substr(static_cast<size_t>(l.begin), static_cast<size_t>(l.end - l.begin));
    QString text = shown_text(line);
    QFont f = fitted(p.font(), text, inner.width());
    p.setFont(f);
    QFontMetrics fm(f);
    int baseline = y + (height - fm.height()) / 2 + fm.ascent();
    int a = std::clamp(sel_from, l.begin, l.end), b = std::clamp(sel_to, l.begin, l.end);
    if (show_selection && a < b) {
      Ruler ruler(line, f);
      auto x_of = [&](int byte) { return inner.left() + ruler.pixel(byte - l.begin); };
      p.fillRect(QRect(x_of(a), y, x_of(b) - x_of(a), height), selection_back);
      p.setPen(text_color(c));
      p.drawText(inner.left(), baseline, text);
      p.setPen(Qt::white);
      p.drawText(x_of(a), baseline, shown_text(s.text.substr(static_cast<size_t>(a), static_cast<size_t>(b - a))));
    } else {
      p.setPen(text_color(c));
      p.drawText(inner.left(), baseline, text);
    }
  }
  p.restore();
  draw_scroll_bar(p, c);
}

void control(QPainter& p, ControlRef c, const ShownComposition* composing) {
  QRect r = rect_of(c);
  if (r.isEmpty()) return;
  const ElementSpec& e = spec(c);
  p.save();
  p.setFont(font_of(e));
  switch (e.kind) {
    case Kind::EditBox: edit_box(p, c, r, composing); break;
    case Kind::Label: label(p, c, r); break;
    case Kind::TransparentLabel:
      caption(p, c, r, st(c).text, text_color(c));
      focus_frame(p, c, r.adjusted(-2, -2, 2, 2));
      break;
    case Kind::PictureBox: {
      const ControlState& s = st(c);
      if (s.back != no_color) p.fillRect(r, color_of(s.back));
      draw_picture(p, r, s.picture, e.display_mode);
      break;
    }
    case Kind::Button: button(p, c, r); break;
    case Kind::CheckBox: check_or_radio(p, c, r, false); break;
    case Kind::RadioBox: check_or_radio(p, c, r, true); break;
    case Kind::ComboBox: combo_box(p, c, r, composing); break;
    case Kind::ListBox: list_box(p, c, r); break;
    case Kind::PageControl: page_control(p, c, r); break;
    case Kind::Grid: grid(p, c, r, composing); break;
    case Kind::GroupBox: group_box(p, c, r); break;
    case Kind::Frame: frame(p, c, r); break;
    case Kind::RichText: rich_text(p, c, r); break;
    case Kind::ListView: list_view(p, c, r); break;
    case Kind::Menu:
    case Kind::MenuItem:
    case Kind::Invisible: break;
  }
  p.restore();
}

// The composition to draw in the control: one in its box while that box holds the keyboard.
const ShownComposition* composed_in(ControlRef c, const ShownComposition& composing) {
  if (composing.text.isEmpty() || !(composing.box == c) || !(model().focus == c)) return nullptr;
  if (kind_of(c) != Kind::Grid) return &composing;
  const GridState& g = st(c).grid;
  return composing.row == g.current_row && composing.column == g.current_column ? &composing : nullptr;
}

bool drawn(Kind k) { return k != Kind::Menu && k != Kind::MenuItem && k != Kind::Invisible; }

}  // namespace

void in_place(QPainter& p, ControlRef c, const ShownComposition* composing) {
  p.save();
  p.setClipRect(to_qrect(clip_rect(c)));  // children inside their parents
  control(p, c, composing);
  p.restore();
}

bool drawn(ControlRef c) { return drawn(kind_of(c)) && is_shown(c); }

QColor color_of(ColorValue v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

void paint_window(QPainter& p, int window) {
  // The first paint may come while its pictures are still being decoded: the fonts load meanwhile.
  if (decoding_pictures_ahead()) measure_texts(window);
  await_decoded_pictures();
  let_go_of_hidden_windows();
  const WindowState& ws = window_state(window);
  const WindowSpec& spec = window_spec(window);
  p.fillRect(QRect(0, 0, std::max(ws.width, 1), std::max(ws.height, 1)), color_of(spec.back));
  if (!ws.loaded) return;
  p.setFont(font_of(ElementSpec{}));
  const PicturesDrawn pictures(window);
  const ShownComposition composing = shown_composition();
  for (int i : drawing_order(window))
    if (ControlRef c{window, i}; drawn(c)) in_place(p, c, composed_in(c, composing));
}

void paint_dropdown(QPainter& p, ControlRef combo) {
  if (!is_dropped(combo)) return;
  const QRect r = to_qrect(dropdown_rect(combo));
  p.save();
  p.setFont(font_of(spec(combo)));
  p.fillRect(r, Qt::white);
  p.setPen(Qt::black);
  p.drawRect(r.adjusted(0, 0, -1, -1));
  list_items(p, combo, to_qrect(dropdown_items_rect(combo)), scroll_range(combo, Orientation::vertical)->first,
             st(combo).highlight);
  draw_scroll_bar(p, combo);
  p.restore();
}

std::vector<ControlRef> menu_bar_menus(int window) {
  std::vector<ControlRef> out;
  for (int i = 0; i < control_count(window); ++i) {
    ControlRef c{window, i};
    if (kind_of(c) == Kind::Menu && !(element_spec(c).flags & hidden) && st(c).visible) out.push_back(c);
  }
  return out;
}

std::vector<ControlRef> menu_items(ControlRef menu) {
  std::vector<ControlRef> out;
  for (int i = 0; i < control_count(menu.window); ++i) {
    ControlRef c{menu.window, i};
    if (kind_of(c) == Kind::MenuItem && st(c).parent == menu.control && st(c).visible) out.push_back(c);
  }
  return out;
}

}  // namespace kv::qt
