/*
 * Says where things stand inside a window and what lies under the pointer: grid columns, rows and
 * cells, scroll bars and their thumbs, list, drop-down and rich text rows, and tabs. grid_view
 * derives a grid's visible rows, columns and bars from its state and the control's size, and the
 * cell, column and scroll functions below all build on it. scroll_range gives each scrollable
 * control's first, last first and shown counts, scroll_bar turns them into pixel rectangles, and
 * first_visible_for_thumb maps a dragged thumb back. pointer_target tests a point in a fixed
 * order: the top-most control, then its bars, then an item, a column divider or a cell.
 */
#include "platform/geometry.h"

#include <algorithm>
#include <cstdlib>

#include "platform/grids.h"
#include "platform/lists.h"
#include "platform/rich_text.h"

namespace kv::detail {

// Clamped to 0..columns, so a fixed count that is negative or larger than the grid never makes the
// loops below read past the columns.
int fixed_columns(const GridState& g) { return std::clamp(g.fixed_columns, 0, g.columns); }

namespace {

int fixed_width(const GridState& g) {
  int w = 0;
  for (int col = 0; col < fixed_columns(g); ++col) w += g.width_of(col);
  return w;
}

// The first column from which the rest fits in `room`; the last one alone when even it does not.
int last_first_column(const GridState& g, int room) {
  const int fixed = fixed_columns(g);
  // `first` counts among the scrolling columns only; it starts at the last one and steps left
  // while the one before still fits. Example: one fixed column 50 wide, three scrolling columns
  // 100 wide each, room 260: used goes 150, then 250, then 350 would not fit, so the result is 1.
  int first = g.columns - fixed - 1;
  if (first <= 0) return 0;
  int used = fixed_width(g) + g.width_of(fixed + first);
  while (first > 0 && used + g.width_of(fixed + first - 1) <= room) used += g.width_of(fixed + --first);
  return first;
}

}  // namespace

// `first` and `last` index the scrolling columns, after the fixed ones, which always take their
// width first.
bool columns_fit(const GridState& g, int room, int first, int last) {
  int w = fixed_width(g);
  for (int k = first; k <= last; ++k) w += g.width_of(fixed_columns(g) + k);
  return w <= room;
}

// The 4 is the list's frame, 2 pixels above and 2 below; a list too short for one row still
// reckons one.
int list_rows_in_view(ControlRef c) { return std::max(1, (get_height(c) - 4) / list_item_height); }

// As many rows as items, but at least one and at most dropdown_rows.
int dropdown_rows_in_view(ControlRef c) {
  return std::clamp(static_cast<int>(control_state(c)->items.size()), 1, dropdown_rows);
}

}  // namespace kv::detail

namespace kv {

namespace {

// Checks window and loaded before kind_of, so a window reference or an unloaded control is never
// asked its kind.
bool is_a(ControlRef c, Kind k) { return !c.is_window() && is_loaded(c) && kind_of(c) == k; }

// In long long, so a rectangle near the int limit cannot overflow when its width is added.
long long right_of(const Rect& r) { return static_cast<long long>(r.left) + r.width; }
long long bottom_of(const Rect& r) { return static_cast<long long>(r.top) + r.height; }

// Frames and group boxes only decorate; menus and components have no face.
bool takes_press(Kind k) {
  switch (k) {
    case Kind::Menu:
    case Kind::MenuItem:
    case Kind::Invisible:
    case Kind::Frame:
    case Kind::GroupBox: return false;
    default: return true;
  }
}

// The bar down the right edge of a list or rich text box, inside its frame's top and bottom line.
Rect right_edge_bar(const Rect& r) {
  return {r.left + r.width - 1 - scroll_bar_width, r.top + 1, scroll_bar_width, r.height - 2};
}

int along(const Rect& r, Orientation o) { return o == Orientation::horizontal ? r.width : r.height; }
int start_of(const Rect& r, Orientation o) { return o == Orientation::horizontal ? r.left : r.top; }

// Where the thumb rides: after the up (left) arrow, before the down (right) one.
struct Track {
  int start, travel, max_first;
};

// The span between the two arrows is at least 1; max_first is at least 1, so the division in
// bar_geometry never divides by zero.
Track track_of(const Rect& bar, Orientation o, int thumb, int shown, int total) {
  int span = std::max(1, along(bar, o) - 2 * scroll_bar_width);
  return {start_of(bar, o) + scroll_bar_width, span - thumb, std::max(1, total - shown)};
}

ScrollBar bar_geometry(const Rect& bar, Orientation o, int first, int shown, int total) {
  const bool across = o == Orientation::horizontal;
  int span = std::max(1, along(bar, o) - 2 * scroll_bar_width);
  // The thumb's share of the span is shown over total, never under 8 pixels. Example: a span of
  // 160 pixels, 20 of 100 shown: thumb 32, travel 128, max_first 80, and first 40 puts the thumb
  // 64 pixels along the track.
  int thumb = std::max(8, span * shown / std::max(1, total));
  Track t = track_of(bar, o, thumb, shown, total);
  int at = t.start + t.travel * std::min(first, t.max_first) / t.max_first;
  ScrollBar s;
  s.bar = bar;
  s.shown = shown;
  s.total = total;
  s.orientation = o;
  if (across) {
    // The thumb sits 1 pixel inside the bar across its width; the arrows take its full width at
    // each end.
    s.thumb = {at, bar.top + 1, thumb, bar.height - 2};
    s.back_arrow = {bar.left, bar.top, scroll_bar_width, bar.height};
    s.forward_arrow = {bar.left + bar.width - scroll_bar_width, bar.top, scroll_bar_width, bar.height};
  } else {
    s.thumb = {bar.left + 1, at, bar.width - 2, thumb};
    s.back_arrow = {bar.left, bar.top, bar.width, scroll_bar_width};
    s.forward_arrow = {bar.left, bar.top + bar.height - scroll_bar_width, bar.width, scroll_bar_width};
  }
  return s;
}

}  // namespace

// Half-open: the right column and bottom row of pixels are outside the rectangle.
bool contains(const Rect& r, Point p) {
  return p.x >= r.left && p.y >= r.top && p.x < right_of(r) && p.y < bottom_of(r);
}

std::vector<Rect> tab_rects(ControlRef pages, const TextMeasure& measure) {
  std::vector<Rect> out;
  const Rect r = client_rect(pages);
  // Tabs run left to right from 2 pixels in, each 12 pixels wider than its caption's measured
  // width.
  int x = r.left + 2;
  for (const char* item : element_spec(pages).items) {
    const int w = text_width(pages, item, measure) + 12;
    out.push_back({x, r.top + 2, w, tab_row_height - 2});
    x += w;
  }
  return out;
}

int tab_at(ControlRef pages, Point p, const TextMeasure& measure) {
  const std::vector<Rect> tabs = tab_rects(pages, measure);
  for (size_t i = 0; i < tabs.size(); ++i) {
    const Rect& t = tabs[i];
    // Each tab is hit 2 pixels beyond its left, right and top edges but not below; -1 when no tab
    // is under the point.
    if (contains({t.left - 2, t.top - 2, t.width + 4, t.height + 2}, p)) return static_cast<int>(i);
  }
  return -1;
}

Rect intersection(const Rect& a, const Rect& b) {
  long long left = std::max(a.left, b.left), top = std::max(a.top, b.top);
  long long right = std::min(right_of(a), right_of(b)), bottom = std::min(bottom_of(a), bottom_of(b));
  // Either rectangle being empty, or no overlap, gives the empty rectangle.
  if (a.width <= 0 || a.height <= 0 || b.width <= 0 || b.height <= 0 || right <= left || bottom <= top) return {};
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
          static_cast<int>(bottom - top)};
}

Rect clip_rect(ControlRef c) {
  if (!control_state(c)) return {};
  Rect clip = client_rect(c);
  // Narrowed by every ancestor's client rectangle in turn, so a child is hit or drawn only where
  // its parents show it.
  for (int parent = control_state(c)->parent; parent >= 0; parent = control_state({c.window, parent})->parent)
    clip = intersection(clip, client_rect({c.window, parent}));
  return clip;
}

std::vector<int> drawing_order(int window) {
  std::vector<int> order;
  if (window < 0 || window >= window_count || !window_state(window).loaded) return order;
  const int count = control_count(window);
  order.reserve(static_cast<size_t>(count));
  auto parent_of = [window](int i) { return control_state({window, i})->parent; };
  auto kind = [window](int i) { return kind_of({window, i}); };
  // Where the controls on a parent begin: define_window keeps a parent before its children.
  auto after_parent = [&](int parent) {
    if (parent < 0) return order.begin();
    auto at = std::find(order.begin(), order.end(), parent);
    return at == order.end() ? at : at + 1;
  };
  // Group boxes go ahead of the other controls: right after their parent, or at the start for
  // top-level ones, and after any earlier group boxes of that parent, so they are drawn under
  // their siblings. All other controls are appended in index order; a parent not yet placed makes
  // a group box go to the end.
  for (int i = 0; i < count; ++i) {
    const int parent = parent_of(i);
    if (kind(i) == Kind::GroupBox) {
      auto at = after_parent(parent);
      while (at != order.end() && kind(*at) == Kind::GroupBox && parent_of(*at) == parent) ++at;
      order.insert(at, i);
    } else {
      order.push_back(i);
    }
  }
  return order;
}

ControlRef control_at(int window, Point p) {
  const std::vector<int> order = drawing_order(window);
  // Walks the drawing order from the end, so the control drawn last, on top, wins. Hidden,
  // disabled and decorative controls are passed over; with none hit the result has index -1.
  for (auto i = order.rbegin(); i != order.rend(); ++i) {
    ControlRef c{window, *i};
    if (takes_press(kind_of(c)) && is_shown(c) && is_enabled(c) && contains(clip_rect(c), p)) return c;
  }
  return {window, -1};
}

std::optional<ScrollRange> scroll_range(ControlRef c, Orientation o) {
  const bool vertical = o == Orientation::vertical;
  if (is_a(c, Kind::ListBox) && vertical) {
    int rows = detail::list_rows_in_view(c), items = static_cast<int>(control_state(c)->items.size());
    // The last value is how far a page moves; for lists and grid rows it is the rows in view.
    return ScrollRange{control_state(c)->first_visible_item, std::max(0, items - rows), rows, rows};
  }
  if (is_a(c, Kind::RichText) && vertical) {
    int rows = detail::rich_text_rows_in_view(c), lines = static_cast<int>(detail::rich_text_lines(c).size());
    // A page keeps a line of the last one in view.
    return ScrollRange{control_state(c)->first_visible_item, std::max(0, lines - rows), rows, std::max(1, rows - 1)};
  }
  if (is_dropped(c) && vertical) {
    int rows = detail::dropdown_rows_in_view(c), items = static_cast<int>(control_state(c)->items.size());
    int last_first = std::max(0, items - rows);
    // A dropped list's first row is clamped, as its items may have shrunk since it scrolled.
    return ScrollRange{std::clamp(control_state(c)->first_visible_item, 0, last_first), last_first, rows, rows};
  }
  const GridState* g = detail::grid_of(c);
  if (!g) return std::nullopt;
  const GridView v = grid_view(c);
  if (vertical) return ScrollRange{v.first_row, v.last_first_row, v.rows_in_view, v.rows_in_view};
  int scrolling = g->columns - detail::fixed_columns(*g);
  // shown is chosen so that shown plus last_first is the count of scrolling columns, the total
  // scroll_bar uses. Example: 10 scrolling columns with last first 6 give shown 4.
  return ScrollRange{v.first_column, v.last_first_column, scrolling - v.last_first_column, v.columns_in_view};
}

std::optional<ScrollBar> scroll_bar(ControlRef c, Orientation o) {
  std::optional<ScrollRange> range = scroll_range(c, o);
  return range ? scroll_bar(c, o, *range) : std::nullopt;
}

std::optional<ScrollBar> scroll_bar(ControlRef c, Orientation o, const ScrollRange& range) {
  Rect bar;
  if (kind_of(c) == Kind::Grid) {
    const GridView v = grid_view(c);
    const Rect room = grid_cells_rect(c);
    // A grid's bars lie outside its cell room, on the right and below, and exist only where
    // grid_view found them needed.
    if (o == Orientation::vertical ? !v.vertical_bar : !v.horizontal_bar) return std::nullopt;
    bar = o == Orientation::vertical ? Rect{room.left + room.width, room.top, scroll_bar_width, room.height}
                                     : Rect{room.left, room.top + room.height, room.width, scroll_bar_width};
  } else {
    // A rich text box's is always there, as the layouts ask; with nothing to scroll its thumb fills the track.
    const bool list = kind_of(c) == Kind::ListBox || kind_of(c) == Kind::ComboBox;
    // A list or combo box whose items all fit shows no bar.
    if (list && static_cast<int>(control_state(c)->items.size()) <= range.shown) return std::nullopt;
    bar = right_edge_bar(kind_of(c) == Kind::ComboBox ? dropdown_rect(c) : client_rect(c));
  }
  return bar_geometry(bar, o, range.first, range.shown, range.shown + range.last_first);
}

ScrollPart scroll_part_at(const ScrollBar& s, Point p) {
  if (!contains(s.bar, p)) return ScrollPart::none;
  // The thumb first: on a bar too short for it, it covers an arrow.
  if (contains(s.thumb, p)) return ScrollPart::thumb;
  if (contains(s.back_arrow, p)) return ScrollPart::back_arrow;
  if (contains(s.forward_arrow, p)) return ScrollPart::forward_arrow;
  int at = s.orientation == Orientation::horizontal ? p.x : p.y;
  // Past the thumb and arrows the bar pages, backwards before the thumb's start and forwards after
  // it.
  return at < start_of(s.thumb, s.orientation) ? ScrollPart::back_page : ScrollPart::forward_page;
}

int first_visible_for_thumb(const ScrollBar& s, int thumb_start) {
  Track t = track_of(s.bar, s.orientation, along(s.thumb, s.orientation), s.shown, s.total);
  if (t.travel <= 0) return 0;
  // The inverse of bar_geometry, rounded to the nearest row. Example, the numbers above: a thumb
  // 64 pixels along gives (64 × 80 + 64) / 128, which is 40.
  long long moved = std::clamp<long long>(static_cast<long long>(thumb_start) - t.start, 0, t.travel);
  return static_cast<int>(
      std::min<long long>((moved * t.max_first + t.travel / 2) / t.travel, std::max(0, s.total - s.shown)));
}

Rect list_items_rect(ControlRef c) {
  Rect r = client_rect(c);
  // Inside a 2 pixel frame; with a bar the right side gives up the bar's width plus 3.
  return {r.left + 2, r.top + 2, r.width - (scroll_bar(c) ? 3 + scroll_bar_width : 4), r.height - 4};
}

std::optional<int> list_item_at(ControlRef c, Point p) {
  if (!is_a(c, Kind::ListBox) || !contains(client_rect(c), p)) return std::nullopt;
  if (std::optional<ScrollBar> bar = scroll_bar(c); bar && contains(bar->bar, p)) return std::nullopt;
  const ControlState& s = *control_state(c);
  // The frame above the first row counts to it.
  int i = s.first_visible_item + (p.y - client_rect(c).top - 2) / list_item_height;
  if (i < 0 || i >= static_cast<int>(s.items.size())) return std::nullopt;
  return i;
}

bool is_dropped(ControlRef c) { return is_a(c, Kind::ComboBox) && control_state(c)->dropped; }

std::optional<ControlRef> dropped_combo() {
  // Only the focused control can be the dropped combo box.
  const ControlRef f = model().focus;
  if (f.window < 0 || !is_dropped(f)) return std::nullopt;
  return f;
}

Rect dropdown_rect(ControlRef c) {
  const Rect r = client_rect(c);
  // Just under the combo box, as wide, with its rows plus 4 pixels of frame.
  return {r.left, r.top + r.height, r.width, detail::dropdown_rows_in_view(c) * list_item_height + 4};
}

Rect dropdown_items_rect(ControlRef c) {
  Rect r = dropdown_rect(c);
  return {r.left + 2, r.top + 2, r.width - (scroll_bar(c) ? 3 + scroll_bar_width : 4), r.height - 4};
}

std::optional<int> dropdown_item_at(ControlRef c, Point p) {
  if (!is_dropped(c) || !contains(dropdown_items_rect(c), p)) return std::nullopt;
  // Uses scroll_range's clamped first row, which is always there since the box is dropped, so the
  // hit matches what is drawn.
  int i = scroll_range(c, Orientation::vertical)->first + (p.y - dropdown_items_rect(c).top) / list_item_height;
  if (i < 0 || i >= static_cast<int>(control_state(c)->items.size())) return std::nullopt;
  return i;
}

Rect grid_cells_rect(ControlRef c) {
  const Rect r = client_rect(c);
  const GridView v = grid_view(c);
  // Inside the 1 pixel frame; grid_view's width and height already leave out the bars.
  return {r.left + 1, r.top + 1, v.width, v.height};
}

std::vector<int> grid_columns_from_left(ControlRef c) {
  std::vector<int> columns;
  const GridState* g = detail::grid_of(c);
  if (!g) return columns;
  const int fixed = detail::fixed_columns(*g);
  for (int col = 0; col < fixed; ++col) columns.push_back(col);
  // Fixed columns first, then the scrolling ones from the first in view; columns past the right
  // edge are listed too.
  for (int col = fixed + grid_view(c).first_column; col < g->columns; ++col) columns.push_back(col);
  return columns;
}

std::optional<Rect> cell_rect(ControlRef c, int row, int column) {
  const GridState* g = detail::grid_of(c);
  if (!g || !g->has(row, column)) return std::nullopt;
  const GridView v = grid_view(c);
  // Fixed rows always show at the top; only scrolling rows above the first in view are gone. Rows
  // and columns past the bottom or right edge still get a rectangle, outside the room.
  if (row >= g->fixed_rows && row < g->fixed_rows + v.first_row) return std::nullopt;  // scrolled away
  const Rect room = grid_cells_rect(c);
  int x = room.left;
  for (int col : grid_columns_from_left(c)) {
    if (col == column)
      return Rect{x, room.top + (row < g->fixed_rows ? row : row - v.first_row) * g->row_height, g->width_of(column),
                  g->row_height};
    x += g->width_of(col);
  }
  return std::nullopt;
}

std::optional<Cell> cell_at(ControlRef c, Point p) {
  const GridState* g = detail::grid_of(c);
  if (!g) return std::nullopt;
  const Rect room = grid_cells_rect(c);
  if (!contains(room, p)) return std::nullopt;
  int x = p.x - room.left;
  int row = (p.y - room.top) / std::max(1, g->row_height);
  // Fixed rows keep their index; a row below them is offset by the first scrolling row in view.
  if (row >= g->fixed_rows) row += grid_view(c).first_row;
  for (int col : grid_columns_from_left(c)) {
    if (x < g->width_of(col)) {
      // A point below the last row, or right of the last column, hits no cell.
      if (row >= g->rows) return std::nullopt;
      return Cell{row, col};
    }
    x -= g->width_of(col);
  }
  return std::nullopt;
}

bool in_cell_edit(ControlRef c, Point p) {
  const GridState* g = detail::grid_of(c);
  if (!g || !g->editing) return false;
  std::optional<Rect> cell = cell_rect(c, g->current_row, g->current_column);
  return cell && contains(*cell, p);
}

std::optional<int> column_divider_at(ControlRef c, Point p) {
  const GridState* g = detail::grid_of(c);
  if (!g) return std::nullopt;
  const Rect room = grid_cells_rect(c);
  // Dividers are found only in the fixed header rows.
  const long long header_bottom = room.top + static_cast<long long>(std::min(g->fixed_rows, g->rows)) * g->row_height;
  if (!contains(room, p) || p.y >= header_bottom) return std::nullopt;
  std::optional<int> nearest;
  long long x = room.left, best = 3;
  for (int col : grid_columns_from_left(c)) {
    x += g->width_of(col);
    // From the line drawn down the column's right edge.
    const long long d = std::llabs(p.x - (x - 1));
    // Within 3 pixels of a column's right line; `<=` makes the later column win a tie. Example: a
    // line at x 99 and the pointer at 101 give d 2.
    if (d <= best) best = d, nearest = col;
  }
  return nearest;
}

Rect rich_text_lines_rect(ControlRef c) {
  Rect r = client_rect(c);
  // The scroll bar's width is always taken, as a rich text box always shows its bar.
  return {r.left + 3, r.top + 2, r.width - 6 - scroll_bar_width, r.height - 4};
}

detail::TextLine rich_text_line_at(ControlRef c, int y) {
  if (!is_a(c, Kind::RichText)) return {};
  const std::vector<detail::TextLine> lines = detail::rich_text_lines(c);
  if (lines.empty()) return {};
  // A y above the lines counts as the first visible row, and a row past the end gives the last
  // line; not rich text, or no lines, gives an empty line.
  int row = control_state(c)->first_visible_item +
            std::max(0, y - rich_text_lines_rect(c).top) / detail::rich_text_line_height(c);
  return lines[static_cast<size_t>(std::clamp(row, 0, static_cast<int>(lines.size()) - 1))];
}

PointerTarget pointer_target(int window, Point p) {
  PointerTarget t;
  t.control = control_at(window, p);
  if (t.control.is_window()) return t;
  // Bars are tested before items and cells, so a press on a bar is never taken as an item or a
  // cell.
  for (Orientation o : {Orientation::vertical, Orientation::horizontal}) {
    std::optional<ScrollBar> bar = scroll_bar(t.control, o);
    if (ScrollPart part = bar ? scroll_part_at(*bar, p) : ScrollPart::none; part != ScrollPart::none) {
      t.part = part;
      t.orientation = o;
      return t;
    }
  }
  t.item = list_item_at(t.control, p);
  t.divider = column_divider_at(t.control, p);
  // A point on a divider gets no cell.
  if (!t.divider) t.cell = cell_at(t.control, p);
  return t;
}

PointerShape pointer_shape(int window, Point p) {
  // While a column is held, the resize shape stays even after the pointer leaves the divider.
  if (interaction().column_held) return PointerShape::column_resize;
  return pointer_target(window, p).divider ? PointerShape::column_resize : PointerShape::arrow;
}

GridView grid_view(ControlRef c) {
  GridView v;
  const GridState* g = detail::grid_of(c);
  if (!g) return v;
  const int bar = grid_scroll_bar_width, row_height = std::max(1, g->row_height);
  // The control's size less its 1 pixel frame on each side.
  const int w = std::max(0, get_width(c) - 2), h = std::max(0, get_height(c) - 2);
  const int scrollable_rows = std::max(0, g->rows - g->fixed_rows);
  // Each bar takes room from the other direction: twice settles both.
  for (int pass = 0; pass < 2; ++pass) {
    // A vertical bar narrows the room for columns, which may need a horizontal bar, which shortens
    // the rows. The second pass works the rows out again with the horizontal bar the first pass
    // found.
    v.rows_in_view = std::max(1, (h - (v.horizontal_bar ? bar : 0) - g->fixed_rows * g->row_height) / row_height);
    v.vertical_bar = scrollable_rows > v.rows_in_view;
    v.horizontal_bar = detail::last_first_column(*g, w - (v.vertical_bar ? bar : 0)) > 0;
  }
  v.width = std::max(0, w - (v.vertical_bar ? bar : 0));
  v.height = std::max(0, h - (v.horizontal_bar ? bar : 0));
  v.last_first_row = std::max(0, scrollable_rows - v.rows_in_view);
  v.last_first_column = detail::last_first_column(*g, v.width);
  // The stored first row and column are clamped here rather than in the state, so a shrunk grid or
  // a resized control shows its last rows and columns.
  v.first_row = std::clamp(g->first_visible_row, 0, v.last_first_row);
  v.first_column = std::clamp(g->first_visible_column, 0, v.last_first_column);
  const int fixed = detail::fixed_columns(*g);
  int used = detail::fixed_width(*g) + g->width_of(fixed + v.first_column);
  while (fixed + v.first_column + v.columns_in_view < g->columns &&
         used + g->width_of(fixed + v.first_column + v.columns_in_view) <= v.width)
    used += g->width_of(fixed + v.first_column + v.columns_in_view++);
  return v;
}

bool grid_cell_in_view(ControlRef c, int row, int column) {
  const GridState* g = detail::grid_of(c);
  if (!g || !g->has(row, column)) return false;
  const GridView v = grid_view(c);
  const int k = row - g->fixed_rows, j = column - detail::fixed_columns(*g);
  // A fixed row is in view when its bottom is inside the height; a scrolling row only when it is
  // among the rows in view.
  if (k < 0 ? (row + 1) * g->row_height > v.height : k < v.first_row || k >= v.first_row + v.rows_in_view) return false;
  // A fixed column is in view when its right edge, counted from the grid's left, is inside the
  // width; a scrolling one when it is at or after the first column and all columns up to it fit.
  if (j < 0) {
    int right = 0;
    for (int col = 0; col <= column; ++col) right += g->width_of(col);
    return right <= v.width;
  }
  return j >= v.first_column && detail::columns_fit(*g, v.width, v.first_column, j);
}

}  // namespace kv
