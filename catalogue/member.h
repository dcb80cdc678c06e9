// A catalogue member's weight, length and price (the buttons of page "型材"). Each function takes the
// texts of the boxes it reads and returns the texts the boxes get; no control is touched.
#pragma once

#include <string_view>

#include "platform/text.h"

namespace kv {

// The three boxes that "计算重量" writes, in the order it writes them.
struct MemberWeightTexts {
  Text total_weight;   // 编辑框_型总重, kg
  Text total_surface;  // 编辑框_型表面积, m²
  Text total_price;    // 编辑框_型总价, 元
  bool operator==(const MemberWeightTexts&) const = default;
};

// "计算重量": from 编辑框_型单重, 编辑框8, 编辑框_型长度 and 编辑框_型单价.
MemberWeightTexts calculate_member_weight(std::string_view unit_weight, std::string_view surface_per_metre,
                                          std::string_view length, std::string_view price_per_tonne);

// "计算长度": the new 编辑框_型长度 from 编辑框_型总重 and 编辑框_型单重.
Text calculate_member_length(std::string_view total_weight, std::string_view unit_weight);

// "计算单价": the new 编辑框_型单价 from 编辑框_型总价 and 编辑框_型总重.
Text calculate_price_per_tonne(std::string_view total_price, std::string_view total_weight);

}  // namespace kv
