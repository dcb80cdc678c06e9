// Page "型材" and the rail details window.
#pragma once

#include <vector>

#include "platform/controls.h"

namespace kv {

std::vector<ElementSpec> catalogue_page_elements();  // page 1 of 选择夹1
WindowSpec rail_detail_window_spec();

void on_h_section_picture_pressed(int x, int y, int shift);
void on_h_section_picture_released(int x, int y, int shift);

}  // namespace kv
