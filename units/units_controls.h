// Controls of page "单位" and of the size-formula window.
#pragma once

#include "platform/controls.h"

namespace kv {

// The four group tabs.
KV_CONTROL(main_window, 标签_基本);
KV_CONTROL(main_window, 标签_生活);
KV_CONTROL(main_window, 标签_科学);
KV_CONTROL(main_window, 标签_其它);
// The quantity tiles of group "基本", templates of the tiles copied at start-up.
KV_CONTROL(main_window, 标签_长度);
KV_CONTROL(main_window, 标签_面积);
KV_CONTROL(main_window, 标签_重量);
KV_CONTROL(main_window, 标签_体积);
KV_CONTROL(main_window, 透明标签_左);  // "<<": the tiles' previous round
KV_CONTROL(main_window, 透明标签_右);  // ">>": the next round
// Templates of the unit lists and value boxes copied at start-up.
KV_CONTROL(main_window, 组合框_单位);
KV_CONTROL(main_window, 编辑框_单位);
KV_CONTROL(main_window, 按钮_尺码换算公式);    // in the value box's place for the size tables
KV_CONTROL(main_window, 高级表格_换算);        // the conversion rows
KV_CONTROL(main_window, 透明标签_度分秒说明);  // hint for a 度分秒 input
KV_CONTROL(main_window, 编辑框_度分秒);        // hidden: the 度分秒 input with its filler

namespace size_formula_window {
KV_CONTROL(size_formula_window, 超级编辑框_尺码公式);
KV_CONTROL(size_formula_window, 图片框_衣帽示图);
}  // namespace size_formula_window

}  // namespace kv
