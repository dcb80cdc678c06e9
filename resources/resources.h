// The built-in pictures, icons and key sounds, looked up by their file name in
// resources/generated/ (README.md lists them with the controls they belong to).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace kv {

// The file's bytes; an unknown name gives an empty block, which every picture
// and sound operation treats as "nothing to show or play".
const ByteBlock& resource(std::string_view file_name);
// The same bytes, read afresh and not kept here: for a holder that keeps its own copy.
ByteBlock resource_copy(std::string_view file_name);
bool has_resource(std::string_view file_name);
// All file names, sorted.
std::vector<std::string> resource_names();

}  // namespace kv
