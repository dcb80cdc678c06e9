// The random actions on the real window (see real_window.h).
#include "tests/random_actions/real_window.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>
#include <fstream>

#include "platform/model.h"
#include "platform/qt/front_end.h"
#include "platform/qt/paint.h"

// Xlib's macros clash with Qt's names: after Qt.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace kv {
namespace {

qt::FrontEnd* front = nullptr;  // not left to the exit, which comes after Qt's own ends
bool made = false;              // its windows are not made yet
Display* display = nullptr;     // our own connection, only to ask who owns a selection
pid_t owners[2] = {0, 0};       // xclip holding the clipboard, the primary selection

Window owner_of(bool primary) {
  return XGetSelectionOwner(display, primary ? XA_PRIMARY : XInternAtom(display, "CLIPBOARD", False));
}

bool ours(bool primary) {
  QClipboard* c = QGuiApplication::clipboard();
  return primary ? c->ownsSelection() : c->ownsClipboard();
}

// Handles Qt's events until `done`, at most 10 s; false when it never was.
template <class F>
bool handle_events_until(F done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > 10000) return false;
    QCoreApplication::processEvents();
    usleep(2000);
  }
  return true;
}

void end_owner(bool primary) {
  pid_t& pid = owners[primary ? 1 : 0];
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  pid = 0;
}

}  // namespace

void open_display() {
  static int argc = 1;
  static char name[] = "kelvorin";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "xcb");
  qt::keep_glyphs_once();        // as the program does
  new QApplication(argc, argv);  // kept to the end, as the program keeps it
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setFont(qt::font_of(ElementSpec{}));
  display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no X display\n");
    std::_Exit(7);
  }
}

std::shared_ptr<ClipboardService> desktop_clipboard() {
  static const std::shared_ptr<ClipboardService> clipboard = qt::make_clipboard_service();
  return clipboard;
}

void offer_on_desktop(bool primary, const std::string& text) {
  end_owner(primary);
  // The owner that went, or the program, holds it no longer; xclip then takes it afresh.
  handle_events_until([&] { return owner_of(primary) == None || ours(primary); });
  char path[] = "/tmp/kelvorin-offer-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::_Exit(7);
  lseek(fd, 0, SEEK_SET);
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_adddup2(&io, fd, 0);
  posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);  // it tells of every request
  char xclip[] = "xclip", quiet[] = "-quiet", selection[] = "-selection", clipboard[] = "clipboard",
       primary_word[] = "primary";
  char* args[] = {xclip, quiet, selection, primary ? primary_word : clipboard, nullptr};
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, "xclip", &io, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&io);
  close(fd);
  unlink(path);  // xclip reads it all before it takes the selection
  if (failed) {
    std::fprintf(stderr, "xclip could not start\n");
    std::_Exit(7);
  }
  owners[primary ? 1 : 0] = pid;
  if (!handle_events_until([&] { return owner_of(primary) != None && !ours(primary); }))
    std::fprintf(stderr, "xclip did not take the %s\n", primary ? "primary selection" : "clipboard");
}

void new_front_end() {
  delete front;
  QCoreApplication::processEvents();
  front = new qt::FrontEnd();
  made = true;
}

void show_on_display() {
  if (!front) return;
  if (made) front->make_windows();
  made = false;
  front->sync();
  QCoreApplication::processEvents();
  // Outside an event loop nothing deleted later goes by itself: the windows of unloaded model windows.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void settle(double seconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < seconds * 1000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    usleep(5000);
  }
}

void close_display() {
  delete front;
  front = nullptr;
  end_owner(false);
  end_owner(true);
}

}  // namespace kv
