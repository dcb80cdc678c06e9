// The notification-area icon: hiding into it, coming back from it, its menu.
#pragma once

#include "platform/controls.h"

namespace kv {

void show_tray_icon_without_tip();
void on_tray_event(TrayCode code, int shift);
void on_tray_open_selected();
void on_tray_close_selected();

}  // namespace kv
