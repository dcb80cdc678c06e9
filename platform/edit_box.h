// What a person does to an edit box's text besides typing: the selection
// keys, the clipboard, single-level undo and the right-click menu.
// platform/user.cpp calls it; the texts inside stay GBK, the desktop
// clipboard holds UTF-8.
#pragma once

#include <string_view>
#include <vector>

#include "platform/controls.h"

namespace kv {

enum class EditCommand { undo, cut, copy, paste, clear, select_all };

struct EditMenuItem {
  EditCommand command;
  const char* caption;  // GBK; the letter in brackets is its access key
  bool enabled;
};

// The right-click menu of an edit box, in the platform's order; an item that
// cannot act on the box as it is now is disabled.
std::vector<EditMenuItem> edit_menu_items(ControlRef box);
// Runs the command on the box; false when it cannot act there.
bool run_edit_command(ControlRef box, EditCommand command);
// The caret and selection keys, and the clipboard and undo chords, on a box
// that has the focus (the key has already raised key_down). False for other keys.
bool edit_key(ControlRef box, int virtual_key, int modifiers);
// Keeps the text a person's change started from, for undo; a run of typing
// and deleting is one change.
void remember_for_undo(ControlRef box, const Text& before, int caret_before, bool typing);
// A character (one or two GBK bytes) that a decimal-entry box lets in: a digit, "-" or ".".
bool decimal_entry_takes(std::string_view ch);
// Clipboard text as GBK, without the characters GBK cannot hold.
Text clipboard_to_gbk(std::string_view utf8);

}  // namespace kv
