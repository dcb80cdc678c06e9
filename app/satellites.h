// The windows that dock beside the main window, the help and tools windows,
// and the purlin-quantity program carried inside ours.
#pragma once

#include "platform/controls.h"

namespace kv {

// Every loaded satellite, hidden ones too, to its dock position.
void dock_satellite_windows();

WindowSpec help_window_spec();
WindowSpec tools_window_spec();

void on_help_button_pressed(int x, int y, int shift);
void on_help_button_released(int x, int y, int shift);
void on_help_text_changed();
void on_tools_button_clicked();
void on_tools_window_moved();
void on_tools_back_clicked();
void on_purlin_tool_clicked();

// The built program's bytes.
const ByteBlock& purlin_program();

}  // namespace kv
