/*
 * Brings the hidden main window back, centred and with the key box focused, on a left click of the
 * tray icon or from the tray menu's open item. A right click shows 托盘菜单, and the close item ends
 * the program with code 0.
 */
#include "app/tray.h"

#include "platform/controls.h"
#include "resources/resources.h"
#include "shell/program.h"
#include "shell/shell_controls.h"
#include "units/units_controls.h"

namespace kv {

namespace {

WindowRef main_ref() { return window_ref(WindowId::main_window); }

void bring_main_window_back() {
  set_visible(main_ref(), true);
  set_window_placement(main_ref(), placement::centred);
  focus_key_box();
}

void hide_angle_hint() { set_visible(透明标签_度分秒说明, false); }

}  // namespace

void show_tray_icon_without_tip() { show_tray_icon(main_ref(), resource("tray.ico")); }

void on_tray_event(TrayCode code, int) {
  if (code == tray_code::left_click) {
    bring_main_window_back();
    // After a left click the icon is shown again, without a tooltip.
    show_tray_icon_without_tip();
    hide_angle_hint();
  } else if (code == tray_code::right_click) {
    show_tray_menu(main_ref(), 托盘菜单);
  }
}

void on_tray_open_selected() {
  bring_main_window_back();
  hide_angle_hint();
}

void on_tray_close_selected() { exit_program(0); }

}  // namespace kv
