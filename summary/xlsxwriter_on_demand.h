// The spreadsheet library is opened when an export first needs it, not at
// start: it and libcrypto behind it cost the start memory and time.
#pragma once

#include <string>

namespace kv {

// The shared object the libxlsxwriter functions come from; tests name a missing one.
void set_xlsxwriter_library(const std::string& file_name);
// Whether an export has opened it yet.
bool xlsxwriter_loaded();

}  // namespace kv
