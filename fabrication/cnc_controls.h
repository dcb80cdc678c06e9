// Controls of page "CNC备料".
#pragma once

#include "platform/controls.h"

namespace kv {

KV_CONTROL(main_window, 编辑框CNC);   // the computation's result text
KV_CONTROL(main_window, 编辑框型号);  // the member kind, "H" or another
KV_CONTROL(main_window, 编辑框规格);  // the member's dimensions, typed on the keypad or the keyboard
KV_CONTROL(main_window, 编辑框a);     // hidden scratch boxes of the computations
KV_CONTROL(main_window, 编辑框b);
KV_CONTROL(main_window, 编辑框N);   // number of members
KV_CONTROL(main_window, 编辑框B1);  // width of the plate bought for webs
KV_CONTROL(main_window, 编辑框B2);  // width of the plate bought for flanges
KV_CONTROL(main_window, 编辑框L1);  // web length
KV_CONTROL(main_window, 编辑框L2);  // upper flange length
KV_CONTROL(main_window, 编辑框L3);  // lower flange length
// Keys of the keypad.
KV_CONTROL(main_window, 标签板数);
KV_CONTROL(main_window, 标签重量);
KV_CONTROL(main_window, 标签实重);
KV_CONTROL(main_window, 标签退格);
KV_CONTROL(main_window, 标签清空);
KV_CONTROL(main_window, 标签切换);
KV_CONTROL(main_window, 标签返回);
KV_CONTROL(main_window, 标签A点);

}  // namespace kv
