// Controls of the tools window.
#pragma once

#include "platform/controls.h"

namespace kv::tools_window {

KV_CONTROL(tools_window, 按钮_檩条计算);  // starts the purlin-quantity program
KV_CONTROL(tools_window, 按钮1_返回);     // hides the window

}  // namespace kv::tools_window
