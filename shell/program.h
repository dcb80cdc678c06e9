// Program-wide values and shell services that the subsystems share: the
// control copies made at start-up, the key sounds and the focus rule.
#pragma once

#include <array>

#include "platform/controls.h"

namespace kv {

struct FamilyCombos {
  ControlRef models;
  ControlRef sizes;
};

// The program's own values beside the model, reset with it (reset_model).
struct ShellState {
  // Made once by on_main_window_created; index by SectionFamily / UnitCategory.
  std::array<FamilyCombos, 12> catalogue_family_combos;
  std::array<ControlRef, 12> quantity_label_copies;  // 3 rounds of 长度, 面积, 重量, 体积
  std::array<ControlRef, 16> quantity_unit_lists;
  std::array<ControlRef, 16> quantity_value_boxes;
  ControlRef size_table_grid;
  int main_window_placed = 0;  // 1 once the main window has moved since the start
};
ShellState& shell_state();

// Key sounds: the speaker picture on page "材料" is the only switch.
bool speaker_is_on();
void play_key_sound(const ByteBlock& sound);
void on_speaker_pressed();

// The hidden key box that takes the focus back after nearly every handler.
void focus_key_box();

}  // namespace kv
