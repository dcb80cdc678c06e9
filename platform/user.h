// A person's actions, as a front end reports them. The model decides which
// events they raise, so the headless runner and the real window behave alike.
#pragma once

#include "platform/controls.h"
#include "platform/edit_box.h"

namespace kv::user {

void press(ControlRef c);    // left button down over c
void release(ControlRef c);  // left button up over c (not always the pressed control)
void click(ControlRef c);    // press and release over c
void key(int virtual_key);   // a key pressed where the focus is, typing what it types unshifted
// The same, where the keyboard typed `typed` (shifted, another layout): the box gets that text.
void key(int virtual_key, std::string_view typed);
// Modifier keys held down with a key.
enum : int { shift_held = 1, ctrl_held = 2, alt_held = 4 };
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
// Right button released over c: an edit box takes the focus and opens its menu, as does a
// grid's cell edit.
void context_menu(ControlRef c);
void choose_edit_command(EditCommand command);  // an item of the open edit-box menu
void dismiss_edit_menu();
// The middle button over an edit box, or over a grid's cell being edited, at byte `position` of
// its text: the box takes the focus and the primary selection is pasted there.
void middle_click(ControlRef c, int position);
// The person brings the window forward; the keys go to the focus it had there.
void activate(WindowRef w);

// Runs the program's start-up through `start`, catching an early exit.
void start(const std::function<void()>& start);

}  // namespace kv::user
