/*
 * Checks the embedded resources through kv::has_resource, resource, resource_copy, resource_names
 * and bytes_equal, reading each file with small local header readers for PNG, BMP, JPEG, ICO and
 * WAV instead of a full image or sound library. Each reader takes a ByteBlock and gives
 * std::nullopt or an empty vector for a header it does not accept, so a test can tell an
 * unreadable file from a wrong size. picture_size picks the reader by file extension. png_pixels
 * goes further: it inflates the IDAT data with zlib and undoes the row filters so that actual
 * colours can be compared. The tables key_stems, keys_sharing_digit_face and tile_stems build the
 * expected file list and also drive the checks that faces, sounds and tiles are distinct.
 */
#include "resources/resources.h"

#include <gtest/gtest.h>
#include <zlib.h>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using kv::ByteBlock;

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

// Big-endian, as PNG stores its numbers; for example the bytes 00 00 02 79 give 633.
std::uint32_t be32(const ByteBlock& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}
// Little-endian, as BMP, ICO and WAV store their numbers.
std::uint32_t le32(const ByteBlock& b, std::size_t at) {
  return b[at] | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) | (std::uint32_t{b[at + 3]} << 24);
}
// The bytes promote to int before the shift, so the high byte is not lost.
std::uint16_t le16(const ByteBlock& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
// The size check comes first, so a block shorter than at plus the magic gives false instead of
// reading past its end. Each char is cast to uint8_t so that magic bytes of 0x80 and above match
// the stored bytes.
bool starts_with(const ByteBlock& b, std::string_view magic, std::size_t at = 0) {
  return b.size() >= at + magic.size() && std::equal(magic.begin(), magic.end(), b.begin() + at,
                                                     [](char c, std::uint8_t u) { return std::uint8_t(c) == u; });
}

// After the 8-byte signature, the first chunk's 4-byte length and then its type "IHDR" at offset
// 12 are followed by the width at 16 and the height at 20, both big-endian.
std::optional<Size> png_size(const ByteBlock& b) {
  if (!starts_with(b, "\x89PNG\r\n\x1a\n") || !starts_with(b, "IHDR", 12)) return std::nullopt;
  return Size{int(be32(b, 16)), int(be32(b, 20))};
}

// The width is at offset 18 and the signed height at 22. A negative height marks rows stored
// top-down, so its absolute value is taken; for example 0xFFFFFF80 reads as -128 and gives 128.
std::optional<Size> bmp_size(const ByteBlock& b) {
  if (!starts_with(b, "BM") || b.size() < 26) return std::nullopt;
  const auto height = static_cast<std::int32_t>(le32(b, 22));
  return Size{int(le32(b, 18)), height < 0 ? -height : height};
}

// Walks the marker segments from offset 2. Each segment's big-endian length counts its own two
// length bytes but not the two marker bytes, so the next marker is at at + 2 + length. The walk
// stops at a byte that is not 0xff or when fewer than ten bytes remain. Only markers 0xC0 to 0xC2
// give a size, with the height at +5 and the width at +7.
std::optional<Size> jpeg_size(const ByteBlock& b) {
  if (!starts_with(b, "\xff\xd8")) return std::nullopt;
  std::size_t at = 2;
  while (at + 9 < b.size() && b[at] == 0xff) {
    const std::uint8_t marker = b[at + 1];
    const std::size_t length = (b[at + 2] << 8) | b[at + 3];
    if (marker >= 0xc0 && marker <= 0xc2) return Size{(b[at + 7] << 8) | b[at + 8], (b[at + 5] << 8) | b[at + 6]};
    at += 2 + length;
  }
  return std::nullopt;
}

// The sizes of the images of an ICO, in directory order.
std::vector<int> ico_sizes(const ByteBlock& b) {
  std::vector<int> sizes;
  // The header must be reserved 0 followed by type 1 (icon), or the result is empty.
  if (b.size() < 6 || le16(b, 0) != 0 || le16(b, 2) != 1) return sizes;
  for (int i = 0; i < le16(b, 4); ++i) {
    const std::size_t entry = 6 + 16 * i;
    if (entry + 16 > b.size()) return {};
    // A width or height byte of 0 stands for 256.
    const int w = b[entry] == 0 ? 256 : b[entry];
    const int h = b[entry + 1] == 0 ? 256 : b[entry + 1];
    // Only square images whose data (offset at +12 plus length at +8) lies inside the file are
    // accepted; one bad entry empties the whole result.
    if (w != h || le32(b, entry + 8) + le32(b, entry + 12) > b.size()) return {};
    sizes.push_back(w);
  }
  return sizes;
}

// Fields stay 0 and samples stay empty when the file has no fmt or data chunk.
struct Wav {
  int channels = 0;
  int rate = 0;
  int bits = 0;
  std::vector<std::int16_t> samples;
};

// Walks the RIFF chunks from offset 12. Each chunk is a 4-byte id and a le32 length followed by
// its data, padded to an even length. The data chunk is always read as 16-bit little-endian
// samples whatever bits says, and an odd trailing byte is dropped.
std::optional<Wav> read_wav(const ByteBlock& b) {
  if (!starts_with(b, "RIFF") || !starts_with(b, "WAVE", 8)) return std::nullopt;
  Wav wav;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::size_t length = le32(b, at + 4);
    // A chunk that claims more bytes than remain rejects the whole file.
    if (at + 8 + length > b.size()) return std::nullopt;
    if (starts_with(b, "fmt ", at)) {
      // Audio format 1 (PCM) is the only one accepted.
      if (le16(b, at + 8) != 1) return std::nullopt;
      wav.channels = le16(b, at + 10);
      wav.rate = int(le32(b, at + 12));
      wav.bits = le16(b, at + 22);
    } else if (starts_with(b, "data", at)) {
      for (std::size_t i = at + 8; i + 1 < at + 8 + length; i += 2) wav.samples.push_back(std::int16_t(le16(b, i)));
    }
    // The length & 1 skips the pad byte after an odd-length chunk.
    at += 8 + length + (length & 1);
  }
  return wav;
}

// Decodes an 8-bit RGB or RGBA PNG to its pixels, RGBA.
std::optional<std::vector<std::uint32_t>> png_pixels(const ByteBlock& b) {
  const auto size = png_size(b);
  // Byte 24 is the bit depth and byte 25 the colour type: 2 is RGB and 6 is RGBA.
  if (!size || b[24] != 8 || (b[25] != 2 && b[25] != 6)) return std::nullopt;
  const int channels = b[25] == 6 ? 4 : 3;
  ByteBlock compressed;
  // All IDAT chunks are joined before inflating. Each chunk takes 12 + length bytes: length, type,
  // data and CRC.
  for (std::size_t at = 8; at + 12 <= b.size();) {
    const std::size_t length = be32(b, at);
    if (starts_with(b, "IDAT", at + 4))
      compressed.insert(compressed.end(), b.begin() + at + 8, b.begin() + at + 8 + length);
    at += 12 + length;
  }
  // Every row is one filter byte followed by stride bytes; for example a 55 x 40 RGBA face has a
  // stride of 220 and 221 * 40 = 8840 raw bytes.
  const std::size_t stride = std::size_t(size->width) * channels;
  ByteBlock raw((stride + 1) * size->height);
  uLongf raw_length = raw.size();
  // The inflated data must fill raw exactly, or the picture is rejected as the wrong size.
  if (uncompress(raw.data(), &raw_length, compressed.data(), compressed.size()) != Z_OK || raw_length != raw.size())
    return std::nullopt;
  // previous starts as zeros, so the first row's Up and Paeth filters predict from 0.
  std::vector<std::uint8_t> previous(stride, 0), row(stride);
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < size->height; ++y) {
    const std::uint8_t filter = raw[y * (stride + 1)];
    const std::uint8_t* in = &raw[y * (stride + 1) + 1];
    for (std::size_t x = 0; x < stride; ++x) {
      // a is the same channel one pixel to the left, up is the byte above, and c is the byte above
      // and to the left; a neighbour outside the picture counts as 0.
      const int a = x >= std::size_t(channels) ? row[x - channels] : 0;
      const int up = previous[x];
      const int c = x >= std::size_t(channels) ? previous[x - channels] : 0;
      int predicted = 0;
      // Filters 1 to 4 are Sub, Up, Average and Paeth; filter 0 and any unknown value add nothing.
      switch (filter) {
        case 1: predicted = a; break;
        case 2: predicted = up; break;
        case 3: predicted = (a + up) / 2; break;
        case 4: {
          const int p = a + up - c, pa = std::abs(p - a), pb = std::abs(p - up), pc = std::abs(p - c);
          // On ties Paeth prefers a, then up, then c.
          predicted = pa <= pb && pa <= pc ? a : (pb <= pc ? up : c);
          break;
        }
        default: break;
      }
      // The uint8_t cast wraps the sum modulo 256, as the filters require.
      row[x] = std::uint8_t(in[x] + predicted);
    }
    for (int x = 0; x < size->width; ++x) {
      const std::uint8_t* p = &row[std::size_t(x) * channels];
      // Packs red into the high byte and alpha into the low byte; RGB pixels get alpha 0xff.
      pixels.push_back((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
                       (channels == 4 ? p[3] : 0xffu));
    }
    // The decoded row, not the filtered input, is the prediction source for the next row.
    previous = row;
  }
  return pixels;
}

// Any extension other than .png, .bmp or .jpg gives std::nullopt.
std::optional<Size> picture_size(const std::string& name, const ByteBlock& b) {
  if (name.ends_with(".png")) return png_size(b);
  if (name.ends_with(".bmp")) return bmp_size(b);
  if (name.ends_with(".jpg")) return jpeg_size(b);
  return std::nullopt;
}

// 30 key stems. Each one names a face key_<stem>.png and a sound sound_key_<stem>.wav.
const std::vector<std::string> key_stems = {
    "h", "l", "w",     "back",   "clear", "i", "7",     "8",        "9",         "divide",
    "b", "4", "5",     "6",      "times", "x", "1",     "2",        "3",         "minus",
    "o", "0", "point", "equals", "plus",  "d", "tools", "settings", "calculate", "help"};
// These 12 keys have no pressed face of their own and share key_digit_down.png. Together with
// tools, that leaves 30 - 12 - 1 = 17 keys with their own pressed face.
const std::set<std::string> keys_sharing_digit_face = {"0", "1", "2", "3", "4",     "5",
                                                       "6", "7", "8", "9", "point", "equals"};
// 16 quantity stems, each with a plain tile and an _on tile.
const std::vector<std::string> tile_stems = {"length", "area",     "mass",    "volume", "temperature", "time",
                                             "speed",  "pressure", "force",   "energy", "power",       "angle",
                                             "data",   "fuel",     "cooking", "sizes"};

struct PictureCase {
  std::string name;
  Size size;
};

// 38 fixed pictures, then 30 key faces and 17 pressed faces, then 2 * 16 = 32 tiles, giving the
// total checked in the test below.
std::vector<PictureCase> picture_cases() {
  std::vector<PictureCase> cases = {
      {"theme_1.png", {633, 870}},
      {"theme_2.png", {633, 870}},
      {"theme_3.png", {633, 870}},
      {"theme_4.png", {633, 870}},
      {"theme_5.png", {633, 870}},
      {"speaker_on.png", {100, 100}},
      {"speaker_off.png", {100, 100}},
      {"key_digit_down.png", {55, 40}},
      {"sketch_h.png", {68, 114}},
      {"sketch_l.png", {80, 110}},
      {"sketch_w.png", {280, 353}},
      {"sketch_i.png", {284, 315}},
      {"sketch_b.png", {80, 110}},
      {"sketch_x.png", {80, 110}},
      {"sketch_o.png", {80, 110}},
      {"sketch_d.png", {80, 110}},
      {"welcome.png", {70, 115}},
      {"family_h.png", {128, 128}},
      {"family_i.bmp", {128, 128}},
      {"family_angle.png", {128, 128}},
      {"family_t.png", {128, 128}},
      {"family_tube.png", {128, 128}},
      {"family_rail.png", {128, 128}},
      {"family_channel.png", {128, 128}},
      {"family_pipe.png", {128, 128}},
      {"family_mesh.png", {128, 128}},
      {"family_bolt.png", {128, 128}},
      {"family_checker.png", {128, 128}},
      {"family_rebar.png", {75, 72}},
      {"family_pressed.png", {128, 128}},
      {"rail.jpg", {487, 213}},
      {"tile_golden.png", {591, 295}},
      {"tile_blue.png", {591, 295}},
      {"tile_green.png", {591, 295}},
      {"tile_aqua.png", {591, 295}},
      {"tile_orange.png", {2362, 1476}},
      {"bolt_button_face.png", {442, 38}},
      {"foot_measure.png", {395, 393}},
  };
  for (const auto& k : key_stems) {
    cases.push_back({"key_" + k + ".png", {55, 40}});
    if (!keys_sharing_digit_face.contains(k) && k != "tools") cases.push_back({"key_" + k + "_down.png", {55, 40}});
  }
  for (const auto& t : tile_stems) {
    cases.push_back({"tile_" + t + ".png", {96, 48}});
    cases.push_back({"tile_" + t + "_on.png", {96, 48}});
  }
  return cases;
}

TEST(Resources, EveryPictureDecodesToItsStatedSize) {
  const auto cases = picture_cases();
  EXPECT_EQ(cases.size(), 38u + 30u + 17u + 32u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // ASSERT stops this case before a missing name is read.
    ASSERT_TRUE(kv::has_resource(c.name));
    const auto size = picture_size(c.name, kv::resource(c.name));
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(*size, c.size);
  }
}

TEST(Resources, EveryEmbeddedFileIsAReadablePictureSoundOrIcon) {
  const auto names = kv::resource_names();
  // resource_names must come back sorted.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    const ByteBlock& bytes = kv::resource(name);
    // The kind is chosen by extension; any name that is not .wav or .ico must be a PNG, BMP or
    // JPEG, because picture_size gives nothing for other extensions.
    if (name.ends_with(".wav")) {
      EXPECT_TRUE(read_wav(bytes).has_value());
    } else if (name.ends_with(".ico")) {
      EXPECT_FALSE(ico_sizes(bytes).empty());
    } else {
      EXPECT_TRUE(picture_size(name, bytes).has_value());
    }
  }
}

// Read back from the program file, kept or afresh, each is its source file byte for byte.
TEST(Resources, EveryEmbeddedFileIsItsSourceByteForByte) {
  // KV_GENERATED_FOLDER is the folder the embedded files are read back from here.
  const std::filesystem::path folder = KV_GENERATED_FOLDER;
  for (const auto& name : kv::resource_names()) {
    SCOPED_TRACE(name);
    std::ifstream in(folder / name, std::ios::binary);
    const ByteBlock source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing or unreadable file reads as empty. This ASSERT keeps an empty resource from
    // matching an empty read.
    ASSERT_FALSE(source.empty());
    EXPECT_EQ(kv::resource(name), source);
    // resource_copy must hold the same bytes as the shared block from resource.
    EXPECT_EQ(kv::resource_copy(name), source);
  }
  EXPECT_TRUE(kv::resource_copy("no-such-file.png").empty());
}

TEST(Resources, UnknownNameGivesAnEmptyBlock) {
  EXPECT_FALSE(kv::has_resource("no_such_picture.png"));
  EXPECT_TRUE(kv::resource("no_such_picture.png").empty());
  EXPECT_FALSE(kv::has_resource(""));
  // The same name gives the same bytes every time, which the speaker switch relies on.
  EXPECT_EQ(&kv::resource("speaker_on.png"), &kv::resource("speaker_on.png"));
}

TEST(Resources, IconsHoldTheFourSizes) {
  for (const char* name : {"app.ico", "tray.ico"}) {
    SCOPED_TRACE(name);
    // The four sizes must appear in exactly this directory order.
    EXPECT_EQ(ico_sizes(kv::resource(name)), (std::vector<int>{16, 32, 48, 64}));
  }
  // The two icons hold the same sizes but must not be the same file.
  EXPECT_NE(kv::resource("app.ico"), kv::resource("tray.ico"));
}

TEST(Resources, SpeakerPicturesDifferByteForByte) {
  const ByteBlock& on = kv::resource("speaker_on.png");
  const ByteBlock& off = kv::resource("speaker_off.png");
  ASSERT_FALSE(on.empty());
  EXPECT_FALSE(kv::bytes_equal(on, off));
}

// Each key sound must be mono, 16-bit and 16000 or 22050 Hz, last between 0.05 and 1 second (for
// example 4410 samples at 22050 Hz is 0.2 s), and peak above 8000 so it is audible.
TEST(Resources, EveryKeyHasItsOwnShortMonoSound) {
  std::set<ByteBlock> seen;
  for (const auto& k : key_stems) {
    const std::string name = "sound_key_" + k + ".wav";
    SCOPED_TRACE(name);
    const auto wav = read_wav(kv::resource(name));
    ASSERT_TRUE(wav.has_value());
    EXPECT_EQ(wav->channels, 1);
    EXPECT_EQ(wav->bits, 16);
    EXPECT_TRUE(wav->rate == 16000 || wav->rate == 22050);
    const double seconds = double(wav->samples.size()) / wav->rate;
    EXPECT_GT(seconds, 0.05);
    EXPECT_LT(seconds, 1.0);
    // The comparator works on int, so abs of -32768 cannot overflow an int16_t.
    const auto loudest = std::max_element(wav->samples.begin(), wav->samples.end(),
                                          [](int a, int b) { return std::abs(a) < std::abs(b); });
    EXPECT_GT(std::abs(int(*loudest)), 8000);
    seen.insert(kv::resource(name));
  }
  // The set drops equal byte blocks, so a size of 30 means no two keys share a sound.
  EXPECT_EQ(seen.size(), key_stems.size());
}

TEST(Resources, KeyFacesAreDistinctAndDigitsShareOnePressedFace) {
  std::set<ByteBlock> faces;
  std::size_t count = 0;
  for (const auto& k : key_stems) {
    SCOPED_TRACE(k);
    faces.insert(kv::resource("key_" + k + ".png"));
    ++count;
    // A key has its own pressed face exactly when it is outside the shared set and is not tools.
    const bool own_pressed = kv::has_resource("key_" + k + "_down.png");
    EXPECT_EQ(own_pressed, !keys_sharing_digit_face.contains(k) && k != "tools");
    if (own_pressed) {
      faces.insert(kv::resource("key_" + k + "_down.png"));
      ++count;
    }
  }
  faces.insert(kv::resource("key_digit_down.png"));
  ++count;
  // Any two equal pictures would make the set smaller than the count of inserts.
  EXPECT_EQ(faces.size(), count);
  // Faces are laid over the skin, so their corners must be see-through.
  for (const auto& k : key_stems) {
    const ByteBlock& face = kv::resource("key_" + k + ".png");
    ASSERT_GT(face.size(), 26u);
    // Byte 25 of 6 means RGBA, which the transparency check needs.
    EXPECT_EQ(face[25], 6) << k;
    const auto pixels = png_pixels(face);
    ASSERT_TRUE(pixels.has_value()) << k;
    // The low byte is alpha, so the top-left pixel must be fully transparent.
    EXPECT_EQ((*pixels)[0] & 0xffu, 0u) << k;
  }
}

TEST(Resources, ThemePicturesAreFiveDifferentSkins) {
  std::set<ByteBlock> skins;
  for (int i = 1; i <= 5; ++i) skins.insert(kv::resource("theme_" + std::to_string(i) + ".png"));
  EXPECT_EQ(skins.size(), 5u);
}

TEST(Resources, SolidFacesAreOneColourEach) {
  struct Case {
    const char* name;
    std::uint32_t rgba;
  };
  // The colours are packed RGBA as png_pixels gives them, with the alpha byte last.
  const Case cases[] = {
      {"tile_golden.png", 0xeab348ff},    {"tile_blue.png", 0x4aadf2ff},   {"tile_green.png", 0xa8ff7eff},
      {"tile_aqua.png", 0x4af2d9ff},      {"tile_orange.png", 0xf09450ff}, {"bolt_button_face.png", 0x4aadf2ff},
      {"family_pressed.png", 0xf9fbfcff},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pixels = png_pixels(kv::resource(c.name));
    ASSERT_TRUE(pixels.has_value());
    EXPECT_TRUE(std::all_of(pixels->begin(), pixels->end(), [&](std::uint32_t p) { return p == c.rgba; }));
  }
}

TEST(Resources, QuantityTilesDifferBetweenPlainAndHighlighted) {
  std::set<ByteBlock> tiles;
  for (const auto& t : tile_stems) {
    tiles.insert(kv::resource("tile_" + t + ".png"));
    tiles.insert(kv::resource("tile_" + t + "_on.png"));
  }
  // The set must hold every plain and highlighted tile once, with no two byte for byte equal.
  EXPECT_EQ(tiles.size(), 2 * tile_stems.size());
}

}  // namespace
