// Qt keys as the Windows virtual-key codes the handlers expect.
#pragma once

#include <QString>

namespace kv::qt {

// The virtual key of the physical key pressed; vk::none for keys without one.
// `keypad` is true when Qt reports the key from the numeric keypad.
int virtual_key(int qt_key, bool keypad);
// What a key press typed, control characters left out.
QString printable_text(const QString& text);

}  // namespace kv::qt
