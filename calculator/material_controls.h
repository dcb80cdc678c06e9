// Controls of page "材料" that the calculator and the summary list read and write.
#pragma once

#include "platform/controls.h"

namespace kv {

KV_CONTROL(main_window, 编辑框1);        // the result: the weight in kg, or the expression and its value
KV_CONTROL(main_window, 编辑框2);        // hidden: the section code, "" in expression entry
KV_CONTROL(main_window, 编辑框3);        // hidden: the dimensions typed, "X" between them
KV_CONTROL(main_window, 编辑框4);        // hidden: the word of the last operator key
KV_CONTROL(main_window, 编辑框5);        // the surface area in m²
KV_CONTROL(main_window, 编辑框_wen1);    // hidden: the dimensions padded with "X1"s
KV_CONTROL(main_window, 编辑框_wen2);    // hidden: the padding alone
KV_CONTROL(main_window, 透明标签_标示);  // shows 编辑框2
KV_CONTROL(main_window, 透明标签_规格);  // shows 编辑框3
KV_CONTROL(main_window, 透明标签_运算);  // shows 编辑框4
KV_CONTROL(main_window, 图片框1);        // the section's sketch, or the welcome picture
KV_CONTROL(main_window, 按钮_计算);
KV_CONTROL(main_window, 按钮_结果);  // "="

}  // namespace kv
