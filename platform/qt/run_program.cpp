// The program's run: Qt and the model started, then Qt's event loop until the model ends (see
// front_end.h).
#include "platform/qt/front_end.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "platform/model.h"
#include "platform/qt/paint.h"
#include "platform/user.h"

namespace kv::qt {

int run_program(const std::function<void()>& start) {
  // Qt's accessibility bridge connects to the session bus when a window is first shown: it connects
  // here, while no thread of ours runs, before the pictures are decoded. main has kept Qt off a bus
  // that does not answer.
  QAccessible::isActive();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    model().screen_width = screen->geometry().width();
    model().screen_height = screen->geometry().height();
  }
  QApplication::setFont(font_of(ElementSpec{}));
  FrontEnd front;
  user::start(start);
  // The pictures are decoded while the windows are mapped, which mostly waits on the X server, not
  // while they are made, which the decoding slows.
  front.make_windows();
  decode_shown_pictures();
  front.sync();
  if (!model().ended && program_running()) {
    QApplication::exec();
    front.sync();
  }
  await_decoded_pictures();
  // The services' threads and Qt objects go while Qt stands, not with the model after main.
  model().services = {};
  return model().exit_code;
}

}  // namespace kv::qt
