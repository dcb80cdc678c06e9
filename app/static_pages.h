// Pages "围护" and "密度": placed only, no behaviour.
#pragma once

#include <vector>

#include "platform/controls.h"

namespace kv {

std::vector<ElementSpec> cladding_page_elements();  // page 4 of 选择夹1
std::vector<ElementSpec> density_page_elements();   // page 5 of 选择夹1

}  // namespace kv
