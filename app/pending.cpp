// Stand-ins for pages whose subsystem has not landed yet. Each block goes
// when its subsystem defines the real functions.
#include "calculator/material_page.h"
#include "catalogue/catalogue_page.h"
#include "fabrication/fabrication_pages.h"
#include "regional/regional_page.h"
#include "summary/summary.h"
#include "units/units_page.h"

namespace kv {

}  // namespace kv
