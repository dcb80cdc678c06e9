// Plate strips for welded H ("H") and tapered H ("HB") members: how many bought
// plates the webs and flanges of N members need, what those plates weigh, and
// what the members weigh. Pure: values in, result texts out.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace kv {

// What the three computations write when an input the page needs is empty.
inline constexpr std::string_view missing_input_marker = "请输入相关数据";

// The page's boxes as they hold them; numbers are read with text_to_number.
struct PlateStripInputs {
  Text kind;                 // 编辑框型号: "H", "HB" or "[]"
  Text spec;                 // 编辑框规格, the dimensions separated by "*", as typed
  Text count;                // 编辑框N
  Text web_plate_width;      // 编辑框B1
  Text flange_plate_width;   // 编辑框B2
  Text web_length;           // 编辑框L1
  Text upper_flange_length;  // 编辑框L2
  Text lower_flange_length;  // 编辑框L3
};

Text pad_cnc_spec(std::string_view spec);
std::vector<double> cnc_spec_items(std::string_view padded);
Text cnc_value_text(double x);

int web_pieces_per_plate(double web_plate_width, double h, double t);
int flange_pieces_per_plate(double flange_plate_width, double b);
int tapered_web_pieces_per_plate(double web_plate_width, double h1, double h2, double t);
double strip_weight_kg(double plates, double width, double thickness, double length);

// None: the kind is none of "H", "HB", "[]", and nothing is to be written.
std::optional<Text> plate_count_text(const PlateStripInputs& inputs);
std::optional<Text> stock_weight_text(const PlateStripInputs& inputs);
std::optional<Text> member_weight_text(const PlateStripInputs& inputs);

// "切 换": H → HB → [] → H; any other text stays as it is.
Text next_member_kind(std::string_view kind);

// "退 格": the text without its last GBK character (two bytes for a Chinese one).
Text drop_last_character(std::string_view text);

}  // namespace kv
