// Pages "CNC备料" and "螺栓".
#pragma once

#include <vector>

#include "platform/controls.h"

namespace kv {

std::vector<ElementSpec> cnc_page_elements();   // page 2 of 选择夹1
std::vector<ElementSpec> bolt_page_elements();  // page 3 of 选择夹1

}  // namespace kv
