// Pastes from the desktop's clipboard and primary selection into an edit box, through the program's
// clipboard service, as told on standard input between turns of Qt's event loop: a line "ctrl-v" or
// "middle" empties the box, pastes, and prints as shell assignments the milliseconds the paste took,
// what the box then holds (UTF-8, or "long" past 4 KiB), its bytes and their FNV-1a hash, the resident
// memory in KiB before the paste and at most during it, and what a message box said meanwhile (UTF-8):
//   MS=... TEXT=... BYTES=... SUM=... BEFORE_KIB=... PEAK_KIB=... SAID=...
// "select" selects what the box holds, which makes it the primary selection, and prints the same.
// "ready" first; the input's end ends it. MOST: the most bytes a paste takes of another program.
//   paste_probe [MOST]
#include <QApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/controls.h"
#include "platform/keys.h"
#include "platform/large_blocks.h"
#include "platform/model.h"
#include "platform/qt/front_end.h"
#include "platform/qt/paint.h"
#include "platform/user.h"
#include "tests/qt/resident_memory.h"

int main(int argc, char** argv) {
  using kv::test::reset_peak, kv::test::status_kib;
  kv::give_large_blocks_back();  // as the program does
  QApplication app(argc, argv);
  using namespace kv;
  define_window(
      WindowId::main_window,
      {.caption = "paste probe",
       .width = 220,
       .height = 40,
       .elements = {{.kind = Kind::EditBox, .name = "box", .left = 10, .top = 10, .width = 200, .height = 20}}});
  Services services;
  services.clipboard =
      argc > 1 ? qt::make_clipboard_service(std::strtoull(argv[1], nullptr, 10)) : qt::make_clipboard_service();
  auto messages = std::make_shared<RecordingMessages>();
  services.messages = messages;
  reset_model(services);
  set_text_measure(qt::font_measure());  // the box's line measured as the program measures it
  user::start([] { open_window(WindowId::main_window); });
  const ControlRef box = find_control(WindowId::main_window, "box");
  user::click(box);
  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char line[64];
    if (!std::fgets(line, sizeof line, stdin)) {
      QCoreApplication::quit();
      return;
    }
    const bool select = std::strncmp(line, "select", 6) == 0;
    if (!select) set_control_text(box, "");
    messages->shown.clear();
    reset_peak();
    const long before_kib = status_kib("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    if (select) {
      user::key(vk::a, user::ctrl_held);
    } else if (std::strncmp(line, "middle", 6) == 0) {
      user::press_at(0, {100, 20}, user::Button::middle);
      user::release_over(box, user::Button::middle);
    } else {
      user::key(vk::v, user::ctrl_held);
    }
    const long long ms = clock.elapsed();
    const long peak_kib = status_kib("VmHWM:");
    const Text& text = get_control_text(box);
    unsigned sum = 2166136261U;
    for (const char c : text) sum = (sum ^ static_cast<unsigned char>(c)) * 16777619U;
    const std::string said = messages->shown.empty() ? "" : gbk_to_utf8(messages->shown.back().first);
    std::printf("MS=%lld TEXT='%s' BYTES=%zu SUM=%08x BEFORE_KIB=%ld PEAK_KIB=%ld SAID='%s'\n", ms,
                text.size() > 4096 ? "long" : gbk_to_utf8(text).c_str(), text.size(), sum, before_kib, peak_kib,
                said.c_str());
    std::fflush(stdout);
  });
  std::printf("ready\n");
  std::fflush(stdout);
  return QApplication::exec();
}
