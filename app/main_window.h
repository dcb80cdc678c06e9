// The program's entry and its main window: the layouts of every window, the
// start order, the start-up set-up with the control copies, the page tabs, the
// side panel and the always-on-top switch.
#pragma once

#include <vector>

#include "platform/controls.h"
#include "platform/model.h"

namespace kv {

// Registers every window's layout and the loader of their pictures; once, before the program starts.
void define_layouts();
// The same in two steps, for a start that builds its model apart (new_model): every window's
// layout, and the layouts' pictures read from the built-in resources.
Layouts window_layouts();
void use_built_in_pictures();
// The program's own start-up, up to the main window being built.
void start_program();
// Does nothing; kept as a step of the start order.
int startup_routine();

WindowSpec main_window_spec();

void on_main_window_created();
void on_main_window_moved();
void on_page_tab_clicked();
void on_page_tab_mouse_pressed(int x, int y, int shift);
void on_page_tab_changing();
void on_calc_panel_toggle_pressed(int x, int y, int shift);
void on_catalogue_panel_toggle_pressed(int x, int y, int shift);
void on_cnc_panel_toggle_pressed(int x, int y, int shift);
void on_topmost_box_pressed(int x, int y, int shift);
void on_skin_picture_pressed(int x, int y, int shift);

}  // namespace kv
