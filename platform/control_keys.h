// Keys and typing that reach controls other than edit boxes: list and combo
// boxes, grid cells, rich text. platform/user.cpp hands them over; the model
// holds what they change.
#pragma once

#include <string_view>
#include <vector>

#include "platform/controls.h"

namespace kv {
enum class EditCommand;
struct EditableText;
struct GridState;
struct ScrollRange;
enum class Orientation;
}  // namespace kv

namespace kv::detail {

// Each takes the key (with the text it types, maybe empty) when `c` is a
// control it serves and says whether it did.
bool list_key(ControlRef c, int virtual_key);
bool list_alt_key(ControlRef c, int virtual_key);
// Typing goes nowhere in a list, a combo box without a text field or one whose list is open: true
// there. A combo box's text field takes it as an edit box does.
bool list_swallows_typing(ControlRef c);
// A combo box's list opens with its current item marked and in view; none opens without items.
void open_dropdown(ControlRef combo);
void close_dropdown(ControlRef combo);
// An item picked by the user in a combo box with a text field shows in it.
void show_picked_item(ControlRef combo);

// A loaded grid's state; nothing for any other control or a window not loaded.
GridState* grid_of(ControlRef c);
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
// spreadsheet does; false for a text of one field, which goes in at the caret.
bool grid_paste_block(ControlRef grid, std::string_view gbk);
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
// A list box, grid or rich text box scrolled to that first row (line, column) in view, as far as it
// goes; the wheel, the scroll bars and user::scroll all come here. A caller that measured the range
// passes it on, so that a rich text box's lines are broken once.
void scroll_to(ControlRef c, Orientation o, long long first);
void scroll_to(ControlRef c, Orientation o, long long first, const ScrollRange& range);

bool rich_text_key(ControlRef c, int virtual_key);
bool rich_text_chord(ControlRef c, int virtual_key);  // a key with Ctrl held
// The selection of an edit box or rich text box goes to the desktop clipboard.
void copy_selection(ControlRef c);
// The first line in view, which scroll_to has kept within the text; marked changed only when it moves.
void rich_text_scroll(ControlRef c, int first_line);

// Visible rows of a list box, from its height.
int list_rows_in_view(ControlRef list);
// Rows of a combo box's open list: one an item, twelve at most.
int dropdown_rows_in_view(ControlRef combo);
// How wide a character of `bytes` bytes is drawn in the control's font, as the model reckons
// without fonts (it breaks rich text lines so).
int estimated_char_width(ControlRef c, std::size_t bytes);

}  // namespace kv::detail

namespace kv::detail {

// A rich text box's lines as shown: byte ranges of its text, wrapped at the
// box's width inside its scroll bar, measured as the front ends' font is.
struct TextLine {
  int begin = 0, end = 0;
};
std::vector<TextLine> rich_text_lines(ControlRef rich);
int rich_text_line_height(ControlRef rich);
int rich_text_rows_in_view(ControlRef rich);

}  // namespace kv::detail
