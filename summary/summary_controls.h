// Controls of the side panel: the summary list, its buttons and the spreadsheet components.
#pragma once

#include "platform/controls.h"

namespace kv {

KV_CONTROL(main_window, 高级表格1);  // the summary list, a header row above the entries
KV_CONTROL(main_window, 按钮1);      // "添加项(A)"
KV_CONTROL(main_window, 按钮5);      // "导出EXCEL"
KV_CONTROL(main_window, Excel程序1);
KV_CONTROL(main_window, Excel工作簿1);

}  // namespace kv
