// Controls of page "风震" and of its seismic-grade table window.
#pragma once

#include "platform/controls.h"

namespace kv {

KV_CONTROL(main_window, 组合框_地区);      // the province
KV_CONTROL(main_window, 列表框_区域);      // the places of the province
KV_CONTROL(main_window, 标签_备注);        // the place's remark
KV_CONTROL(main_window, 按钮_抗震等级1);   // opens the seismic-grade table
KV_CONTROL(main_window, 按钮_钢构高宽比);  // opens the aspect-ratio table

// Other windows' controls sit in a namespace named after their window: names such as 图片框1 and 选择夹1
// recur from window to window.
namespace seismic_grade_window {
KV_CONTROL(seismic_grade_window, 图片框1);  // the table, fitted to the window
}  // namespace seismic_grade_window

}  // namespace kv
