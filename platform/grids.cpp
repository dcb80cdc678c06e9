// Grids: their cells, alignment, sizes and fixed rows and columns, as handlers set them.
#include "platform/model.h"

#include <algorithm>

#include "platform/grids.h"

namespace kv::detail {

GridState* grid_of(ControlRef c) {
  if (c.is_window() || !is_loaded(c) || kind_of(c) != Kind::Grid) return nullptr;
  return &mutable_control_state(c)->grid;
}

}  // namespace kv::detail

namespace kv {

using detail::grid_of;

// Negative counts become zero. Cells in both the old and new shape keep their text and alignment;
// the rest start empty and left-aligned. The row-major index changes stride, so with 3 columns
// becoming 2, cell (1,1) moves from 1*3+1=4 to 1*2+1=3.
void GridState::resize(int new_rows, int new_columns) {
  new_rows = std::max(0, new_rows);
  new_columns = std::max(0, new_columns);
  std::vector<Text> c(static_cast<size_t>(new_rows) * new_columns);
  std::vector<int> a(c.size(), cell_align::left);
  for (int r = 0; r < std::min(rows, new_rows); ++r)
    for (int col = 0; col < std::min(columns, new_columns); ++col) {
      // cell() still reads the old vector here, so `cells` can only be swapped after the loop.
      c[static_cast<size_t>(r) * new_columns + col] = std::move(cell(r, col));
      a[static_cast<size_t>(r) * new_columns + col] = alignment[static_cast<size_t>(r) * columns + col];
    }
  cells = std::move(c);
  alignment = std::move(a);
  // Existing widths stay, and added columns take the default width.
  column_widths.resize(static_cast<size_t>(new_columns), column_width);
  rows = new_rows;
  columns = new_columns;
  // Changes and a range of cells that may be gone mean nothing now.
  undo.clear();
  redo.clear();
  drop_range();
}

// Anchor and far corner may sit at any two corners, so they are normalised. Anchor (5,1) and far
// (2,3) give rows 2..5 and columns 1..3. With no anchor or far corner, the range is just the
// current cell, and with no current cell it is empty.
CellRange GridState::selected() const {
  if (!has(current_row, current_column)) return {};
  if (!has(anchor_row, anchor_column) || !has(far_row, far_column))
    return {current_row, current_column, current_row, current_column};
  return {std::min(anchor_row, far_row), std::min(anchor_column, far_column), std::max(anchor_row, far_row),
          std::max(anchor_column, far_column)};
}

bool set_cell_text(ControlRef c, int row, int column, const Text& value) {
  GridState* g = grid_of(c);
  // A cell outside the grid changes nothing and marks nothing changed.
  if (!g || !g->has(row, column)) return false;
  g->cell(row, column) = value;
  mark_changed(c.window);
  return true;
}
bool set_cell_text(ControlRef c, int row, int column, double value) {
  return set_cell_text(c, row, column, number_to_text(value));
}
Text get_cell_text(ControlRef c, int row, int column) {
  GridState* g = grid_of(c);
  if (!g || !g->has(row, column)) return {};
  return g->cell(row, column);
}
bool align_cells(ControlRef c, int r0, int c0, int r1, int c1, CellAlignment alignment) {
  GridState* g = grid_of(c);
  if (!g || r0 < 0 || c0 < 0 || r1 < 0 || c1 < 0) return false;
  // Only the far corner is clipped: r1=10 in a 4-row grid becomes 3. A start past the grid then
  // fails the check below.
  r1 = std::min(r1, g->rows - 1);
  c1 = std::min(c1, g->columns - 1);
  if (r1 < r0 || c1 < c0) return false;
  // Anything outside left..right is stored as left.
  if (alignment < cell_align::left || alignment > cell_align::right) alignment = cell_align::left;
  for (int r = r0; r <= r1; ++r)
    for (int col = c0; col <= c1; ++col) g->alignment[static_cast<size_t>(r) * g->columns + col] = alignment;
  mark_changed(c.window);
  return true;
}
void insert_row(ControlRef c, int row) {
  GridState* g = grid_of(c);
  if (!g) return;
  // A row equal to the count appends. In a 5x3 grid, row 2 inserts 3 empty cells at index 6.
  row = std::clamp(row, 0, g->rows);
  auto at = static_cast<std::ptrdiff_t>(row) * g->columns;
  g->cells.insert(g->cells.begin() + at, static_cast<size_t>(g->columns), Text());
  g->alignment.insert(g->alignment.begin() + at, static_cast<size_t>(g->columns), cell_align::left);
  ++g->rows;
  // The current cell, the range and what undo brings back move with their rows.
  auto follow = [row](int& r) {
    // Rows at or after the new one shift down. A negative marker stays as it is, since `row` is
    // never negative.
    if (r >= row) ++r;
  };
  follow(g->current_row);
  follow(g->anchor_row);
  follow(g->far_row);
  for (auto* changes : {&g->undo, &g->redo})
    for (auto& change : *changes)
      for (GridState::CellChange& cell : change) follow(cell.row);
  mark_changed(c.window);
}
void clear_grid(ControlRef c) {
  GridState* g = grid_of(c);
  if (!g) return;
  // Rows, columns and widths stay; only the contents and alignment go.
  for (Text& t : g->cells) Text().swap(t);  // their room too, which assigning would keep
  // Recorded changes name old contents, so they are dropped with them.
  g->undo.clear();
  g->redo.clear();
  std::fill(g->alignment.begin(), g->alignment.end(), cell_align::left);
  mark_changed(c.window);
}
int get_row_count(ControlRef c) {
  GridState* g = grid_of(c);
  return g ? g->rows : 0;
}
int get_column_count(ControlRef c) {
  GridState* g = grid_of(c);
  return g ? g->columns : 0;
}
void set_row_count(ControlRef c, int rows) {
  // resize also empties undo, redo and the range.
  if (GridState* g = grid_of(c)) g->resize(rows, g->columns), mark_changed(c.window);
}
void set_column_count(ControlRef c, int columns) {
  if (GridState* g = grid_of(c)) g->resize(g->rows, columns), mark_changed(c.window);
}
void set_default_row_height(ControlRef c, int pixels) {
  if (GridState* g = grid_of(c)) g->row_height = pixels, mark_changed(c.window);
}
void set_default_column_width(ControlRef c, int pixels) {
  if (GridState* g = grid_of(c)) {
    g->column_width = pixels;
    // Setting the default overwrites every column's own width.
    std::fill(g->column_widths.begin(), g->column_widths.end(), pixels);
    mark_changed(c.window);
  }
}
void set_column_width(ControlRef c, int column, int pixels) {
  GridState* g = grid_of(c);
  // A column outside the grid is ignored.
  if (g && column >= 0 && column < g->columns)
    g->column_widths[static_cast<size_t>(column)] = pixels, mark_changed(c.window);
}
void set_fixed_row_count(ControlRef c, int n) {
  if (GridState* g = grid_of(c)) {
    g->fixed_rows = std::max(0, n);
    g->drop_range();  // it may hold header cells now
    // The rows only grow, so the fixed ones exist. A count below the current rows never shrinks
    // the grid, and a negative `n` never resizes.
    if (g->rows < n) g->resize(n, g->columns);
    mark_changed(c.window);
  }
}
void set_fixed_column_count(ControlRef c, int n) {
  if (GridState* g = grid_of(c)) {
    g->fixed_columns = std::max(0, n);
    g->drop_range();
    if (g->columns < n) g->resize(g->rows, n);
    mark_changed(c.window);
  }
}
void set_grid_editable(ControlRef c, bool editable) {
  if (GridState* g = grid_of(c)) g->editable = editable;
}

}  // namespace kv
