// What the model hands to the services (platform/services.h) and keeps of them: the notification
// icon and its menu, sound, messages, programs started and the spreadsheet.
#include <utility>
#include <vector>

#include "platform/model.h"
#include "platform/user_action.h"

namespace kv {

void show_tray_icon(WindowRef w, const ByteBlock& icon, std::optional<Text> tip) {
  WindowState& ws = mutable_window_state(w.window);
  ws.tray.shown = true;
  ws.tray.icon = icon;
  // The tip keeps at most its first 62 bytes (left_bytes); a missing tip is stored as missing.
  if (tip) tip = left_bytes(*tip, 62);
  ws.tray.tip = std::move(tip);
  mark_changed(w.window);
}

// Activates the window first, then opens the menu with its top-right corner 5 pixels up and left
// of the pointer: a pointer at (400, 300) puts right at 395 and top at 295.
void show_tray_menu(WindowRef w, ControlRef menu) {
  activate_window(w);
  const Interaction& i = interaction();
  model().popup = PopupMenu{menu, i.cursor_x - 5, i.cursor_y - 5};
  mark_changed(w.window);
}

void play_sound(const ByteBlock& wav) {
  Model& m = model();
  if (m.services.sound) {
    // Stopping first means a new sound replaces one still playing rather than overlapping it.
    m.services.sound->stop();
    m.services.sound->play(wav);
  }
}

void stop_sound() {
  Model& m = model();
  if (m.services.sound) m.services.sound->stop();
}

void show_message(const Text& text, const Text& caption) {
  Model& m = model();
  if (m.services.messages) m.services.messages->show(text, caption);
}

void show_message_after_input(const Text& text, const Text& caption) {
  Interaction& i = interaction();
  // Inside any action, nested ones included, the message waits in the queue; outside all actions
  // it goes to the service at once.
  if (i.actions_under_way > 0) {
    i.messages_after_action.emplace_back(text, caption);
  } else if (MessageService* m = model().services.messages.get()) {
    m->show_after_input(text, caption);
  }
}

void detail::show_messages_after_action() {
  // Taken first: a box shown may run another action, which asks for its own.
  std::vector<std::pair<Text, Text>> due = std::exchange(interaction().messages_after_action, {});
  MessageService* m = model().services.messages.get();
  // The queue is already emptied here, so with no message service the taken messages are dropped;
  // otherwise they are handed over in the order they were queued.
  if (!m) return;
  for (const auto& [text, caption] : due) m->show_after_input(text, caption);
}

bool launch_program(const Text& command_line) {
  Model& m = model();
  // False when no process service is set; otherwise the service's answer for the command line
  // turned into a native path.
  return m.services.processes && m.services.processes->launch(native_path(command_line));
}

// Spreadsheet automation: errors after a successful start are ignored.

namespace {
// Null without a spreadsheet service: each excel_ call below then does nothing, and excel_start
// returns false.
SpreadsheetService* sheet() { return model().services.spreadsheet.get(); }
}  // namespace

bool excel_start(ControlRef) { return sheet() && sheet()->start(); }
void excel_set_caption(ControlRef, const Text& caption) {
  if (sheet()) sheet()->set_caption(caption);
}
void excel_set_visible(ControlRef, bool visible) {
  if (sheet()) sheet()->set_visible(visible);
}
void excel_new_workbook(ControlRef, ControlRef) {
  if (sheet()) sheet()->new_workbook();
}
void excel_set_sheet(ControlRef, int index) {
  if (sheet()) sheet()->set_sheet(index);
}
void excel_select_range(ControlRef, const Text& from, const Text& to) {
  if (sheet()) sheet()->select_range(from, to);
}
void excel_set_value(ControlRef, const Text& value) {
  if (sheet()) sheet()->set_value(value);
}
void excel_release_workbook(ControlRef) {
  if (sheet()) sheet()->release_workbook();
}
void excel_release(ControlRef) {
  if (sheet()) sheet()->release();
}

}  // namespace kv
