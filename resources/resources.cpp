#include "resources/resources.h"

#include "resources/embedded.h"

namespace kv {
namespace {

const detail::EmbeddedFile* find_file(std::string_view file_name) {
  for (std::size_t i = 0; i < detail::embedded_file_count; ++i) {
    if (file_name == detail::embedded_files[i].name) return &detail::embedded_files[i];
  }
  return nullptr;
}

}  // namespace

const ByteBlock& resource(std::string_view file_name) {
  // Copied out on first use only: most pictures are never shown in a session.
  static std::vector<ByteBlock> blocks(detail::embedded_file_count);
  static std::vector<bool> loaded(detail::embedded_file_count, false);
  static const ByteBlock empty;
  const detail::EmbeddedFile* file = find_file(file_name);
  if (file == nullptr) return empty;
  const auto index = static_cast<std::size_t>(file - detail::embedded_files);
  if (!loaded[index]) {
    blocks[index].assign(file->begin, file->end);
    loaded[index] = true;
  }
  return blocks[index];
}

bool has_resource(std::string_view file_name) { return find_file(file_name) != nullptr; }

std::vector<std::string> resource_names() {
  std::vector<std::string> names;
  names.reserve(detail::embedded_file_count);
  for (std::size_t i = 0; i < detail::embedded_file_count; ++i) names.emplace_back(detail::embedded_files[i].name);
  return names;
}

}  // namespace kv
