// Picture decoding for the built-in PNG, JPEG, BMP and ICO blocks. Every input
// is treated as untrusted: any inconsistency gives an empty image.
#include "platform/picture_decoders.h"

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <png.h>
#include <zlib.h>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
// jerror.h reads what jpeglib.h defines.
#include <jerror.h>

namespace kv {
namespace {

using detail::blank;
using detail::decode_any;
using detail::mark_opaque;
using detail::max_pixels;
using detail::max_side;

bool size_allowed(std::uint64_t width, std::uint64_t height) {
  return width > 0 && height > 0 && width <= max_side && height <= max_side && width * height <= max_pixels;
}

std::uint32_t le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool is_png(const std::uint8_t* p, std::size_t n) {
  static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return n >= 8 && std::memcmp(p, signature, 8) == 0;
}

std::uint32_t be32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// libpng stops reading after the pixel data; a file cut before its end
// chunk is still a damaged file.
bool png_has_end(const std::uint8_t* p, std::size_t n) {
  for (std::uint64_t at = 8; at + 12 <= n;) {
    if (std::memcmp(p + at + 4, "IEND", 4) == 0) return true;
    at += 12 + std::uint64_t{be32(p + at)};
  }
  return false;
}

Image decode_png(const std::uint8_t* p, std::size_t n) {
  if (!png_has_end(p, n)) return {};
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, p, n)) return {};
  if (!size_allowed(png.width, png.height)) {
    png_image_free(&png);
    return {};
  }
  png.format = PNG_FORMAT_BGRA;
  Image image = blank(png.width, png.height);
  if (!png_image_finish_read(&png, nullptr, image.bgra.data(), 0, nullptr)) return {};
  return image;
}

struct JpegErrors {
  jpeg_error_mgr base;
  std::jmp_buf escape;
  bool damaged = false;
};

[[noreturn]] void jpeg_fail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->escape, 1); }

// libjpeg only warns about a truncated or damaged stream and pads it with
// grey; for us such a picture is corrupt.
void jpeg_warn(j_common_ptr info, int level) {
  if (level >= 0) return;
  switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_NOT_SEQUENTIAL: reinterpret_cast<JpegErrors*>(info->err)->damaged = true; break;
    default: break;
  }
}

void jpeg_quiet(j_common_ptr) {}

// Kept out of decode_jpeg so nothing with a destructor lives across setjmp.
bool run_jpeg(jpeg_decompress_struct& info, JpegErrors& errors, const std::uint8_t* p, std::size_t n, Image& out) {
  if (setjmp(errors.escape)) return false;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, p, static_cast<unsigned long>(n));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
  if (!size_allowed(info.image_width, info.image_height)) return false;
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  if (info.output_width != info.image_width || info.output_height != info.image_height || info.output_components != 4)
    return false;
  out = blank(info.output_width, info.output_height);
  const std::size_t stride = static_cast<std::size_t>(out.width) * 4;
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.bgra.data() + info.output_scanline * stride;
    if (jpeg_read_scanlines(&info, &row, 1) != 1) return false;
  }
  jpeg_finish_decompress(&info);
  if (cmyk) {
    // Adobe writes CMYK inverted, which is all that libjpeg hands back.
    for (std::size_t i = 0; i < out.bgra.size(); i += 4) {
      const unsigned c = out.bgra[i], m = out.bgra[i + 1], y = out.bgra[i + 2], k = out.bgra[i + 3];
      out.bgra[i] = static_cast<std::uint8_t>(y * k / 255);
      out.bgra[i + 1] = static_cast<std::uint8_t>(m * k / 255);
      out.bgra[i + 2] = static_cast<std::uint8_t>(c * k / 255);
      out.bgra[i + 3] = 255;
    }
  }
  return !errors.damaged;
}

Image decode_jpeg(const std::uint8_t* p, std::size_t n) {
  jpeg_decompress_struct info;
  std::memset(&info, 0, sizeof info);
  JpegErrors errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = jpeg_fail;
  errors.base.emit_message = jpeg_warn;
  errors.base.output_message = jpeg_quiet;
  Image image;
  const bool ok = run_jpeg(info, errors, p, n, image);
  jpeg_destroy_decompress(&info);
  return ok ? image : Image{};
}

// One channel of a 32-bit pixel under its bit mask, scaled to 0..255.
std::uint8_t masked_channel(std::uint32_t value, std::uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!(mask & 1)) mask >>= 1, value >>= 1, ++shift;
  const std::uint32_t v = value & mask;
  return static_cast<std::uint8_t>(mask >= 255 ? v >> (std::bit_width(mask) - 8) : v * 255 / mask);
}

// The red, green, blue and alpha masks of a 32-bit bitmap. BI_BITFIELDS puts
// them after a 40-byte header, which moves the palette on; false for any other
// compression.
bool read_colour_masks(const std::uint8_t* dib, std::size_t n, std::uint32_t header, std::uint32_t compression,
                       std::uint32_t bits, std::uint32_t (&masks)[4], std::uint64_t& palette_at) {
  if (compression == 0) return true;
  if (compression != 3 || bits != 32) return false;  // 3: BI_BITFIELDS
  if (header < 52) {
    if (palette_at + 12 > n) return false;
    palette_at += 12;
    masks[0] = le32(dib + 40), masks[1] = le32(dib + 44), masks[2] = le32(dib + 48), masks[3] = 0;
  } else {
    masks[0] = le32(dib + 40), masks[1] = le32(dib + 44), masks[2] = le32(dib + 48);
    masks[3] = header >= 56 ? le32(dib + 52) : 0;
  }
  return true;
}

// The colours of a 1-, 4- or 8-bit bitmap as BGR triples; false when they run
// past the data.
bool read_palette(const std::uint8_t* dib, std::size_t n, std::uint64_t palette_at, std::uint32_t bits,
                  std::uint32_t colours_used, std::vector<std::uint8_t>& palette) {
  const std::uint32_t most = 1u << bits;
  if (colours_used == 0 || colours_used > most) colours_used = most;
  if (palette_at + std::uint64_t{colours_used} * 4 > n) return false;
  for (std::uint32_t i = 0; i < colours_used; ++i) {
    const std::uint8_t* c = dib + palette_at + i * 4;
    palette.insert(palette.end(), {c[0], c[1], c[2]});
  }
  return true;
}

// One row of pixels into BGRA; notes any nonzero alpha of a 32-bit row. False
// when a palette index has no colour.
bool decode_dib_row(const std::uint8_t* row, std::int32_t width, std::uint32_t bits, const std::uint32_t (&masks)[4],
                    const std::vector<std::uint8_t>& palette, std::uint8_t* out, bool& any_alpha) {
  for (std::int32_t x = 0; x < width; ++x, out += 4) {
    if (bits == 24) {
      out[0] = row[x * 3], out[1] = row[x * 3 + 1], out[2] = row[x * 3 + 2], out[3] = 255;
    } else if (bits == 32) {
      const std::uint32_t v = le32(row + x * 4);
      out[0] = masked_channel(v, masks[2]), out[1] = masked_channel(v, masks[1]), out[2] = masked_channel(v, masks[0]);
      out[3] = masked_channel(v, masks[3]);
      any_alpha = any_alpha || out[3] != 0;
    } else {
      const std::uint64_t bit = std::uint64_t{static_cast<std::uint32_t>(x)} * bits;
      const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
      if (index * 3 >= palette.size()) return false;
      out[0] = palette[index * 3], out[1] = palette[index * 3 + 1], out[2] = palette[index * 3 + 2];
      out[3] = 255;
    }
  }
  return true;
}

// An icon's AND mask, bottom row first: a set bit makes its pixel transparent.
void apply_and_mask(Image& image, const std::uint8_t* mask, std::uint64_t rows, std::uint64_t mask_stride) {
  const std::int32_t width = image.width;
  for (std::uint64_t y = 0; y < rows; ++y) {
    const std::uint8_t* row = mask + (rows - 1 - y) * mask_stride;
    std::uint8_t* out = image.bgra.data() + y * width * 4;
    for (std::int32_t x = 0; x < width; ++x)
      if (row[x / 8] & (0x80 >> (x % 8))) out[x * 4 + 3] = 0;
  }
}

// A device-independent bitmap: the info header at dib[0], pixel rows at
// dib[pixels]. Icons store twice the height and an AND mask after the colours.
Image decode_dib(const std::uint8_t* dib, std::size_t n, std::uint64_t pixels, bool icon) {
  if (n < 40) return {};
  const std::uint32_t header = le32(dib);
  if (header < 40 || header > n) return {};
  const std::int32_t width = static_cast<std::int32_t>(le32(dib + 4));
  std::int32_t height = static_cast<std::int32_t>(le32(dib + 8));
  const std::uint32_t planes = le16(dib + 12), bits = le16(dib + 14), compression = le32(dib + 16);
  const std::uint32_t colours_used = le32(dib + 32);
  if (planes != 1 || width <= 0 || height == 0 || height == INT32_MIN) return {};
  const bool top_down = height < 0;
  std::uint64_t rows = top_down ? -static_cast<std::int64_t>(height) : height;
  if (icon) {
    if (top_down || rows % 2 != 0) return {};
    rows /= 2;
  }
  if (!size_allowed(width, rows)) return {};

  std::uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  std::uint64_t palette_at = header;
  if (!read_colour_masks(dib, n, header, compression, bits, masks, palette_at)) return {};

  std::vector<std::uint8_t> palette;  // BGR triples
  if (bits == 1 || bits == 4 || bits == 8) {
    if (!read_palette(dib, n, palette_at, bits, colours_used, palette)) return {};
    if (icon) pixels = palette_at + std::uint64_t{palette.size() / 3} * 4;
  } else if (bits == 24 || bits == 32) {
    if (icon) pixels = palette_at;
  } else {
    return {};
  }

  const std::uint64_t stride = (std::uint64_t{static_cast<std::uint32_t>(width)} * bits + 31) / 32 * 4;
  const std::uint64_t mask_stride = (std::uint64_t{static_cast<std::uint32_t>(width)} + 31) / 32 * 4;
  const std::uint64_t mask_at = pixels + stride * rows;
  if (pixels < palette_at || mask_at > n) return {};
  if (icon && mask_at + mask_stride * rows > n) return {};

  Image image = blank(width, rows);
  bool any_alpha = false;
  for (std::uint64_t y = 0; y < rows; ++y) {
    const std::uint64_t source_row = top_down ? y : rows - 1 - y;
    const std::uint8_t* row = dib + pixels + source_row * stride;
    std::uint8_t* out = image.bgra.data() + y * width * 4;
    if (!decode_dib_row(row, width, bits, masks, palette, out, any_alpha)) return {};
  }
  // A 32-bit bitmap whose fourth byte is all zero has no alpha; an icon then
  // takes its transparency from the AND mask.
  const bool use_mask = icon && !(bits == 32 && any_alpha);
  if (bits == 32 && !any_alpha)
    for (std::size_t i = 3; i < image.bgra.size(); i += 4) image.bgra[i] = 255;
  if (use_mask) apply_and_mask(image, dib + mask_at, rows, mask_stride);
  return image;
}

Image decode_bmp(const std::uint8_t* p, std::size_t n) {
  if (n < 14 + 40) return {};
  const std::uint32_t offset = le32(p + 10);
  if (offset < 14) return {};
  return decode_dib(p + 14, n - 14, offset - 14, false);
}

bool is_ico(const std::uint8_t* p, std::size_t n) {
  return n >= 6 && le16(p) == 0 && le16(p + 2) == 1 && le16(p + 4) > 0;
}

Image decode_ico(const std::uint8_t* p, std::size_t n) {
  const std::uint32_t count = le16(p + 4);
  if (6 + std::uint64_t{count} * 16 > n) return {};
  const std::uint8_t* best = nullptr;
  std::uint64_t best_area = 0;
  std::uint32_t best_bits = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = p + 6 + i * 16;
    const std::uint64_t w = entry[0] ? entry[0] : 256, h = entry[1] ? entry[1] : 256;
    const std::uint32_t bits = le16(entry + 6);
    if (!best || w * h > best_area || (w * h == best_area && bits > best_bits)) {
      best = entry, best_area = w * h, best_bits = bits;
    }
  }
  const std::uint64_t size = le32(best + 8), offset = le32(best + 12);
  if (size == 0 || offset + size > n) return {};
  const std::uint8_t* data = p + offset;
  if (is_png(data, size)) return decode_png(data, size);
  return decode_dib(data, size, 0, true);
}

struct PngReading {
  const std::uint8_t* bytes;
  std::size_t size, at;
  std::vector<std::uint8_t> row;
  bool done = false;
};

void png_read_from_memory(png_structp png, png_bytep out, std::size_t count) {
  auto* reading = static_cast<PngReading*>(png_get_io_ptr(png));
  if (count > reading->size - reading->at) png_error(png, "cut short");
  std::memcpy(out, reading->bytes + reading->at, count);
  reading->at += count;
}

// Damage is an empty image, not a message: back to the decoder without a word.
[[noreturn]] void png_fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_ignore_warning(png_structp, png_const_charp) {}

// Every pixel data chunk's CRC: what libpng checks only of the chunks it reads to their end.
bool png_pixel_data_intact(const std::uint8_t* p, std::size_t n) {
  for (std::uint64_t at = 8; at + 12 <= n;) {
    const std::uint64_t length = be32(p + at);
    if (at + 12 + length > n) return false;
    if (std::memcmp(p + at + 4, "IDAT", 4) == 0 &&
        crc32(0, p + at + 4, static_cast<uInt>(length + 4)) != be32(p + at + 8 + length))
      return false;
    at += 12 + length;
  }
  return true;
}

}  // namespace

namespace detail {

Image blank(std::uint64_t width, std::uint64_t height) {
  Image image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.bgra.assign(width * height * 4, 0);
  return image;
}

Image decode_any(const ByteBlock& bytes) {
  const std::uint8_t* p = bytes.data();
  const std::size_t n = bytes.size();
  if (is_png(p, n)) return decode_png(p, n);
  if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return decode_jpeg(p, n);
  if (n >= 2 && p[0] == 'B' && p[1] == 'M') return decode_bmp(p, n);
  if (is_ico(p, n)) return decode_ico(p, n);
  return {};
}

std::optional<Size> png_size(const std::uint8_t* p, std::size_t n) {
  if (!is_png(p, n) || n < 24 || std::memcmp(p + 12, "IHDR", 4) != 0) return std::nullopt;
  const std::uint32_t width = be32(p + 16), height = be32(p + 20);
  if (!size_allowed(width, height)) return std::nullopt;
  return Size{static_cast<int>(width), static_cast<int>(height)};
}

bool read_png_rows(const std::uint8_t* p, std::size_t n, PngRows& rows) {
  if (!png_has_end(p, n)) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_ignore_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  // Only what libpng's jump back to here cannot disturb: the state lives behind a pointer set before it.
  const auto reading = std::make_unique<PngReading>(PngReading{p, n, 0, {}});
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, reading.get(), png_read_from_memory);
    // The pixel data's own checksum is left unchecked: each chunk's CRC already covers the same
    // compressed bytes, and the second pass over the inflated rows costs a sixth of the decode.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (size_allowed(width, height) && png_get_interlace_type(png, info) == PNG_INTERLACE_NONE) {
      png_set_expand(png);
      png_set_strip_16(png);
      png_set_gray_to_rgb(png);
      png_set_bgr(png);
      png_read_update_info(png, info);
      const int wanted = rows.begin(static_cast<int>(width), static_cast<int>(height), png_get_channels(png, info));
      const bool all = static_cast<png_uint_32>(wanted) == height;
      if (all || png_pixel_data_intact(p, n)) {
        reading->row.resize(std::size_t{width} * 4);
        for (int y = 0; y < wanted; ++y) {
          png_read_row(png, reading->row.data(), nullptr);
          rows.add_row(reading->row.data());
        }
        if (all) png_read_end(png, nullptr);
        reading->done = true;
      }
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return reading->done;
}

void mark_opaque(Image& image) {
  if (image.opaque) return;
  image.opaque = !image.empty();
  for (std::size_t i = 3; image.opaque && i < image.bgra.size(); i += 4) image.opaque = image.bgra[i] == 255;
}

}  // namespace detail

Image decode_picture(const ByteBlock& bytes) {
  Image image = decode_any(bytes);
  mark_opaque(image);
  return image;
}

}  // namespace kv
