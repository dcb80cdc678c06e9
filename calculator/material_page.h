// Page "材料": the quick calculator's displays, hidden boxes, sketches and keys.
#pragma once

#include <vector>

#include "platform/controls.h"

namespace kv {

// Elements of page 0 of 选择夹1 that the calculator owns. They name 选择夹1 and
// 图片框3 as parents, which the shell's part of the layout provides.
std::vector<ElementSpec> material_page_elements();

// The key_down handler of the hidden key box 编辑框6: the keyboard's way to the keypad; Ctrl+C
// copies the result shown.
void on_key_box_key_pressed(int key_code, int held_keys);

// What 计算 and the summary's 添加项 both leave in the hidden boxes 编辑框_wen1 and 编辑框_wen2:
// the SpecText and an empty one, each padded with ones.
void write_padded_spec_boxes(const Text& spec);

}  // namespace kv
