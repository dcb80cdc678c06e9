// What the random-action driver of the ordinary build adds: the windows painted as it goes.
#pragma once

namespace kv {

// Hands Qt's fonts over to the model as its measure of texts, as the Qt front end does, once.
void measure_by_qt_fonts();
// Paints every shown window off-screen, as the Qt front end would, its fonts measuring.
void paint_shown_windows();

}  // namespace kv
