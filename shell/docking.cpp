/*
 * Places the docked satellite windows against the main window's current position and opens, shows
 * or hides satellite windows. The main window's left, top and width are read on each call: the
 * help, size-formula and rail-detail windows overlap its right edge by 2 pixels, the theme window
 * sits just right of it and the tools window on its top-left corner.
 */
#include "shell/docking.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kv {

namespace {
WindowRef main_ref() { return window_ref(WindowId::main_window); }

// A main window moved to the edge of the int range must not wrap its satellites around.
int clamped_sum(std::int64_t a, std::int64_t b) {
  return static_cast<int>(
      std::clamp<std::int64_t>(a + b, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

std::optional<DockPlace> dock_position(WindowId window) {
  const int left = get_left(main_ref()), top = get_top(main_ref()), width = get_width(main_ref());
  switch (window) {
    case WindowId::help_window:
    case WindowId::size_formula_window:
    // Example: a main window at left 100 and 400 wide puts these windows at left 498.
    case WindowId::rail_detail_window: return DockPlace{clamped_sum(left, std::int64_t{width} - 2), top};
    case WindowId::theme_window: return DockPlace{clamped_sum(left, width), top};
    case WindowId::tools_window: return DockPlace{left, top};
    default: return std::nullopt;
  }
}

void dock_window(WindowId window) {
  if (auto place = dock_position(window)) place_window(window_ref(window), place->left, place->top);
}

void toggle_satellite_window(WindowId window) {
  if (is_loaded(window)) {
    set_visible(window_ref(window), !is_visible(window_ref(window)));
  } else {
    open_window(window, WindowId::main_window);
  }
}

void on_help_button_clicked() {
  // Toggled first, so a window this call opens is placed as well.
  toggle_satellite_window(WindowId::help_window);
  dock_window(WindowId::help_window);
}

}  // namespace kv
