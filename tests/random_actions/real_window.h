// What the random-action driver of the ordinary build adds for --window: the real Qt front end on
// $DISPLAY, and the desktop clipboard offered by another program.
#pragma once

#include <memory>
#include <string>

#include "platform/services.h"

namespace kv {

// Qt on the X display, as the program starts it; once.
void open_display();
// The desktop's clipboard, read through the X selection reader as the program reads it.
std::shared_ptr<ClipboardService> desktop_clipboard();
// Another program (xclip) holds `text` in the clipboard or the primary selection, once it owns it.
void offer_on_desktop(bool primary, const std::string& text);
// A new front end, the last one gone with its windows: before the program starts (again).
void new_front_end();
// The front end brought in line with the model and Qt's events handled: what a person's action
// changed is mapped and painted.
void show_on_display();
// Handles Qt's events for a while: the windows mapped and painted.
void settle(double seconds);
// Ends the front end and the clipboard owners.
void close_display();

}  // namespace kv
