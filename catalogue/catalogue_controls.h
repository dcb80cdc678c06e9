// Controls of page "型材" and of the rail details window.
#pragma once

#include "platform/controls.h"

namespace kv {

// Templates of the twelve families' model and size lists, copied at start-up.
KV_CONTROL(main_window, 组合框_型号);
KV_CONTROL(main_window, 组合框_规格);
KV_CONTROL(main_window, 编辑框_型单重);    // kg per metre
KV_CONTROL(main_window, 编辑框_型表面积);  // the member's surface; the dimensions for rails
KV_CONTROL(main_window, 编辑框8);          // hidden: the size's surface per metre, kept for the totals
KV_CONTROL(main_window, 编辑框_型长度);    // m
KV_CONTROL(main_window, 编辑框_型总重);    // kg
KV_CONTROL(main_window, 编辑框_型单价);    // 元 per tonne
KV_CONTROL(main_window, 编辑框_型总价);    // 元
KV_CONTROL(main_window, 标签8);            // caption of the surface row
KV_CONTROL(main_window, 标签14);           // unit of the surface row, or the rails' link "..."
KV_CONTROL(main_window, 标签2);            // the note under the boxes
KV_CONTROL(main_window, 按钮_重量);
KV_CONTROL(main_window, 按钮_长度);
KV_CONTROL(main_window, 按钮_价格);

namespace rail_detail_window {
KV_CONTROL(rail_detail_window, 高级表格_钢轨规格);
KV_CONTROL(rail_detail_window, 标签_关闭);
}  // namespace rail_detail_window

}  // namespace kv
