// A person's actions, as a front end reports them. The model decides which
// events they raise, so the headless runner and the real window behave alike.
#pragma once

#include <functional>

#include "platform/controls.h"
#include "platform/edit_box.h"
#include "platform/geometry.h"

namespace kv::user {

void press(ControlRef c);    // left button down over c
void release(ControlRef c);  // left button up over c (not always the pressed control)
void click(ControlRef c);    // press and release over c
void key(int virtual_key);   // a key pressed where the focus is, typing what it types unshifted
// The same, where the keyboard typed `typed` (shifted, another layout): the box gets that text.
void key(int virtual_key, std::string_view typed);
// Modifier keys held down with a key.
enum : int { shift_held = held::shift, ctrl_held = held::ctrl, alt_held = held::alt };
// The same with modifier keys held: Ctrl and Alt chords type nothing.
void key(int virtual_key, int modifiers, std::string_view typed = {});
void type(std::string_view gbk);  // characters typed into the focused box
// Both select in an edit box, a rich text box or a grid's cell edit; a selection becomes the primary one.
void select_all(ControlRef edit);
void set_caret(ControlRef edit, int position, int selection = 0);
void pick(ControlRef list, int index);
void choose_tab(ControlRef pages, int page);
void choose_menu(ControlRef item);
void dismiss_menu();
void tray(WindowRef w, TrayCode code);
void move(WindowRef w, int left, int top);
void resize(WindowRef w, int width, int height);
void minimise(WindowRef w);
void restore(WindowRef w);
void maximise(WindowRef w);
void close(WindowRef w);
void cursor(int screen_x, int screen_y);
void scroll(ControlRef list_or_grid, int first_visible);  // rich text: its first line in view
// A grid's horizontal scroll bar moved: its first column in view right of the fixed ones.
void scroll_sideways(ControlRef grid, int first_column);
// A combo box's open list closed without a pick.
void close_dropdown(ControlRef combo);
// A click (twice: a double click) on a cell of a grid, row and column from 0.
void click_cell(ControlRef grid, int row, int column, bool twice = false);
// A click with Shift held on a cell: the selected range stretches from the current cell to it.
void shift_click_cell(ControlRef grid, int row, int column);
void choose_edit_command(EditCommand command);  // an item of the open edit-box menu
void dismiss_edit_menu();
// The person brings the window forward; the keys go to the focus it had there.
void activate(WindowRef w);

// An input method composing at the focus, where it takes free text (takes_free_text): the text
// composed so far and the method's cursor in it (bytes), shown at the caret and kept apart from the
// text until committed; an empty text cancels it. A composition goes when the focus, or a grid's
// current cell, moves from where it was begun.
void compose(std::string_view gbk, int cursor);
// The method commits: its composition goes, and the text is typed wherever the keys go.
void commit_composition(std::string_view gbk);
void cancel_composition();

// A wheel turned by notches, in parts of wheel_notch (fine-step wheels and touchpads report less than
// one), towards the person positive: rows_per_notch rows a notch, parts adding up until a whole row.
inline constexpr int wheel_notch = 120;
inline constexpr int rows_per_notch = 3;
void turn_wheel(ControlRef under_pointer, int parts);

// The wheel turned by `steps` rows (negative: up) over c: the first list, grid or rich text box from
// c up through its parents scrolls, as far as it goes; over an open combo box list, the list.
void wheel(ControlRef under_pointer, int steps);
// A press on a part of a list's, grid's or rich text box's scroll bar: an arrow scrolls a row (line,
// column), the track a page towards the press; the thumb waits to be dragged.
void press_scroll_bar(ControlRef c, Orientation o, ScrollPart part);
// That many pages forward (negative: back), as presses on the scroll bar's track.
void page(ControlRef c, int pages, Orientation o = Orientation::vertical);
// The scroll bar's thumb dragged until its top (left) stands at `thumb_start`, client coordinates.
void drag_thumb(ControlRef c, Orientation o, int thumb_start);
// The second press of a double click at byte `byte` of the focused edit box's text, or of the
// focused grid's cell edit: the word there is selected, words ending at spaces.
void select_word(ControlRef c, int byte);

// A grid column's header divider dragged: the column takes the width, kept within
// min_column_width and max_column_width. Double-clicked: as wide as its widest text, header
// included, with fitted_column_margin beside it, by the measure the front end handed over. The
// horizontal scroll follows both.
void size_column(ControlRef grid, int column, long long width);
void fit_column(ControlRef grid, int column);

// The mouse's buttons at points of a window's client area, which platform/geometry.h resolves, and
// in texts and tab captions by the measure the front end handed over (set_text_measure).
enum class Button { left, middle, right };
// A button down. The left one: a tab is chosen, a scroll bar scrolls or its thumb is held, a grid
// column's header divider is held, a list item picked, a combo box's list opened, a grid cell clicked
// (with Shift held: the range stretched to it), a caret placed where the text takes one; any other
// control is pressed. While a combo box's list is open (geometry.h: dropdown_rect) a press goes to it:
// on an item it picks it, on its scroll bar it scrolls; anywhere else, with any button, the list
// closes and the press goes no further.
// The middle one over an edit box, or over a grid's cell being edited: the box takes the focus and the
// primary selection is pasted where the point falls in its text; over another cell of a grid it is
// pasted into the cells from there. The right one over either: it takes the focus and opens its edit
// menu (Interaction::edit_menu); over another cell of a grid the cell becomes current unless it lies in the
// selected range, and the menu acts on the selected cells; elsewhere the window only comes forward.
void press_at(int window, Point p, Button button = Button::left, int modifiers = 0);
// The pointer moved with the button down: a held thumb or column divider follows it; from a caret
// the press placed, the text is selected to the point; from a grid's cell, its range stretches to the
// cell at the point.
void drag_to(int window, Point p);
// The button up over c, the control under the pointer now in whichever window (the window itself
// over no control): the left one is released there, unless the press was a whole click of its own;
// the others did all on the way down.
void release_over(ControlRef c, Button button = Button::left);
// The button up at a point of the window that took the press, which keeps the pointer until then as a
// grab: released over the control under the point there (the window itself over none), as release_over.
void release_at(int window, Point p, Button button = Button::left);
// The second press of a double click: a grid column fitted on its divider, a grid cell clicked
// twice, elsewhere a press that then selects the word under the pointer.
void double_click_at(int window, Point p);

// Runs the program's start-up through `start`, catching an early exit.
void start(const std::function<void()>& start);

}  // namespace kv::user
