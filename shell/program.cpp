/*
 * Holds the program-wide ShellState and the key-sound switch, whose on or off state is read from
 * the picture shown in 图片框_小喇叭 instead of being kept in a variable.
 */
#include "shell/program.h"

#include "platform/model.h"
#include "resources/resources.h"
#include "shell/shell_controls.h"

namespace kv {

ShellState& shell_state() {
  static ShellState state;
  // Registered on first use: a state never used has nothing to reset.
  static const bool resets_with_model = (on_model_reset([] { state = {}; }), true);
  (void)resets_with_model;
  return state;
}

bool speaker_is_on() {
  const ByteBlock& on = resource("speaker_on.png");
  ByteBlock shown = get_control_picture(图片框_小喇叭);
  return shown.size() == on.size() && bytes_equal(shown, on);
}

void play_key_sound(const ByteBlock& sound) {
  if (speaker_is_on()) {
    play_sound(sound);
  } else {
    stop_sound();
  }
}

void on_speaker_pressed() {
  set_control_picture(图片框_小喇叭, resource(speaker_is_on() ? "speaker_off.png" : "speaker_on.png"));
}

void focus_key_box() { set_focus(编辑框6); }

}  // namespace kv
