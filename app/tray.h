// The notification-area icon: hiding into it, coming back from it, its menu.
#pragma once

namespace kv {

void show_tray_icon_without_tip();
void on_tray_event(int code, int shift);
void on_tray_open_selected();
void on_tray_close_selected();

}  // namespace kv
