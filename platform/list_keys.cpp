#include <algorithm>

#include "platform/keys.h"
#include "platform/lists.h"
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
  s->undo_caret = -1;  // the pick's text is the field's new start, as code writing a box leaves it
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

bool list_key(ControlRef c, int vk) {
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
  // Every other key of a text field is an edit box's.
  return !field || vk == vk::up || vk == vk::down || vk == vk::page_up || vk == vk::page_down;
}

bool list_alt_key(ControlRef c, int vk) {
  if (kind_of(c) != Kind::ComboBox) return false;
  ControlState& s = *mutable_control_state(c);
  if (vk != vk::down && vk != vk::up) return false;
  if (s.dropped) return list_key(c, vk::f4);  // Alt+Up or Alt+Down closes it as F4 does
  open_dropdown(c);
  return true;
}

bool list_swallows_typing(ControlRef c) {
  if (kind_of(c) == Kind::ListBox) return true;
  return kind_of(c) == Kind::ComboBox && (!combo_with_text(c) || control_state(c)->dropped);
}

}  // namespace kv::detail
