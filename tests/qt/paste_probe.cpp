// Pastes from the desktop's clipboard and primary selection into an edit box, through the program's
// clipboard service, and prints as shell assignments the milliseconds each paste took, beside those
// of one question to the clipboard's owner as Qt asks it, and what the box then holds (UTF-8):
//   WAIT_MS=... PASTE_MS=... MIDDLE_MS=... TEXT=...
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <cstdio>

#include "platform/keys.h"
#include "platform/model.h"
#include "platform/qt/front_end.h"
#include "platform/user.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  using namespace kv;
  define_window(
      WindowId::main_window,
      {.caption = "paste probe",
       .width = 220,
       .height = 40,
       .elements = {{.kind = Kind::EditBox, .name = "box", .left = 10, .top = 10, .width = 200, .height = 20}}});
  Services services;
  services.clipboard = qt::make_clipboard_service();
  reset_model(services);
  user::start([] { open_window(WindowId::main_window); });
  const ControlRef box = find_control(WindowId::main_window, "box");
  user::click(box);
  QElapsedTimer clock;
  clock.start();
  QGuiApplication::clipboard()->mimeData()->formats();
  const qint64 wait = clock.restart();
  user::key(vk::v, user::ctrl_held);
  const qint64 paste = clock.restart();
  user::press_at(0, {100, 20}, user::Button::middle);
  user::release_over(box, user::Button::middle);
  const qint64 middle = clock.elapsed();
  std::printf("WAIT_MS=%lld PASTE_MS=%lld MIDDLE_MS=%lld TEXT='%s'\n", static_cast<long long>(wait),
              static_cast<long long>(paste), static_cast<long long>(middle),
              gbk_to_utf8(get_control_text(box)).c_str());
  return 0;
}
