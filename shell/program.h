// Program-wide values and shell services that the subsystems share: the
// control copies made at start-up, the key sounds and the focus rule.
#pragma once

#include <array>

#include "platform/controls.h"

namespace kv {

// Made once by on_main_window_created; index by SectionFamily / UnitCategory.
struct FamilyCombos {
  ControlRef models;
  ControlRef sizes;
};
extern std::array<FamilyCombos, 12> catalogue_family_combos;
extern std::array<ControlRef, 12> quantity_label_copies;  // 3 rounds of 长度, 面积, 重量, 体积
extern std::array<ControlRef, 16> quantity_unit_lists;
extern std::array<ControlRef, 16> quantity_value_boxes;
extern ControlRef size_table_grid;
extern int main_window_placed;

// Key sounds: the speaker picture on page "材料" is the only switch.
bool speaker_is_on();
void play_key_sound(const ByteBlock& sound);
void on_speaker_pressed();

// The hidden key box that takes the focus back after nearly every handler.
void focus_key_box();

}  // namespace kv
