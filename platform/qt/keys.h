// Qt keys as the Windows virtual-key codes the handlers expect.
#pragma once

#include <QString>

namespace kv::qt {

// The virtual key of the physical key pressed; 0 for keys without one.
// `keypad` is true when Qt reports the key from the numeric keypad.
int virtual_key(int qt_key, bool keypad);
// The character user::key types for a virtual key (unshifted US keyboard), or 0.
char unshifted_char(int virtual_key);
// Text that a key press must type itself: what the key gives beyond the
// unshifted character user::key already typed (shifted and non-ASCII text).
QString extra_text(int virtual_key, const QString& text);

}  // namespace kv::qt
