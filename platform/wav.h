// The PCM samples inside a WAV block, for the sound service and its tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/text.h"

namespace kv {

struct PcmSound {
  int channels = 0;        // 1 or 2
  int rate = 0;            // frames per second
  int bits = 0;            // 8 (unsigned) or 16 (signed little-endian)
  std::size_t offset = 0;  // of the first sample in the block
  std::size_t frames = 0;  // whole frames present in the block
};

// Uncompressed PCM only; anything else, or a block too short for its headers,
// gives nothing.
std::optional<PcmSound> parse_wav(const ByteBlock& wav);

}  // namespace kv
