// A grid's keys, typing, cell edits, ranges of cells and their commands, and its scrolling.
// platform/user.cpp hands them over; the model holds what they change.
#pragma once

#include <string_view>

#include "platform/controls.h"

namespace kv {
enum class EditCommand;
struct GridState;
}  // namespace kv

namespace kv::detail {

// A loaded grid's state; nothing for any other control or a window not loaded.
GridState* grid_of(ControlRef c);
// Each takes the key (with the text it types, maybe empty) or the typing when `c` is a grid and
// says whether it did.
bool grid_key(ControlRef c, int virtual_key, int modifiers, std::string_view typed);
bool grid_type(ControlRef c, std::string_view gbk);
void grid_choose_cell(ControlRef grid, int row, int column, bool edit);
// Stretches the selected range from the current cell to that corner; an edit in progress is kept.
void grid_extend_range(ControlRef grid, int row, int column);
// A right click on a cell: it becomes current unless it lies in the range; true when the edit
// menu opens there, on the cell's edit or on the selected cells.
bool grid_menu_at_cell(ControlRef grid, int row, int column);
// A middle click on a cell not being edited: it becomes current and takes the primary selection
// as a paste.
void grid_paste_primary_at(ControlRef grid, int row, int column);
// A text with tabs or line ends pasted into a cell edit fills the cells from the edited one, as a
// spreadsheet does, and is taken over; false for a text of one field, which goes in at the caret.
bool grid_paste_block(ControlRef grid, Text& gbk);
// The edit menu's commands on the selected cells of a grid while none is edited.
bool cells_command_enabled(ControlRef grid, EditCommand command);
bool run_cells_command(ControlRef grid, EditCommand command);
// Keeps or drops the edit in progress; the focus leaving keeps it.
void grid_end_edit(ControlRef grid, bool keep);
// Scrolls a grid to that first row and column in view, as far as it can scroll.
void grid_scroll(ControlRef grid, int first_row, int first_column);
// The fixed columns there are; whether the scrolling columns first..last fit beside them in `room`.
int fixed_columns(const GridState& g);
bool columns_fit(const GridState& g, int room, int first, int last);

}  // namespace kv::detail
