// Where the characters of edited lines and rich text lines stand, by the measure the front end
// handed over, and how far a line is scrolled sideways (see platform/geometry.h).
#include <algorithm>
#include <vector>

#include "platform/edit_box.h"
#include "platform/geometry.h"
#include "platform/rich_text.h"
#include "platform/text.h"

namespace kv {

namespace {

// Characters as wide as the model reckons when it breaks rich text lines.
class EstimatedLine : public TextLayout {
 public:
  EstimatedLine(ControlRef c, const Text& line) : text(line), char_pixels(detail::estimated_char_width(c, 2)) {
    starts_.reserve(line.size() + 1), lefts_.reserve(line.size() + 1);
    int x = 0;
    for (std::size_t i = 0; i < line.size();) {
      const std::size_t n = gbk_char_length(line, i);
      starts_.push_back(static_cast<int>(i)), lefts_.push_back(x);
      x += detail::estimated_char_width(c, n);
      i += n;
    }
    starts_.push_back(static_cast<int>(line.size())), lefts_.push_back(x);
  }

  int x_of(int byte) const override {
    auto after = std::upper_bound(starts_.begin(), starts_.end(), byte);
    return lefts_[after == starts_.begin() ? 0 : static_cast<std::size_t>(after - starts_.begin()) - 1];
  }
  int nearest(int x) const override {
    auto after = std::lower_bound(lefts_.begin(), lefts_.end(), x);
    if (after == lefts_.begin()) return starts_.front();
    if (after == lefts_.end()) return starts_.back();
    auto before = after - 1;
    return starts_[static_cast<std::size_t>((*after - x < x - *before ? after : before) - lefts_.begin())];
  }

  const Text text;
  const int char_pixels;  // the font's size, as the estimate goes

 private:
  std::vector<int> starts_, lefts_;  // each character's first byte and where it starts, then the end
};

const TextLayout& estimated_measure(ControlRef c, const Text& line, int, MeasureSlot& slot) {
  const auto* last = dynamic_cast<const EstimatedLine*>(slot.layout.get());
  if (!last || last->char_pixels != detail::estimated_char_width(c, 2) || last->text != line)
    slot.layout = std::make_unique<EstimatedLine>(c, line);
  return *slot.layout;
}

TextMeasure& handed_over() {
  static TextMeasure measure = estimated_measure;
  return measure;
}

Rect inset(const Rect& r, int left, int top, int right, int bottom) {
  return {r.left + left, r.top + top, r.width - left - right, r.height - top - bottom};
}

// The room of an edited line, and whether it is left-aligned, the only way it scrolls.
struct LineRoom {
  Rect inner;
  bool scrolls = true;
  unsigned flags = 0;
};

std::optional<LineRoom> line_room(ControlRef c) {
  if (kind_of(c) == Kind::Grid) {
    if (std::optional<Rect> cell = cell_edit_rect(c)) return LineRoom{*cell};
    return std::nullopt;
  }
  if (kind_of(c) == Kind::ComboBox) return LineRoom{inset(client_rect(c), 4, 3, 19, 3)};  // left of the arrow button
  const unsigned flags = element_spec(c).flags;
  return LineRoom{inset(client_rect(c), 3, 1, 3, 1), !(flags & (right_aligned | centred)), flags};
}

// Pixels out of view on the left: as few as keep the caret in view, from the scroll the text had,
// and a shorter text scrolls back as far as it can.
int kept_scroll(const EditableText& s, const TextLayout& layout, int room) {
  const int width = layout.x_of(static_cast<int>(s.text.size()));
  const int caret = layout.x_of(std::max(0, s.caret));
  const int scrolled = std::min({s.scrolled, std::max(0, width - room + 2), caret});
  return std::max(scrolled, caret - room + 2);
}

}  // namespace

void set_text_measure(TextMeasure measure) { handed_over() = measure ? std::move(measure) : estimated_measure; }

const TextMeasure& text_measure() { return handed_over(); }

int text_width(ControlRef c, const Text& text, const TextMeasure& measure) {
  MeasureSlot once;
  return measure(c, text, 0, once).x_of(static_cast<int>(text.size()));
}

std::optional<Rect> cell_edit_rect(ControlRef grid) {
  if (grid.is_window() || !is_loaded(grid) || kind_of(grid) != Kind::Grid) return std::nullopt;
  const GridState& g = control_state(grid)->grid;
  std::optional<Rect> cell = cell_rect(grid, g.current_row, g.current_column);
  if (!cell) return std::nullopt;
  return inset(*cell, cell_text_inset, 0, 3, 0);
}

std::optional<EditLine> edit_line(ControlRef c, const TextMeasure& measure) {
  const EditableText* s = edits_text(c) ? edited_text(c) : nullptr;
  if (!s) return std::nullopt;
  const std::optional<LineRoom> room = line_room(c);
  if (!room) return std::nullopt;
  const Rect& inner = room->inner;
  const TextLayout& layout = measure(c, s->text, inner.width, s->measured);
  const int width = layout.x_of(static_cast<int>(s->text.size()));
  int x0 = inner.left;
  if (room->flags & right_aligned)
    x0 = inner.left + inner.width - 1 - width;
  else if (room->flags & centred)
    x0 = inner.left + std::max(0, (inner.width - width) / 2);
  else
    x0 = inner.left - kept_scroll(*s, layout, inner.width);
  return EditLine{inner, x0, &layout};
}

void keep_carets_in_view() {
  Model& m = model();
  for (int w = 0; w < window_count; ++w) {
    const WindowState& ws = window_state(w);
    if (!ws.loaded || ws.revision <= m.carets_kept_at) continue;
    for (int i = 0; i < control_count(w); ++i) {
      const ControlRef c{w, i};
      EditableText* s = edits_text(c) ? edited_text(c) : nullptr;
      const std::optional<LineRoom> room = s ? line_room(c) : std::nullopt;
      if (!room || !room->scrolls) continue;
      if (s->scrolled == 0 && s->caret <= 0 && room->inner.width >= 2) continue;  // in view, unmeasured
      const int kept = kept_scroll(*s, text_measure()(c, s->text, room->inner.width, s->measured), room->inner.width);
      if (kept != s->scrolled) s->scrolled = kept, mark_changed(w);
    }
  }
  m.carets_kept_at = m.revision;
}

int text_byte_at(ControlRef c, Point p, const TextMeasure& measure) {
  if (c.is_window() || !is_loaded(c)) return 0;
  if (kind_of(c) == Kind::RichText) {
    const detail::TextLine l = rich_text_line_at(c, p.y);
    const ControlState& s = *control_state(c);
    const Text line = s.text.substr(static_cast<std::size_t>(l.begin), static_cast<std::size_t>(l.end - l.begin));
    const Rect inner = rich_text_lines_rect(c);
    MeasureSlot once;  // a rich text box's lines are short, and measured as they are drawn
    return l.begin + measure(c, line, inner.width, once).nearest(p.x - inner.left);
  }
  std::optional<EditLine> line = edit_line(c, measure);
  return line ? line->layout->nearest(p.x - line->x0) : 0;
}

std::optional<Rect> caret_rect(ControlRef c) {
  std::optional<EditLine> line = edit_line(c);
  if (!line) return std::nullopt;
  const EditableText& s = *edited_text(c);
  const int caret = std::clamp(s.caret, 0, static_cast<int>(s.text.size()));
  const int shown = s.caret_left && s.selection > 0 ? std::clamp(s.caret - s.selection, 0, caret) : caret;
  const Rect& r = line->inner;
  const int x = std::clamp(line->x0 + line->layout->x_of(shown), r.left - 1, r.left + r.width);
  return Rect{x, r.top, 1, r.height};
}

}  // namespace kv
