#include <algorithm>

#include "platform/control_keys.h"
#include "platform/edit_box.h"
#include "platform/keys.h"
#include "platform/model.h"
#include "platform/user.h"

namespace kv::detail {

namespace {

// Header cells are never edited, nor any cell of a grid that does not allow editing.
bool may_edit(const GridState& g, int r, int c) {
  return g.editable && g.has(r, c) && r >= g.fixed_rows && c >= g.fixed_columns;
}

void make_current(ControlRef c, GridState& g, int r, int col) {
  g.current_row = r;
  g.current_column = col;
  const GridView v = grid_view(c);
  int first_row = v.first_row, first_column = v.first_column;
  if (int k = r - g.fixed_rows; k >= 0) first_row = std::clamp(first_row, k - v.rows_in_view + 1, k);
  if (int k = col - fixed_columns(g); k >= 0) {
    first_column = std::min(first_column, k);
    while (first_column < k && !columns_fit(g, v.width, first_column, k)) ++first_column;
  }
  grid_scroll(c, first_row, first_column);
}

// The caret goes after the text; nothing to undo yet.
void begin_edit(GridState& g, Text text, bool caret_keys) {
  g.editing = true;
  g.edit = EditableText{};
  g.edit.text = std::move(text);
  g.edit.caret = static_cast<int>(g.edit.text.size());
  g.caret_keys = caret_keys;
}

// Copy, cut and paste on the current cell while it is not edited. A paste is typed into the
// cell and kept, so a cell that refuses typing refuses it too. False for other keys.
bool cell_clipboard_key(ControlRef c, int vk, int modifiers) {
  GridState& g = *grid_of(c);
  const std::optional<EditCommand> chord = edit_chord(vk, modifiers);
  bool copy = chord == EditCommand::copy, cut = chord == EditCommand::cut, paste = chord == EditCommand::paste;
  if (!copy && !cut && !paste) return false;
  ClipboardService* clipboard = model().services.clipboard.get();
  int r = g.current_row, col = g.current_column;
  if (!clipboard || !g.has(r, col) || (cut && !may_edit(g, r, col))) return true;
  if (copy || cut) clipboard->set_text(gbk_to_clipboard(g.cell(r, col)));
  if (cut) {
    g.cell(r, col).clear();
    mark_changed(c.window);
  } else if (paste) {
    // A cell copied in a spreadsheet comes with a line end: the first line is the text.
    Text line = clipboard_to_gbk(clipboard->text());
    line.resize(std::min(line.find('\n'), line.size()));
    grid_type(c, line);
    grid_end_edit(c, true);
  }
  return true;
}

}  // namespace

void grid_scroll(ControlRef c, int first_row, int first_column) {
  GridState* g = grid_of(c);
  if (!g) return;
  g->first_visible_row = first_row;
  g->first_visible_column = first_column;
  const GridView v = grid_view(c);
  g->first_visible_row = v.first_row;
  g->first_visible_column = v.first_column;
  mark_changed(c.window);
}

void grid_end_edit(ControlRef c, bool keep) {
  GridState* g = grid_of(c);
  if (!g || !g->editing) return;
  g->editing = false;
  if (keep && g->has(g->current_row, g->current_column)) g->cell(g->current_row, g->current_column) = g->edit.text;
  g->edit = EditableText{};
  g->caret_keys = false;
  mark_changed(c.window);
}

void grid_choose_cell(ControlRef c, int r, int col, bool edit) {
  GridState* g = grid_of(c);
  if (!g) return;
  if (g->editing && (r != g->current_row || col != g->current_column)) grid_end_edit(c, true);
  // A header cell cannot be current: a click there changes nothing.
  if (!g->has(r, col) || r < g->fixed_rows || col < g->fixed_columns) return;
  make_current(c, *g, r, col);
  // A click into the edit points at its text: from now on the caret keys move in it.
  if (g->editing) g->caret_keys = true;
  if (edit && !g->editing && may_edit(*g, r, col)) begin_edit(*g, g->cell(r, col), true);
}

bool grid_type(ControlRef c, std::string_view gbk) {
  GridState* g = grid_of(c);
  if (!g) return false;
  int r = g->current_row, col = g->current_column;
  if (!may_edit(*g, r, col)) return true;
  for (size_t i = 0; i < gbk.size();) {
    size_t n = gbk_char_length(gbk, i);
    if (static_cast<unsigned char>(gbk[i]) >= 0x20) {
      // Typing into a cell that is not being edited replaces its text, which undo brings back.
      if (!g->editing) {
        Text was = g->cell(r, col);
        begin_edit(*g, {}, false);
        remember_for_undo(c, was, static_cast<int>(was.size()), true);
      }
      type_at_caret(c, gbk.substr(i, n));
    }
    i += n;
  }
  mark_changed(c.window);
  return true;
}

bool grid_key(ControlRef c, int vk, int modifiers, std::string_view typed) {
  GridState* g = grid_of(c);
  if (!g) return false;
  bool ctrl = (modifiers & user::ctrl_held) != 0;
  if (g->editing) {
    // With nothing selected, Ctrl+C copies the whole edit, as it copies a cell not being edited.
    if (edit_chord(vk, modifiers) == EditCommand::copy && g->edit.selection == 0) {
      if (ClipboardService* clipboard = model().services.clipboard.get())
        clipboard->set_text(gbk_to_clipboard(g->edit.text));
      return true;
    }
    // The edit box's keys; plain caret keys only once the person points into the edit.
    bool caret_key = vk == vk::left || vk == vk::right || vk == vk::home || vk == vk::end;
    if ((!caret_key || g->caret_keys || modifiers) && edit_key(c, vk, modifiers)) return true;
    if (vk == vk::backspace || vk == vk::del) {
      delete_at_caret(c, vk == vk::del);
      return true;
    }
  } else if (cell_clipboard_key(c, vk, modifiers)) {
    return true;
  }
  if (ctrl) return true;  // no other chord acts on a grid, and none types
  int r = g->current_row, col = g->current_column;
  switch (vk) {
    case vk::enter: grid_end_edit(c, true); return true;
    case vk::escape: grid_end_edit(c, false); return true;
    case vk::f2:  // edits the cell's own text, with the caret keys in it
      if (g->editing) g->caret_keys = true;
      if (may_edit(*g, r, col) && !g->editing) begin_edit(*g, g->cell(r, col), true), mark_changed(c.window);
      return true;
    case vk::backspace: return true;
    case vk::left:
    case vk::up:
    case vk::right:
    case vk::down:
    case vk::home:
    case vk::end:
    case vk::page_up:
    case vk::page_down: {
      if (!g->has(r, col)) {
        if (g->rows > g->fixed_rows && g->columns > g->fixed_columns)
          make_current(c, *g, g->fixed_rows, g->fixed_columns);
        return true;
      }
      grid_end_edit(c, true);
      int page = grid_view(c).rows_in_view;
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
