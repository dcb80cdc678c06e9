/*
 * Tests the platform services: picture decoding and its cache, mapping Windows-style paths onto
 * the native tree, making private folders, writing new and replaced files, reading and writing INI
 * settings, launching programs, parsing desktop Exec lines, parsing WAV files and playing sound.
 * Helpers at the top build PNG, JPEG, BMP, ICO and WAV bytes in memory, so each test knows its
 * exact pixels and header offsets. The Folder fixture makes a fresh temporary tree for each test,
 * points the path roots at it through set_path_roots, and removes it afterwards. Some cases need
 * root to change owners or ids and are skipped otherwise. The PathRoots test relies on running
 * before any fixture changes the roots.
 */
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include "platform/desktop_entries.h"
#include "platform/services.h"
#include "platform/session_bus.h"
#include "platform/spawn.h"
#include "platform/wav.h"
#include "tests/platform/descriptor_path_seam.h"
#include "tests/platform/settings_read_seam.h"
#include "tests/scoped_env.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using Bytes = ByteBlock;
using Pixel = std::array<int, 4>;  // B, G, R, A

// Reinterprets a u8 literal's bytes as a std::string, so UTF-8 literals can be compared with
// native paths byte for byte.
std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Little-endian writers, low byte first, as the BMP, ICO and WAV headers store numbers; put16
// keeps only the low 16 bits. For example, put32(b, 0x01020304) appends 04 03 02 01.
void put16(Bytes& b, std::uint32_t v) { b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); }
void put32(Bytes& b, std::uint32_t v) {
  b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)});
}
// Overwrites four bytes already present at `at`, little-endian, to patch a header field after the
// block is built; the caller must make sure at + 4 does not exceed the size.
void set32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}
// Appends the characters without a terminating NUL, so "RIFF" adds exactly four bytes.
void put_text(Bytes& b, const char* s) { b.insert(b.end(), s, s + std::strlen(s)); }

// Written with an alpha byte a pixel, or without (`opaque`: the alpha bytes given are dropped).
Bytes make_png(int width, int height, const Bytes& bgra, bool opaque = false) {
  // The simplified libpng API needs a zeroed png_image with its version set. It is called twice:
  // first with a null buffer to learn the size, then to write into a buffer of that size.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = opaque ? PNG_FORMAT_BGR : PNG_FORMAT_BGRA;
  Bytes pixels;
  // With `opaque`, every byte at an index of the form 4k + 3 (the alpha) is skipped, so BGRA
  // quadruples become the BGR triples that PNG_FORMAT_BGR expects.
  for (std::size_t i = 0; i < bgra.size(); ++i)
    if (!opaque || i % 4 != 3) pixels.push_back(bgra[i]);
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
  Bytes out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
  // The second call stores the size it actually wrote, which the buffer is trimmed to.
  out.resize(size);
  return out;
}

// 16 x 16: left half red, right half blue, on 8 x 8 block edges so the
// colours survive compression.
Bytes make_jpeg() {
  // The error manager is set before jpeg_create_compress, as libjpeg requires. Quality 100 keeps
  // the decoded colours within the tolerance of 8 that the picture cases allow.
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* memory = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &memory, &size);
  info.image_width = 16;
  info.image_height = 16;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(16 * 3);
  // One RGB row serves every scanline: columns 0 to 7 get red 255, columns 8 to 15 get blue 255,
  // and green stays 0 from the vector's zero fill.
  for (int x = 0; x < 16; ++x) {
    row[x * 3] = x < 8 ? 255 : 0;
    row[x * 3 + 2] = x < 8 ? 0 : 255;
  }
  while (info.next_scanline < 16) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  // The encoded bytes are copied out before the compressor is destroyed; the memory that
  // jpeg_mem_dest allocated is then freed by the caller.
  jpeg_finish_compress(&info);
  Bytes out(memory, memory + size);
  jpeg_destroy_compress(&info);
  std::free(memory);
  return out;
}

// The info header, palette and rows of a bitmap, as a BMP file or an icon entry holds them.
Bytes dib(int width, int height, int bits, const Bytes& palette, const Bytes& rows) {
  // Writes a 40-byte BITMAPINFOHEADER: header size, width, height, one plane, bit count,
  // compression 0 (none), the image byte count, two resolution fields, and the colour count as
  // palette bytes over four. The palette and rows follow directly, so a negative height or a wrong
  // count can be made just by passing it in.
  Bytes b;
  put32(b, 40);
  put32(b, static_cast<std::uint32_t>(width));
  put32(b, static_cast<std::uint32_t>(height));
  put16(b, 1);
  put16(b, bits);
  put32(b, 0);
  put32(b, static_cast<std::uint32_t>(rows.size()));
  put32(b, 2835);
  put32(b, 2835);
  put32(b, static_cast<std::uint32_t>(palette.size() / 4));
  put32(b, 0);
  b.insert(b.end(), palette.begin(), palette.end());
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

// Puts the 14-byte file header in front of the DIB: the signature, the total size, a reserved
// zero, and the pixel offset 14 + 40 + palette size. For bmp8's 12-byte palette, that offset is
// 66.
Bytes make_bmp(int width, int height, int bits, const Bytes& palette, const Bytes& rows) {
  Bytes body = dib(width, height, bits, palette, rows);
  Bytes b;
  put_text(b, "BM");
  put32(b, static_cast<std::uint32_t>(14 + body.size()));
  put32(b, 0);
  put32(b, static_cast<std::uint32_t>(14 + 40 + palette.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// One image of an icon: the size and bit count written into its directory entry, and the image
// bytes, either a DIB or a whole PNG.
struct IconEntry {
  int width, height, bits;
  Bytes data;
};

// The icon header is six bytes (reserved 0, type 1, count), followed by one 16-byte entry per
// image and then the images in the same order.
Bytes make_ico(const std::vector<IconEntry>& entries) {
  Bytes b;
  put16(b, 0);
  put16(b, 1);
  put16(b, static_cast<std::uint32_t>(entries.size()));
  // The first image starts after the header and every entry: 6 + 16 × 2 = 38 for two entries; each
  // later offset adds the sizes of the images before it.
  std::uint32_t offset = 6 + 16 * entries.size();
  for (const IconEntry& e : entries) {
    // Width and height are stored modulo 256, then the colour count and reserved bytes are 0; the
    // planes field is 1.
    b.insert(b.end(), {std::uint8_t(e.width % 256), std::uint8_t(e.height % 256), 0, 0});
    put16(b, 1);
    put16(b, e.bits);
    put32(b, static_cast<std::uint32_t>(e.data.size()));
    put32(b, offset);
    offset += e.data.size();
  }
  for (const IconEntry& e : entries) b.insert(b.end(), e.data.begin(), e.data.end());
  return b;
}

// 3 x 2, each pixel distinct; the top-left one half transparent.
Bytes png_pixels() {
  // Six BGRA pixels in rows top to bottom; only the first has alpha 128, which also makes the
  // picture non-opaque in OpaqueOnlyWhenEveryPixelIs.
  return {40, 50, 60, 128, 1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 11, 12, 13, 255, 10, 20, 30, 255};
}

// 3 x 2, 24-bit, bottom row first, rows padded to 12 bytes.
Bytes bmp24() {
  // The rows hold 9 pixel bytes padded to 12. Bytes 1 to 9 are the bottom row and 10 to 18 the
  // top, so pixel (2, 0) reads 16, 17, 18.
  return make_bmp(3, 2, 24, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0});
}

// 2 x 2, 32-bit, top row first, fourth byte unused (zero).
Bytes bmp32_top_down() { return make_bmp(2, -2, 32, {}, {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0}); }

// 5 x 2, 8-bit with a three-colour palette, rows padded to 8 bytes.
Bytes bmp8() {
  // The palette has three BGRX colours: black, (200, 100, 50) and (9, 8, 7). The bottom row's
  // indices are 0 1 2 1 0 and the top row's are 2 2 2 2 1, so (4, 0) gets colour 1 and (2, 1) gets
  // colour 2.
  return make_bmp(5, 2, 8, {0, 0, 0, 0, 200, 100, 50, 0, 9, 8, 7, 0}, {0, 1, 2, 1, 0, 0, 0, 0, 2, 2, 2, 2, 1, 0, 0, 0});
}

// 4 x 2 icon bitmap, 24-bit; the AND mask hides the second pixel of the top row.
Bytes icon_bmp24() {
  // Icon DIBs give twice the visible height (4 for 2 rows) to cover the colour rows and the mask.
  // Pixel i, counted from the bottom row, has blue i, green 100 and red 200; each row is 12 bytes
  // and needs no padding.
  Bytes rows;
  for (int i = 0; i < 2 * 4; ++i) rows.insert(rows.end(), {std::uint8_t(i), 100, 200});
  // Mask rows, bottom first, four bytes each.
  rows.insert(rows.end(), {0x00, 0, 0, 0, 0x40, 0, 0, 0});
  // The mask has one bit per pixel, most significant first, and rows padded to four bytes. The top
  // row's 0x40 marks the second pixel, which is i = 5, so (1, 0) comes out as {5, 100, 200, 0}.
  return dib(4, 4, 24, {}, rows);
}

// 2 x 1 icon bitmap, 32-bit with real alpha; its AND mask says "hide all" and must be ignored.
Bytes icon_bmp32() {
  // Two BGRA pixels with alphas 77 and 255. The mask byte 0xC0 marks both pixels, so keeping alpha
  // 77 shows the mask was ignored for 32-bit images.
  Bytes rows = {1, 2, 3, 77, 4, 5, 6, 255};
  rows.insert(rows.end(), {0xC0, 0, 0, 0});
  return dib(2, 2, 32, {}, rows);
}

Bytes icon_with_png() {
  Bytes big(32 * 32 * 4, 0);
  // Every pixel of the 32 × 32 PNG is blue 90 and fully opaque. The small bitmap is listed first,
  // so a decoder that took the first entry would give the wrong size.
  for (int i = 0; i < 32 * 32; ++i) big[i * 4] = 90, big[i * 4 + 3] = 255;
  return make_ico({{4, 2, 24, icon_bmp24()}, {32, 32, 32, make_png(32, 32, big)}});
}

// The expected size, one probe point (x, y) with its BGRA value, and a per-channel tolerance that
// is 0 except for lossy JPEG.
struct PictureCase {
  const char* name;
  Bytes bytes;
  int width, height;
  int x, y;
  Pixel pixel;
  int tolerance;
};

std::vector<PictureCase> picture_cases() {
  return {
      {"png, unpremultiplied alpha", make_png(3, 2, png_pixels()), 3, 2, 0, 0, {40, 50, 60, 128}, 0},
      {"png, last pixel", make_png(3, 2, png_pixels()), 3, 2, 2, 1, {10, 20, 30, 255}, 0},
      {"jpeg, red half", make_jpeg(), 16, 16, 3, 12, {0, 0, 255, 255}, 8},
      {"jpeg, blue half", make_jpeg(), 16, 16, 12, 3, {255, 0, 0, 255}, 8},
      {"bmp 24-bit bottom-up, top row", bmp24(), 3, 2, 2, 0, {16, 17, 18, 255}, 0},
      {"bmp 24-bit bottom-up, bottom row", bmp24(), 3, 2, 0, 1, {1, 2, 3, 255}, 0},
      {"bmp 32-bit top-down, opaque", bmp32_top_down(), 2, 2, 1, 0, {4, 5, 6, 255}, 0},
      {"bmp 32-bit top-down, bottom row", bmp32_top_down(), 2, 2, 0, 1, {7, 8, 9, 255}, 0},
      {"bmp 8-bit palette, top row", bmp8(), 5, 2, 4, 0, {200, 100, 50, 255}, 0},
      {"bmp 8-bit palette, bottom row", bmp8(), 5, 2, 2, 1, {9, 8, 7, 255}, 0},
      {"ico picks the largest (png) image", icon_with_png(), 32, 32, 31, 31, {90, 0, 0, 255}, 0},
      {"ico bmp, AND mask hides a pixel", make_ico({{4, 2, 24, icon_bmp24()}}), 4, 2, 1, 0, {5, 100, 200, 0}, 0},
      {"ico bmp, unmasked pixel", make_ico({{4, 2, 24, icon_bmp24()}}), 4, 2, 2, 0, {6, 100, 200, 255}, 0},
      {"ico 32-bit keeps its alpha", make_ico({{2, 1, 32, icon_bmp32()}}), 2, 1, 0, 0, {1, 2, 3, 77}, 0},
  };
}

TEST(DecodePicture, EachFormatGivesItsSizeAndPixels) {
  for (const PictureCase& c : picture_cases()) {
    SCOPED_TRACE(c.name);
    const Image image = decode_picture(c.bytes);
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    ASSERT_EQ(image.bgra.size(), std::size_t(c.width) * c.height * 4);
    // Rows are stored top to bottom with four bytes a pixel, so the probe sits at (y × width + x)
    // × 4.
    const std::uint8_t* p = &image.bgra[(std::size_t(c.y) * c.width + c.x) * 4];
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(p[i], c.pixel[i], c.tolerance) << "channel " << i;
  }
}

TEST(DecodePicture, EveryTruncationGivesAnEmptyImage) {
  for (const PictureCase& c : picture_cases()) {
    SCOPED_TRACE(c.name);
    // Every strict prefix, from zero bytes up to one short of the whole, must decode to nothing; a
    // picture with its end cut off is never shown in part.
    for (std::size_t length = 0; length < c.bytes.size(); ++length) {
      const Image image = decode_picture(Bytes(c.bytes.begin(), c.bytes.begin() + length));
      EXPECT_TRUE(image.empty()) << "kept " << length << " of " << c.bytes.size() << " bytes";
      EXPECT_TRUE(image.bgra.empty());
    }
  }
}

// Damage anywhere must never crash or read outside the block; a picture that
// still decodes has a consistent size.
TEST(DecodePicture, RandomDamageNeverCrashes) {
  // A fixed linear congruential generator makes the damage the same on every run. Each round
  // replaces one to four bytes with the high byte of the next value; the only check is that width
  // × height × 4 matches the pixel count, which holds for an empty result too.
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (const PictureCase& c : picture_cases()) {
    SCOPED_TRACE(c.name);
    for (int round = 0; round < 300; ++round) {
      Bytes damaged = c.bytes;
      for (int flips = 1 + next() % 4; flips > 0; --flips)
        damaged[next() % damaged.size()] = std::uint8_t(next() >> 24);
      const Image image = decode_picture(damaged);
      EXPECT_EQ(image.bgra.size(), std::size_t(image.width) * image.height * 4);
      // Asking for 2 × 1 takes the shrinking path, which reads and averages differently from a
      // plain decode, so it is run over the same damage.
      const Image shrunk = decode_picture(damaged, 2, 1);  // shrunk as it is decoded
      EXPECT_EQ(shrunk.bgra.size(), std::size_t(shrunk.width) * shrunk.height * 4);
    }
  }
}

// Takes the block by value and overwrites bytes from `at`; the caller keeps at + with.size()
// within the block.
Bytes patched(Bytes b, std::size_t at, std::initializer_list<std::uint8_t> with) {
  std::copy(with.begin(), with.end(), b.begin() + at);
  return b;
}

// A PNG whose header claims a huge picture, with a correct checksum, so only
// the size check can stop it.
Bytes png_claiming(std::uint32_t width, std::uint32_t height) {
  // In a PNG the IHDR type sits at 12, the big-endian width at 16 and the height at 20; its 13
  // data bytes end at 28 and the CRC at 29 covers the type and data, 17 bytes. zlib's crc32
  // recomputes it so the header passes its checksum.
  Bytes b = make_png(1, 1, {1, 2, 3, 255});
  auto be = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (24 - 8 * i));
  };
  be(16, width);
  be(20, height);
  be(29, crc32(0, b.data() + 12, 17));
  return b;
}

std::size_t jpeg_marker(const Bytes& b, std::uint8_t marker) {
  // Returns the first offset where 0xFF is followed by `marker`, or 0 when there is none. Offset 0
  // holds the start-of-image marker, so 0 never stands for a real SOS or SOF0 here.
  for (std::size_t i = 0; i + 3 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == marker) return i;
  return 0;
}

TEST(DecodePicture, CorruptPicturesGiveAnEmptyImage) {
  const Bytes png = make_png(3, 2, png_pixels());
  const Bytes jpeg = make_jpeg();
  // Writing an end-of-image marker 40 bytes into the scan cuts the entropy data short. Frame + 5
  // is the SOF0 height field: two marker bytes, two length bytes, then one precision byte.
  const std::size_t scan = jpeg_marker(jpeg, 0xDA), frame = jpeg_marker(jpeg, 0xC0);
  ASSERT_GT(scan, 0u);
  ASSERT_GT(frame, 0u);
  Bytes bmp_bad_index = bmp8();
  // This lands on the first index of the bottom row: 14 + 40 header bytes, then the 12-byte
  // palette.
  bmp_bad_index[14 + 40 + 12] = 7;  // only three colours
  Bytes bmp_rle = bmp24();
  // 14 + 16 is the compression field, and 1 makes the rows claim run-length encoding. Below, 14 +
  // 4 and 14 + 8 are the width and height, which then claim far more pixels than the few bytes
  // hold.
  set32(bmp_rle, 14 + 16, 1);
  Bytes bmp_huge = bmp24();
  set32(bmp_huge, 14 + 4, 100000);
  set32(bmp_huge, 14 + 8, 100000);
  Bytes ico_far = make_ico({{4, 2, 24, icon_bmp24()}});
  // 6 + 12 is the image offset field of the first directory entry; 22 (6 + 16) is where its DIB
  // starts, and + 8 is that DIB's height, set to 3 where 4 (twice 2) is expected.
  set32(ico_far, 6 + 12, 0xFFFFFFF0);
  Bytes ico_odd_height = make_ico({{4, 2, 24, icon_bmp24()}});
  set32(ico_odd_height, 22 + 8, 3);

  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"nothing", {}},
      {"unknown signature", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}},
      {"png, damaged pixel data", patched(png, png.size() - 20, {0x55, 0xAA})},
      {"png, header claims 60000 x 60000", png_claiming(60000, 60000)},
      {"png, header claims width 0", png_claiming(0, 1)},
      {"jpeg, marker inside the scan", patched(jpeg, scan + 40, {0xFF, 0xD9})},
      {"jpeg, zero height", patched(jpeg, frame + 5, {0, 0})},
      {"bmp, unsupported bit count", patched(bmp24(), 14 + 14, {7, 0})},
      {"bmp, pixel offset past the end", patched(bmp24(), 10, {0xF0, 0xFF, 0, 0})},
      {"bmp, negative width", patched(bmp24(), 14 + 4, {0xFD, 0xFF, 0xFF, 0xFF})},
      {"bmp, palette index past the palette", bmp_bad_index},
      {"bmp, compressed", bmp_rle},
      {"bmp, 100000 x 100000 in a few bytes", bmp_huge},
      {"ico, image offset past the end", ico_far},
      {"ico, bitmap height not doubled", ico_odd_height},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(decode_picture(c.bytes).empty());
  }
}

TEST(CachedPicture, SameBytesDecodeOnceWhateverTheirCopy) {
  const Bytes a = bmp24();
  const Bytes copy = a;
  // Equal bytes held in separate buffers give the same shared pointer, so the cache is keyed by
  // content, not by address.
  const auto first = cached_picture(a);
  EXPECT_EQ(first, cached_picture(copy));
  EXPECT_EQ(first->bgra, decode_picture(a).bgra);
  const auto other = cached_picture(bmp8());
  EXPECT_NE(first, other);
  EXPECT_EQ(other->width, 5);
}

// What the cache hands out is the holder's: it stays whole whatever is asked for meanwhile, and
// is handed out again, not decoded again, while held. A picture nobody holds is let go and decoded
// again, right, when next asked for.
TEST(PictureCache, PicturesLiveWhileHeld) {
  // 19 pictures of 360000 decoded bytes each pass through the cache while the first is held; the
  // held one must keep its pixels and come back as the same pointer without a new decode.
  PictureCache cache;
  auto large = [](std::uint8_t shade) {
    return make_bmp(300, 300, 24, {}, Bytes(300 * 300 * 3, shade));  // 360000 bytes decoded
  };
  const Bytes first = large(1);
  std::shared_ptr<const Image> held = cache.get(first);
  const Image copy = *held;
  for (std::uint8_t shade = 2; shade < 20; ++shade) EXPECT_EQ(cache.get(large(shade))->bgra[0], shade);
  EXPECT_EQ(held->bgra, copy.bgra);
  const std::uint64_t decodes = cache.decodes();
  EXPECT_EQ(cache.get(Bytes(first)), held);
  EXPECT_EQ(cache.decodes(), decodes);

  // Once the only outside holder lets go, the weak pointer expires, so the cache itself keeps no
  // strong reference. The next request decodes again, raising the count by exactly one.
  const std::weak_ptr<const Image> seen = held;
  held.reset();
  EXPECT_TRUE(seen.expired());
  EXPECT_EQ(cache.get(first)->bgra, copy.bgra);
  EXPECT_EQ(cache.decodes(), decodes + 1);
}

// Two pictures whose hashes match are told apart by their bytes.
TEST(PictureCache, MatchingHashesAreToldApartByTheBytes) {
  // A hash that always gives 7 puts every picture in one bucket, so only a comparison of the bytes
  // can tell them apart; two decodes in total show that neither entry replaced the other.
  PictureCache cache([](const ByteBlock&) -> std::size_t { return 7; });
  const Bytes a = bmp24();
  Bytes b = a;
  b[b.size() - 4] ^= 0xFF;  // the same size, one pixel apart
  const auto first = cache.get(a);
  const auto second = cache.get(b);
  EXPECT_NE(first->bgra, second->bgra);
  EXPECT_EQ(second->bgra, decode_picture(b).bgra);
  EXPECT_EQ(cache.get(Bytes(a)), first);
  EXPECT_EQ(cache.get(Bytes(b)), second);
  EXPECT_EQ(cache.decodes(), 2u);
}

// 4 x 2 opaque pixels, as BGRA rows top to bottom and as a 24-bit bottom-up BMP (rows of 12 bytes).
Bytes four_by_two() {
  // Rows top to bottom: (0, 100, 10, 30) then (200, 100, 50, 70) as the first channel of each
  // pixel. four_by_two_bmp holds the same pixels with the bottom row first and no padding, since 4
  // × 3 = 12.
  return {0,   0,   0,   255, 100, 100, 100, 255, 10, 20, 30, 255, 30, 40, 50, 255,
          200, 200, 200, 255, 100, 100, 100, 255, 50, 60, 70, 255, 70, 80, 90, 255};
}
Bytes four_by_two_bmp() {
  return make_bmp(4, 2, 24, {}, {200, 200, 200, 100, 100, 100, 50, 60, 70, 70, 80, 90,
                                 0,   0,   0,   100, 100, 100, 10, 20, 30, 30, 40, 50});
}

// A picture stretched over less room than it has both ways is shrunk when decoded: each pixel the
// alpha-weighted average of those falling on it; PNG rows as they come, other formats from the whole.
TEST(DecodePicture, ShrunkForAStretchAveragesThePixelsItCovers) {
  // Two opaque blue pixels and two fully clear red ones. Weighting colour by alpha leaves pure
  // blue, and the alpha average, 127.5, rounds to 128.
  const Bytes half_clear = make_png(2, 2, {255, 0, 0, 255, 0, 0, 255, 0, 255, 0, 0, 255, 0, 0, 255, 0});
  // 3 x 2 onto 2 x 1: the first two columns fall on the left pixel, the third on the right one.
  const Bytes three_by_two = {10, 20, 30, 255, 20, 40, 60, 255, 90, 90, 90, 255,
                              30, 40, 50, 255, 40, 60, 80, 255, 10, 10, 10, 255};
  // For the 2 × 2 "halves each way" case the left pixel averages 0, 100, 200 and 100, giving 100,
  // and the right averages the other four, giving 40, 50, 60. The three-column case gives (25, 40,
  // 55) from four pixels and 50 from two.
  const Bytes quarters = {0, 0, 0, 255, 0, 1, 0, 255, 0, 1, 1, 255, 1, 1, 1, 255};
  Bytes many_on_one;
  // 72 pixels of (10, 20, 30), with two channels of the first one raised so the sums give the
  // fractional averages the comments name.
  for (int i = 0; i < 9 * 8; ++i) many_on_one.insert(many_on_one.end(), {10, 20, 30, 255});
  many_on_one[0] = 46;  // blue: 71 x 10 + 46 = 72 x 10.5
  many_on_one[2] = 65;  // red: 71 x 30 + 65 = 72 x 30.49
  struct Case {
    const char* name;
    Bytes bytes;
    int width, height;  // asked for
    int shown_width, shown_height;
    Bytes pixels;  // the result's, or empty: as decoded at its own size
  } cases[] = {
      {"png halves each way", make_png(4, 2, four_by_two()), 2, 1, 2, 1, {100, 100, 100, 255, 40, 50, 60, 255}},
      {"bmp decoded whole, then shrunk", four_by_two_bmp(), 2, 1, 2, 1, {100, 100, 100, 255, 40, 50, 60, 255}},
      {"a clear pixel lends no colour", half_clear, 1, 1, 1, 1, {255, 0, 0, 128}},
      {"columns falling unevenly", make_png(3, 2, three_by_two), 2, 1, 2, 1, {25, 40, 55, 255, 50, 50, 50, 255}},
      {"png rows without alpha", make_png(3, 2, three_by_two, true), 2, 1, 2, 1, {25, 40, 55, 255, 50, 50, 50, 255}},
      // Averages of 0.25, 0.75 and 0.5; then of 72 pixels, too many for the shortcut of a few: 10.5 and 30.49.
      {"to the nearest, halves up", make_png(2, 2, quarters, true), 1, 1, 1, 1, {0, 1, 1, 255}},
      {"many pixels on one", make_png(9, 8, many_on_one, true), 1, 1, 1, 1, {11, 20, 30, 255}},
      {"room as big as the picture", make_png(4, 2, four_by_two()), 4, 2, 4, 2, {}},
      {"wider room: not shrunk", make_png(4, 2, four_by_two()), 8, 1, 4, 2, {}},
      {"no size asked", make_png(4, 2, four_by_two()), 0, 0, 4, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The width and height are the room asked for; the result is shrunk only when that room is
    // smaller both ways, and otherwise comes out equal to a full decode.
    const Image image = decode_picture(c.bytes, c.width, c.height);
    EXPECT_EQ(image.width, c.shown_width);
    EXPECT_EQ(image.height, c.shown_height);
    EXPECT_EQ(image.bgra, c.pixels.empty() ? decode_picture(c.bytes).bgra : c.pixels);
    // Only half_clear has a pixel below full alpha, so it is the one case whose result is not
    // opaque.
    EXPECT_EQ(image.opaque, c.bytes != half_clear);
  }
}

// A place that shows less of a picture than all of it at its own size gets only that: the part
// inside a place it is clipped to, or the size it is fitted to, its proportions kept as the painter
// keeps them.
TEST(DecodePicture, OnlyWhatItsPlaceShows) {
  // top_row is the four pixels of the first row, 16 bytes; its first 8 bytes are the top-left 2 ×
  // 1 part.
  const Bytes png = make_png(4, 2, four_by_two());
  const Bytes pixels = four_by_two();
  const Bytes top_row(pixels.begin(), pixels.begin() + 16);
  struct Case {
    const char* name;
    Bytes bytes;
    PictureView view;
    int shown_width, shown_height;
    Bytes pixels;  // the result's, or empty: as decoded at its own size
  } cases[] = {
      {"clipped both ways", png, {PictureView::clipped, 2, 1}, 2, 1, Bytes(top_row.begin(), top_row.begin() + 8)},
      {"clipped to its top row", png, {PictureView::clipped, 9, 1}, 4, 1, top_row},
      {"png rows without alpha, clipped",
       make_png(4, 2, four_by_two(), true),
       {PictureView::clipped, 9, 1},
       4,
       1,
       top_row},
      {"bmp decoded whole, then clipped",
       four_by_two_bmp(),
       {PictureView::clipped, 2, 1},
       2,
       1,
       Bytes(top_row.begin(), top_row.begin() + 8)},
      {"a place bigger than the picture", png, {PictureView::clipped, 9, 9}, 4, 2, {}},
      {"fitted to the width", png, {PictureView::fitted, 2, 2}, 2, 1, {100, 100, 100, 255, 40, 50, 60, 255}},
      {"fitted, the height following",
       png,
       {PictureView::fitted, 3, 3},
       3,
       1,
       {100, 100, 100, 255, 30, 40, 50, 255, 50, 60, 70, 255}},
      {"fitted, taller only", png, {PictureView::fitted, 9, 1}, 2, 1, {100, 100, 100, 255, 40, 50, 60, 255}},
      {"fitted, room enough", png, {PictureView::fitted, 4, 2}, 4, 2, {}},
      {"stretched, wider room", png, {PictureView::stretched, 8, 1}, 4, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fitted keeps the 2:1 proportion: into 2 × 2 it gives 2 × 1, into 3 × 3 it gives 3 × 1, and
    // into 9 × 1 the height limits it to 2 × 1. Stretched into 8 × 1 is not smaller both ways, so
    // nothing is shrunk.
    const Image image = decode_picture(c.bytes, c.view);
    EXPECT_EQ(image.width, c.shown_width);
    EXPECT_EQ(image.height, c.shown_height);
    EXPECT_EQ(image.bgra, c.pixels.empty() ? decode_picture(c.bytes).bgra : c.pixels);
    EXPECT_TRUE(image.opaque);
  }
}

// The rows below a clipped part are not inflated; damage there still shows.
TEST(DecodePicture, ClippingADamagedPngGivesAnEmptyImage) {
  // 4000 rows of uniform pixels make several compressed data chunks. The clipped decode needs only
  // the first row, yet damage near the end must still empty the result, so the later data is still
  // checked.
  const Bytes tall = make_png(4, 4000, Bytes(4 * 4000 * 4, 200));
  const PictureView top{PictureView::clipped, 4, 1};
  ASSERT_EQ(decode_picture(tall, top).height, 1);
  Bytes damaged = tall;
  damaged[damaged.size() - 20] ^= 0x55;  // the last pixel data chunk, near its end
  EXPECT_TRUE(decode_picture(damaged, top).empty());
  // Half the file cuts the pixel data; size − 13 removes the 12-byte end chunk and the last byte
  // of the preceding chunk's CRC.
  for (const std::size_t length : {tall.size() / 2, tall.size() - 13})
    EXPECT_TRUE(decode_picture(Bytes(tall.begin(), tall.begin() + length), top).empty()) << "kept " << length;
}

TEST(DecodePicture, ShrinkingADamagedPngGivesAnEmptyImage) {
  const Bytes png = make_png(4, 2, four_by_two());
  // Every prefix of the PNG fails on the shrinking path too, as it does on the plain one.
  for (std::size_t length = 0; length < png.size(); ++length)
    EXPECT_TRUE(decode_picture(Bytes(png.begin(), png.begin() + length), 2, 1).empty()) << "kept " << length;
  Bytes flipped = png;
  // The middle byte falls inside the compressed data, so that chunk's CRC no longer matches.
  flipped[flipped.size() / 2] ^= 0xFF;  // inside the pixel data: its checksum fails
  EXPECT_TRUE(decode_picture(flipped, 2, 1).empty());
}

TEST(CachedPicture, AShrunkPictureIsKeptApartFromItsOwnSize) {
  const Bytes png = make_png(4, 2, four_by_two());
  // The view is part of the cache key: the shrunk and the whole decode of the same bytes are
  // separate entries, and a copy of the bytes with the same view finds the first.
  const auto shrunk = cached_picture(png, {PictureView::stretched, 2, 1});
  const auto whole = cached_picture(png);
  EXPECT_EQ(shrunk->width, 2);
  EXPECT_EQ(whole->width, 4);
  EXPECT_EQ(cached_picture(Bytes(png), {PictureView::stretched, 2, 1}), shrunk);
}

TEST(DecodePicture, OpaqueOnlyWhenEveryPixelIs) {
  EXPECT_TRUE(decode_picture(bmp24()).opaque);
  // An undecodable block gives an empty image, and an empty image is not opaque.
  EXPECT_FALSE(decode_picture(make_png(3, 2, png_pixels())).opaque);  // one pixel half transparent
  EXPECT_FALSE(decode_picture(Bytes{1, 2, 3}).opaque);
}

// Roots must still be the defaults: keep this the first test that touches paths.
TEST(PathRoots, DefaultToTheExecutableFolderAndUserConfig) {
  // program_dir is the folder of the running executable, read through /proc/self/exe. program_data
  // uses XDG_CONFIG_HOME only when it is absolute, otherwise HOME's .config, and otherwise it
  // still ends in /.config/ followed by the program's name.
  const PathRoots& roots = path_roots();
  EXPECT_EQ(roots.program_dir, fs::read_symlink("/proc/self/exe").parent_path().string());
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (xdg && *xdg == '/')
    EXPECT_EQ(roots.program_data, std::string(xdg) + "/kelvorin");
  else if (home && *home)
    EXPECT_EQ(roots.program_data, std::string(home) + "/.config/kelvorin");
  else
    EXPECT_TRUE(roots.program_data.ends_with("/.config/kelvorin"));
}

class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX with a unique name and creates the folder. Only the program's
    // Tools folder is made; the data folder is left missing so that its first creation can be
    // tested.
    char name[] = "/tmp/kv_services_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    root_ = name;
    fs::create_directories(root_ + "/program/Tools");
    // The program root is given with a trailing slash; the mapping test expects
    // program_directory() without it.
    set_path_roots({root_ + "/program/", root_ + "/data/ProgramData"});
  }
  // Removing the whole tree also removes anything a failed test left in it.
  void TearDown() override { fs::remove_all(root_); }

  std::string data() const { return root_ + "/data/ProgramData"; }
  static void put(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }
  static std::string get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void put_program(const std::string& path, const std::string& content) {
    put(path, content);
    ::chmod(path.c_str(), 0755);
  }

  std::string root_;
};

using NativePath = Folder;

TEST_F(NativePath, MapsProgramDataAndTheProgramFolder) {
  const std::string program = root_ + "/program";
  const struct {
    Text windows;
    std::string native;
  } cases[] = {
      {"C:\\ProgramData\\.qzvset.ini", data() + "/.qzvset.ini"},
      {"c:\\PROGRAMDATA\\a\\b.ini", data() + "/a/b.ini"},
      {"C:\\ProgramData", data()},
      {"C:\\ProgramDataX\\y", "C:/ProgramDataX/y"},
      {program_directory() + "\\Tools\\檩条用量计算.exe", program + utf8(u8"/Tools/檩条用量计算.exe")},
      {"rel\\\x81\x5C.txt", "rel/" + gbk_to_utf8("\x81\x5C") + ".txt"},  // trail byte 0x5C is no backslash
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.native);
    // The ProgramData prefix matches regardless of case and only as a whole path component, so
    // ProgramDataX is passed through with its backslashes turned into slashes. The GBK case shows
    // that a 0x5C byte inside a double-byte character is not taken as a separator.
    EXPECT_EQ(native_path(c.windows), c.native);
  }
  EXPECT_EQ(program_directory(), program);
}

TEST_F(NativePath, OnANewAccountTheDataFolderIsMadeByTheFirstWriteAndPrivate) {
  const Text settings = "C:\\ProgramData\\.qzvset.ini";
  // Mapping and reading must not create the data folder; only the write makes both levels, each
  // with mode 0700.
  native_path(settings);
  EXPECT_EQ(ini_read(settings, "a", "k", "d"), "d");
  EXPECT_FALSE(fs::exists(root_ + "/data"));
  ini_write(settings, "a", "k", "v");
  EXPECT_EQ(ini_read(settings, "a", "k", "d"), "v");
  EXPECT_EQ(fs::status(root_ + "/data").permissions(), fs::perms(0700));
  EXPECT_EQ(fs::status(data()).permissions(), fs::perms(0700));
}

using OwnFolders = Folder;

TEST_F(OwnFolders, AreMadePrivateOnlyInsideTheUsersFoldersAndNeverAsHome) {
  // Each case rebuilds home with mode 0751, runs the preparation, and points HOME at it. Then
  // every entry under root_ from before the call is listed, so anything new can be checked for
  // mode 0700 and compared with the expected list.
  const std::string home = root_ + "/home";
  const bool root = ::geteuid() == 0;
  const struct {
    const char* name;
    std::function<void(const std::string& home)> prepare;
    std::string wanted;  // below root_
    std::vector<std::string> made;
    int error;
    bool dangling, needs_root = false;
  } cases[] = {
      {"below the home folder",
       [](const std::string&) {},
       "/home/.local/share/kelvorin/exports",
       {"/home/.local", "/home/.local/share", "/home/.local/share/kelvorin", "/home/.local/share/kelvorin/exports"},
       0,
       false},
      {"an existing one as it is",
       [](const std::string& h) { fs::create_directories(h + "/kelvorin"); },
       "/home/kelvorin",
       {},
       0,
       false},
      {"through the user's link",
       [this](const std::string& h) {
         fs::create_directories(root_ + "/dotfiles");
         fs::create_directory_symlink("../dotfiles", h + "/.config");
       },
       "/home/.config/kelvorin",
       {"/dotfiles/kelvorin"},
       0,
       false},
      {"a missing home", [](const std::string& h) { fs::remove(h); }, "/home/.config/kelvorin", {}, ENOENT, false},
      {"a dangling link",
       [](const std::string& h) { fs::create_directory_symlink("../nowhere", h + "/kelvorin"); },
       "/home/kelvorin/exports",
       {},
       ENOENT,
       true},
      {"a file in its place",
       [](const std::string& h) { put(h + "/kelvorin", "x"); },
       "/home/kelvorin/exports",
       {},
       ENOTDIR,
       false},
      {"inside another user's folder",
       [](const std::string& h) { ::chown(h.c_str(), 65534, 65534); },
       "/home/kelvorin",
       {},
       EACCES,
       false,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Changing an owner to id 65534 needs root, so those cases are skipped for other users.
    if (c.needs_root && !root) continue;
    fs::remove_all(home);
    fs::remove_all(root_ + "/dotfiles");
    fs::create_directory(home);
    ::chmod(home.c_str(), 0751);
    c.prepare(home);
    const test::ScopedEnv at("HOME", home.c_str());
    const auto before = [&] {
      std::vector<std::string> all;
      for (const auto& e : fs::recursive_directory_iterator(root_)) all.push_back(e.path().string());
      return all;
    }();
    // On success the descriptor must resolve, through /proc/self/fd, to the wanted path. In the
    // link case that path resolves into /dotfiles, where the folder is made.
    const OwnFolder got = open_own_folder(root_ + c.wanted);
    if (c.error == 0) {
      EXPECT_GE(got.fd, 0);
      EXPECT_EQ(fs::canonical("/proc/self/fd/" + std::to_string(got.fd)), fs::canonical(root_ + c.wanted));
    } else {
      EXPECT_EQ(got.fd, -1);
      EXPECT_EQ(got.error, c.error);
      EXPECT_EQ(got.dangling_link, c.dangling);
    }
    if (got.fd >= 0) ::close(got.fd);
    std::vector<std::string> made;
    for (const auto& e : fs::recursive_directory_iterator(root_))
      if (std::find(before.begin(), before.end(), e.path().string()) == before.end()) {
        made.push_back(e.path().string().substr(root_.size()));
        EXPECT_EQ(e.status().permissions(), fs::perms(0700)) << e.path();
      }
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, c.made);
    // The home folder's own mode must stay 0751: only folders made below it become private.
    if (fs::exists(home)) { EXPECT_EQ(fs::status(home).permissions(), fs::perms(0751)); }
  }
}

TEST_F(OwnFolders, OnAPrivateWayAFolderOthersCanChangeIsRefusedByItsPath) {
  // The second argument asks for the private way: every folder on the path is checked, and the
  // first one others may change is returned in `shared`. An empty `refused` means the place
  // itself, and nullptr means the folder opens.
  const bool root = ::geteuid() == 0;
  const struct {
    const char* name;
    std::function<void(const std::string& place)> prepare;
    const char* wanted;   // below the place
    const char* refused;  // below the place; nullptr when the folder opens
    bool needs_root = false;
  } cases[] = {
      {"private folders", [](const std::string&) {}, "/a/b", nullptr},
      {"others may write in one", [](const std::string& p) { ::chmod(p.c_str(), 0777); }, "/a/b", ""},
      {"others may write in the last",
       [](const std::string& p) { fs::create_directories(p + "/a"), ::chmod((p + "/a").c_str(), 0757); }, "/a", "/a"},
      {"a sticky one, as /tmp", [](const std::string& p) { ::chmod(p.c_str(), 01777); }, "/a/b", nullptr},
      {"a link to one others may write in",
       [](const std::string& p) {
         fs::create_directories(p + "/shared");
         ::chmod((p + "/shared").c_str(), 0777);
         fs::create_directory_symlink("shared", p + "/link");
       },
       "/link/b", "/link"},
      {"another user's",
       [](const std::string& p) { fs::create_directories(p + "/a"), ::chown((p + "/a").c_str(), 65534, 65534); }, "/a",
       "/a", true},
      {"another user's link to one of ours, in a sticky folder",
       [](const std::string& p) {
         ::chmod(p.c_str(), 01777);
         fs::create_directories(p + "/ours");
         fs::create_directory_symlink("ours", p + "/link");
         ::lchown((p + "/link").c_str(), 65534, 65534);
       },
       "/link/b", "/link", true},
      {"root's link to one of ours",
       [](const std::string& p) {
         fs::create_directories(p + "/ours");
         fs::create_directory_symlink("ours", p + "/link");
       },
       "/link/b", nullptr, true},
      {"group-writable for another group",
       [](const std::string& p) { ::chmod(p.c_str(), 0775), ::chown(p.c_str(), 0, 65534); }, "/a", "", true},
      {"group-writable for the user's group alone", [](const std::string& p) { ::chmod(p.c_str(), 0775); }, "/a",
       nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_root && !root) continue;
    const std::string place = root_ + "/place";
    fs::remove_all(place);
    fs::create_directory(place);
    ::chmod(place.c_str(), 0700);
    c.prepare(place);
    // When refused, nothing must be made past the refused folder, which the check of place +
    // refused + "/b" below shows.
    const OwnFolder got = open_own_folder(place + c.wanted, true);
    if (got.fd >= 0) ::close(got.fd);
    if (!c.refused) {
      EXPECT_GE(got.fd, 0);
      EXPECT_EQ(got.shared, "");
      continue;
    }
    EXPECT_EQ(got.fd, -1);
    EXPECT_EQ(got.shared, place + c.refused);
    // Nothing is made beyond the refused folder.
    EXPECT_FALSE(fs::exists(place + c.refused + "/b"));
  }
}

TEST_F(OwnFolders, TheSweepRemovesOnlyOurOwnStaleFreshEntriesAndFollowsNoLink) {
  // The outside victim file must survive the sweep, which shows that no link was followed.
  const std::string dir = root_ + "/exports", outside = root_ + "/outside";
  fs::create_directories(dir);
  fs::create_directories(outside);
  put(outside + "/victim", "kept");
  // AT_SYMLINK_NOFOLLOW sets the times of a link itself rather than its target, so links can be
  // aged like files.
  const auto age = [](const std::string& path, int hours) {
    const timespec then[2] = {{std::time(nullptr) - hours * 3600L, 0}, {std::time(nullptr) - hours * 3600L, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), then, AT_SYMLINK_NOFOLLOW);
  };
  const struct {
    const char* name;
    std::function<void(const std::string& path)> make;
    int hours;  // how long ago it was last changed
    bool swept;
    bool needs_root = false;
  } cases[] = {
      {".book.xlsx.4242.1234567", [](const std::string& p) { put(p, "half"); }, 25, true},
      {".kelvorin-export.4242.7654321",
       [&](const std::string& p) {
         fs::create_directory(p);
         put(p + "/book.xlsx", "half");
         fs::create_symlink(outside + "/victim", p + "/link");
         age(p + "/book.xlsx", 25);
       },
       25, true},
      {".book.xlsx.4243.1", [](const std::string& p) { put(p, "an export under way"); }, 23, false},
      {".kelvorin-export.4243.2", [](const std::string& p) { fs::create_directory(p); }, 23, false},
      {".link.xlsx.1.2", [&](const std::string& p) { fs::create_symlink(outside + "/victim", p); }, 25, false},
      {".folder-link.1.2", [&](const std::string& p) { fs::create_directory_symlink(outside, p); }, 25, false},
      {".notes", [](const std::string& p) { put(p, "the user's"); }, 25, false},
      {"book.xlsx.1.2", [](const std::string& p) { put(p, "the user's"); }, 25, false},
      {".book.xlsx.x.2", [](const std::string& p) { put(p, "the user's"); }, 25, false},
      {".theirs.xlsx.1.2",
       [](const std::string& p) {
         put(p, "someone else's");
         ::chown(p.c_str(), 65534, 65534);
       },
       25, false, true},
  };
  const bool root = ::geteuid() == 0;
  for (const auto& c : cases) {
    if (c.needs_root && !root) continue;
    c.make(dir + "/" + c.name);
    // The entry is aged after it is made, so a hidden folder's own time is set after its contents
    // are written. Entries aged 25 hours are swept and those aged 23 are kept; the name must be
    // dot, name, digits, dot, digits.
    age(dir + "/" + c.name, c.hours);
  }
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // The sweep works within the folder through its descriptor; links, names with a non-digit field
  // and other users' files stay.
  remove_stale_fresh_entries(fd);
  ::close(fd);
  for (const auto& c : cases) {
    if (c.needs_root && !root) continue;
    // symlink_status makes a remaining link count as present even when its target would not be.
    EXPECT_EQ(fs::exists(fs::symlink_status(dir + "/" + c.name)), !c.swept) << c.name;
  }
  EXPECT_EQ(get(outside + "/victim"), "kept");
}

TEST_F(NativePath, ProgramFolderOutsideGbkStillMapsExactly) {
  const std::string program = root_ + utf8(u8"/程序 😀");
  set_path_roots({program, data()});
  EXPECT_EQ(native_path(program_directory() + "\\Tools\\x.exe"), program + "/Tools/x.exe");
}

using ReplaceFileBytes = Folder;

TEST_F(ReplaceFileBytes, ReplacingWritesANewFileAndLeavesTheOldOneWhenItCannot) {
  // The hard link is a second name for the old file. It keeping "old" shows the new bytes went to
  // a new file put in its place, not into the old file.
  const std::string tools = root_ + "/program/Tools";
  const Text file = program_directory() + "\\Tools\\a.bin";
  // A second name of the old file, outside, keeps the old bytes.
  put(tools + "/a.bin", "old");
  fs::create_hard_link(tools + "/a.bin", root_ + "/elsewhere.bin");
  EXPECT_TRUE(replace_file_bytes(file, {1, 2}, false));
  EXPECT_EQ(get(tools + "/a.bin"), std::string("\x01\x02", 2));
  EXPECT_EQ(get(root_ + "/elsewhere.bin"), "old");
  // The mode follows the flag: 0644 without it and 0755 with it.
  EXPECT_EQ(fs::status(tools + "/a.bin").permissions(), fs::perms(0644));
  EXPECT_TRUE(replace_file_bytes(file, {3}, true));
  EXPECT_EQ(fs::status(tools + "/a.bin").permissions(), fs::perms(0755));

  fs::create_directories(tools + "/folder");
  put(tools + "/folder/x", "x");
  // A folder in the way is left alone, and a missing parent folder is not created; the count of 2
  // (a.bin and folder) shows no temporary entry was left.
  EXPECT_FALSE(replace_file_bytes(program_directory() + "\\Tools\\folder", {1}, true));
  EXPECT_EQ(get(tools + "/folder/x"), "x");
  EXPECT_FALSE(replace_file_bytes(program_directory() + "\\Missing\\a.bin", {1}, true));
  EXPECT_FALSE(fs::exists(root_ + "/program/Missing"));
  // Nothing half-made is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(tools), {}), 2);
}

using NewFiles = Folder;

// Every way a new file can fail leaves the folder as it was: no file, no hidden folder.
TEST_F(NewFiles, AFileIsNamedOnlyWholeNeverOverAnotherAndAFailureLeavesNothing) {
  // write_new_file calls the filler with a path to fill; when the filler returns true and left a
  // plain file, that file is named stem + extension, or stem-2 + extension when the name is taken.
  // Any failure leaves only what was there before.
  const std::string dir = root_ + "/exports", outside = root_ + "/outside";
  const struct {
    const char* name;
    std::function<bool(const std::string& path)> fill;
    const char* taken;  // a file already there under the first name
    NewFile::Failure failure;
    const char* named;  // the name the new file takes, when written
    int error = 0;
  } cases[] = {
      {"written", [](const std::string& p) { return put(p, "whole"), true; }, nullptr, NewFile::none, "book.xlsx"},
      {"the name is taken", [](const std::string& p) { return put(p, "whole"), true; }, "book.xlsx", NewFile::none,
       "book-2.xlsx"},
      {"the filler fails", [](const std::string& p) { return put(p, "half"), false; }, nullptr, NewFile::fill, nullptr},
      {"the filler writes nothing", [](const std::string&) { return true; }, nullptr, NewFile::unfinished, nullptr,
       ENOENT},
      {"the filler leaves a link",
       [&](const std::string& p) { return fs::create_symlink(outside + "/victim", p), true; }, nullptr,
       NewFile::unfinished, nullptr, ELOOP},
      {"the filler leaves a folder", [](const std::string& p) { return fs::create_directory(p), true; }, nullptr,
       NewFile::unfinished, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_directories(outside);
    put(outside + "/victim", "kept");
    if (c.taken) put(dir + "/" + c.taken, "the user's");
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // A filler returning false gives `fill`. An empty result, a link or a folder gives
    // `unfinished`, with ENOENT for nothing written and ELOOP for the link.
    const NewFile made = write_new_file(fd, "book", ".xlsx", c.fill);
    ::close(fd);
    EXPECT_EQ(made.failure, c.failure);
    if (c.error) { EXPECT_EQ(made.error, c.error); }
    std::vector<std::string> want;
    if (c.taken) want.push_back(c.taken);
    if (c.named) want.push_back(c.named);
    std::vector<std::string> there;
    // The folder is listed after each case: only the user's earlier file and the new file's name
    // may be present, with no hidden folder left over.
    for (const auto& entry : fs::directory_iterator(dir)) there.push_back(entry.path().filename().string());
    std::sort(there.begin(), there.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(there, want);
    EXPECT_EQ(made.name, c.named ? c.named : "");
    if (c.named) { EXPECT_EQ(get(dir + "/" + c.named), "whole"); }
    if (c.taken) { EXPECT_EQ(get(dir + "/" + c.taken), "the user's"); }
    EXPECT_EQ(get(outside + "/victim"), "kept");
  }
}

// Where no path reaches the hidden folder by its descriptor, the filler is not called: by name,
// a racer could lead it elsewhere.
TEST_F(NewFiles, WithoutProcNothingIsWrittenByName) {
  // The seam replaces the lookup from descriptor to path; returning an empty string makes the
  // hidden folder unreachable, so the call gives `unreachable` before the filler is ever called.
  const std::string dir = root_ + "/exports";
  fs::create_directories(dir);
  const test::ScopedDescriptorPath no_proc([](int, const std::string&) { return std::string(); });
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  int fills = 0;
  const NewFile made = write_new_file(fd, "book", ".xlsx", [&](const std::string&) { return ++fills, true; });
  ::close(fd);
  EXPECT_EQ(made.failure, NewFile::unreachable);
  EXPECT_EQ(fills, 0);
  EXPECT_TRUE(fs::is_empty(dir));
}

// A racer who may change the folder swaps the hidden folder for a link to a private one before
// the filler writes, as a library that opens by path and follows links would.
TEST_F(NewFiles, AHiddenFolderSwappedForALinkLeadsTheFillerNowhere) {
  // The seam runs when the path for the filler is looked up. It moves each entry of the export
  // folder, the hidden folder, away and puts a link to the private folder in its place, then
  // returns the path it was given.
  const std::string dir = root_ + "/exports", private_folder = root_ + "/private";
  fs::create_directories(dir);
  fs::create_directories(private_folder);
  put(private_folder + "/secret", "secret");
  const test::ScopedDescriptorPath racer([&](int, const std::string& found) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      fs::rename(entry.path(), root_ + "/moved");
      fs::create_directory_symlink(private_folder, entry.path());
    }
    return found;
  });
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // The filler writes by the path it got. Because the private folder still holds only its one file
  // and the new file lands in the export folder as a plain file, that path reached the moved
  // hidden folder, not the link.
  const NewFile made = write_new_file(fd, "secret", "", [](const std::string& p) { return put(p, "new"), true; });
  ::close(fd);
  EXPECT_EQ(made.failure, NewFile::none);
  EXPECT_EQ(get(private_folder + "/secret"), "secret");
  EXPECT_EQ(std::distance(fs::directory_iterator(private_folder), {}), 1);
  EXPECT_EQ(get(dir + "/" + made.name), "new");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir + "/" + made.name)));
}

class Ini : public Folder {
 protected:
  // A Windows-style path that the fixture's roots map to native(); the data folder is created in
  // SetUp, unlike in the plain Folder fixture.
  const Text path = "C:\\ProgramData\\.qzvset.ini";
  std::string native() const { return data() + "/.qzvset.ini"; }
  void SetUp() override {
    Folder::SetUp();
    fs::create_directories(data());
  }
};

TEST_F(Ini, ReadsLikeWindows) {
  // As large as a settings file may be, and a byte more: the key at either end.
  const auto of_a_mib = [](const std::string& head, const std::string& tail, std::size_t more = 0) {
    // Builds exactly 1 MiB plus `more`: the head, semicolons to fill, then the tail. With more = 1
    // the file is one byte too large and is taken as damaged.
    return head + std::string((1 << 20) + more - head.size() - tail.size(), ';') + tail;
  };
  const struct {
    const char* name;
    std::string content;
    Text section, key, fallback, expected;
  } cases[] = {
      {"GBK section, key and value", "[用户数据]\r\n设置皮肤=&4.草绿色\r\n", "用户数据", "设置皮肤", "", "&4.草绿色"},
      {"section and key ignore case", "[Users]\nTheme=Blue\n", "uSERS", "THEME", "", "Blue"},
      {"blanks around names and value", "  [ Users ]  \n\t Theme  =  Blue sky \t\n", "Users", "Theme", "", "Blue sky"},
      {"quotes removed", "[a]\nk=\"  x  \"\n", "a", "k", "", "  x  "},
      {"first of two equal keys", "[a]\nk=1\nK=2\n", "a", "k", "", "1"},
      {"comment is no key", "[a]\n;k=1\nk=2\n", "a", "k", "", "2"},
      {"key of another section", "[a]\nk=1\n[b]\nj=2\n", "b", "k", "d", "d"},
      {"missing section", "[a]\nk=1\n", "z", "k", "d", "d"},
      {"default loses trailing blanks", "", "a", "k", "d  ", "d"},
      {"no final line break", "[a]\nk=v", "a", "k", "", "v"},
      {"CR line breaks", "[a]\rk=v\r", "a", "k", "", "v"},
      {"GBK trail byte is not a letter", "[a]\n\x81\x41=upper\n", "a", "\x81\x61", "d", "d"},
      {"GBK trail byte is kept", "[a]\n\x81\x41=upper\n", "a", "\x81\x41", "d", "upper"},
      {"GBK trail byte 0x5D ends no section", "[\x81\x5D\x81\x40]\nk=v\n", "\x81\x5D\x81\x40", "k", "", "v"},
      {"long value cut at 10240", "[a]\nk=" + std::string(12000, 'x') + "\n", "a", "k", "", std::string(10240, 'x')},
      {"cut keeps whole GBK characters",
       "[a]\nk=x" +
           [] {
             std::string s;
             for (int i = 0; i < 6000; ++i) s += "\xB0\xA1";
             return s;
           }(),
       "a", "k", "",
       "x" +
           [] {
             std::string s;
             for (int i = 0; i < 5119; ++i) s += "\xB0\xA1";
             return s;
           }()},
      {"empty file", "", "a", "k", "d", "d"},
      {"binary file", std::string("[a]\nk=v\n\0\n", 10), "a", "k", "d", "v"},
      {"NUL bytes before the key", std::string("\0[x]\0\n[a]\nj=\0\nk=v\n", 18), "a", "k", "d", "v"},
      {"a MiB, key first", of_a_mib("[a]\nk=v\n", "\n"), "a", "k", "d", "v"},
      {"a MiB, key last", of_a_mib("", "\n[a]\r\nk=far\r\n"), "a", "k", "d", "far"},
      {"a MiB, one line", of_a_mib("[a]\n;", "\nk=v"), "a", "k", "d", "v"},
      {"a byte over a MiB is damaged, not read", of_a_mib("[a]\nk=v\n", "\n", 1), "a", "k", "d", "d"},
  };
  // Each case rewrites the same file, so nothing read in one case carries into the next. For the
  // long GBK value, 1 + 5119 × 2 = 10239 bytes fit the 10240 limit, and a further two-byte
  // character would not.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    put(native(), c.content);
    EXPECT_EQ(ini_read(path, c.section, c.key, c.fallback), c.expected);
  }
  // With the file removed, the fallback is returned, and with no fallback given the result is
  // empty.
  fs::remove(native());
  EXPECT_EQ(ini_read(path, "a", "k", "none"), "none");
  EXPECT_EQ(ini_read(path, "a", "k"), "");
}

TEST_F(Ini, AFileLargerThanAnySettingIsIgnoredUnreadAndReplacedWhenWritten) {
  // Sparse: eight GiB that take no room, and whose reading would hold up the start for seconds.
  put(native(), "[a]\nk=v\n");
  // truncate extends the file to 8 GiB without writing data. The size alone must mark it as
  // damaged, and the message names the file.
  ASSERT_EQ(::truncate(native().c_str(), off_t{8} << 30), 0);
  ::chmod(native().c_str(), 0600);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ini_read(path, "a", "k", "d"), "d");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "kelvorin: the settings file " + native() + " is larger than 1 MiB: taken as damaged and ignored\n");

  testing::internal::CaptureStderr();
  // The write replaces the whole file with just the new setting, keeps the old mode 0600, and
  // leaves nothing else in the folder.
  ini_write(path, "a", "j", "new");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "kelvorin: the settings file " + native() + " is larger than 1 MiB: taken as damaged and replaced\n");
  EXPECT_EQ(get(native()), "[a]\r\nj=new\r\n");
  EXPECT_EQ(fs::status(native()).permissions(), fs::perms(0600));
  EXPECT_EQ(std::distance(fs::directory_iterator(data()), fs::directory_iterator()), 1);
}

// Another program appends to the file before each read: it is always further on than the reader.
TEST_F(Ini, AFileThatGrowsWhileReadIsReadNoFurtherThanABoundAndTakenAsDamaged) {
  // The two messages a file found past 1 MiB produces, one when a read ignores it and one when a
  // write replaces it.
  const std::string ignored = "kelvorin: the settings file " + native() +
                              " is larger than 1 MiB: taken as damaged and ignored\n",
                    replaced = "kelvorin: the settings file " + native() +
                               " is larger than 1 MiB: taken as damaged and replaced\n";
  const struct {
    const char* name;
    std::string start;
    bool write;
    Text read;  // what ini_read gives, or the file's setting after the write
    std::string said, after;
  } cases[] = {
      {"read, the key at its start", "[a]\nk=v\n", false, "v", "", ""},
      {"read, no key", "[a]\nj=v\n", false, "d", ignored, ""},
      {"write, the key at its start", "[a]\nk=v\n", true, "new", replaced, "[a]\r\nk=new\r\n"},
      {"write, no key", "[a]\nj=v\n", true, "new", replaced, "[a]\r\nk=new\r\n"},
  };
  // Each seam call appends 65535 semicolons and a line break, 64 KiB, up to 64 MiB in total.
  const std::string comments(65535, ';');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    put(native(), c.start);
    ::chmod(native().c_str(), 0600);
    const int appender = ::open(native().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(appender, 0);
    std::uint64_t furthest = 0, appended = 0;
    Text got;
    testing::internal::CaptureStderr();
    const auto started = std::chrono::steady_clock::now();
    {
      // The seam is called with the offset of each read. `furthest` records the largest offset,
      // which must stay within 1 MiB, and the whole call must take under a second.
      const test::ScopedSettingsRead growing([&](int, std::uint64_t at) {
        furthest = std::max(furthest, at);
        // Bounded, so that a reader that follows the file still comes to its end.
        if (appended < (std::uint64_t{64} << 20) && write_all(appender, comments + "\n")) appended += 65536;
      });
      // A key found at the start is read without a message even as the file grows. Reading past
      // the bound without finding the key gives the fallback and the "ignored" message, and a
      // write replaces the file with just the setting.
      if (c.write)
        ini_write(path, "a", "k", "new");
      else
        got = ini_read(path, "a", "k", "d");
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    ::close(appender);
    EXPECT_LE(furthest, std::uint64_t{1} << 20);
    EXPECT_LT(took.count(), 1000) << "ms";
    if (c.write) {
      EXPECT_EQ(get(native()), c.after);
      EXPECT_EQ(fs::status(native()).permissions(), fs::perms(0600));
      got = ini_read(path, "a", "k", "d");
    }
    EXPECT_EQ(got, c.read);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(data()), fs::directory_iterator()), 1);
}

// The choice is there at the next start: no write takes the file past what a read takes in.
TEST_F(Ini, AWriteNeverTakesTheFilePastAMiB) {
  // `head`, then comment lines up to `size` bytes, then `tail`.
  const auto filled = [](const std::string& head, const std::string& tail, std::size_t size = 1 << 20) {
    // Adds comment lines of at most 99 semicolons plus a line break until the text and tail reach
    // `size`, then appends the tail.
    std::string text = head;
    while (text.size() + tail.size() < size)
      text += std::string(std::min<std::size_t>(99, size - tail.size() - text.size() - 1), ';') + "\n";
    return text + tail;
  };
  std::string many_settings = "[a]\n";
  // Settings lines up to 100 bytes short of a MiB; the y line then pads it to exactly 1 MiB, since
  // "y=" plus the 1 and the line break take 3 bytes.
  for (int i = 0; many_settings.size() < (1 << 20) - 100; ++i) many_settings += "x" + std::to_string(i) + "=1\n";
  many_settings += "y=" + std::string((1 << 20) - many_settings.size() - 3, '1') + "\n";
  // 1 MiB less a byte with k=ol. Replacing "ol" with "new" adds one byte, so the file reaches
  // exactly 1 MiB and is kept whole. substr(8) starts at the line break after "ol".
  const std::string less_a_byte = filled("[a]\nk=ol\n", "", (1 << 20) - 1);
  const struct {
    const char* name;
    std::string before, after;
  } cases[] = {
      {"a MiB of comments", filled("", ""), "[a]\r\nk=new\r\n"},
      {"settings among a MiB of comments, each line as it was", filled("x=0\r\n[b]\n j = 2 \n", "\n[A]\nx=1"),
       "x=0\r\n[b]\n j = 2 \n[A]\nx=1\r\nk=new\r\n"},
      {"a MiB of settings", many_settings, "[a]\r\nk=new\r\n"},
      {"a MiB less a byte that gains one: every byte kept", less_a_byte, "[a]\nk=new" + less_a_byte.substr(8)},
      {"a MiB that gains a byte", filled("[a]\nk=ol\n", ""), "[a]\nk=new\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A file that would pass 1 MiB after the write instead loses its comment lines, keeps every
    // other line as it was, and gives no message.
    ASSERT_LE(c.before.size(), std::size_t{1} << 20);
    put(native(), c.before);
    ::chmod(native().c_str(), 0600);
    testing::internal::CaptureStderr();
    ini_write(path, "a", "k", "new");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(get(native()) == c.after) << get(native()).size() << " bytes";
    EXPECT_EQ(fs::status(native()).permissions(), fs::perms(0600));
    EXPECT_EQ(ini_read(path, "a", "k", "none"), "new");
  }
}

// Each case starts without the file, or with the given content. A new file is written with CRLF
// line breaks, while a changed or added line takes the key's existing spelling and the file's own
// line break.
TEST_F(Ini, WriteChangesOnlyItsOwnLine) {
  const struct {
    const char* name;
    std::optional<std::string> before;
    Text section, key, value;
    std::string after;
  } cases[] = {
      {"new file", std::nullopt, "用户数据", "设置皮肤", "&4.草绿色", "[用户数据]\r\n设置皮肤=&4.草绿色\r\n"},
      {"empty file", "", "a", "k", "v", "[a]\r\nk=v\r\n"},
      {"replace, others byte for byte", "; top \n[a]\nx = 1 \n  K  =  old  \n[b]\nk=keep\n", "A", "k", "new",
       "; top \n[a]\nx = 1 \nK=new\n[b]\nk=keep\n"},
      {"add to a section before the next one", "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n", "a", "k", "v",
       "[a]\r\nx=1\r\nk=v\r\n\r\n[b]\r\ny=2\r\n"},
      {"add to the last line without a break", "[a]\nx=1", "a", "k", "v", "[a]\nx=1\nk=v\n"},
      {"new section after a last line without a break", "[a]\nx=1", "b", "k", "v", "[a]\nx=1\n[b]\nk=v\n"},
      {"GBK trail byte makes another key", "[a]\n\x81\x41=1\n", "a", "\x81\x61", "2", "[a]\n\x81\x41=1\n\x81\x61=2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A replaced line loses its blanks; an added key goes after the section's last key, before a
    // blank line; and a last line without a break gets one first.
    fs::remove(native());
    if (c.before) put(native(), *c.before);
    ini_write(path, c.section, c.key, c.value);
    EXPECT_EQ(get(native()), c.after);
    EXPECT_EQ(ini_read(path, c.section, c.key, "none"), c.value);
  }
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(data()), fs::directory_iterator()), 1);
}

TEST_F(Ini, WriteKeepsEveryOtherByteOfAHugeOrBinaryFile) {
  // The block is 256 KiB, so a file of three blocks plus a few lines stays within 1 MiB and is
  // edited in place rather than taken as damaged.
  const std::string nul("\0", 1), block(1 << 18, ';');  // three stay within the largest settings file
  const struct {
    const char* name;
    std::string before, after;
  } cases[] = {
      {"NUL byte", "[a]\nk=v\n" + nul, "[a]\nk=new\n" + nul},
      {"NUL bytes around the key", "[a]\n" + nul + "\nk=v" + nul + "\n", "[a]\n" + nul + "\nk=new\n"},
      {"key after half a MiB", block + block + "\n[a]\r\nk=v\r\n" + block,
       block + block + "\n[a]\r\nk=new\r\n" + block},
      {"new key in a long section", "[a]\r\n" + block + "\r\n[b]\r\n", "[a]\r\n" + block + "\r\nk=new\r\n[b]\r\n"},
      {"new section after a long line", block + block, block + block + "\r\n[a]\r\nk=new\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    put(native(), c.before);
    // The NUL before the key line survives, while the one trailing the old value is replaced along
    // with the value.
    ini_write(path, "a", "k", "new");
    EXPECT_TRUE(get(native()) == c.after);
    EXPECT_EQ(ini_read(path, "a", "k", "none"), "new");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(data()), fs::directory_iterator()), 1);
}

TEST_F(Ini, AFifoReadsAsNoValueWithoutWaitingAndIsNeverWritten) {
  // Opening a FIFO for reading or writing blocks until the other end opens, so a call that opened
  // it plainly would hang.
  ASSERT_EQ(::mkfifo(native().c_str(), 0600), 0);
  // A call that blocks on the FIFO is let go by opening its other end.
  const auto within_seconds = [&](auto call) {
    // The call runs on another thread; after 5 seconds, opening the other end O_RDWR releases it,
    // so a failing test still ends instead of hanging.
    auto done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
    const int other_end = ::open(native().c_str(), O_RDWR);
    ::close(other_end);
    done.wait();
    return false;
  };
  Text read = "unset";
  EXPECT_TRUE(within_seconds([&] { read = ini_read(path, "用户数据", "设置皮肤", "d"); }));
  EXPECT_EQ(read, "d");
  EXPECT_TRUE(within_seconds([&] { ini_write(path, "用户数据", "设置皮肤", "&2.紫红色"); }));
  struct stat info {};
  ASSERT_EQ(::lstat(native().c_str(), &info), 0);
  // The write must leave the FIFO as a FIFO, with no new entry beside it.
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(std::distance(fs::directory_iterator(data()), fs::directory_iterator()), 1);
}

TEST_F(Ini, WriteGoesThroughSymlinksToTheirTarget) {
  const std::string dotfiles = root_ + "/dotfiles";
  fs::create_directories(dotfiles + "/deeper");
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link -> what it points to
    std::string target;
  } cases[] = {
      {"absolute link", {{native(), dotfiles + "/qzvset.ini"}}, dotfiles + "/qzvset.ini"},
      {"relative link", {{native(), "../../dotfiles/qzvset.ini"}}, dotfiles + "/qzvset.ini"},
      {"link to a link",
       {{native(), dotfiles + "/deeper/l"}, {dotfiles + "/deeper/l", "../qzvset.ini"}},
       dotfiles + "/qzvset.ini"},
      {"dangling link", {{native(), dotfiles + "/new.ini"}}, dotfiles + "/new.ini"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dotfiles + "/new.ini");
    put(dotfiles + "/qzvset.ini", "[用户数据]\n设置皮肤=&1.蓝绿色\n");
    fs::permissions(dotfiles + "/qzvset.ini", fs::perms(0640));
    // Each case rebuilds its links. After the write every link must still be a link with the same
    // target, and the final target carries the new value.
    for (const auto& [link, to] : c.links) {
      fs::remove(link);
      fs::create_symlink(to, link);
    }
    ini_write(path, "用户数据", "设置皮肤", "&4.草绿色");
    for (const auto& [link, to] : c.links) {
      EXPECT_TRUE(fs::is_symlink(link)) << link;
      EXPECT_EQ(fs::read_symlink(link), to);
    }
    EXPECT_EQ(ini_read(c.target, "用户数据", "设置皮肤"), "&4.草绿色");
    EXPECT_EQ(ini_read(path, "用户数据", "设置皮肤"), "&4.草绿色");
    // The target's mode 0640 survives, and the data folder holds only the link. A dangling link
    // makes its target, and a link to itself writes nothing.
    if (c.target == dotfiles + "/qzvset.ini") { EXPECT_EQ(fs::status(c.target).permissions(), fs::perms(0640)); }
    EXPECT_EQ(std::distance(fs::directory_iterator(data()), fs::directory_iterator()), 1);
  }
  // A loop of links is no file: nothing is written.
  fs::remove(native());
  fs::create_symlink(native(), native());
  ini_write(path, "用户数据", "设置皮肤", "&4.草绿色");
  EXPECT_TRUE(fs::is_symlink(native()));
  EXPECT_EQ(std::distance(fs::directory_iterator(data()), fs::directory_iterator()), 1);
}

TEST_F(Ini, AFileTheUserMayNotWriteIsLeftAsItIs) {
  const std::string before = "[用户数据]\r\n设置皮肤=&1.蓝绿色\r\n";
  put(native(), before);
  ::chmod(native().c_str(), 0444);
  // A file mode 0444 is not made writable or replaced: its bytes and mode stay.
  ini_write(path, "用户数据", "设置皮肤", "&3.深黑色");
  EXPECT_EQ(get(native()), before);
  EXPECT_EQ(fs::status(native()).permissions(), fs::perms(0444));

  // Someone else's file in a folder we may write: root's, when the test runs as root.
  if (::geteuid() != 0) return;
  ::chmod(native().c_str(), 0644);
  ::chmod(root_.c_str(), 0755);
  ::chmod((root_ + "/data").c_str(), 0755);
  ::chmod(data().c_str(), 0777);
  // The group is dropped before the user, since a process no longer root can no longer change its
  // effective group. The user is restored first for the same reason.
  ASSERT_EQ(::setegid(65534), 0);
  ASSERT_EQ(::seteuid(65534), 0);
  // With the folder mode 0777, a replacement by rename would be possible, but the file is another
  // user's, so it must stay as it was.
  ini_write(path, "用户数据", "设置皮肤", "&3.深黑色");
  ASSERT_EQ(::seteuid(0), 0);
  ASSERT_EQ(::setegid(0), 0);
  EXPECT_EQ(get(native()), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(data()), fs::directory_iterator()), 1);
}

// What a run as root with a user's HOME finds: the user's files, links and folders.
TEST_F(Ini, NothingOfAnotherUserIsWrittenThroughOrTakenOver) {
  // Each case leaves an entry of user 65534 somewhere on the way to the settings file. The write
  // must change nothing: no owner, mode, content or link target under either folder.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make files of another user";
  const std::string dotfiles = root_ + "/dotfiles", theirs = dotfiles + "/qzvset.ini";
  const auto of_other_user = [](const std::string& p) { ASSERT_EQ(::lchown(p.c_str(), 65534, 65534), 0) << p; };
  const struct {
    const char* name;
    std::function<void()> prepare;
  } cases[] = {
      {"their file",
       [&] {
         put(native(), "[用户数据]\n设置皮肤=&1.蓝绿色\n");
         of_other_user(native());
       }},
      {"their link to a file of ours",
       [&] {
         fs::create_symlink(theirs, native());
         of_other_user(native());
       }},
      {"our link to their file",
       [&] {
         fs::create_symlink(theirs, native());
         of_other_user(theirs);
       }},
      {"our link to a missing file in their folder",
       [&] {
         fs::create_symlink(dotfiles + "/new.ini", native());
         of_other_user(dotfiles);
       }},
      {"no file in their settings folder", [&] { of_other_user(data()); }},
  };
  // Every name under the folders, with its owner and what it holds or points to.
  const auto everything = [&] {
    std::map<std::string, std::string> all;
    for (const std::string& top : {root_ + "/data", dotfiles})
      for (const auto& e : fs::recursive_directory_iterator(top)) {
        struct stat info {};
        ::lstat(e.path().c_str(), &info);
        // The key is the path; the value holds the owner, the mode, and the link target or the
        // plain file's bytes.
        all[e.path()] = std::to_string(info.st_uid) + " " + std::to_string(info.st_mode) + " " +
                        (e.is_symlink()        ? fs::read_symlink(e.path()).string()
                         : e.is_regular_file() ? get(e.path())
                                               : "");
      }
    return all;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dotfiles);
    fs::remove_all(data());
    fs::create_directories(data());
    fs::create_directories(dotfiles);
    put(theirs, "[用户数据]\n设置皮肤=&1.蓝绿色\n");
    c.prepare();
    const auto before = everything();
    ini_write(path, "用户数据", "设置皮肤", "&3.深黑色");
    EXPECT_EQ(everything(), before);
  }
}

// Nothing else would tell that the choice is lost.
TEST_F(Ini, AWriteThatCannotBeDoneSaysWhyNamingTheFile) {
  // Each case makes the write fail in a different way. The message on stderr must name the file
  // and the reason, and the data folder must be left as it was.
  const std::string before = "[用户数据]\r\n设置皮肤=&1.蓝绿色\r\n";
  // Root writes wherever the modes say no: the folder is then another user's, who does the write.
  const bool root = ::geteuid() == 0;
  // As root, ownership by 65534 and a change to that user in the writer are what make a folder it
  // may not write in.
  const uid_t nobody = 65534;
  const struct {
    const char* name;
    std::function<void()> prepare;
    std::function<void()> in_writer;  // in the process that writes, before it does
    std::string why;
  } cases[] = {
      {"a read-only file",
       [&] {
         put(native(), before);
         ::chmod(native().c_str(), 0444);
       },
       [] {}, "it is read-only"},
      {"a folder in its place", [&] { fs::create_directory(native()); }, [] {}, std::strerror(EISDIR)},
      {"a FIFO in its place", [&] { ::mkfifo(native().c_str(), 0600); }, [] {}, "it is not a plain file"},
      {"a folder it may not write in",
       [&] {
         ::chmod(data().c_str(), 0500);
         if (!root) return;
         ::chmod(root_.c_str(), 0755);
         ::chmod((root_ + "/data").c_str(), 0755);
         ASSERT_EQ(::chown(data().c_str(), nobody, nobody), 0);
       },
       [&] {
         // Changing ids only in the forked writer leaves the test process as root; exit code 2
         // marks a setup failure, which the status check of 0 catches.
         if (root && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) ::_exit(2);
       },
       std::strerror(EACCES)},
      // What a full disk does to a write under way; a file system that fills cannot be made here.
      {"a file that may grow no further", [&] { put(native(), before); },
       [] {
         // Ignoring SIGXFSZ makes a write past the 8-byte file size limit fail with EFBIG instead
         // of killing the process.
         std::signal(SIGXFSZ, SIG_IGN);
         const rlimit eight_bytes{8, 8};
         if (::setrlimit(RLIMIT_FSIZE, &eight_bytes) != 0) ::_exit(2);
       },
       std::strerror(EFBIG)},
  };
  // Each name in the folder, its kind and a plain file's bytes and mode.
  const auto everything = [&] {
    std::map<std::string, std::string> all;
    for (const auto& e : fs::directory_iterator(data())) {
      const fs::file_status status = fs::symlink_status(e.path());
      all[e.path()] = std::to_string(int(status.type())) + " " + std::to_string(int(status.permissions())) +
                      (status.type() == fs::file_type::regular ? " " + get(e.path()) : "");
    }
    return all;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(data());
    fs::create_directories(data());
    c.prepare();
    const auto was = everything();
    // The writer's stderr goes into a pipe. The parent closes its own write end first, since
    // otherwise the read would never see end of file.
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
      ::dup2(said[1], STDERR_FILENO);
      c.in_writer();
      ini_write(path, "用户数据", "设置皮肤", "&3.深黑色");
      ::_exit(0);
    }
    ::close(said[1]);
    std::string text;
    char buffer[4096];
    // Reads until end of file, which comes when the writer exits and its copy of the pipe end
    // closes.
    for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
    ::close(said[0]);
    int status = -1;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text, "kelvorin: the settings file " + native() + " could not be written: " + c.why + "\n");
    ::chmod(data().c_str(), 0700);
    // Mode 0700 is restored first, so that the listing, and the next case's removal, can get into
    // the folder.
    EXPECT_EQ(everything(), was);
  }
}

TEST_F(Ini, WriteIntoAMissingFolderMakesNoneAndSaysSo) {
  testing::internal::CaptureStderr();
  ini_write("C:\\ProgramData\\nofolder\\x.ini", "a", "k", "v");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "kelvorin: the settings file " + data() + "/nofolder/x.ini could not be written: " + std::strerror(ENOENT) +
                "\n");
  // The missing folder is not made, and a later read still gives the fallback.
  EXPECT_FALSE(fs::exists(data() + "/nofolder"));
  EXPECT_EQ(ini_read("C:\\ProgramData\\nofolder\\x.ini", "a", "k", "d"), "d");
}

// Scans every numeric entry in /proc for a zombie whose parent is this process.
bool has_zombie_children() {
  const std::string me = std::to_string(getpid());
  for (const auto& entry : fs::directory_iterator("/proc")) {
    if (entry.path().filename().string().find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    // The command name in parentheses may itself hold spaces or ')', so the state and parent id
    // are read after the last ')'.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 4 >= stat.size()) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 && state == 'Z' &&
        std::to_string(parent) == me)
      return true;
  }
  return false;
}

// Polls `done` every 20 ms until it holds or the time is up; the call made after the deadline is
// the last.
template <typename F>
bool within_seconds(int seconds, F done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

using Launch = Folder;

TEST_F(Launch, StartsAWrittenProgramWithoutWaitingOrZombies) {
  // A name with a space and a quote: one argument, no shell.
  const Text script = program_directory() + "\\Tools\\run me's.sh";
  // It runs on only once told to, after the launch returned: a launch that waited for it would not return.
  const std::string text = "#!/bin/sh\nwhile [ ! -e \"$0.go\" ]; do sleep 0.02; done\necho ran > \"$0.out\"\n";
  // The script waits for "$0.go", a file made only after the launch has returned. A launch that
  // waited for the program would hit the 30-second limit; the file is made either way, so the
  // script ends.
  put_program(native_path(script), text);
  auto processes = make_process_service();
  auto launched = std::async(std::launch::async, [&] { return processes->launch(native_path(script)); });
  const bool returned = launched.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  put(native_path(script) + ".go", "");
  EXPECT_TRUE(returned) << "the launch waited for the program";
  EXPECT_TRUE(launched.get());
  const std::string out = native_path(script) + ".out";
  EXPECT_TRUE(within_seconds(10, [&] { return get(out) == "ran\n"; }));
  // No zombie may remain after the program ends, so the launch must leave nothing unreaped under
  // this process.
  EXPECT_TRUE(within_seconds(10, [] { return !has_zombie_children(); }));
}

// The program is the user's: its launcher going neither waits for it nor ends it.
TEST_F(Launch, ALauncherGoesWithoutWaitingForOrKillingWhatItStarted) {
  // The pid is written to a temporary name and then moved, so the test never reads a partly
  // written number. The script then waits for the go file.
  const std::string script = root_ + "/program/Tools/lasting.sh", pid_file = root_ + "/pid";
  put_program(script, "#!/bin/sh\necho $$ > '" + pid_file + ".tmp' && mv '" + pid_file + ".tmp' '" + pid_file +
                          "'\nwhile [ ! -e '" + root_ + "/go' ]; do sleep 0.02; done\n");
  auto launcher = std::make_unique<Launcher>();
  ASSERT_TRUE(launcher->launch({script}));
  ASSERT_TRUE(within_seconds(30, [&] { return !get(pid_file).empty(); }));
  const pid_t child = std::stoi(get(pid_file));
  // Destroying the launcher must return within 10 seconds while the program still runs; kill with
  // signal 0 only checks that the process exists.
  const auto going = std::async(std::launch::async, [&] { launcher.reset(); });
  EXPECT_EQ(going.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the launcher waited";
  EXPECT_EQ(::kill(child, 0), 0) << "the program was ended";
  put(root_ + "/go", "");
  int status = 0;
  // waitpid returning the child shows it is still this process's child and was not reaped by the
  // launcher.
  EXPECT_EQ(::waitpid(child, &status, 0), child);
}

// What `env` printed: each variable and its value.
std::map<std::string, std::string> variables_in(const std::string& printed) {
  // Splits each line at its first '=' and skips lines without one; a value holding a line break
  // would be split across lines.
  std::map<std::string, std::string> found;
  std::istringstream lines(printed);
  for (std::string line; std::getline(lines, line);)
    if (const std::size_t equals = line.find('='); equals != std::string::npos)
      found[line.substr(0, equals)] = line.substr(equals + 1);
  return found;
}

// This process goes on without a bus that will not do; the programs it starts for the user get the
// bus, the accessibility bus and its switch as they were given, or none where none was. A helper whose
// answer it reads goes without, as it does: a deaf bus would hold the answer, none would start a bus.
TEST_F(Launch, ProgramsGetTheEnvironmentAsGivenWhateverThisProcessChangesInItsOwn) {
  // The script writes env's output under a temporary name and then moves it, so the test never
  // reads a partial file.
  const std::string script = root_ + "/program/Tools/env.sh";
  put_program(script, "#!/bin/sh\nenv > \"$0.tmp\" && mv \"$0.tmp\" \"$0.env\"\n");
  const std::string no_bus = "unix:path=" + root_ + "/no-bus";
  const char* names[] = {"DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"};
  const struct {
    const char* what;
    std::array<const char*, 3> given;  // as `names`; null: unset
  } cases[] = {
      {"a bus that will not do, and a desktop's accessibility", {no_bus.c_str(), "unix:path=/run/a11y", "1"}},
      {"no bus at all", {nullptr, nullptr, nullptr}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // ScopedEnv sets or unsets each variable and restores it afterwards. XDG_RUNTIME_DIR points
    // into the temporary tree, so no real bus can be found there.
    const test::ScopedEnv bus(names[0], c.given[0]), accessibility(names[1], c.given[1]),
        always_on(names[2], c.given[2]), runtime("XDG_RUNTIME_DIR", root_.c_str());
    // Pairs keep_environment_for_programs() with its false call on leaving the scope, even when an
    // assertion ends the loop early.
    struct Kept {
      Kept() { keep_environment_for_programs(); }
      ~Kept() { keep_environment_for_programs(false); }
    } kept;
    // Afterwards this process's own bus address is "disabled:" and the accessibility bus is unset,
    // while programs launched for the user get the values as they were given.
    keep_off_a_silent_session_bus();
    ASSERT_STREQ(std::getenv(names[0]), "disabled:");
    ASSERT_EQ(std::getenv(names[1]), nullptr);
    fs::remove(script + ".env");
    ASSERT_TRUE(make_process_service()->launch(script));
    ASSERT_TRUE(within_seconds(10, [&] { return fs::exists(script + ".env"); }));
    const std::map<std::string, std::string> got = variables_in(get(script + ".env"));
    for (std::size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(names[i]);
      const auto found = got.find(names[i]);
      if (c.given[i]) {
        ASSERT_NE(found, got.end());
        EXPECT_EQ(found->second, c.given[i]);
      } else {
        EXPECT_EQ(found, got.end());
      }
    }
    // A helper whose output is read gets this process's changed environment: the disabled bus and
    // no accessibility bus.
    const std::optional<std::string> helper = output_of({"env"}, 5000);
    ASSERT_TRUE(helper.has_value());
    const std::map<std::string, std::string> helper_got = variables_in(*helper);
    EXPECT_EQ(helper_got.count(names[1]), 0U);
    ASSERT_EQ(helper_got.count(names[0]), 1U);
    EXPECT_EQ(helper_got.at(names[0]), "disabled:");
  }
}

TEST_F(Launch, FalseWhenItCannotStart) {
  put(root_ + "/program/Tools/plain.txt", "#!/bin/sh\n");
  chmod((root_ + "/program/Tools/plain.txt").c_str(), 0644);
  auto processes = make_process_service();
  // Missing files, a non-executable file, a folder and an empty path all give false instead of
  // throwing.
  for (const std::string& path : {root_ + "/program/Tools/missing.exe", root_ + "/program/Tools/plain.txt",
                                  root_ + "/program/Tools", std::string()}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(processes->launch(path));
  }
}

// The Exec line is split into the arguments before the file and those after it. %f, %F, %u and %U
// mark the file's place; %i, %c and %k are dropped; %% becomes %; double quotes group an argument;
// and text such as @@u stays as written.
TEST(DesktopExec, CommandAroundTheFile) {
  const struct {
    const char* exec;
    std::vector<std::string> before, after;
  } cases[] = {
      {"localc %U", {"localc"}, {}},
      {"libreoffice --calc %U", {"libreoffice", "--calc"}, {}},
      {"gnumeric %F --quiet", {"gnumeric"}, {"--quiet"}},
      {"/opt/calc/bin/calc", {"/opt/calc/bin/calc"}, {}},
      {"\"/opt/my calc/run\" --open %f", {"/opt/my calc/run", "--open"}, {}},
      {"calc \"a \\\"b\\\" \\\\c\" %u %U", {"calc", "a \"b\" \\c"}, {}},
      {"calc %i %c %k --rate=100%% %f", {"calc", "--rate=100%"}, {}},
      {"flatpak run org.libreoffice.LibreOffice --calc @@u %U @@",
       {"flatpak", "run", "org.libreoffice.LibreOffice", "--calc", "@@u"},
       {"@@"}},
      {"\"%f\"", {"%f"}, {}},
  };
  for (const auto& c : cases) {
    const auto program = parse_desktop_exec(c.exec);
    ASSERT_TRUE(program.has_value()) << c.exec;
    EXPECT_EQ(program->before, c.before) << c.exec;
    EXPECT_EQ(program->after, c.after) << c.exec;
  }
  // An empty or blank line, a line with only a field code, and an unclosed quote have no program.
  for (const char* bad : {"", "   ", "%U", "\"calc %U"}) EXPECT_FALSE(parse_desktop_exec(bad).has_value()) << bad;
}

// The RIFF size is written as 0 and patched at the end to the total size less 8. The format chunk
// is always 16 bytes, and the byte rate is rate × align.
Bytes wav(std::uint16_t tag, int channels, int rate, int bits, int align, std::uint32_t data_size,
          std::size_t data_present, bool odd_chunk_first = false) {
  Bytes b;
  put_text(b, "RIFF");
  put32(b, 0);
  put_text(b, "WAVE");
  // The 3-byte LIST chunk is followed by one pad byte, which moves the data to offset 56 (12 + 12
  // + 24 + 8) instead of 44 and tests the odd-size padding rule.
  if (odd_chunk_first) {
    put_text(b, "LIST");
    put32(b, 3);
    b.insert(b.end(), {1, 2, 3, 0});
  }
  put_text(b, "fmt ");
  put32(b, 16);
  put16(b, tag);
  put16(b, channels);
  put32(b, rate);
  put32(b, rate * align);
  put16(b, align);
  put16(b, bits);
  put_text(b, "data");
  put32(b, data_size);
  // The declared data size and the bytes actually present are separate, so a size past the end can
  // be made; the samples are filled with 0x80.
  b.resize(b.size() + data_present, 0x80);
  set32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
  return b;
}

Bytes first_bytes(Bytes b, std::size_t n) {
  b.resize(n);
  return b;
}

TEST(ParseWav, FindsThePcmSamplesAndRejectsTheRest) {
  // A data chunk right after WAVE, with no format chunk before it.
  Bytes data_first;
  put_text(data_first, "RIFF");
  put32(data_first, 20);
  put_text(data_first, "WAVEdata");
  put32(data_first, 4);
  put32(data_first, 0);
  Bytes endless_chunk = wav(1, 1, 16000, 16, 2, 8, 8);
  // Offset 16 is the format chunk's size field, made far larger than the file.
  set32(endless_chunk, 16, 0xFFFFFFFF);  // fmt size
  const struct {
    const char* name;
    Bytes bytes;
    std::optional<PcmSound> expected;
  } cases[] = {
      {"16 kHz 16-bit mono", wav(1, 1, 16000, 16, 2, 100, 100), PcmSound{1, 16000, 16, 44, 50}},
      {"8-bit stereo after an odd chunk", wav(1, 2, 11025, 8, 2, 10, 10, true), PcmSound{2, 11025, 8, 56, 5}},
      {"data size past the end plays what is there", wav(1, 1, 8000, 16, 2, 0xFFFFFFFF, 7),
       PcmSound{1, 8000, 16, 44, 3}},
      {"24-bit", wav(1, 1, 8000, 24, 3, 9, 9), std::nullopt},
      {"compressed", wav(2, 1, 8000, 16, 2, 4, 4), std::nullopt},
      {"three channels", wav(1, 3, 8000, 16, 6, 12, 12), std::nullopt},
      {"block size that does not fit", wav(1, 2, 8000, 16, 2, 8, 8), std::nullopt},
      {"zero rate", wav(1, 1, 0, 16, 2, 8, 8), std::nullopt},
      {"data before its format", data_first, std::nullopt},
      {"format chunk larger than the file", endless_chunk, std::nullopt},
      {"cut inside the format", first_bytes(wav(1, 1, 8000, 16, 2, 8, 8), 30), std::nullopt},
      {"not a WAV", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, std::nullopt},
  };
  // The frame count is the bytes present over the block size when the declared size runs past the
  // end: 7 bytes over 2 gives 3. The cut at 30 bytes ends inside the format body, which runs to
  // 36.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = parse_wav(c.bytes);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (!got) continue;
    EXPECT_EQ(got->channels, c.expected->channels);
    EXPECT_EQ(got->rate, c.expected->rate);
    EXPECT_EQ(got->bits, c.expected->bits);
    EXPECT_EQ(got->offset, c.expected->offset);
    EXPECT_EQ(got->frames, c.expected->frames);
  }
}

TEST(AlsaSound, NeverBlocksOrFailsWhateverItIsGiven) {
  const auto start = std::chrono::steady_clock::now();
  {
    // Garbage, a half-second sound, a size past the end, two stops in a row, and destruction
    // during playback must all finish within three seconds together.
    auto sound = make_alsa_sound();
    sound->play({1, 2, 3});
    sound->play(wav(1, 1, 16000, 16, 2, 16000, 16000));  // half a second
    sound->play(wav(1, 2, 8000, 8, 2, 0xFFFFFFFF, 100));
    sound->stop();
    sound->stop();
    sound->play(wav(1, 1, 16000, 16, 2, 32000, 32000));
  }  // destroyed while playing
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

// A plain substring search of this process's memory map, so any loaded object whose path contains
// the name counts.
bool mapped(const std::string& library) {
  std::ifstream maps("/proc/self/maps");
  const std::string all((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  return all.find(library) != std::string::npos;
}

// The sound library costs the start nothing: it is opened by the first sound.
TEST(AlsaSound, LibraryOpenedByTheFirstSound) {
  // Once any earlier test has loaded the library it stays mapped, so the test can prove nothing
  // and is skipped.
  if (mapped("libasound")) GTEST_SKIP() << "an earlier test in this process has played a sound";
  auto sound = make_alsa_sound();
  EXPECT_FALSE(mapped("libasound"));
  sound->play(wav(1, 1, 16000, 16, 2, 320, 320));
  // By the sound's worker: the caller does not wait for it.
  EXPECT_TRUE(within_seconds(30, [] { return mapped("libasound"); }));
  sound->stop();
  sound.reset();
}

// ALSA writes its complaints (no sound card, a busy device) to stderr unless it has our handler,
// which the sound sets before the library is opened.
TEST(AlsaSound, TheLibraryOpensWithTheHandlerSetBeforeIt) {
  // The test polls until the library is mapped, then reads the library's error-handler variable
  // through a handle that RTLD_NOLOAD gives only for an already loaded library.
  if (mapped("libasound")) GTEST_SKIP() << "an earlier test in this process has played a sound";
  auto sound = make_alsa_sound();
  sound->play(wav(1, 1, 16000, 16, 2, 320, 320));
  ASSERT_TRUE(within_seconds(30, [] { return mapped("libasound"); }));
  sound->stop();
  void* library = dlopen(ASOUND_SONAME, RTLD_LAZY | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  auto* handler = static_cast<void**>(dlsym(library, "snd_lib_error"));
  ASSERT_NE(handler, nullptr);
  // Mapped a moment before the handler is set, under the lock every ALSA call takes: a busy machine can stop
  // the worker in between.
  std::string handled_in;
  EXPECT_TRUE(within_seconds(30, [&] {
    Dl_info in{};
    // dladdr names the object that holds the handler's code. Once the handler is set, that object
    // is not the sound library itself.
    handled_in = dladdr(*handler, &in) != 0 && in.dli_fname ? in.dli_fname : "";
    return !handled_in.empty() && handled_in.find("libasound") == std::string::npos;
  })) << handled_in;
  // Drops the extra reference the RTLD_NOLOAD call added.
  dlclose(library);
}

}  // namespace
}  // namespace kv
