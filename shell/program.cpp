#include "shell/program.h"

#include "resources/resources.h"
#include "shell/shell_controls.h"

namespace kv {

std::array<FamilyCombos, 12> catalogue_family_combos;
std::array<ControlRef, 12> quantity_label_copies;
std::array<ControlRef, 16> quantity_unit_lists;
std::array<ControlRef, 16> quantity_value_boxes;
ControlRef size_table_grid;
int main_window_placed = 0;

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
