// Page "单位": groups, quantity tiles, unit lists, size tables, conversion grid.
#pragma once

#include <vector>

#include "platform/controls.h"

namespace kv {

std::vector<ElementSpec> units_page_elements();  // page 6 of 选择夹1
WindowSpec size_formula_window_spec();

void on_basic_group_pressed(int x, int y, int shift);
void on_first_quantity_pressed(int x, int y, int shift);
void on_unit_value_changed();

}  // namespace kv
