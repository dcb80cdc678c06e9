// What the random-action driver of the ordinary build adds: the windows painted as it goes.
#pragma once

namespace kv {

// Paints every shown window off-screen, as the Qt front end would.
void paint_shown_windows();

}  // namespace kv
