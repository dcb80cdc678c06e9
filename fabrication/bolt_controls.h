// Controls of page "螺栓".
#pragma once

#include "platform/controls.h"

namespace kv {

KV_CONTROL(main_window, 单选框1);   // "普通螺栓"
KV_CONTROL(main_window, 单选框2);   // "高强螺栓"
KV_CONTROL(main_window, 单选框3);   // hidden: "大六角"
KV_CONTROL(main_window, 单选框4);   // hidden: "扭剪型"
KV_CONTROL(main_window, 组合框3);   // the bolt size
KV_CONTROL(main_window, 编辑框13);  // pitch
KV_CONTROL(main_window, 编辑框14);  // nut thickness
KV_CONTROL(main_window, 编辑框15);  // washer thickness
KV_CONTROL(main_window, 编辑框16);  // total plate thickness
KV_CONTROL(main_window, 编辑框17);  // theoretical length
KV_CONTROL(main_window, 编辑框18);  // ordering length
KV_CONTROL(main_window, 按钮_螺栓计算);

}  // namespace kv
