// The five colour themes of page "材料", their window and the settings file.
#pragma once

#include "platform/controls.h"

namespace kv {

inline constexpr const char* settings_file = "C:\\ProgramData\\.qzvset.ini";

WindowSpec theme_window_spec();
// Start-up: the theme stored in the settings file, when it names one.
void restore_saved_theme();

void on_blue_green_theme_selected();
void on_purple_red_theme_selected();
void on_deep_black_theme_selected();
void on_grass_green_theme_selected();
void on_deep_purple_theme_selected();
void on_close_settings_selected();

void on_settings_button_pressed(int x, int y, int shift);
void on_settings_button_released(int x, int y, int shift);
void on_settings_button_clicked();

}  // namespace kv
