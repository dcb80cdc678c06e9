/*
 * Turns the generated regional tables into the lookups the page handlers use: province names, each
 * province's places and the design values of a (province, place) pair. The places of all provinces
 * sit end to end in one flat name array, so a place's position is the sum of the earlier
 * provinces' place counts plus its own index. Design values are found by a linear scan of the
 * rows, matched on the two indices only, and the row's remark index then picks the remark text.
 */
#include "regional/places.h"

#include "regional/places_data.h"

namespace kv {

namespace data = regional_data;

// The header's counts must equal the generated tables' sizes; tables regenerated with other counts
// stop the build instead of being indexed past their ends.
static_assert(data::kProvinceCount == province_count);
static_assert(data::kPlaceTotal == place_total);
static_assert(data::kDesignValueBoxCount == design_value_box_count);
static_assert(data::kDesignValueRowCount == places_with_values_count);

// The boxes in the order they are written.
const std::array<std::string_view, design_value_box_count> design_value_controls = {{
    "编辑框_海拨",
    "编辑框_系数分区",
    "编辑框_风10",
    "编辑框_风50",
    "编辑框_风100",
    "编辑框_雪10",
    "编辑框_雪50",
    "编辑框_雪100",
    "编辑框_抗震烈度",
    "编辑框_加速度",
    "编辑框_地震分组",
    "编辑框_抗震等级1",
    "编辑框_抗震等级2",
}};
const std::string_view design_value_remark_control = "标签_备注";
const std::string_view province_combo_control = "组合框_地区";
const std::string_view place_list_control = "列表框_区域";

namespace {

bool province_in_range(int province_index) { return province_index >= 0 && province_index < province_count; }

// Position in data::place_names of place 0 of a province (province index in range).
int first_place(int province_index) {
  int offset = 0;
  // Example: province 2 starts at place_counts[0] + place_counts[1]; province 0 runs no iterations
  // and starts at 0.
  for (int p = 0; p < province_index; ++p) offset += data::place_counts[p];
  return offset;
}

}  // namespace

const std::vector<Text>& province_names() {
  // Built once on the first call and kept for the program's life, so callers may hold the returned
  // reference.
  static const std::vector<Text> names(data::province_names.begin(), data::province_names.end());
  return names;
}

int place_count(int province_index) {
  return province_in_range(province_index) ? data::place_counts[province_index] : 0;
}

std::vector<Text> province_places(int province_index) {
  std::vector<Text> names;
  if (!province_in_range(province_index)) return names;
  const int first = first_place(province_index);
  const int count = data::place_counts[province_index];
  names.reserve(count);
  for (int k = 0; k < count; ++k) names.emplace_back(data::place_names[first + k]);
  return names;
}

std::optional<Text> place_name(int province_index, int place_index) {
  // place_count gives 0 for a province out of range, so this one test also rejects a bad province
  // as well as a place index of -1.
  if (place_index < 0 || place_index >= place_count(province_index)) return std::nullopt;
  return Text(data::place_names[first_place(province_index) + place_index]);
}

std::optional<PlaceDesignValues> place_design_values(int province_index, int place_index) {
  if (place_index < 0 || place_index >= place_count(province_index)) return std::nullopt;
  // The first row whose two indices both match is used; the row's own place_name column is not
  // compared here.
  for (const data::DesignValueRow& row : data::design_value_rows) {
    if (row.province != province_index || row.place != place_index) continue;
    PlaceDesignValues values;
    for (int k = 0; k < design_value_box_count; ++k) values.boxes[k] = Text(row.texts[k]);
    values.remark = Text(data::remark_texts[row.remark]);
    return values;
  }
  return std::nullopt;
}

}  // namespace kv
