// Decoded pictures shared by everyone showing them, by their bytes and view (see services.h).
#include "platform/services.h"

#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace kv {

struct PictureCache::State {
  // A decoded picture with the bytes it came from, which live as long as it does.
  struct Decoded {
    Image image;
    ByteBlock bytes;
  };
  struct Entry {
    PictureView view;
    std::weak_ptr<const Decoded> decoded;
  };

  std::shared_ptr<const Image> find(std::size_t hash, const ByteBlock& bytes, PictureView view) const {
    const auto [from, to] = entries.equal_range(hash);
    for (auto it = from; it != to; ++it)
      if (it->second.view == view)
        if (auto decoded = it->second.decoded.lock(); decoded && bytes_equal(decoded->bytes, bytes))
          return {decoded, &decoded->image};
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
  {
    std::lock_guard guard(s.lock);
    if (auto found = s.find(hash, bytes, view)) return found;
  }
  // Decoded outside the lock: a picture already decoded is not held up by another one's decode.
  auto decoded = std::make_shared<const State::Decoded>(State::Decoded{decode_picture(bytes, view), bytes});
  std::lock_guard guard(s.lock);
  ++s.decodes;
  if (auto found = s.find(hash, bytes, view)) return found;  // another thread decoded it meanwhile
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
