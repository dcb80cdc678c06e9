/*
 * Looks up embedded files by name in the generated table and reads their bytes from the running
 * program's own ELF file through /proc/self/exe. The .kv_resources section is located once by
 * walking the section headers, matching each name through the section-name string table and
 * checking a 12-byte mark at the section's start; a file then lies at that start plus its table
 * offset. resource keeps each file's bytes under a mutex from its first request, while
 * resource_copy reads afresh on every call. Names are found by a linear scan.
 */
#include "resources/resources.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <optional>

#include "resources/embedded.h"

namespace kv {
namespace {

std::optional<std::size_t> find_file(std::string_view file_name) {
  for (std::size_t i = 0; i < detail::embedded_file_count; ++i) {
    if (file_name == detail::embedded_names[i]) return i;
  }
  return std::nullopt;
}

bool read_at(int fd, void* to, std::size_t size, std::uint64_t at) {
  auto* out = static_cast<char*>(to);
  while (size > 0) {
    const ssize_t n = ::pread(fd, out, size, static_cast<off_t>(at));
    // Zero at end of file, or an error, ends the read as a failure, so a short file cannot loop
    // forever.
    if (n <= 0) return false;
    out += n, size -= static_cast<std::size_t>(n), at += static_cast<std::uint64_t>(n);
  }
  return true;
}

// Where the .kv_resources section starts in the program's file; none if the
// file cannot be read or has lost the section.
std::optional<std::uint64_t> section_start(int fd) {
  Elf64_Ehdr header;
  // Only a 64-bit ELF whose section headers have the expected size and whose string-table index
  // lies inside the header count is searched.
  if (!read_at(fd, &header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr) ||
      header.e_shstrndx >= header.e_shnum)
    return std::nullopt;
  auto section = [&](unsigned index) -> std::optional<Elf64_Shdr> {
    Elf64_Shdr s;
    if (!read_at(fd, &s, sizeof s, header.e_shoff + std::uint64_t{index} * sizeof s)) return std::nullopt;
    return s;
  };
  const auto names = section(header.e_shstrndx);
  if (!names) return std::nullopt;
  static constexpr char wanted[] = ".kv_resources";
  for (unsigned i = 0; i < header.e_shnum; ++i) {
    const auto s = section(i);
    // The name and its terminator must lie inside the string table; a section whose name offset
    // runs past it is skipped.
    if (!s || s->sh_name + sizeof wanted > names->sh_size) continue;
    char name[sizeof wanted];
    if (!read_at(fd, name, sizeof name, names->sh_offset + s->sh_name) || std::memcmp(name, wanted, sizeof name) != 0)
      continue;
    char mark[12];
    // The wanted name without the mark ends the search with none instead of trying later sections.
    if (!read_at(fd, mark, sizeof mark, s->sh_offset) || std::memcmp(mark, "kv-resources", sizeof mark) != 0)
      return std::nullopt;
    return s->sh_offset;
  }
  return std::nullopt;
}

ByteBlock read_file(std::size_t index) {
  // Opened once and kept open; the section start is found once too, so a failure here makes every
  // later read come back empty.
  static const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  static const std::optional<std::uint64_t> start = fd >= 0 ? section_start(fd) : std::nullopt;
  if (!start) return {};
  const detail::EmbeddedPlace& place = detail::embedded_places[index];
  ByteBlock bytes(place.size);
  // A short read gives an empty block, never a partial one.
  if (!read_at(fd, bytes.data(), bytes.size(), *start + place.offset)) return {};
  return bytes;
}

}  // namespace

const ByteBlock& resource(std::string_view file_name) {
  // Read on first use only: most pictures are never shown in a session.
  static std::vector<ByteBlock> blocks(detail::embedded_file_count);
  // A file is marked loaded even when its read came back empty, so a failed read is not retried.
  static std::vector<bool> loaded(detail::embedded_file_count, false);
  static const ByteBlock empty;
  static std::mutex lock;  // the model may start on another thread than the one that paints
  const auto index = find_file(file_name);
  if (!index) return empty;
  // The lock covers both the read and the cache; blocks is never resized, so returned references
  // stay valid.
  std::lock_guard guard(lock);
  if (!loaded[*index]) {
    blocks[*index] = read_file(*index);
    loaded[*index] = true;
  }
  return blocks[*index];
}

ByteBlock resource_copy(std::string_view file_name) {
  const auto index = find_file(file_name);
  return index ? read_file(*index) : ByteBlock();
}

bool has_resource(std::string_view file_name) { return find_file(file_name).has_value(); }

std::vector<std::string> resource_names() {
  std::vector<std::string> names;
  names.reserve(detail::embedded_file_count);
  for (std::size_t i = 0; i < detail::embedded_file_count; ++i) names.emplace_back(detail::embedded_names[i]);
  return names;
}

}  // namespace kv
