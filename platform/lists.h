// Keys, typing and the open drop-down list of list and combo boxes. platform/user.cpp hands them
// over; the model holds what they change.
#pragma once

#include "platform/controls.h"

namespace kv::detail {

// Each takes the key when `c` is a control it serves and says whether it did.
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

// Visible rows of a list box, from its height.
int list_rows_in_view(ControlRef list);
// Rows of a combo box's open list: one an item, twelve at most.
int dropdown_rows_in_view(ControlRef combo);

}  // namespace kv::detail
