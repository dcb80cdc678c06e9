// Regional design values, pure data part:
// the provinces of 组合框_地区, the places of 列表框_区域 and the design values of
// the places that have them. No user interface: the page "风震" handlers call this.
// Texts are GBK bytes (kv::Text), exactly as the tables write them.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace kv {

// 34 provinces, 662 places in all.
inline constexpr int province_count = 34;
inline constexpr int place_total = 662;

// 13 edit boxes and the remark label per place with values; 40 such places.
inline constexpr int design_value_box_count = 13;
inline constexpr int places_with_values_count = 40;

// Index of each text in PlaceDesignValues::boxes, in the page's box order.
enum DesignValueBox : int {
  box_altitude = 0,     // 编辑框_海拨
  box_zone,             // 编辑框_系数分区
  box_wind_10,          // 编辑框_风10
  box_wind_50,          // 编辑框_风50
  box_wind_100,         // 编辑框_风100
  box_snow_10,          // 编辑框_雪10
  box_snow_50,          // 编辑框_雪50
  box_snow_100,         // 编辑框_雪100
  box_intensity,        // 编辑框_抗震烈度
  box_acceleration,     // 编辑框_加速度
  box_group,            // 编辑框_地震分组
  box_grade_up_to_50m,  // 编辑框_抗震等级1
  box_grade_above_50m,  // 编辑框_抗震等级2
};

// One entry of place_design_values: the 13 box texts in box order and the remark.
struct PlaceDesignValues {
  std::array<Text, design_value_box_count> boxes;
  Text remark;
};

// Control names (GBK) of the page "风震". design_value_controls[k] is the edit box
// that receives boxes[k]; the remark goes to the caption of design_value_remark_control.
// The page writes them in this order: boxes 0 to 12, then the remark.
extern const std::array<std::string_view, design_value_box_count> design_value_controls;
extern const std::string_view design_value_remark_control;  // 标签_备注
extern const std::string_view province_combo_control;       // 组合框_地区
extern const std::string_view place_list_control;           // 列表框_区域

// The 34 province names in the item order of 组合框_地区 (index = province index).
const std::vector<Text>& province_names();

// Number of places of a province; 0 for an index outside 0 to 33.
int place_count(int province_index);

// The place names of a province in list order (index = place index = item index of
// 列表框_区域). An index outside 0 to 33 (-1 included) gives an empty list.
std::vector<Text> province_places(int province_index);

// The name of one place; nothing when either index is out of range.
std::optional<Text> place_name(int province_index, int place_index);

// The entry for (province index, place index), keyed on the two indices only (never on
// names). Nothing for a pair without an entry: a place of provinces 6 to 33, an index of -1
// (no current item) or any index out of range.
std::optional<PlaceDesignValues> place_design_values(int province_index, int place_index);

}  // namespace kv
