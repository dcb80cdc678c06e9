#include "shell/docking.h"

namespace kv {

namespace {
WindowRef main_ref() { return window_ref(WindowId::main_window); }
}  // namespace

std::optional<DockPlace> dock_position(WindowId window) {
  const int left = get_left(main_ref()), top = get_top(main_ref()), width = get_width(main_ref());
  switch (window) {
    case WindowId::help_window:
    case WindowId::size_formula_window:
    case WindowId::rail_detail_window:
      return DockPlace{left + width - 2, top};
    case WindowId::theme_window:
      return DockPlace{left + width, top};
    case WindowId::tools_window:
      return DockPlace{left, top};
    default:
      return std::nullopt;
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
  toggle_satellite_window(WindowId::help_window);
  dock_window(WindowId::help_window);
}

}  // namespace kv
