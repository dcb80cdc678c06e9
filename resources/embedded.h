// The table of embedded files that the build generates from resources/generated/.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::detail {

// Where a file's bytes lie in the program's .kv_resources section.
struct EmbeddedPlace {
  std::uint64_t offset;
  std::uint64_t size;
};

extern const char* const embedded_names[];
extern const EmbeddedPlace* const embedded_places;
extern const std::size_t embedded_file_count;

}  // namespace kv::detail
