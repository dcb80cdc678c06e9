// Conversion of the value of page "单位" from the chosen unit into every unit of its quantity:
// the texts of the conversion grid's rows. Pure: values in, texts out.
#pragma once

#include <string_view>
#include <vector>

#include "platform/text.h"

namespace kv {

// The conversion quantities, numbered as their unit lists: 0 length, 1 area, 2 mass, 3 volume,
// 4 temperature, 5 time, 6 speed, 7 pressure, 8 force, 9 energy, 10 power, 11 angle,
// 12 data size, 13 fuel economy, 14 cooking volume.
inline constexpr int conversion_quantity_count = 15;
inline constexpr int angle_quantity = 11;
// The angle unit 度分秒: its row is a degrees-minutes-seconds text, and as the from-unit the
// value box is read as "degrees/minutes/seconds".
inline constexpr int dms_unit = 6;

// Number of units, and so of grid rows, of a quantity; 0 for a number that names none.
int conversion_unit_count(int quantity);

// The grid's rows 0 to N - 1: value_text read in from_unit, shown in every unit of the quantity.
// Empty when the quantity or the from-unit does not exist: no row is written then.
std::vector<Text> conversion_rows(int quantity, int from_unit, std::string_view value_text);

// Whether converting from this unit reads a 度分秒 input, for which the page shows its hint label.
bool reads_dms_input(int quantity, int from_unit);

// Caption of the hint label 透明标签_度分秒说明.
extern const std::string_view dms_hint_caption;
// Appended to a 度分秒 input (and kept in 编辑框_度分秒) so that three parts always exist.
extern const std::string_view dms_input_filler;

// Row text of 度分秒 for an angle in degrees, such as "57°17 '44.8062\" 度分秒".
Text dms_row_text(double degrees);

// The degree, minute and second parts of a 度分秒 input, as typed ("105/47/24").
struct DmsInput {
  Text degrees;
  Text minutes;
  Text seconds;
};
DmsInput dms_input_parts(std::string_view value_text);

}  // namespace kv
