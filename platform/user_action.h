// How a person's action runs (platform/user.cpp, platform/pointer.cpp): only while the program
// runs, its exit caught, then the edited lines scrolled to their carets, the rule that ends the
// program when no window is left and, once the outermost action ends, the messages that waited for it.
#pragma once

#include "platform/geometry.h"
#include "platform/model.h"

namespace kv::detail {

// A composition left behind by the focus is dropped.
void drop_moved_composition();
// An edit menu whose box went out of sight (its page turned, a parent hidden) closes with it.
void close_edit_menu_out_of_sight();

// The messages that waited for the outermost action to end.
void show_messages_after_action();

// Counts an action under way while it lives.
struct UnderWay {
  int& actions;
  explicit UnderWay(int& n) : actions(++n) {}
  ~UnderWay() { --actions; }
};

template <class F>
void act(F&& f) {
  if (!program_running()) return;
  {
    const UnderWay under_way(interaction().actions_under_way);
    try {
      f();
    } catch (const ProgramExit&) {}
    drop_moved_composition();
    close_edit_menu_out_of_sight();
    keep_carets_in_view();
    end_if_no_window();
  }
  if (interaction().actions_under_way == 0) show_messages_after_action();
}

// Loaded, shown and enabled: a person can reach it.
inline bool reachable(ControlRef c) { return !c.is_window() && is_loaded(c) && is_shown(c) && is_enabled(c); }

// The context-menu key or Shift+F10 on the focus: the edit menu opens below the caret of an edit box or
// cell edit, or below a grid's current cell; elsewhere nothing.
void open_edit_menu_by_key(ControlRef focus);

}  // namespace kv::detail
