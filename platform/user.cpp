#include "platform/user.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/grids.h"
#include "platform/keys.h"
#include "platform/lists.h"
#include "platform/model.h"
#include "platform/rich_text.h"
#include "platform/scrolling.h"
#include "platform/user_action.h"

namespace kv::user {

namespace {

using detail::act;
using detail::reachable;

ControlState* mut(ControlRef c) { return mutable_control_state(c); }
void touch(ControlRef c) { mark_changed(c.window); }

bool takes_focus(Kind k) {
  switch (k) {
    case Kind::EditBox:
    case Kind::Button:
    case Kind::ComboBox:
    case Kind::ListBox:
    case Kind::CheckBox:
    case Kind::RadioBox:
    case Kind::PageControl:
    case Kind::Grid:
    case Kind::RichText: return true;
    default: return false;
  }
}

// A label that stands in for a button (the side tabs) is reached from the keyboard only.
bool pressable_label(ControlRef c) { return element_spec(c).flags & tab_stop; }

// Typed text reaches a box one character at a time.
void type_chars(ControlRef c, std::string_view typed) {
  for (size_t i = 0; i < typed.size();) {
    std::string_view ch = typed.substr(i, gbk_char_length(typed, i));
    type_at_caret(c, ch);
    i += ch.size();
  }
}

// The character an unshifted US keyboard gives for a virtual key, or 0.
char key_char(int vk) {
  if (vk >= vk::a && vk <= vk::z) return static_cast<char>(vk - vk::a + 'a');
  if (vk >= vk::digit_0 && vk <= vk::digit_9) return static_cast<char>(vk);
  if (vk >= vk::numpad_0 && vk <= vk::numpad_9) return static_cast<char>('0' + vk - vk::numpad_0);
  switch (vk) {
    case vk::space: return ' ';
    case vk::multiply: return '*';
    case vk::add: return '+';
    case vk::subtract: return '-';
    case vk::decimal: return '.';
    case vk::divide: return '/';
    case vk::semicolon: return ';';
    case vk::equals: return '=';
    case vk::comma: return ',';
    case vk::minus: return '-';
    case vk::period: return '.';
    case vk::slash: return '/';
    case vk::backquote: return '`';
    case vk::left_bracket: return '[';
    case vk::backslash: return '\\';
    case vk::right_bracket: return ']';
    case vk::quote: return '\'';
    default: return 0;
  }
}

// Space presses a focused button, check box or radio box, Enter a button or a pressable label.
bool presses_by_key(ControlRef c, int vk, int modifiers) {
  if (c.is_window() || !reachable(c) || (modifiers & (ctrl_held | alt_held))) return false;
  Kind k = kind_of(c);
  bool button_like = k == Kind::Button || pressable_label(c);
  return (vk == vk::space && (button_like || k == Kind::CheckBox || k == Kind::RadioBox)) ||
         (vk == vk::enter && button_like);
}

// Tab and Shift+Tab walk the controls that take the focus, forwards and back.
void next_focus(ControlRef from, int direction) {
  int n = control_count(from.window);
  for (int step = 1; step <= n; ++step) {
    ControlRef c{from.window, ((std::max(from.control, -1) + direction * step) % n + n) % n};
    if ((takes_focus(kind_of(c)) || pressable_label(c)) && reachable(c)) {
      set_focus(c);
      return;
    }
  }
}

// Ctrl+Tab turns to the next page of the window's page control and Ctrl+Shift+Tab to the one
// before, as a click on that tab does.
void turn_page(int window, int direction) {
  for (int i = 0; i < control_count(window); ++i) {
    ControlRef pages{window, i};
    if (kind_of(pages) != Kind::PageControl || !reachable(pages)) continue;
    int count = static_cast<int>(element_spec(pages).items.size());
    if (count > 0) choose_tab(pages, ((get_current_page(pages) + direction) % count + count) % count);
    return;
  }
}

// A click leaves nothing to type into: buttons, check boxes and radio boxes answer Space alone, and a
// picture takes no keys at all.
bool takes_no_text(Kind k) {
  return k == Kind::Button || k == Kind::CheckBox || k == Kind::RadioBox || k == Kind::PictureBox;
}

// After a mouse click on a control that takes no text, the keys go where its window names, unless a
// handler moved the focus on purpose: to another control, or into another window.
void hand_keys_back(ControlRef c, ControlRef focus_at_press) {
  const Kind k = kind_of(c);
  const auto keys_box = window_spec(c.window).keys_after_click;
  if (!keys_box || !takes_no_text(k)) return;
  // A picture box takes no focus: its click leaves the focus as the press found it.
  if (model().focus == (takes_focus(k) ? c : focus_at_press)) set_focus(keys_box());
}

}  // namespace

void key(int vk, int modifiers, std::optional<std::string_view> typed);

void press(ControlRef c) {
  act([&] {
    switch_active_window(c.window);
    if (c.is_window() || !reachable(c)) return;
    Interaction& i = interaction();
    i.pressed = c;
    i.pressed_rebuilt = false;
    i.focus_at_press = model().focus;
    raise_event(c, &Handlers::left_button_down, Event{1, 1, 0});
    bool rebuilt = i.pressed_rebuilt && kind_of(c) == Kind::Button;
    // A page control takes the focus when a tab is chosen, not for a press on its body.
    if (is_loaded(c) && takes_focus(kind_of(c)) && kind_of(c) != Kind::PageControl && !rebuilt) set_focus(c);
  });
}

void release(ControlRef c) {
  act([&] {
    const std::optional<ControlRef> pressed = std::exchange(interaction().pressed, std::nullopt);
    const bool rebuilt = std::exchange(interaction().pressed_rebuilt, false);
    if (c.is_window() || !reachable(c)) return;
    raise_event(c, &Handlers::left_button_up, Event{1, 1, 0});
    if (!pressed || !(*pressed == c) || rebuilt || !reachable(c)) return;
    switch (kind_of(c)) {
      case Kind::Button: raise_event(c, &Handlers::click); break;
      case Kind::CheckBox:
        mut(c)->checked = !mut(c)->checked;
        touch(c);
        break;
      case Kind::RadioBox: {
        const ControlState* s = control_state(c);
        for (int i = 0; i < control_count(c.window); ++i) {
          ControlRef other{c.window, i};
          const ControlState* o = control_state(other);
          if (kind_of(other) == Kind::RadioBox && o->parent == s->parent && o->page == s->page)
            mut(other)->checked = false;
        }
        mut(c)->checked = true;
        touch(c);
        raise_event(c, &Handlers::click);
        break;
      }
      default: break;
    }
    if (!interaction().clicking_by_key && is_loaded(c)) hand_keys_back(c, interaction().focus_at_press);
  });
}

void click(ControlRef c) {
  press(c);
  release(c);
}

void key(int vk) { key(vk, 0, std::nullopt); }

void key(int vk, std::string_view typed) { key(vk, 0, std::optional<std::string_view>(typed)); }

void key(int vk, int modifiers, std::string_view typed) { key(vk, modifiers, std::optional<std::string_view>(typed)); }

void key(int vk, int modifiers, std::optional<std::string_view> keyboard_text) {
  // A byte that starts no whole GBK character is no character a keyboard types.
  std::optional<Text> typed;
  if (keyboard_text) typed = whole_gbk_chars(*keyboard_text);
  act([&] {
    ControlRef c = model().focus;
    if (c.window < 0 || !is_loaded(c)) return;
    if (vk == vk::tab) {  // Tab moves the focus before any handler sees it
      int direction = (modifiers & shift_held) ? -1 : 1;
      if (modifiers & ctrl_held)
        turn_page(c.window, direction);
      else
        next_focus(c, direction);
      return;
    }
    // The menu keys too: the edit menu opens, or nothing happens; Esc closes it.
    if (vk == vk::apps || (vk == vk::f10 && modifiers == shift_held)) return detail::open_edit_menu_by_key(c);
    if (vk == vk::escape && interaction().edit_menu) return interaction().edit_menu.reset(), mark_changed(c.window);
    if (presses_by_key(c, vk, modifiers)) {
      Interaction& i = interaction();
      const bool outer = std::exchange(i.clicking_by_key, true);
      click(c);
      i.clicking_by_key = outer;
      return;
    }
    if (!c.is_window() && is_enabled(c)) {
      char ch = key_char(vk);
      std::string_view text = typed ? *typed : std::string_view(&ch, ch ? 1 : 0);
      if (modifiers & alt_held) {
        if (detail::list_alt_key(c, vk)) return;
      } else if (detail::grid_key(c, vk, modifiers, text)) {
        return;
      } else if (modifiers & ctrl_held) {
        if (detail::rich_text_chord(c, vk)) return;
      } else {
        if (detail::list_key(c, vk) || detail::rich_text_key(c, vk)) return;
      }
    }
    if (c.is_window() || !edits_text(c) || !is_enabled(c)) return;
    if (kind_of(c) == Kind::EditBox) raise_event(c, &Handlers::key_down, Event{0, 0, modifiers, vk, 0});
    // The key then reaches the box it was pressed in, wherever the focus went.
    if (edit_key(c, vk, modifiers)) return;
    if (vk == vk::backspace || vk == vk::del) return delete_at_caret(c, vk == vk::del);
    if (!is_loaded(c) || (modifiers & (ctrl_held | alt_held))) return;
    if (typed) {
      type_chars(c, *typed);
    } else if (char ch = key_char(vk)) {
      type_at_caret(c, std::string_view(&ch, 1));
    }
  });
}

void type(std::string_view gbk) {
  act([&] {
    ControlRef c = model().focus;
    // A window that holds the focus itself has no box to type into.
    if (c.window < 0 || c.is_window() || !is_loaded(c) || !is_enabled(c)) return;
    // A byte that starts no whole GBK character is no character a keyboard types.
    const Text typed = whole_gbk_chars(gbk);
    if (detail::list_swallows_typing(c) || detail::grid_type(c, typed)) return;
    type_chars(c, typed);
  });
}

void select_all(ControlRef c) {
  act([&] {
    if (EditableText* s = edited_text(c)) {
      s->caret = static_cast<int>(s->text.size());
      s->selection = s->caret;
      s->caret_left = false;
      touch(c);
      offer_primary(c);
    }
  });
}

void set_caret(ControlRef c, int position, int selection) {
  act([&] { place_caret(c, position, selection); });
}

void pick(ControlRef c, int index) {
  act([&] {
    if (!reachable(c)) return;
    ControlState* s = mut(c);
    if (index < 0 || index >= static_cast<int>(s->items.size())) return;
    set_focus(c);
    if (!is_loaded(c)) return;
    detail::close_dropdown(c);
    mut(c)->current = index;
    detail::show_picked_item(c);
    touch(c);
    raise_event(c, &Handlers::selection_changed);
  });
}

void choose_tab(ControlRef pages, int page) {
  act([&] {
    switch_active_window(pages.window);
    if (!reachable(pages)) return;
    int count = static_cast<int>(element_spec(pages).items.size());
    if (page < 0 || page >= count) return;
    raise_event(pages, &Handlers::left_button_down, Event{1, 1, 0});
    if (!is_loaded(pages)) return;
    set_focus(pages);
    if (get_current_page(pages) != page) {
      raise_event(pages, &Handlers::page_changing);
      mut(pages)->current = page;
      touch(pages);
    }
    raise_event(pages, &Handlers::left_button_up, Event{1, 1, 0});
    raise_event(pages, &Handlers::click);
  });
}

void choose_menu(ControlRef item) {
  act([&] {
    model().popup.reset();
    if (!is_loaded(item) || kind_of(item) != Kind::MenuItem) return;
    raise_event(item, &Handlers::menu_command);
  });
}

void dismiss_menu() {
  act([&] { model().popup.reset(); });
}

void tray(WindowRef w, TrayCode code) {
  act([&] {
    if (window_state(w.window).tray.shown)
      raise_window_event(w.window, &WindowHandlers::tray_notify, Event{0, 0, 0, 0, code});
  });
}

void move(WindowRef w, int left, int top) {
  act([&] {
    if (window_state(w.window).loaded) place_window(w, left, top);
  });
}

void resize(WindowRef w, int width, int height) {
  act([&] {
    WindowState& ws = mutable_window_state(w.window);
    // A fixed border cannot be dragged; only maximising changes such a window's size.
    if (!ws.loaded || !window_spec(w.window).sizable || (ws.width == width && ws.height == height)) return;
    ws.width = width;
    ws.height = height;
    touch(w);
    raise_window_event(w.window, &WindowHandlers::resized);
  });
}

void minimise(WindowRef w) {
  act([&] {
    if (window_state(w.window).loaded) set_window_placement(w, placement::minimised);
  });
}

void restore(WindowRef w) {
  act([&] {
    if (window_state(w.window).loaded) set_window_placement(w, placement::normal);
  });
}

void maximise(WindowRef w) {
  act([&] {
    // Only a title bar with a maximise button offers it.
    if (window_state(w.window).loaded && window_spec(w.window).maximise_box)
      set_window_placement(w, placement::maximised);
  });
}

void close(WindowRef w) {
  act([&] { destroy_window(static_cast<WindowId>(w.window)); });
}

void cursor(int x, int y) {
  interaction().cursor_x = x;
  interaction().cursor_y = y;
}

void scroll(ControlRef c, int first_visible) {
  act([&] {
    ControlState* s = mut(c);
    if (!s) return;
    if (Kind k = kind_of(c); k == Kind::ListBox || k == Kind::Grid || k == Kind::RichText)
      detail::scroll_to(c, Orientation::vertical, first_visible);
    else
      s->first_visible_item = std::clamp(first_visible, 0, std::max(0, static_cast<int>(s->items.size()) - 1));
    touch(c);
  });
}

void scroll_sideways(ControlRef grid, int first_column) {
  act([&] { detail::scroll_to(grid, Orientation::horizontal, first_column); });
}

void close_dropdown(ControlRef combo) {
  act([&] {
    if (is_loaded(combo)) detail::close_dropdown(combo);
  });
}

void click_cell(ControlRef grid, int row, int column, bool twice) {
  press(grid);
  act([&] {
    if (is_loaded(grid) && model().focus == grid) detail::grid_choose_cell(grid, row, column, twice);
  });
  release(grid);
}

void shift_click_cell(ControlRef grid, int row, int column) {
  press(grid);
  act([&] {
    if (is_loaded(grid) && model().focus == grid) detail::grid_extend_range(grid, row, column);
  });
  release(grid);
}

void choose_edit_command(EditCommand command) {
  act([&] {
    std::optional<ControlRef> box = interaction().edit_menu;
    interaction().edit_menu.reset();
    if (!box || !is_loaded(*box)) return;
    touch(*box);
    run_edit_command(*box, command);
  });
}

void dismiss_edit_menu() {
  act([&] { interaction().edit_menu.reset(); });
}

void activate(WindowRef w) {
  act([&] { switch_active_window(w.window); });
}

void start(const std::function<void()>& fn) {
  Model& m = model();
  m.started = true;
  m.ended = false;
  try {
    fn();
  } catch (const ProgramExit&) {}
  keep_carets_in_view();
  end_if_no_window();
}

}  // namespace kv::user
