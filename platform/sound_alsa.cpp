// Key sounds through ALSA on a worker thread of their own: the window's thread hands a sound over
// and never waits for the device. Without a device, or with a WAV we do not understand, the program
// simply stays silent.
#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>
#include <system_error>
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
// tens of milliseconds and gives up at `deadline`.
void play_samples(const PcmSound& sound, const std::vector<std::uint8_t>& samples, const std::atomic<bool>& stopping) {
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return;
  const auto format = sound.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
  if (snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, sound.channels, sound.rate, 1, 100000) < 0) {
    snd_pcm_close(pcm);
    return;
  }
  const auto deadline =
      Clock::now() + std::chrono::milliseconds(sound.frames * 1000 / sound.rate) + std::chrono::seconds(2);
  auto go_on = [&] { return !stopping.load() && Clock::now() < deadline; };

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

struct Playback {
  PcmSound sound;
  std::vector<std::uint8_t> samples;
};

// What the window's thread and the worker share: the sound to play next, and the word to stop the one
// playing. The lock is never held across a call into ALSA.
struct Player {
  std::mutex lock;
  std::condition_variable wake;
  std::optional<Playback> next;
  std::atomic<bool> stopping = false;
  bool quit = false;

  void run() {
    std::unique_lock guard(lock);
    for (;;) {
      wake.wait(guard, [&] { return quit || next; });
      if (quit) return;
      const Playback now = std::move(*next);
      next.reset();
      stopping = false;
      guard.unlock();
      play_samples(now.sound, now.samples, stopping);
      guard.lock();
    }
  }
};

class AlsaSound : public SoundService {
 public:
  ~AlsaSound() override {
    {
      std::lock_guard guard(player_->lock);
      player_->quit = true;
      player_->next.reset();
      player_->stopping = true;
    }
    player_->wake.notify_one();
    if (!worker_.joinable()) return;
    // A playback stops within tens of milliseconds; a device that hangs keeps its worker, which holds
    // what it uses, and the program goes all the same.
    if (finished_.wait_for(std::chrono::seconds(2)) == std::future_status::ready)
      worker_.join();
    else
      worker_.detach();
  }

  void play(const ByteBlock& wav) override {
    const auto sound = parse_wav(wav);
    std::lock_guard guard(player_->lock);
    player_->stopping = true;  // whatever plays stops; a sound not yet begun never begins
    player_->next.reset();
    if (!sound || sound->frames == 0) return;
    const std::size_t bytes = sound->frames * sound->channels * (sound->bits / 8);
    player_->next = Playback{*sound, {wav.begin() + sound->offset, wav.begin() + sound->offset + bytes}};
    if (!worker_.joinable() && !start_worker()) {
      player_->next.reset();  // no thread to be had: silence
      return;
    }
    player_->wake.notify_one();
  }

  void stop() override {
    std::lock_guard guard(player_->lock);
    player_->stopping = true;
    player_->next.reset();
  }

 private:
  bool start_worker() {
    std::promise<void> done;
    finished_ = done.get_future();
    try {
      worker_ = std::thread([player = player_, done = std::move(done)]() mutable {
        player->run();
        done.set_value();
      });
      return true;
    } catch (const std::system_error&) { return false; }
  }

  std::shared_ptr<Player> player_ = std::make_shared<Player>();
  std::thread worker_;
  std::future<void> finished_;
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
