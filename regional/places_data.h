// The built-in tables of page "风震", as generated in
// places_data.cpp. Internal to regional/: use the API of regional/places.h.
#pragma once

#include <array>
#include <string_view>

namespace kv::regional_data {

inline constexpr int kProvinceCount = 34;
inline constexpr int kPlaceTotal = 662;
inline constexpr int kRemarkCount = 23;
inline constexpr int kDesignValueRowCount = 40;
inline constexpr int kDesignValueBoxCount = 13;

// One entry of place_design_values: keyed on (province index, place index);
// place_name is the table's own name column, kept to check the keys against the lists.
struct DesignValueRow {
  int province;
  int place;
  std::string_view place_name;
  std::array<std::string_view, kDesignValueBoxCount> texts;  // in box order
  int remark;                                                // index into remark_texts (0 is R1)
};

extern const std::array<std::string_view, kProvinceCount> province_names;
extern const std::array<int, kProvinceCount> place_counts;
extern const std::array<std::string_view, kPlaceTotal> place_names;
extern const std::array<std::string_view, kRemarkCount> remark_texts;
extern const std::array<DesignValueRow, kDesignValueRowCount> design_value_rows;

}  // namespace kv::regional_data
