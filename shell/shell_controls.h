// Controls of main_window that the shell's part of the layout places: the page control, the key box,
// the skin and the speaker of page "材料", the side tabs, the page keys that open other windows, the tray menu.
#pragma once

#include "platform/controls.h"

namespace kv {

KV_CONTROL(main_window, 选择夹1);        // the page control that holds every page
KV_CONTROL(main_window, 编辑框6);        // hidden key box: takes the focus back and feeds the calculator's keyboard
KV_CONTROL(main_window, 图片框3);        // the colour theme's skin of page "材料"
KV_CONTROL(main_window, 图片框_小喇叭);  // the key sounds' on/off switch
KV_CONTROL(main_window, 选择框1);        // always on top
// Side tabs that open and close the summary panel, on pages "材料", "型材" and "CNC备料".
KV_CONTROL(main_window, 标签1);
KV_CONTROL(main_window, 标签4);
KV_CONTROL(main_window, 标签_展收1);
KV_CONTROL(main_window, 按钮_其它);  // opens the tools window
KV_CONTROL(main_window, 按钮_设置);  // opens the theme window
KV_CONTROL(main_window, 按钮_工具);  // caption "帮助": opens the help window
KV_CONTROL(main_window, 托盘菜单);
KV_CONTROL(main_window, 打开);
KV_CONTROL(main_window, 关闭);

}  // namespace kv
