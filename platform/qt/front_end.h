// The Qt face of the model: one top-level window per loaded model window,
// painted from the model and reporting a person's actions through
// platform/user.h. Keeps nothing the model does not hold beyond what Qt needs
// to know which of its windows stands for which model window.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/services.h"

namespace kv::qt {

class FrontEnd {
 public:
  FrontEnd();
  ~FrontEnd();
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  // Brings every window, tray icon and pop-up menu in line with the model.
  void sync();
  // Makes the native windows of the loaded windows, not yet shown.
  void make_windows();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Runs the program's start-up, then Qt's event loop until the model says the
// program ended; gives its exit code. A QApplication must exist, and no other
// thread of the program's may still run: the start-up may fork.
int run_program(const std::function<void()>& start);

// show_message as a modal box with an OK button.
std::shared_ptr<MessageService> make_message_box_service();
// Whether keys typed before a message that waits for them (MessageService::show_after_input) may still
// be on their way to the model: they skip the input method meanwhile.
bool keys_before_message_due();
// The desktop clipboard; a QGuiApplication must exist. A paste takes at most `most` bytes of another
// program's text, as it sends them; tests ask for a smaller bound than the program's.
std::shared_ptr<ClipboardService> make_clipboard_service(std::size_t most = clipboard_most);

}  // namespace kv::qt
