// The table of embedded files that the build generates from resources/generated/.
#pragma once

#include <cstddef>

namespace kv::detail {

struct EmbeddedFile {
  const char* name;
  const unsigned char* begin;
  const unsigned char* end;
};

extern const EmbeddedFile embedded_files[];
extern const std::size_t embedded_file_count;

}  // namespace kv::detail
