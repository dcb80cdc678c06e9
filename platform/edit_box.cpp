#include "platform/edit_box.h"

#include <algorithm>
#include <utility>

#include "platform/grids.h"
#include "platform/keys.h"
#include "platform/model.h"
#include "platform/user.h"

namespace kv {

namespace {

// A cell is edited only where typing was let in; an edit box may be read-only.
bool writable(ControlRef c) { return kind_of(c) == Kind::Grid || !(element_spec(c).flags & read_only); }

ClipboardService* clipboard() { return model().services.clipboard.get(); }

// Takes bytes from..to out of the text; the caret stays at `from`, nothing selected.
void erase_range(EditableText& s, int from, int to) {
  s.text.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
  s.caret = from;
  s.selection = 0;
}

// A box's handler hears of each change; a cell's edit is the grid's own until it is kept.
void changed(ControlRef c) {
  // A long text cut short gives its room back.
  if (EditableText* s = edited_text(c); s && s->text.capacity() > 4 * s->text.size() + 256) s->text.shrink_to_fit();
  mark_changed(c.window);
  if (kind_of(c) == Kind::EditBox) raise_event(c, &Handlers::content_changed);
}

// Replaces the selection with `text` as one change: one content_changed, one undo step. A whole
// text replaced is moved into the undo, and the new one in: a long paste is not held twice.
void replace_selection(ControlRef c, Text text) {
  EditableText& s = *edited_text(c);
  const int from = s.caret - s.selection;
  const int size = static_cast<int>(text.size());
  if (from == 0 && s.selection == static_cast<int>(s.text.size())) {
    remember_for_undo(c, Text(), s.caret, false);
    s.undo_text = std::exchange(s.text, std::move(text));
  } else {
    remember_for_undo(c, s.text, s.caret, false);
    s.text.replace(static_cast<size_t>(from), static_cast<size_t>(s.selection), text);
  }
  s.caret = from + size;
  s.selection = 0;
  s.caret_left = false;
  changed(c);
}

}  // namespace

void keep_typeable(Text& text, unsigned flags) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = gbk_char_length(text, i);
    const auto b = static_cast<unsigned char>(text[i]);
    const bool takes = (flags & decimal_entry) ? decimal_entry_takes(std::string_view(text).substr(i, n))
                                               : n > 1 || (b >= 0x20 && b != 0x7F);
    if (takes) {
      if (kept != i) Text::traits_type::move(&text[kept], &text[i], n);
      kept += n;
    }
    i += n;
  }
  text.resize(kept);
}

namespace {

// What typing would let into the box: its first line without control characters, in a
// decimal-entry box only the digits, "-" and ".". Filtered where it lies, so that a long
// clipboard is held once more at most, while it becomes GBK.
Text pastable(ControlRef c, Text arriving) {
  arriving.resize(std::min(arriving.find_first_of("\r\n"), arriving.size()));
  keep_typeable(arriving, element_spec(c).flags);
  if (arriving.capacity() > 2 * arriving.size() + 64) arriving.shrink_to_fit();  // most of it was left out
  return arriving;
}

// What a person cannot see is not what they copy: a hidden key box's keystrokes never leave it.
bool gives_text(ControlRef c) { return clipboard() && is_shown(c); }

bool can_run(ControlRef c, EditCommand command) {
  const EditableText& s = *edited_text(c);
  switch (command) {
    case EditCommand::undo: return writable(c) && s.undo_caret >= 0;
    case EditCommand::cut: return writable(c) && s.selection > 0 && gives_text(c);
    case EditCommand::clear: return writable(c) && s.selection > 0;
    case EditCommand::copy: return s.selection > 0 && gives_text(c);
    // Reading the clipboard may wait on another program: the menu opens without it, and an empty
    // paste does nothing.
    case EditCommand::paste: return writable(c) && clipboard();
    case EditCommand::select_all: return !s.text.empty() && s.selection < static_cast<int>(s.text.size());
  }
  return false;
}

void move_caret(ControlRef c, int vk, bool extend) {
  EditableText& s = *edited_text(c);
  int lo = s.caret - s.selection, hi = s.caret;
  bool left = s.caret_left && s.selection > 0;
  int at = left ? lo : hi, anchor = left ? hi : lo;
  int to = vk == vk::left    ? gbk_char_before(s.text, at)
           : vk == vk::right ? gbk_char_after(s.text, at)
           : vk == vk::home  ? 0
                             : static_cast<int>(s.text.size());
  if (!extend) anchor = to;
  s.caret = std::max(to, anchor);
  s.selection = s.caret - std::min(to, anchor);
  s.caret_left = to < anchor;
  s.undo_typing = false;
  mark_changed(c.window);
  offer_primary(c);
}

}  // namespace

Text selected_text(const EditableText& s) {
  // Within the text whatever the caret says: a selection past its end must not end the program.
  const int end = std::clamp(s.caret, 0, static_cast<int>(s.text.size()));
  const int start = std::clamp(s.caret - s.selection, 0, end);
  return s.text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

bool edits_text(ControlRef c) {
  if (c.is_window() || !is_loaded(c)) return false;
  switch (kind_of(c)) {
    case Kind::EditBox: return true;
    case Kind::ComboBox: return (element_spec(c).flags & editable_text) != 0;
    case Kind::Grid: return control_state(c)->grid.editing;
    default: return false;
  }
}

EditableText* edited_text(ControlRef c) {
  if (c.is_window() || !is_loaded(c)) return nullptr;
  ControlState* s = mutable_control_state(c);
  if (kind_of(c) != Kind::Grid) return s;
  return s->grid.editing ? &s->grid.edit : nullptr;
}

Text typeable(std::string_view gbk, unsigned flags) {
  Text out(gbk);
  keep_typeable(out, flags);
  return out;
}

bool decimal_entry_takes(std::string_view ch) {
  return ch.size() == 1 && ((ch[0] >= '0' && ch[0] <= '9') || ch[0] == '-' || ch[0] == '.');
}

Text clipboard_to_gbk(std::string utf8) {
  // Made GBK where it lies, which never takes more bytes than UTF-8: a long text is not held twice.
  std::size_t out = 0;
  auto put = [&](std::string_view bytes) {
    Text::traits_type::move(&utf8[out], bytes.data(), bytes.size());
    out += bytes.size();
  };
  for (std::size_t i = 0; i < utf8.size();) {
    auto b = static_cast<unsigned char>(utf8[i]);
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    n = std::min(n, utf8.size() - i);
    const std::size_t at = i;
    i += n;
    if (b == '\r') {
      put("\n");
      if (i < utf8.size() && utf8[i] == '\n') ++i;
      continue;
    }
    if (b < 0x80) {
      utf8[out++] = static_cast<char>(b);
      continue;
    }
    // The converter writes "?" for what GBK cannot hold, and a lone byte for the euro sign:
    // such characters are left out.
    const Text gbk = utf8_to_gbk(std::string_view(utf8).substr(at, n));
    if (gbk.size() <= n && gbk.find('?') == Text::npos && is_valid_gbk(gbk)) put(gbk);
  }
  utf8.resize(out);
  if (utf8.capacity() > 2 * utf8.size() + 64) utf8.shrink_to_fit();  // most of it was left out
  return utf8;
}

std::string gbk_to_clipboard(const Text& gbk) {
  Text lf;
  for (size_t i = 0; i < gbk.size(); ++i) {
    if (gbk[i] != '\r') {
      lf += gbk[i];
    } else if (i + 1 >= gbk.size() || gbk[i + 1] != '\n') {
      lf += '\n';
    }
  }
  return gbk_to_utf8(lf);
}

Text clipboard_paste() {
  if (!clipboard()) return {};
  ClipboardText got = clipboard()->text();
  switch (got.failure) {
    case ClipboardText::none: return clipboard_to_gbk(std::move(got.utf8));
    case ClipboardText::no_answer: show_message_after_input("粘贴失败：提供剪贴板内容的程序没有应答。"); break;
    case ClipboardText::stopped_midway: show_message_after_input("粘贴失败：剪贴板的内容没有传送完，没有粘贴。"); break;
    case ClipboardText::too_long:
      show_message_after_input("粘贴失败：剪贴板的内容超过 " +
                               number_to_text(static_cast<long long>(clipboard()->most() >> 20)) + " MB，没有粘贴。");
      break;
  }
  return {};
}

Text primary_paste() { return clipboard() ? clipboard_to_gbk(std::move(clipboard()->primary().utf8)) : Text(); }

void copy_to_clipboard(const Text& text) {
  if (clipboard()) clipboard()->set_text(gbk_to_clipboard(text));
}

bool takes_free_text(ControlRef c) {
  if (c.is_window() || !is_loaded(c) || !is_shown(c) || !is_enabled(c)) return false;
  const ControlState& s = *control_state(c);
  const unsigned flags = element_spec(c).flags;
  switch (kind_of(c)) {
    case Kind::EditBox: return !(flags & (read_only | decimal_entry));
    case Kind::ComboBox: return (flags & editable_text) && !s.dropped;
    case Kind::Grid: return s.grid.takes_typing(s.grid.current_row, s.grid.current_column);
    default: return false;
  }
}

void remember_for_undo(ControlRef c, const Text& before, int caret_before, bool typing) {
  EditableText* s = edited_text(c);
  if (!s || (typing && s->undo_typing && s->undo_caret >= 0)) return;
  if (s->undo_text.capacity() > 4 * before.size() + 256) Text().swap(s->undo_text);  // assigning keeps the room
  s->undo_text = before;
  s->undo_caret = caret_before;
  s->undo_typing = typing;
  s->undone = false;
}

void type_at_caret(ControlRef c, std::string_view typed) { type_text_at_caret(c, Text(typed)); }

void type_text_at_caret(ControlRef c, Text text) {
  if (!edits_text(c) || !writable(c)) return;
  keep_typeable(text, element_spec(c).flags);
  if (text.empty()) return;
  EditableText& s = *edited_text(c);
  remember_for_undo(c, s.text, s.caret, true);
  if (s.selection > 0) erase_range(s, s.caret - s.selection, s.caret);
  const int size = static_cast<int>(text.size());
  if (s.text.empty())
    s.text = std::move(text);
  else
    s.text.insert(static_cast<size_t>(s.caret), text);
  s.caret += size;
  changed(c);
}

void delete_at_caret(ControlRef c, bool forward) {
  if (!edits_text(c) || !writable(c)) return;
  EditableText& s = *edited_text(c);
  Text before = s.text;
  int caret_before = s.caret;
  if (s.selection > 0) {
    erase_range(s, s.caret - s.selection, s.caret);
  } else if (!forward && s.caret > 0) {
    erase_range(s, gbk_char_before(s.text, s.caret), s.caret);
  } else if (forward && s.caret < static_cast<int>(s.text.size())) {
    erase_range(s, s.caret, gbk_char_after(s.text, s.caret));
  } else {
    return;
  }
  remember_for_undo(c, before, caret_before, true);
  changed(c);
}

void place_caret(ControlRef c, int position, int selection) {
  EditableText* s = edited_text(c);
  if (!s) return;
  // A caret falls between characters, never inside one: back to the start of the one it splits.
  auto between_chars = [&](int at) {
    int start = gbk_char_before(s->text, at);
    return gbk_char_after(s->text, start) <= at ? gbk_char_after(s->text, start) : start;
  };
  s->caret = between_chars(std::clamp(position, 0, static_cast<int>(s->text.size())));
  s->selection = s->caret - between_chars(s->caret - std::clamp(selection, 0, s->caret));
  s->caret_left = false;
  s->undo_typing = false;
  mark_changed(c.window);
  offer_primary(c);
}

bool paste_primary(ControlRef c, int position) {
  if (!edits_text(c) || !is_enabled(c) || !writable(c) || !clipboard()) return false;
  Text arriving = primary_paste();
  if (detail::grid_paste_block(c, arriving)) return true;
  Text text = pastable(c, std::move(arriving));
  if (text.empty()) return false;
  place_caret(c, position, 0);
  replace_selection(c, std::move(text));
  return true;
}

void offer_primary(ControlRef c) {
  if (c.is_window() || !is_loaded(c) || !clipboard()) return;
  if ((!edits_text(c) && kind_of(c) != Kind::RichText) || !is_shown(c)) return;
  const EditableText* s = edited_text(c);
  if (s && s->selection > 0) clipboard()->set_primary(gbk_to_clipboard(selected_text(*s)));
}

std::vector<EditMenuItem> edit_menu_items(ControlRef c) {
  std::vector<EditMenuItem> items = {
      {EditCommand::undo, "撤销(U)", false},  {EditCommand::cut, "剪切(T)", false},
      {EditCommand::copy, "复制(C)", false},  {EditCommand::paste, "粘贴(P)", false},
      {EditCommand::clear, "删除(D)", false}, {EditCommand::select_all, "全选(A)", false},
  };
  if (c.is_window() || !is_loaded(c) || !is_enabled(c)) return items;
  for (EditMenuItem& item : items)
    item.enabled = edits_text(c) ? can_run(c, item.command) : detail::cells_command_enabled(c, item.command);
  return items;
}

bool run_edit_command(ControlRef c, EditCommand command) {
  if (c.is_window() || !is_loaded(c) || !is_enabled(c)) return false;
  if (!edits_text(c)) return detail::run_cells_command(c, command);
  if (!can_run(c, command)) return false;
  EditableText& s = *edited_text(c);
  switch (command) {
    case EditCommand::undo: {
      int caret = s.caret;
      std::swap(s.text, s.undo_text);
      s.caret = std::clamp(s.undo_caret, 0, static_cast<int>(s.text.size()));
      s.undo_caret = caret;  // a second undo takes the undo back
      s.undone = !s.undone;
      s.selection = 0;
      s.caret_left = false;
      s.undo_typing = false;
      changed(c);
      break;
    }
    case EditCommand::cut:
      clipboard()->set_text(gbk_to_clipboard(selected_text(s)));
      replace_selection(c, "");
      break;
    case EditCommand::copy: clipboard()->set_text(gbk_to_clipboard(selected_text(s))); break;
    case EditCommand::paste: {
      Text arriving = clipboard_paste();
      if (detail::grid_paste_block(c, arriving)) break;
      Text text = pastable(c, std::move(arriving));
      if (text.empty()) return false;
      replace_selection(c, std::move(text));
      break;
    }
    case EditCommand::clear: replace_selection(c, ""); break;
    case EditCommand::select_all:
      place_caret(c, static_cast<int>(s.text.size()), static_cast<int>(s.text.size()));
      break;
  }
  return true;
}

std::optional<EditCommand> edit_chord(int vk, int modifiers) {
  const bool ctrl = (modifiers & user::ctrl_held) != 0, shift = (modifiers & user::shift_held) != 0;
  if (ctrl && !shift) {
    switch (vk) {
      case vk::c:
      case vk::insert: return EditCommand::copy;
      case vk::x: return EditCommand::cut;
      case vk::v: return EditCommand::paste;
      case vk::a: return EditCommand::select_all;
      case vk::z: return EditCommand::undo;
      default: return std::nullopt;
    }
  }
  if (shift && !ctrl && vk == vk::insert) return EditCommand::paste;
  return std::nullopt;
}

bool edit_key(ControlRef c, int vk, int modifiers) {
  if (!edits_text(c) || (modifiers & user::alt_held)) return false;
  bool ctrl = (modifiers & user::ctrl_held) != 0, shift = (modifiers & user::shift_held) != 0;
  if (vk == vk::end || vk == vk::home || vk == vk::left || vk == vk::right) {
    move_caret(c, vk, shift);
    return true;
  }
  auto command = [&](EditCommand e) {
    run_edit_command(c, e);
    return true;
  };
  if (std::optional<EditCommand> chord = edit_chord(vk, modifiers)) return command(*chord);
  // Ctrl+Y and Ctrl+Shift+Z give back what Ctrl+Z took, as a second Ctrl+Z does; nothing else.
  if (ctrl && (shift ? vk == vk::z : vk == vk::y)) {
    if (edited_text(c)->undone) run_edit_command(c, EditCommand::undo);
    return true;
  }
  // Shift+Delete cuts a selection; with none it deletes as Delete does.
  if (shift && !ctrl && vk == vk::del && edited_text(c)->selection > 0) return command(EditCommand::cut);
  return false;
}

}  // namespace kv
