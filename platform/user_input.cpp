// What the front end reports as it comes, which the model turns into a person's actions: the menu
// key, the wheel's notches, a release in the window that took the press, an input method's composition.
#include <algorithm>

#include "platform/geometry.h"
#include "platform/grids.h"
#include "platform/model.h"
#include "platform/user.h"
#include "platform/user_action.h"

namespace kv {

namespace {

// Where a composition begun now would stand: the focus, and in a grid its current cell.
Composition place_of_focus() {
  Composition at;
  at.box = model().focus;
  if (!at.box.is_window() && is_loaded(at.box) && kind_of(at.box) == Kind::Grid) {
    const GridState& g = control_state(at.box)->grid;
    at.row = g.current_row;
    at.column = g.current_column;
  }
  return at;
}

bool same_place(const Composition& a, const Composition& b) {
  return a.box == b.box && a.row == b.row && a.column == b.column;
}

void set_composition(std::optional<Composition> c) {
  Interaction& i = interaction();
  if (i.composition) mark_changed(i.composition->box.window);
  i.composition = std::move(c);
  if (i.composition) mark_changed(i.composition->box.window);
}

}  // namespace

const Composition* composition_at_focus() {
  const std::optional<Composition>& c = interaction().composition;
  if (!c || !is_loaded(c->box) || !takes_free_text(c->box) || !same_place(*c, place_of_focus())) return nullptr;
  return &*c;
}

namespace detail {

void drop_moved_composition() {
  if (interaction().composition && !composition_at_focus()) set_composition(std::nullopt);
}

void close_edit_menu_out_of_sight() {
  const std::optional<ControlRef> box = interaction().edit_menu;
  if (!box || (is_loaded(*box) && is_shown(*box))) return;
  interaction().edit_menu.reset();
  mark_changed(box->window);
}

void open_edit_menu_by_key(ControlRef c) {
  if (!reachable(c)) return;
  const bool grid = kind_of(c) == Kind::Grid;
  if (!edits_text(c) && !grid) return;
  std::optional<Rect> below;
  if (edits_text(c)) {
    below = caret_rect(c);
  } else {
    const GridState& g = control_state(c)->grid;
    if (!grid_menu_at_cell(c, g.current_row, g.current_column)) return;
    below = cell_rect(c, g.current_row, g.current_column);
  }
  // Scrolled out of view, the caret or cell leaves the control's own corner.
  const Rect r = below ? *below : client_rect(c);
  interaction().edit_menu = c;
  interaction().edit_menu_at = {r.left, r.top + r.height};
  mark_changed(c.window);
}

}  // namespace detail

namespace user {

void compose(std::string_view gbk, int cursor) {
  detail::act([&] {
    const Text text = whole_gbk_chars(gbk);
    Composition at = place_of_focus();
    if (text.empty() || at.box.is_window() || !is_loaded(at.box) || !takes_free_text(at.box))
      return set_composition(std::nullopt);
    // The cursor stands between whole characters.
    const int end = std::clamp(cursor, 0, static_cast<int>(text.size()));
    at.cursor = 0;
    while (at.cursor < end) at.cursor += static_cast<int>(gbk_char_length(text, static_cast<size_t>(at.cursor)));
    at.text = text;
    set_composition(std::move(at));
  });
}

void commit_composition(std::string_view gbk) {
  detail::act([&] { set_composition(std::nullopt); });
  type(gbk);
}

void cancel_composition() {
  detail::act([&] { set_composition(std::nullopt); });
}

void turn_wheel(ControlRef under_pointer, int parts) {
  Interaction& i = interaction();
  i.wheel_rest += parts * rows_per_notch;
  const int rows = i.wheel_rest / wheel_notch;
  i.wheel_rest -= rows * wheel_notch;
  if (rows) wheel(under_pointer, rows);
}

void release_at(int window, Point p, Button button) {
  const bool open = window >= 0 && window < window_count && window_state(window).loaded;
  release_over(open ? control_at(window, p) : ControlRef{window, -1}, button);
}

}  // namespace user

}  // namespace kv
