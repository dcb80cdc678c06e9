// What the picture decoders share with the decoding of a picture for its place
// (platform/picture_shrink.cpp); the rest of the program includes platform/services.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/services.h"

namespace kv::detail {

// Far above any picture the program carries; stops a forged header from
// asking for gigabytes.
inline constexpr std::uint64_t max_side = 16384;
inline constexpr std::uint64_t max_pixels = std::uint64_t{1} << 25;

// A picture of that size, every pixel transparent black.
Image blank(std::uint64_t width, std::uint64_t height);
// PNG, JPEG, BMP or ICO at its own size; empty when damaged or of no known kind.
Image decode_any(const ByteBlock& bytes);
// Unless the decoder already knows it: a shrink of rows without alpha.
void mark_opaque(Image& image);

struct Size {
  int width, height;
};

// Where the rows of a PNG read one by one go. `begin` learns the picture's size and its channels
// (3 for a picture without alpha) and says how many rows it needs, from the top; `add_row` takes
// each as blue, green, red (and alpha) bytes.
class PngRows {
 public:
  virtual ~PngRows() = default;
  virtual int begin(int width, int height, int channels) = 0;
  virtual void add_row(const std::uint8_t* row) = 0;
};

// Width and height from a PNG's header, when they are allowed.
std::optional<Size> png_size(const std::uint8_t* p, std::size_t n);
// A PNG read row by row into `rows`, without the picture at its own size in memory; false when
// damaged or interlaced (the caller decodes it whole). Rows below those asked for are not inflated;
// the pixel data's chunk CRCs still tell damage there.
bool read_png_rows(const std::uint8_t* p, std::size_t n, PngRows& rows);

}  // namespace kv::detail
