#include <algorithm>

#include "platform/control_keys.h"
#include "platform/keys.h"
#include "platform/model.h"

namespace kv::detail {

namespace {

GridState* grid_of(ControlRef c) {
  if (c.is_window() || !is_loaded(c) || kind_of(c) != Kind::Grid) return nullptr;
  return &mutable_control_state(c)->grid;
}

bool inside(const GridState& g, int r, int c) { return r >= 0 && c >= 0 && r < g.rows && c < g.columns; }

// Header cells are never edited, nor any cell of a grid that does not allow editing.
bool may_edit(const GridState& g, int r, int c) {
  return g.editable && inside(g, r, c) && r >= g.fixed_rows && c >= g.fixed_columns;
}

int rows_in_view(ControlRef c, const GridState& g) {
  int free = get_height(c) - 2 - g.fixed_rows * g.row_height;
  return std::max(1, free / std::max(1, g.row_height));
}

void make_current(ControlRef c, GridState& g, int r, int col) {
  g.current_row = r;
  g.current_column = col;
  int first = g.fixed_rows + g.first_visible_row, shown = rows_in_view(c, g);
  if (r >= g.fixed_rows && r < first) g.first_visible_row = r - g.fixed_rows;
  if (r >= first + shown) g.first_visible_row = r - g.fixed_rows - shown + 1;
  mark_changed(c.window);
}

void begin_edit(GridState& g, Text text) {
  g.editing = true;
  g.edit_text = std::move(text);
}

}  // namespace

void grid_end_edit(ControlRef c, bool keep) {
  GridState* g = grid_of(c);
  if (!g || !g->editing) return;
  g->editing = false;
  if (keep && inside(*g, g->current_row, g->current_column)) g->cell(g->current_row, g->current_column) = g->edit_text;
  g->edit_text.clear();
  mark_changed(c.window);
}

void grid_choose_cell(ControlRef c, int r, int col, bool edit) {
  GridState* g = grid_of(c);
  if (!g) return;
  if (g->editing && (r != g->current_row || col != g->current_column)) grid_end_edit(c, true);
  // A header cell cannot be current: a click there changes nothing.
  if (!inside(*g, r, col) || r < g->fixed_rows || col < g->fixed_columns) return;
  make_current(c, *g, r, col);
  if (edit && !g->editing && may_edit(*g, r, col)) begin_edit(*g, g->cell(r, col));
}

bool grid_type(ControlRef c, std::string_view gbk) {
  GridState* g = grid_of(c);
  if (!g) return false;
  if (!may_edit(*g, g->current_row, g->current_column)) return true;
  for (size_t i = 0; i < gbk.size();) {
    size_t n = gbk_char_length(gbk, i);
    if (static_cast<unsigned char>(gbk[i]) >= 0x20) {
      // Typing into a cell that is not being edited replaces its text.
      if (!g->editing) begin_edit(*g, {});
      g->edit_text.append(gbk.substr(i, n));
    }
    i += n;
  }
  mark_changed(c.window);
  return true;
}

bool grid_key(ControlRef c, int vk, std::string_view typed) {
  GridState* g = grid_of(c);
  if (!g) return false;
  int r = g->current_row, col = g->current_column;
  switch (vk) {
    case vk::enter: grid_end_edit(c, true); return true;
    case vk::escape: grid_end_edit(c, false); return true;
    case vk::f2:  // edits the cell's own text
      if (may_edit(*g, r, col) && !g->editing) begin_edit(*g, g->cell(r, col)), mark_changed(c.window);
      return true;
    case vk::backspace:
      if (g->editing && !g->edit_text.empty()) {
        g->edit_text.erase(static_cast<size_t>(gbk_char_before(g->edit_text, static_cast<int>(g->edit_text.size()))));
        mark_changed(c.window);
      }
      return true;
    case vk::left:
    case vk::up:
    case vk::right:
    case vk::down:
    case vk::home:
    case vk::end:
    case vk::page_up:
    case vk::page_down: {
      if (!inside(*g, r, col)) {
        if (g->rows > g->fixed_rows && g->columns > g->fixed_columns)
          make_current(c, *g, g->fixed_rows, g->fixed_columns);
        return true;
      }
      grid_end_edit(c, true);
      int page = rows_in_view(c, *g);
      int last_row = g->rows - 1, last_col = g->columns - 1;
      int nr = vk == vk::up          ? r - 1
               : vk == vk::down      ? r + 1
               : vk == vk::page_up   ? r - page
               : vk == vk::page_down ? r + page
                                     : r;
      int nc = vk == vk::left    ? col - 1
               : vk == vk::right ? col + 1
               : vk == vk::home  ? g->fixed_columns
               : vk == vk::end   ? last_col
                                 : col;
      make_current(c, *g, std::clamp(nr, g->fixed_rows, last_row), std::clamp(nc, g->fixed_columns, last_col));
      return true;
    }
    default: return grid_type(c, typed);
  }
}

}  // namespace kv::detail
