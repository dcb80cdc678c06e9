// The ALSA functions the key sounds call, each forwarded to libasound opened
// on the first sound, so a start that plays nothing does not load it. Without
// the library every call fails and the program stays silent.
#include <alsa/asoundlib.h>

#include <cerrno>
#include <mutex>

#include "platform/lazy_library.h"

namespace {

// Guards error_handler between snd_lib_error_set_handler and the library's open callback, which
// may run on another thread.
std::mutex handler_lock;
snd_lib_error_handler_t error_handler = nullptr;

// A function-local static, built once on the first call; C++ makes that initialisation
// thread-safe.
kv::LazyLibrary& asound() {
  // A handler set before the library was needed takes effect when it opens.
  static kv::LazyLibrary library(ASOUND_SONAME, [](void* handle) {
    std::lock_guard guard(handler_lock);
    if (!error_handler) return;
    if (auto* set = kv::LazyLibrary::symbol<decltype(snd_lib_error_set_handler)>(handle, "snd_lib_error_set_handler"))
      set(error_handler);
  });
  return library;
}

}  // namespace

// The handler is recorded first. While the library is not loaded, the call returns 0 without
// loading it, and the callback in asound installs the handler when the library opens.
int snd_lib_error_set_handler(snd_lib_error_handler_t handler) {
  {
    std::lock_guard guard(handler_lock);
    error_handler = handler;
  }
  if (!asound().loaded()) return 0;
  auto* f = asound().symbol<decltype(snd_lib_error_set_handler)>("snd_lib_error_set_handler");
  return f ? f(handler) : -ENOSYS;
}

int snd_pcm_open(snd_pcm_t** pcm, const char* name, snd_pcm_stream_t stream, int mode) {
  // As in each forwarder below, the symbol is looked up on every call, and a missing one gives
  // -ENOSYS, ALSA's negative-errno form of failure.
  auto* f = asound().symbol<decltype(snd_pcm_open)>("snd_pcm_open");
  return f ? f(pcm, name, stream, mode) : -ENOSYS;
}

int snd_pcm_set_params(snd_pcm_t* pcm, snd_pcm_format_t format, snd_pcm_access_t access, unsigned int channels,
                       unsigned int rate, int soft_resample, unsigned int latency) {
  auto* f = asound().symbol<decltype(snd_pcm_set_params)>("snd_pcm_set_params");
  return f ? f(pcm, format, access, channels, rate, soft_resample, latency) : -ENOSYS;
}

int snd_pcm_close(snd_pcm_t* pcm) {
  auto* f = asound().symbol<decltype(snd_pcm_close)>("snd_pcm_close");
  return f ? f(pcm) : -ENOSYS;
}

snd_pcm_sframes_t snd_pcm_writei(snd_pcm_t* pcm, const void* buffer, snd_pcm_uframes_t size) {
  auto* f = asound().symbol<decltype(snd_pcm_writei)>("snd_pcm_writei");
  return f ? f(pcm, buffer, size) : -ENOSYS;
}

int snd_pcm_wait(snd_pcm_t* pcm, int timeout) {
  auto* f = asound().symbol<decltype(snd_pcm_wait)>("snd_pcm_wait");
  return f ? f(pcm, timeout) : -ENOSYS;
}

int snd_pcm_recover(snd_pcm_t* pcm, int err, int silent) {
  auto* f = asound().symbol<decltype(snd_pcm_recover)>("snd_pcm_recover");
  return f ? f(pcm, err, silent) : -ENOSYS;
}

snd_pcm_state_t snd_pcm_state(snd_pcm_t* pcm) {
  auto* f = asound().symbol<decltype(snd_pcm_state)>("snd_pcm_state");
  // A state cannot carry an error code, so a missing function reports a disconnected device.
  return f ? f(pcm) : SND_PCM_STATE_DISCONNECTED;
}

int snd_pcm_start(snd_pcm_t* pcm) {
  auto* f = asound().symbol<decltype(snd_pcm_start)>("snd_pcm_start");
  return f ? f(pcm) : -ENOSYS;
}

int snd_pcm_delay(snd_pcm_t* pcm, snd_pcm_sframes_t* delayp) {
  auto* f = asound().symbol<decltype(snd_pcm_delay)>("snd_pcm_delay");
  return f ? f(pcm, delayp) : -ENOSYS;
}

int snd_pcm_drop(snd_pcm_t* pcm) {
  auto* f = asound().symbol<decltype(snd_pcm_drop)>("snd_pcm_drop");
  return f ? f(pcm) : -ENOSYS;
}
