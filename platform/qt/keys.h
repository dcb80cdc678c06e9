// Qt keys as the Windows virtual-key codes the handlers expect.
#pragma once

namespace kv::qt {

// The virtual key of the physical key pressed; vk::none for keys without one.
// `keypad` is true when Qt reports the key from the numeric keypad.
int virtual_key(int qt_key, bool keypad);

}  // namespace kv::qt
