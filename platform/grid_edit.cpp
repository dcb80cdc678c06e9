#include <algorithm>

#include "platform/edit_box.h"
#include "platform/grids.h"
#include "platform/keys.h"
#include "platform/model.h"
#include "platform/user.h"

namespace kv::detail {

namespace {

// Scrolls the cell into view, the rows above and the columns left of it kept where they can be.
void show_cell(ControlRef c, const GridState& g, int r, int col) {
  const GridView v = grid_view(c);
  int first_row = v.first_row, first_column = v.first_column;
  if (int k = r - g.fixed_rows; k >= 0) first_row = std::clamp(first_row, k - v.rows_in_view + 1, k);
  if (int k = col - fixed_columns(g); k >= 0) {
    first_column = std::min(first_column, k);
    while (first_column < k && !columns_fit(g, v.width, first_column, k)) ++first_column;
  }
  grid_scroll(c, first_row, first_column);
}

// The cell becomes current, and the range shrinks to it.
void make_current(ControlRef c, GridState& g, int r, int col) {
  g.current_row = r;
  g.current_column = col;
  g.drop_range();
  show_cell(c, g, r, col);
}

// The range stretches from the current cell to a corner, kept among the cells under the headers.
void extend_range(ControlRef c, GridState& g, int r, int col) {
  if (!g.has(g.current_row, g.current_column)) return;
  r = std::clamp(r, g.fixed_rows, g.rows - 1);
  col = std::clamp(col, g.fixed_columns, g.columns - 1);
  g.anchor_row = g.current_row;
  g.anchor_column = g.current_column;
  g.far_row = r;
  g.far_column = col;
  show_cell(c, g, r, col);
  mark_changed(c.window);
}

// A column's header cell: a click there selects the column.
bool is_column_header(const GridState& g, int r, int c) {
  return g.has(r, c) && r < g.fixed_rows && c >= g.fixed_columns;
}

// The column's data cells selected, its top one current.
void select_column(ControlRef c, GridState& g, int col) {
  if (g.rows <= g.fixed_rows) return;
  make_current(c, g, g.fixed_rows, col);
  g.anchor_row = g.fixed_rows, g.anchor_column = col;
  g.far_row = g.rows - 1, g.far_column = col;
  mark_changed(c.window);
}

// The whole columns from the current cell's to `col` selected; the current cell stays.
void extend_columns(ControlRef c, GridState& g, int col) {
  if (!g.has(g.current_row, g.current_column)) return select_column(c, g, col);
  g.anchor_row = g.fixed_rows, g.anchor_column = g.current_column;
  g.far_row = g.rows - 1, g.far_column = col;
  show_cell(c, g, g.current_row, col);
  mark_changed(c.window);
}

// The caret goes after the text; nothing to undo yet.
// The last edit's texts let go: a string assigned an empty one keeps its room.
void drop_edit(GridState& g) {
  EditableText gone = std::move(g.edit);
  g.edit = EditableText{};
}

void begin_edit(GridState& g, Text text, bool caret_keys) {
  g.editing = true;
  drop_edit(g);
  g.edit.text = std::move(text);
  g.edit.caret = static_cast<int>(g.edit.text.size());
  g.caret_keys = caret_keys;
}

// Writes texts into cells as one change that Ctrl+Z takes back; cells that refuse typing are
// left alone, and a change that changes nothing is not kept.
struct CellText {
  int row = 0, column = 0;
  Text text;
};
std::size_t bytes_of(const GridState::Change& change) {
  std::size_t bytes = 0;
  for (const GridState::CellChange& cell : change) bytes += sizeof cell + cell.before.size() + cell.after.size();
  return bytes;
}

// Each change may hold the whole grid twice over: the oldest go once too many are kept. A single
// change larger than the bound is not kept at all.
void keep_bounded(std::vector<GridState::Change>& changes) {
  std::size_t kept = 0, bytes = 0;
  for (auto it = changes.rbegin(); it != changes.rend() && kept < GridState::kept_changes; ++it, ++kept) {
    bytes += bytes_of(*it);
    if (bytes > GridState::kept_change_bytes) break;
  }
  changes.erase(changes.begin(), changes.end() - static_cast<std::ptrdiff_t>(kept));
}

void write_cells(ControlRef c, GridState& g, std::vector<CellText> writes) {
  GridState::Change change;
  for (CellText& w : writes) {
    if (!g.takes_typing(w.row, w.column) || g.cell(w.row, w.column) == w.text) continue;
    // The old text moves into the undo record, the new one into the cell: a cell emptied keeps no
    // room for it, and a long paste is held twice, not three times, while it goes in.
    change.push_back({w.row, w.column, std::move(g.cell(w.row, w.column)), w.text});
    g.cell(w.row, w.column) = std::move(w.text);
  }
  if (change.empty()) return;
  g.redo.clear();
  g.undo.push_back(std::move(change));
  keep_bounded(g.undo);
  mark_changed(c.window);
}

// Undo (`back`) puts the newest change of `from` back, redo makes it again, and either moves it to
// the other stack. A cell that no longer holds what the step expects, or no longer takes typing, is
// left as it is and out of the move; a change with none of its cells left is dropped and the one
// before it tried, so that a key that can act always shows something. The cells it changed are
// selected, the first current.
bool replay_change(ControlRef c, GridState& g, std::vector<GridState::Change>& from, std::vector<GridState::Change>& to,
                   bool back) {
  while (!from.empty()) {
    GridState::Change change = std::move(from.back());
    from.pop_back();
    GridState::Change done;
    CellRange span;
    for (GridState::CellChange& cell : change) {
      const int r = cell.row, col = cell.column;
      if (!g.takes_typing(r, col) || g.cell(r, col) != (back ? cell.after : cell.before)) continue;
      g.cell(r, col) = back ? cell.before : cell.after;
      if (span.empty()) span = {r, col, r, col};
      span = {std::min(span.top, r), std::min(span.left, col), std::max(span.bottom, r), std::max(span.right, col)};
      done.push_back(std::move(cell));
    }
    if (done.empty()) continue;
    to.push_back(std::move(done));
    make_current(c, g, span.top, span.left);
    if (!span.single()) extend_range(c, g, span.bottom, span.right);
    mark_changed(c.window);
    return true;
  }
  return false;
}

// A range leaves as a spreadsheet gives it: a row a line ended by LF, its cells apart by tabs.
// A single cell leaves as its text alone.
Text range_text(const GridState& g, const CellRange& r) {
  if (r.single()) return g.cell(r.top, r.left);
  Text out;
  for (int row = r.top; row <= r.bottom; ++row) {
    for (int col = r.left; col <= r.right; ++col) {
      if (col > r.left) out += '\t';
      out += g.cell(row, col);
    }
    out += '\n';
  }
  return out;
}

// The selected cells emptied, those that take typing.
void clear_range(ControlRef c, GridState& g) {
  const CellRange r = g.selected();
  std::vector<CellText> writes;
  for (int row = r.top; !r.empty() && row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) writes.push_back({row, col, {}});
  write_cells(c, g, std::move(writes));
}

// A pasted text (GBK, lines ending in LF) goes into the cells from the selected range's top left
// corner: a line a row, a tab-separated field a cell; the last line end ends the last line. What
// falls outside the grid is left out. A text of one field goes into the cell as typing would.
std::string_view without_last_line_end(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  return text;
}
bool is_block(std::string_view text) {
  return without_last_line_end(text).find_first_of("\t\n") != std::string_view::npos;
}

// Typing at the current cell, the text taken over: a long paste into a cell is not copied.
bool type_into_cell(ControlRef c, Text text) {
  GridState* g = grid_of(c);
  if (!g) return false;
  int r = g->current_row, col = g->current_column;
  if (!g->takes_typing(r, col)) return true;
  keep_typeable(text);
  if (!text.empty()) {
    // Typing into a cell that is not being edited replaces its text, which undo brings back.
    if (!g->editing) {
      Text was = g->cell(r, col);
      make_current(c, *g, r, col);
      begin_edit(*g, {}, false);
      remember_for_undo(c, was, static_cast<int>(was.size()), true);
    }
    type_text_at_caret(c, std::move(text));
  }
  mark_changed(c.window);
  return true;
}

void paste_cells(ControlRef c, GridState& g, Text pasted) {
  // Into an edit, from its cell whatever else is selected.
  if (g.editing) make_current(c, g, g.current_row, g.current_column);
  grid_end_edit(c, true);
  const CellRange at = g.selected();
  if (at.empty()) return;
  pasted.resize(without_last_line_end(pasted).size());
  if (!is_block(pasted)) {
    make_current(c, g, at.top, at.left);
    type_into_cell(c, std::move(pasted));
    grid_end_edit(c, true);
    return;
  }
  const std::string_view text = pasted;
  std::vector<CellText> writes;
  int row = at.top, col = at.left, right = at.left;
  int rows_out = 0, fields_out = 0;  // lines below the last row; fields right of the last column
  for (size_t from = 0;;) {
    size_t to = std::min(text.find_first_of("\t\n", from), text.size());
    if (g.has(row, col))
      writes.push_back({row, col, typeable(text.substr(from, to - from))}), right = std::max(right, col);
    else if (row >= g.rows)
      rows_out += col == at.left;
    else
      ++fields_out;
    if (to == text.size()) break;
    text[to] == '\t' ? ++col : (++row, col = at.left);
    from = to + 1;
  }
  Text().swap(pasted);  // in its cells now, and in the undo record next
  write_cells(c, g, std::move(writes));
  // The cells it reached are selected, as a spreadsheet shows a pasted block.
  make_current(c, g, at.top, at.left);
  extend_range(c, g, std::min(row, g.rows - 1), std::min(right, g.columns - 1));
  // Rows come only from the add button, so what does not fit cannot go in: the person is told.
  if (rows_out == 0 && fields_out == 0) return;
  Text left_out = rows_out ? std::to_string(rows_out) + " 行" : Text();
  if (fields_out) left_out += (rows_out ? "、" : "") + std::to_string(fields_out) + " 个字段";
  show_message_after_input("粘贴的内容超出了表格：有 " + left_out + "没有粘贴。");
}

ClipboardService* clipboard() { return model().services.clipboard.get(); }

// Copy, cut, paste, select all and undo on the selected cells while none is edited. False for
// other keys.
bool cell_chord(ControlRef c, int vk, int modifiers) {
  const std::optional<EditCommand> chord = edit_chord(vk, modifiers);
  if (!chord) return false;
  GridState& g = *grid_of(c);
  if (chord == EditCommand::select_all && !g.has(g.current_row, g.current_column) && g.rows > g.fixed_rows &&
      g.columns > g.fixed_columns)
    make_current(c, g, g.fixed_rows, g.fixed_columns);
  run_cells_command(c, *chord);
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
  Text text = std::move(g->edit.text);
  drop_edit(*g);
  g->caret_keys = false;
  if (keep && g->has(g->current_row, g->current_column)) {
    std::vector<CellText> writes;  // not from a list of one, which would copy the text
    writes.push_back({g->current_row, g->current_column, std::move(text)});
    write_cells(c, *g, std::move(writes));
  }
  mark_changed(c.window);
}

void grid_choose_cell(ControlRef c, int r, int col, bool edit) {
  GridState* g = grid_of(c);
  if (!g) return;
  if (g->editing && (r != g->current_row || col != g->current_column)) grid_end_edit(c, true);
  if (is_column_header(*g, r, col)) return select_column(c, *g, col);
  // No other header cell can be current: a click there changes nothing.
  if (!g->has(r, col) || r < g->fixed_rows || col < g->fixed_columns) return;
  make_current(c, *g, r, col);
  // A click into the edit points at its text: from now on the caret keys move in it.
  if (g->editing) g->caret_keys = true;
  if (edit && !g->editing && g->takes_typing(r, col)) begin_edit(*g, g->cell(r, col), true);
}

void grid_extend_range(ControlRef c, int r, int col) {
  GridState* g = grid_of(c);
  if (!g) return;
  if (is_column_header(*g, r, col)) {
    grid_end_edit(c, true);
    return extend_columns(c, *g, col);
  }
  if (g->far_row == r && g->far_column == col) return;
  // No range yet and the pointer still on the current cell: nothing to stretch.
  if (!g->has(g->far_row, g->far_column) && r == g->current_row && col == g->current_column) return;
  grid_end_edit(c, true);
  extend_range(c, *g, r, col);
}

bool grid_menu_at_cell(ControlRef c, int r, int col) {
  GridState* g = grid_of(c);
  if (!g) return false;
  if (g->editing && r == g->current_row && col == g->current_column) return true;
  if (!g->has(r, col) || r < g->fixed_rows || col < g->fixed_columns) return false;  // headers have no menu
  if (!g->selected().contains(r, col)) grid_choose_cell(c, r, col, false);
  grid_end_edit(c, true);
  return g->has(g->current_row, g->current_column);
}

void grid_paste_primary_at(ControlRef c, int r, int col) {
  GridState* g = grid_of(c);
  if (!g) return;
  grid_choose_cell(c, r, col, false);
  if (g->editing || !g->has(g->current_row, g->current_column) || !clipboard()) return;
  if (!g->takes_typing(g->current_row, g->current_column)) return;
  if (Text arriving = primary_paste(); !arriving.empty()) paste_cells(c, *g, std::move(arriving));
}

bool grid_paste_block(ControlRef c, Text& gbk) {
  GridState* g = grid_of(c);
  if (!g || !is_block(gbk)) return false;
  if (g->takes_typing(g->current_row, g->current_column)) paste_cells(c, *g, std::move(gbk));
  return true;
}

bool cells_command_enabled(ControlRef c, EditCommand command) {
  const GridState* g = grid_of(c);
  if (!g || g->editing || !g->has(g->current_row, g->current_column)) return false;
  const bool editable = g->takes_typing(g->current_row, g->current_column);
  switch (command) {
    case EditCommand::undo: return editable && !g->undo.empty();
    case EditCommand::cut: return editable && clipboard();
    case EditCommand::copy: return clipboard() != nullptr;
    case EditCommand::paste: return editable && clipboard();  // read once, when it pastes
    case EditCommand::clear: return editable;
    case EditCommand::select_all:
      return !g->selected().contains(g->fixed_rows, g->fixed_columns) ||
             !g->selected().contains(g->rows - 1, g->columns - 1);
  }
  return false;
}

bool run_cells_command(ControlRef c, EditCommand command) {
  if (!cells_command_enabled(c, command)) return false;
  GridState& g = *grid_of(c);
  switch (command) {
    case EditCommand::undo: return replay_change(c, g, g.undo, g.redo, true);
    case EditCommand::cut:
    case EditCommand::copy:
      clipboard()->set_text(gbk_to_clipboard(range_text(g, g.selected())));
      if (command == EditCommand::cut) clear_range(c, g);
      return true;
    case EditCommand::paste: {
      Text arriving = clipboard_paste();
      if (arriving.empty()) return false;
      paste_cells(c, g, std::move(arriving));
      return true;
    }
    case EditCommand::clear: clear_range(c, g); return true;
    case EditCommand::select_all: {
      // Every cell under the headers; the current cell stays where it is.
      int r = g.current_row, col = g.current_column;
      g.anchor_row = g.fixed_rows, g.anchor_column = g.fixed_columns;
      g.far_row = g.rows - 1, g.far_column = g.columns - 1;
      show_cell(c, g, r, col);
      mark_changed(c.window);
      return true;
    }
  }
  return false;
}

bool grid_type(ControlRef c, std::string_view gbk) { return type_into_cell(c, Text(gbk)); }

bool grid_key(ControlRef c, int vk, int modifiers, std::string_view typed) {
  GridState* g = grid_of(c);
  if (!g) return false;
  bool ctrl = (modifiers & user::ctrl_held) != 0, shift = (modifiers & user::shift_held) != 0;
  if (g->editing) {
    // With nothing selected, Ctrl+C copies the whole edit, as it copies a cell not being edited.
    if (edit_chord(vk, modifiers) == EditCommand::copy && g->edit.selection == 0) {
      if (ClipboardService* board = clipboard()) board->set_text(gbk_to_clipboard(g->edit.text));
      return true;
    }
    // The edit box's keys; plain caret keys only once the person points into the edit.
    bool caret_key = vk == vk::left || vk == vk::right || vk == vk::home || vk == vk::end;
    if ((!caret_key || g->caret_keys || modifiers) && edit_key(c, vk, modifiers)) return true;
    if (vk == vk::backspace || vk == vk::del) {
      delete_at_caret(c, vk == vk::del);
      return true;
    }
  } else if (cell_chord(c, vk, modifiers)) {
    return true;
  } else if (ctrl && (shift ? vk == vk::z : vk == vk::y)) {
    replay_change(c, *g, g->redo, g->undo, false);
    return true;
  }
  // Ctrl+Home and Ctrl+End go to the first and the last data cell; no other chord acts on a grid,
  // and none types.
  const bool corner = ctrl && (vk == vk::home || vk == vk::end);
  if (ctrl && !corner) return true;
  int r = g->current_row, col = g->current_column;
  switch (vk) {
    case vk::escape: grid_end_edit(c, false); return true;
    case vk::f2:  // edits the cell's own text, with the caret keys in it
      if (g->editing) g->caret_keys = true;
      if (g->takes_typing(r, col) && !g->editing) begin_edit(*g, g->cell(r, col), true), mark_changed(c.window);
      return true;
    case vk::del: run_cells_command(c, EditCommand::clear); return true;
    case vk::backspace:  // empties the current cell and edits it, as typing would
      if (!g->takes_typing(r, col)) return true;
      make_current(c, *g, r, col);
      begin_edit(*g, {}, false);
      remember_for_undo(c, g->cell(r, col), static_cast<int>(g->cell(r, col).size()), true);
      mark_changed(c.window);
      return true;
    case vk::enter:  // keeps the edit and goes on down the column (Shift: up), as a spreadsheet does
    case vk::left:
    case vk::up:
    case vk::right:
    case vk::down:
    case vk::home:
    case vk::end:
    case vk::page_up:
    case vk::page_down: {
      if (g->rows <= g->fixed_rows || g->columns <= g->fixed_columns) return true;
      // With no cell current, the first becomes current; Ctrl+End still goes to the last.
      if (!g->has(r, col)) {
        if (!corner) return make_current(c, *g, g->fixed_rows, g->fixed_columns), true;
        r = g->fixed_rows, col = g->fixed_columns;
      }
      grid_end_edit(c, true);
      const bool extend = shift && vk != vk::enter;
      // With Shift the range's far corner moves, the current cell stays.
      if (extend && g->has(g->far_row, g->far_column)) r = g->far_row, col = g->far_column;
      int page = grid_view(c).rows_in_view;
      int last_row = g->rows - 1, last_col = g->columns - 1;
      int nr = corner                ? (vk == vk::home ? g->fixed_rows : last_row)
               : vk == vk::enter     ? (shift ? r - 1 : r + 1)
               : vk == vk::up        ? r - 1
               : vk == vk::down      ? r + 1
               : vk == vk::page_up   ? r - page
               : vk == vk::page_down ? r + page
                                     : r;
      int nc = vk == vk::left    ? col - 1
               : vk == vk::right ? col + 1
               : vk == vk::home  ? g->fixed_columns
               : vk == vk::end   ? last_col
                                 : col;
      nr = std::clamp(nr, g->fixed_rows, last_row);
      nc = std::clamp(nc, g->fixed_columns, last_col);
      extend ? extend_range(c, *g, nr, nc) : make_current(c, *g, nr, nc);
      return true;
    }
    default: return grid_type(c, typed);
  }
}

}  // namespace kv::detail
