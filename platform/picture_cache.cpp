// Decoded pictures shared by everyone showing them, by their bytes and view (see services.h).
#include "platform/services.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace kv {

namespace {

// A second digest beside the map's hash, computed apart from it: bytes that agree in both and in size
// are taken for the same, so the cache needs no copy of them (a window's picture would be held twice).
std::uint64_t digest_of(const ByteBlock& bytes) {
  std::uint64_t h = 0x9E3779B97F4A7C15u ^ bytes.size();
  const auto mix = [&h](std::uint64_t word) {
    h = (h ^ word) * 0xBF58476D1CE4E5B9u;
    h ^= h >> 31;
  };
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, 8);
    mix(word);
  }
  std::uint64_t tail = 0;
  if (i < bytes.size()) std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
  mix(tail);
  return h * 0x94D049BB133111EBu ^ (h >> 29);
}

}  // namespace

struct PictureCache::State {
  // A decoded picture and what tells the bytes it came from.
  struct Decoded {
    Image image;
    std::size_t size;
    std::uint64_t digest;
  };
  struct Entry {
    PictureView view;
    std::weak_ptr<const Decoded> decoded;
  };

  // `digest` is worked out only where the hash and view match.
  std::shared_ptr<const Image> find(std::size_t hash, const ByteBlock& bytes, std::optional<std::uint64_t>& digest,
                                    PictureView view) const {
    const auto [from, to] = entries.equal_range(hash);
    for (auto it = from; it != to; ++it) {
      if (!(it->second.view == view)) continue;
      auto decoded = it->second.decoded.lock();
      if (!decoded || decoded->size != bytes.size()) continue;
      if (!digest) digest = digest_of(bytes);
      if (decoded->digest == *digest) return {decoded, &decoded->image};
    }
    return nullptr;
  }

  Hash hash_of;
  mutable std::mutex lock;
  std::unordered_multimap<std::size_t, Entry> entries;
  std::uint64_t decodes = 0;
};

namespace {

std::size_t hash_of_bytes(const ByteBlock& bytes) {
  return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

PictureCache::PictureCache(Hash hash) : state_(std::make_unique<State>()) {
  state_->hash_of = hash ? hash : hash_of_bytes;
}

PictureCache::~PictureCache() = default;

std::shared_ptr<const Image> PictureCache::get(const ByteBlock& bytes, PictureView view) {
  State& s = *state_;
  const std::size_t hash = s.hash_of(bytes);
  std::optional<std::uint64_t> digest;
  {
    std::lock_guard guard(s.lock);
    if (auto found = s.find(hash, bytes, digest, view)) return found;
  }
  // Decoded outside the lock: a picture already decoded is not held up by another one's decode.
  if (!digest) digest = digest_of(bytes);
  auto decoded =
      std::make_shared<const State::Decoded>(State::Decoded{decode_picture(bytes, view), bytes.size(), *digest});
  std::lock_guard guard(s.lock);
  ++s.decodes;
  if (auto found = s.find(hash, bytes, digest, view)) return found;  // another thread decoded it meanwhile
  std::erase_if(s.entries, [](const auto& entry) { return entry.second.decoded.expired(); });
  s.entries.emplace(hash, State::Entry{view, decoded});
  return {decoded, &decoded->image};
}

std::uint64_t PictureCache::decodes() const {
  std::lock_guard guard(state_->lock);
  return state_->decodes;
}

PictureCache& picture_cache() {
  static PictureCache cache;
  return cache;
}

std::shared_ptr<const Image> cached_picture(const ByteBlock& bytes, PictureView view) {
  return picture_cache().get(bytes, view);
}

}  // namespace kv
