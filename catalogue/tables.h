// The section catalogue's built-in tables, apart from any control: given a family, a
// model index and a size index they answer with model names, size texts or a
// CatalogueRow, or with nothing.
//
// Indices are the combo-list indices of page "型材": item 0 of a model list is
// "请选择型号" and item 0 of a size list "请选择规格", so model and size indices
// of real entries start at 1 and index 0 always answers with nothing.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace kv {

// The twelve families in their fixed order (the order of the family pictures' table).
enum class SectionFamily {
  h_section,      // H材, 图片框_H材
  i_section,      // 工材, 图片框_工材
  angle,          // 角材, 图片框_角材
  t_section,      // T材, 图片框_T材
  square_tube,    // 方管, 图片框_方管
  rail,           // 轨道, 图片框_轨道
  channel,        // 槽材, 图片框_槽材
  pipe,           // 管材, 图片框_管材
  steel_mesh,     // 钢网, 图片框_钢网
  bolt,           // 螺栓, 图片框_螺栓
  checker_plate,  // 花纹板, 图片框_花纹板
  threaded_bar,   // 螺纹材, 图片框_螺纹材
};

inline constexpr int section_family_count = 12;

// Every family in SectionFamily order (the order in which a model choice rebuilds size lists).
inline constexpr std::array<SectionFamily, section_family_count> all_section_families = {
    SectionFamily::h_section,   SectionFamily::i_section, SectionFamily::angle,         SectionFamily::t_section,
    SectionFamily::square_tube, SectionFamily::rail,      SectionFamily::channel,       SectionFamily::pipe,
    SectionFamily::steel_mesh,  SectionFamily::bolt,      SectionFamily::checker_plate, SectionFamily::threaded_bar};

// The six families that have rows. on_spec_selected looks only at the family on show.
inline constexpr std::array<SectionFamily, 6> spec_lookup_order = {SectionFamily::h_section, SectionFamily::angle,
                                                                   SectionFamily::i_section, SectionFamily::channel,
                                                                   SectionFamily::t_section, SectionFamily::rail};

// Column 1 of 高级表格_钢轨规格, rows 0..8: category, designation, head width, height,
// base width, web thickness, unit weight, material, length range.
using RailDetailColumn = std::array<Text, 9>;

// The values of one size; texts are written to the boxes byte for byte.
struct CatalogueRow {
  Text unit_weight;    // kg/m, for 编辑框_型单重
  Text surface;        // m²/m (rails: the dimension text), for 编辑框_型表面积 and 编辑框8
  bool resets_length;  // writes "1" to 编辑框_型长度 (H材 models 1 and 2 only)
  std::optional<RailDetailColumn> rail_details;  // rails only
  bool operator==(const CatalogueRow&) const = default;
};

// Item 0 of every model list.
extern const std::string_view model_placeholder;  // "请选择型号"
// Item 0 of every size list.
extern const std::string_view size_placeholder;  // "请选择规格"

// Number of models M of a family (model indices 1..M); 0 for a value outside the enum.
int model_count(SectionFamily family);

// The model names, items 1..M of the family's model list (placeholder not included).
std::vector<Text> family_models(SectionFamily family);

// Items 1..N of the size list of model index m, or nothing when the model has no size list
// (index 0, beyond M, or a model without sizes such as 管材 5-15).
std::optional<std::vector<Text>> size_texts(SectionFamily family, int model_index);

// The row of size index s of model index m, or nothing (no rows for 方管, 管材, 钢网,
// 螺栓, 花纹板, 螺纹材; none for index 0 or beyond the list's end).
std::optional<CatalogueRow> catalogue_row(SectionFamily family, int model_index, int size_index);

// Column 0 labels of 高级表格_钢轨规格 in rail_detail_window, rows 0..8.
const std::array<std::string_view, 9>& rail_detail_labels();

}  // namespace kv
