#include <algorithm>

#include "platform/control_keys.h"
#include "platform/keys.h"
#include "platform/model.h"

namespace kv::detail {

namespace {

bool combo_with_text(ControlRef c) { return kind_of(c) == Kind::ComboBox && (element_spec(c).flags & editable_text); }

// The item a navigation key leads to from `from`, or -1 for a key that does not navigate.
int target_item(int vk, int from, int count, int page) {
  switch (vk) {
    case vk::up: return std::max(0, from - 1);
    case vk::down: return from < 0 ? 0 : std::min(count - 1, from + 1);
    case vk::page_up: return std::max(0, from - page);
    case vk::page_down: return std::min(count - 1, std::max(0, from) + page);
    case vk::home: return 0;
    case vk::end: return count - 1;
    default: return -1;
  }
}

void keep_in_view(ControlState& s, int item, int rows) {
  if (item < 0) return;
  if (item < s.first_visible_item) s.first_visible_item = item;
  if (item >= s.first_visible_item + rows) s.first_visible_item = item - rows + 1;
}

// Moving the current item by key is a pick: the list raises its selection event.
void choose(ControlRef c, int index) {
  ControlState& s = *mutable_control_state(c);
  if (index == s.current) return;
  s.current = index;
  if (kind_of(c) == Kind::ListBox) keep_in_view(s, s.current, list_rows_in_view(c));
  show_picked_item(c);
  mark_changed(c.window);
  raise_event(c, &Handlers::selection_changed);
}

}  // namespace

void show_picked_item(ControlRef c) {
  ControlState* s = mutable_control_state(c);
  if (!s || !combo_with_text(c) || s->current < 0 || s->current >= static_cast<int>(s->items.size())) return;
  s->text = s->items[static_cast<size_t>(s->current)];
  s->caret = s->selection = static_cast<int>(s->text.size());
}

void open_dropdown(ControlRef c) {
  ControlState* s = mutable_control_state(c);
  if (!s || s->dropped || kind_of(c) != Kind::ComboBox || s->items.empty()) return;
  s->dropped = true;
  s->highlight = s->current;
  const int rows = dropdown_rows_in_view(c);
  s->first_visible_item = std::clamp(s->first_visible_item, 0, static_cast<int>(s->items.size()) - rows);
  keep_in_view(*s, s->highlight, rows);
  mark_changed(c.window);
}

void close_dropdown(ControlRef c) {
  ControlState* s = mutable_control_state(c);
  if (!s || !s->dropped) return;
  s->dropped = false;
  s->highlight = -1;
  mark_changed(c.window);
}

void erase_range(EditableText& s, int from, int to) {
  s.text.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
  s.caret = from;
  s.selection = 0;
}

bool list_key(ControlRef c, int vk, std::string_view typed) {
  Kind k = kind_of(c);
  if (k != Kind::ListBox && k != Kind::ComboBox) return false;
  ControlState& s = *mutable_control_state(c);
  int count = static_cast<int>(s.items.size());
  if (k == Kind::ListBox) {
    int to = target_item(vk, s.current, count, list_rows_in_view(c));
    if (count > 0 && to >= 0) choose(c, to);
    return true;
  }
  if (s.dropped) {
    // In the open list the keys only mark an item; Enter or F4 picks it, Esc picks nothing.
    if (vk == vk::enter || vk == vk::f4) {
      int chosen = s.highlight;
      close_dropdown(c);
      if (chosen >= 0) choose(c, chosen);
    } else if (vk == vk::escape) {
      close_dropdown(c);
    } else if (int rows = dropdown_rows_in_view(c), to = target_item(vk, s.highlight, count, rows);
               count > 0 && to >= 0) {
      s.highlight = to;
      keep_in_view(s, to, rows);
      mark_changed(c.window);
    }
    return true;
  }
  if (vk == vk::f4) return list_alt_key(c, vk::down);
  bool field = combo_with_text(c);
  if ((vk == vk::up || vk == vk::down || (!field && (vk == vk::home || vk == vk::end))) && count > 0) {
    choose(c, target_item(vk, s.current, count, 1));
    return true;
  }
  if (!field) return true;
  // The text field: typing, Backspace and Delete, the caret keys.
  int size = static_cast<int>(s.text.size());
  if (vk == vk::backspace || vk == vk::del) {
    if (s.selection > 0) {
      erase_range(s, s.caret - s.selection, s.caret);
    } else if (vk == vk::backspace) {
      erase_range(s, gbk_char_before(s.text, s.caret), s.caret);
    } else {
      erase_range(s, s.caret, gbk_char_after(s.text, s.caret));
    }
  } else if (vk == vk::home || vk == vk::end) {
    s.caret = vk == vk::home ? 0 : size;
    s.selection = 0;
  } else if (vk == vk::left || vk == vk::right) {
    s.caret = vk == vk::left ? gbk_char_before(s.text, s.caret) : gbk_char_after(s.text, s.caret);
    s.selection = 0;
  } else {
    list_type(c, typed);
  }
  mark_changed(c.window);
  return true;
}

bool list_alt_key(ControlRef c, int vk) {
  if (kind_of(c) != Kind::ComboBox) return false;
  ControlState& s = *mutable_control_state(c);
  if (vk != vk::down && vk != vk::up) return false;
  if (s.dropped) return list_key(c, vk::f4, {});  // Alt+Up or Alt+Down closes it as F4 does
  open_dropdown(c);
  return true;
}

// Typing in a combo box's text field changes only the field: no item is picked.
bool list_type(ControlRef c, std::string_view gbk) {
  if (!combo_with_text(c)) return kind_of(c) == Kind::ListBox || kind_of(c) == Kind::ComboBox;
  ControlState& s = *mutable_control_state(c);
  if (s.dropped) return true;
  for (size_t i = 0; i < gbk.size();) {
    size_t n = gbk_char_length(gbk, i);
    if (static_cast<unsigned char>(gbk[i]) >= 0x20) {
      if (s.selection > 0) erase_range(s, s.caret - s.selection, s.caret);
      s.text.insert(static_cast<size_t>(s.caret), gbk.substr(i, n));
      s.caret += static_cast<int>(n);
    }
    i += n;
  }
  mark_changed(c.window);
  return true;
}

}  // namespace kv::detail
