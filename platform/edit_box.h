// What a person does to the text of an edit box, a combo box's text field or a grid's
// cell while it is edited: typing and deleting at the caret, the selection keys, the
// clipboard, single-level undo, the right-click menu and the X primary selection. One
// mechanism serves them all; platform/user.cpp and the grid's keys call it. The
// texts inside stay GBK; the desktop clipboard holds UTF-8 with LF line ends.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls.h"

namespace kv {

struct EditableText;

enum class EditCommand { undo, cut, copy, paste, clear, select_all };

struct EditMenuItem {
  EditCommand command;
  const char* caption;  // GBK; the letter in brackets is its access key
  bool enabled;
};

// An edit box, a combo box's text field, or a grid whose current cell is being edited: what the
// functions below work on.
bool edits_text(ControlRef c);
// The text, caret and selection that a person's keys and pointer work on in `c`: a grid's cell
// edit (null while it edits none), any other control's own.
EditableText* edited_text(ControlRef c);
// The bytes selected before the caret.
Text selected_text(const EditableText& s);

// The right-click menu of an edit box or cell edit, in the platform's order; an item that
// cannot act on the text as it is now is disabled. On a grid with no edit open it acts on the
// selected cells.
std::vector<EditMenuItem> edit_menu_items(ControlRef box);
// Runs the command on the box; false when it cannot act there.
bool run_edit_command(ControlRef box, EditCommand command);
// The caret and selection keys, and the clipboard and undo chords, on a box
// that has the focus (the key has already raised key_down). False for other keys.
bool edit_key(ControlRef box, int virtual_key, int modifiers);
// The command a chord stands for in an edit box: Ctrl+C (Ctrl+Insert), Ctrl+X, Ctrl+V (Shift+Insert),
// Ctrl+A and Ctrl+Z; none for other keys. Ctrl+Y and Ctrl+Shift+Z give back only what Ctrl+Z took.
std::optional<EditCommand> edit_chord(int virtual_key, int modifiers);
// Keeps the text a person's change started from, for undo; a run of typing
// and deleting is one change.
void remember_for_undo(ControlRef box, const Text& before, int caret_before, bool typing);
// The caret at byte `position` with `selection` bytes selected before it, each end between whole
// characters; what is selected becomes the primary selection.
void place_caret(ControlRef box, int position, int selection);
// Typed characters in place of the selection, at the caret, as typeable lets them in.
void type_at_caret(ControlRef box, std::string_view typed);
// The same, taking the text over: a long paste is filtered where it lies and moved in, not copied.
void type_text_at_caret(ControlRef box, Text typed);
// Backspace, or Delete (`forward`): the selection, else the character before or after the caret.
void delete_at_caret(ControlRef box, bool forward);
// A middle click at byte `position`: the primary selection goes in there as a paste would;
// false when nothing went in.
bool paste_primary(ControlRef box, int position);
// What is selected in an edit box, a cell edit or a rich text box becomes the primary selection.
void offer_primary(ControlRef c);
// Typing at `c` goes in as free text, which an input method may compose: a shown, enabled edit box
// in normal mode, an editable grid's current data cell, a combo box's text field. Boxes that take
// digits or keys only (decimal entry, read-only, a hidden key box) want the keys themselves.
bool takes_free_text(ControlRef c);
// What typing lets into a text: whole characters but the control characters; with `flags` of a
// decimal-entry box only what it takes. Every way in (keys, input methods, pastes) comes through here.
Text typeable(std::string_view gbk, unsigned flags = 0);
// The same in the text's own room.
void keep_typeable(Text& text, unsigned flags = 0);
// A character (one or two GBK bytes) that a decimal-entry box lets in: a digit, "-" or ".".
bool decimal_entry_takes(std::string_view ch);
// Clipboard text as GBK, without the characters GBK cannot hold; CR LF and CR end lines as LF does.
Text clipboard_to_gbk(std::string utf8);
// GBK text for the desktop clipboard: UTF-8, its lines ending in LF alone.
std::string gbk_to_clipboard(const Text& gbk);
// What a paste takes, as GBK: the clipboard's text for Ctrl+V and the edit menu, which tell in a
// message box why another program's text did not come; the primary selection for a middle click,
// which stays silent about it, as X programs do. Empty without a clipboard service.
Text clipboard_paste();
Text primary_paste();

}  // namespace kv
