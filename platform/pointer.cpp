// What a person does with the mouse: the wheel, the scroll bars, paging, presses, drags and double
// clicks at points, a grid column's divider dragged or fitted. The Qt front end and the scenario runner both come here.
#include <algorithm>
#include <vector>

#include "platform/geometry.h"
#include "platform/grids.h"
#include "platform/lists.h"
#include "platform/model.h"
#include "platform/rich_text.h"
#include "platform/scrolling.h"
#include "platform/user.h"
#include "platform/user_action.h"

namespace kv::detail {

void scroll_to(ControlRef c, Orientation o, long long first) {
  if (std::optional<ScrollRange> range = scroll_range(c, o)) scroll_to(c, o, first, *range);
}

void scroll_to(ControlRef c, Orientation o, long long first, const ScrollRange& range) {
  const int to = static_cast<int>(std::clamp<long long>(first, 0, range.last_first));
  if (kind_of(c) == Kind::Grid) {
    const GridState& g = control_state(c)->grid;
    o == Orientation::vertical ? grid_scroll(c, to, g.first_visible_column) : grid_scroll(c, g.first_visible_row, to);
  } else if (kind_of(c) == Kind::RichText) {
    rich_text_scroll(c, to);
  } else {
    mutable_control_state(c)->first_visible_item = to;
    mark_changed(c.window);
  }
}

}  // namespace kv::detail

namespace kv::user {

namespace {

using detail::act;
using detail::reachable;

int along(Point p, Orientation o) { return o == Orientation::horizontal ? p.x : p.y; }

void scroll_by(ControlRef c, Orientation o, long long rows) {
  if (std::optional<ScrollRange> range = scroll_range(c, o)) detail::scroll_to(c, o, range->first + rows, *range);
}

// Where a press put the caret in a text it points into; a drag selects from there.
void place_caret_at(ControlRef c, Point p) {
  if (!is_loaded(c) || !(model().focus == c) || !edited_text(c)) return;
  int at = text_byte_at(c, p);
  set_caret(c, at);
  if (const EditableText* s = edited_text(c)) interaction().selecting_from = s->caret;
}

// A double click at the point selects a word in the focused edit box or cell edit there.
void select_word_at(int window, Point p) {
  ControlRef c = control_at(window, p);
  if (c.is_window() || !(model().focus == c)) return;
  if (edits_text(c)) select_word(c, text_byte_at(c, p));
}

// A press while a combo box's list is open goes to the list: an item is picked, a part of its scroll
// bar scrolls or its thumb is held; anywhere else the list closes and the press goes no further.
void press_on_open_list(ControlRef combo, int window, Point p) {
  Interaction& i = interaction();
  i.press_was_click = true;
  std::optional<ScrollBar> bar = combo.window == window ? scroll_bar(combo) : std::nullopt;
  if (ScrollPart part = bar ? scroll_part_at(*bar, p) : ScrollPart::none; part == ScrollPart::thumb) {
    i.thumb_held = Interaction::ThumbHold{combo, Orientation::vertical, p.y - bar->thumb.top};
  } else if (part != ScrollPart::none) {
    press_scroll_bar(combo, Orientation::vertical, part);
  } else if (std::optional<int> item = combo.window == window ? dropdown_item_at(combo, p) : std::nullopt) {
    pick(combo, *item);
  } else {
    close_dropdown(combo);
  }
}

// The right button: an edit box, or the cell a grid is editing, takes the focus and opens its menu; on
// another cell of a grid the menu acts on the selected cells. Elsewhere in a grid, as over any control
// without a menu, the window only comes forward.
void right_press_at(int window, Point p) {
  const PointerTarget t = pointer_target(window, p);
  ControlRef c = t.control;
  const bool grid = !c.is_window() && kind_of(c) == Kind::Grid;
  const bool on_cell = grid && t.part == ScrollPart::none && t.cell;
  const Cell cell = on_cell ? *t.cell : Cell{};
  if (grid && !on_cell) c = {window, -1};
  act([&] {
    switch_active_window(window);
    if (c.is_window() || !reachable(c) || (!on_cell && !edits_text(c))) return;
    set_focus(c);
    if (!(model().focus == c)) return;
    if (on_cell ? !detail::grid_menu_at_cell(c, cell.row, cell.column) : !edits_text(c)) return;
    interaction().edit_menu = c;
    interaction().edit_menu_at = p;
    mark_changed(window);
  });
}

// The middle button pastes the primary selection where it falls in an edit box or a cell edit, or
// into a grid's cells from the one under it.
void middle_press_at(int window, Point p) {
  const PointerTarget t = pointer_target(window, p);
  const ControlRef c = t.control;
  const bool grid = !c.is_window() && kind_of(c) == Kind::Grid;
  if (grid && t.part == ScrollPart::none && t.cell && !in_cell_edit(c, p)) {
    const Cell cell = *t.cell;
    return act([&] {
      switch_active_window(window);
      if (!reachable(c)) return;
      set_focus(c);
      if (model().focus == c) detail::grid_paste_primary_at(c, cell.row, cell.column);
    });
  }
  if (!edits_text(c) || (grid && !in_cell_edit(c, p))) return;
  const int at = text_byte_at(c, p);
  act([&] {
    switch_active_window(window);
    if (!reachable(c)) return;
    set_focus(c);
    if (model().focus == c) paste_primary(c, at);
  });
}

}  // namespace

void wheel(ControlRef under_pointer, int steps) {
  act([&] {
    if (!reachable(under_pointer)) return;
    for (ControlRef c = under_pointer; c.control >= 0; c = {c.window, control_state(c)->parent}) {
      Kind k = kind_of(c);
      if (k == Kind::ListBox || k == Kind::Grid || k == Kind::RichText || is_dropped(c))
        return scroll_by(c, Orientation::vertical, steps);
    }
  });
}

void press_scroll_bar(ControlRef c, Orientation o, ScrollPart part) {
  act([&] {
    std::optional<ScrollRange> range = reachable(c) ? scroll_range(c, o) : std::nullopt;
    if (!range || !scroll_bar(c, o, *range)) return;
    long long rows = 0;
    switch (part) {
      case ScrollPart::back_arrow: rows = -1; break;
      case ScrollPart::forward_arrow: rows = 1; break;
      case ScrollPart::back_page: rows = -range->page; break;
      case ScrollPart::forward_page: rows = range->page; break;
      case ScrollPart::thumb:
      case ScrollPart::none: return;
    }
    detail::scroll_to(c, o, range->first + rows, *range);
  });
}

void page(ControlRef c, int pages, Orientation o) {
  act([&] {
    std::optional<ScrollRange> range = reachable(c) ? scroll_range(c, o) : std::nullopt;
    if (range) detail::scroll_to(c, o, range->first + static_cast<long long>(pages) * range->page, *range);
  });
}

void drag_thumb(ControlRef c, Orientation o, int thumb_start) {
  act([&] {
    std::optional<ScrollRange> range = reachable(c) ? scroll_range(c, o) : std::nullopt;
    std::optional<ScrollBar> bar = range ? scroll_bar(c, o, *range) : std::nullopt;
    if (!bar) return;
    int first = first_visible_for_thumb(*bar, thumb_start);
    if (first != range->first) detail::scroll_to(c, o, first, *range);
  });
}

void size_column(ControlRef c, int column, long long width) {
  act([&] {
    const GridState* g = reachable(c) ? &control_state(c)->grid : nullptr;
    if (!g || kind_of(c) != Kind::Grid || column < 0 || column >= g->columns) return;
    const int w = static_cast<int>(std::clamp<long long>(width, min_column_width, max_column_width));
    if (g->width_of(column) == w) return;
    set_column_width(c, column, w);
    // What scrolls sideways, and how far, follows the new width.
    detail::grid_scroll(c, g->first_visible_row, g->first_visible_column);
  });
}

void fit_column(ControlRef c, int column) {
  if (!reachable(c) || kind_of(c) != Kind::Grid) return;
  const GridState& g = control_state(c)->grid;
  if (column < 0 || column >= g.columns) return;
  long long widest = 0;
  for (int row = 0; row < g.rows; ++row) widest = std::max<long long>(widest, text_width(c, g.cell(row, column)));
  if (g.editing && g.current_column == column) widest = std::max<long long>(widest, text_width(c, g.edit.text));
  size_column(c, column, widest + fitted_column_margin);
}

void select_word(ControlRef c, int byte) {
  act([&] {
    if (!(model().focus == c) || !edits_text(c)) return;
    const Text& text = edited_text(c)->text;
    std::vector<int> starts;  // where the characters start, and the end
    for (size_t i = 0; i < text.size(); i += gbk_char_length(text, i)) starts.push_back(static_cast<int>(i));
    starts.push_back(static_cast<int>(text.size()));
    // A byte inside a character counts as that character's start.
    size_t k = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), std::max(byte, 0)) - starts.begin());
    k = k == 0 ? 0 : k - 1;
    auto space_at = [&](int at) { return text[static_cast<size_t>(at)] == ' '; };
    size_t first = k, last = k;
    while (first > 0 && !space_at(starts[first - 1])) --first;
    while (last + 1 < starts.size() && !space_at(starts[last])) ++last;
    interaction().selecting_from.reset();
    place_caret(c, starts[last], starts[last] - starts[first]);
  });
}

void press_at(int window, Point p, Button button, int modifiers) {
  const bool open = program_running() && window >= 0 && window < window_count && window_state(window).loaded;
  if (button != Button::left) {
    if (!open) return;
    if (std::optional<ControlRef> combo = dropped_combo()) return close_dropdown(*combo);
    return button == Button::middle ? middle_press_at(window, p) : right_press_at(window, p);
  }
  Interaction& i = interaction();
  i.thumb_held.reset();
  i.column_held.reset();
  i.selecting_from.reset();
  i.selecting_cells.reset();
  i.press_was_click = false;
  if (!open) return;
  if (std::optional<ControlRef> combo = dropped_combo()) return press_on_open_list(*combo, window, p);
  const PointerTarget t = pointer_target(window, p);
  const ControlRef c = t.control;
  if (c.is_window()) return activate(c);
  // A divider is the header's, as the bar's alone: the control sees no press, no cell is chosen.
  if (t.divider) {
    i.press_was_click = true;
    i.column_held = Interaction::ColumnHold{c, *t.divider, control_state(c)->grid.width_of(*t.divider), p.x};
    return;
  }
  // The bar's alone, as a tab's or a cell's press is theirs: the control sees no press.
  if (t.part != ScrollPart::none) {
    i.press_was_click = true;
    if (t.part != ScrollPart::thumb) return press_scroll_bar(c, t.orientation, t.part);
    const Rect thumb = scroll_bar(c, t.orientation)->thumb;
    i.thumb_held = Interaction::ThumbHold{c, t.orientation,
                                          along(p, t.orientation) - along({thumb.left, thumb.top}, t.orientation)};
    return;
  }
  switch (kind_of(c)) {
    case Kind::PageControl: {
      int tab = tab_at(c, p);
      if (tab < 0) return press(c);
      choose_tab(c, tab);
      i.press_was_click = true;
      return;
    }
    case Kind::ComboBox:
      // A press opens the list; one while it is open closed it above.
      press(c);
      release(c);
      i.press_was_click = true;
      act([&] {
        if (reachable(c) && model().focus == c) detail::open_dropdown(c);
      });
      return;
    case Kind::ListBox:
      press(c);
      if (t.item) pick(c, *t.item);
      return;
    case Kind::Grid:
      if (!t.cell) return press(c);
      i.press_was_click = true;
      // A press inside the cell being edited places its caret, and a drag from there selects.
      if (in_cell_edit(c, p)) {
        click_cell(c, t.cell->row, t.cell->column);
        return place_caret_at(c, p);
      }
      (modifiers & shift_held) ? shift_click_cell(c, t.cell->row, t.cell->column)
                               : click_cell(c, t.cell->row, t.cell->column);
      if (model().focus == c) i.selecting_cells = c;
      return;
    case Kind::EditBox:
    case Kind::RichText:
      press(c);
      place_caret_at(c, p);
      return;
    default: return press(c);
  }
}

void drag_to(int window, Point p) {
  Interaction& i = interaction();
  if (i.thumb_held) {
    const Interaction::ThumbHold hold = *i.thumb_held;
    if (hold.control.window == window)
      drag_thumb(hold.control, hold.orientation, along(p, hold.orientation) - hold.grab);
    return;
  }
  if (i.column_held) {
    const Interaction::ColumnHold hold = *i.column_held;
    if (hold.control.window == window)
      size_column(hold.control, hold.column, hold.width + (static_cast<long long>(p.x) - hold.x));
    return;
  }
  if (i.selecting_cells) {
    const ControlRef grid = *i.selecting_cells;
    if (grid.window != window || !is_loaded(grid) || !(model().focus == grid)) return;
    // Beyond the cells, the nearest cell in view.
    const Rect r = grid_cells_rect(grid);
    if (r.width <= 0 || r.height <= 0) return;
    const Point in{std::clamp(p.x, r.left, r.left + r.width - 1), std::clamp(p.y, r.top, r.top + r.height - 1)};
    if (std::optional<Cell> cell = cell_at(grid, in))
      act([&] { detail::grid_extend_range(grid, cell->row, cell->column); });
    return;
  }
  ControlRef c = model().focus;
  if (!i.selecting_from || c.window != window || c.is_window() || !is_loaded(c)) return;
  if (!edits_text(c) && kind_of(c) != Kind::RichText) return;
  int at = text_byte_at(c, p);
  int from = std::min(at, *i.selecting_from), to = std::max(at, *i.selecting_from);
  const EditableText* s = edited_text(c);
  if (s->caret == to && s->selection == to - from) return;
  set_caret(c, to, to - from);
}

void release_over(ControlRef c, Button button) {
  if (button != Button::left) return;
  Interaction& i = interaction();
  bool was_click = i.press_was_click;
  i.thumb_held.reset();
  i.column_held.reset();
  i.selecting_from.reset();
  i.selecting_cells.reset();
  i.press_was_click = false;
  if (!was_click) release(c);
}

void double_click_at(int window, Point p) {
  const PointerTarget t = pointer_target(window, p);
  if (t.divider) {
    fit_column(t.control, *t.divider);
    interaction().press_was_click = true;
    return;
  }
  if (!t.control.is_window() && kind_of(t.control) == Kind::Grid && t.cell) {
    // In the cell being edited it selects a word, as in an edit box.
    bool in_edit = in_cell_edit(t.control, p);
    click_cell(t.control, t.cell->row, t.cell->column, true);
    interaction().press_was_click = true;
    if (in_edit) select_word_at(window, p);
    return;
  }
  press_at(window, p);
  select_word_at(window, p);
}

}  // namespace kv::user
