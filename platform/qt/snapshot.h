// A model window painted into a PNG, as the live window shows it. Works
// without a display: it starts an off-screen Qt application when none runs.
#pragma once

#include <string>

namespace kv {

// The window's outer rectangle; with `title_bar` the top 22 pixels hold a
// plain title bar and the client area follows below it. False when the
// window is not loaded or the file cannot be written.
bool snapshot_window(int window, const std::string& png_path, bool title_bar = false);

}  // namespace kv
