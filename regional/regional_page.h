// Page "风震" and its two reference-table windows.
#pragma once

#include <vector>

#include "platform/controls.h"

namespace kv {

std::vector<ElementSpec> regional_page_elements();  // page 7 of 选择夹1
WindowSpec seismic_grade_window_spec();
WindowSpec aspect_ratio_window_spec();

}  // namespace kv
