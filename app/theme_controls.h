// Controls of the theme window.
#pragma once

#include "platform/controls.h"

namespace kv::theme_window {

KV_CONTROL(theme_window, 关闭设置);  // menu item: hides the window

}  // namespace kv::theme_window
