// Satellite windows beside the main window, and the help window that pages
// other than the shell's open too.
#pragma once

#include <optional>

#include "platform/controls.h"

namespace kv {

struct DockPlace {
  int left = 0, top = 0;
};
// Where a docked window goes beside the main window as it is now; nothing for the undocked ones.
std::optional<DockPlace> dock_position(WindowId window);
void dock_window(WindowId window);
// Opens the window on first use, else shows a hidden one or hides a shown one.
void toggle_satellite_window(WindowId window);

void on_help_button_clicked();

}  // namespace kv
