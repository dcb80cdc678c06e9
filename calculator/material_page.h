// Page "材料": the quick calculator's displays, hidden boxes, sketches and keys.
#pragma once

#include <vector>

#include "platform/controls.h"

namespace kv {

// Elements of page 0 of 选择夹1 that the calculator owns.
std::vector<ElementSpec> material_page_elements();

}  // namespace kv
