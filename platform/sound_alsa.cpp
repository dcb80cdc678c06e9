// Key sounds through ALSA on a worker thread. Without a device, or with a
// WAV we do not understand, the program simply stays silent.
#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/services.h"
#include "platform/wav.h"

namespace kv {
namespace {

std::uint32_t le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool is_id(const std::uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

using Clock = std::chrono::steady_clock;

// One playback from open to close. It checks `stopping` at least every few
// tens of milliseconds and gives up at `deadline`, so joining it never hangs.
void play_samples(PcmSound sound, std::vector<std::uint8_t> samples, std::shared_ptr<std::atomic<bool>> stopping) {
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return;
  const auto format = sound.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
  if (snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, sound.channels, sound.rate, 1, 100000) < 0) {
    snd_pcm_close(pcm);
    return;
  }
  const auto deadline =
      Clock::now() + std::chrono::milliseconds(sound.frames * 1000 / sound.rate) + std::chrono::seconds(2);
  auto go_on = [&] { return !stopping->load() && Clock::now() < deadline; };

  const std::size_t frame_bytes = static_cast<std::size_t>(sound.channels) * sound.bits / 8;
  std::size_t done = 0;
  while (done < sound.frames && go_on()) {
    const snd_pcm_sframes_t n = snd_pcm_writei(pcm, samples.data() + done * frame_bytes, sound.frames - done);
    if (n == -EAGAIN) {
      snd_pcm_wait(pcm, 20);
    } else if (n < 0) {
      if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) break;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  // A sound shorter than the buffer has not started yet.
  if (done == sound.frames && snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED) snd_pcm_start(pcm);
  while (go_on() && snd_pcm_state(pcm) == SND_PCM_STATE_RUNNING) {
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm, &delay) < 0 || delay <= 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  snd_pcm_drop(pcm);
  snd_pcm_close(pcm);
}

void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

class AlsaSound : public SoundService {
 public:
  ~AlsaSound() override { stop(); }

  void play(const ByteBlock& wav) override {
    std::lock_guard guard(lock_);
    finish();
    const auto sound = parse_wav(wav);
    if (!sound || sound->frames == 0) return;
    const std::size_t bytes = sound->frames * sound->channels * (sound->bits / 8);
    std::vector<std::uint8_t> samples(wav.begin() + sound->offset, wav.begin() + sound->offset + bytes);
    stopping_ = std::make_shared<std::atomic<bool>>(false);
    try {
      worker_ = std::thread(play_samples, *sound, std::move(samples), stopping_);
    } catch (...) {}
  }

  void stop() override {
    std::lock_guard guard(lock_);
    finish();
  }

 private:
  void finish() {
    if (!worker_.joinable()) return;
    stopping_->store(true);
    worker_.join();
  }

  std::mutex lock_;
  std::thread worker_;
  std::shared_ptr<std::atomic<bool>> stopping_;
};

}  // namespace

std::optional<PcmSound> parse_wav(const ByteBlock& wav) {
  const std::uint8_t* p = wav.data();
  const std::uint64_t n = wav.size();
  if (n < 12 || !is_id(p, "RIFF") || !is_id(p + 8, "WAVE")) return std::nullopt;
  std::optional<PcmSound> format;
  std::uint64_t at = 12;
  while (at + 8 <= n) {
    const std::uint64_t size = le32(p + at + 4), body = at + 8;
    if (is_id(p + at, "fmt ")) {
      if (size < 16 || body + 16 > n) return std::nullopt;
      const std::uint8_t* f = p + body;
      std::uint32_t tag = le16(f);
      // WAVE_FORMAT_EXTENSIBLE names its real format in the subformat GUID.
      if (tag == 0xFFFE && size >= 40 && body + 40 <= n) tag = le16(f + 24);
      const std::uint32_t channels = le16(f + 2), rate = le32(f + 4), align = le16(f + 12), bits = le16(f + 14);
      if (tag != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate == 0 || rate > 768000 ||
          align != channels * bits / 8)
        return std::nullopt;
      format = PcmSound{static_cast<int>(channels), static_cast<int>(rate), static_cast<int>(bits), 0, 0};
    } else if (is_id(p + at, "data")) {
      if (!format) return std::nullopt;
      // Streamed files often leave the size too large; play what is there.
      const std::uint64_t available = std::min(size, n - body);
      format->offset = static_cast<std::size_t>(body);
      format->frames = static_cast<std::size_t>(available / (format->channels * format->bits / 8));
      return format;
    }
    at = body + size + (size & 1);
  }
  return std::nullopt;
}

std::shared_ptr<SoundService> make_alsa_sound() {
  static std::once_flag quiet;
  std::call_once(quiet, [] { snd_lib_error_set_handler(quiet_alsa); });
  return std::make_shared<AlsaSound>();
}

}  // namespace kv
