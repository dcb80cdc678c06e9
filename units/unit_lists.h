// The items of the unit lists of page "单位", in the order they are added: an item's index is
// the unit it selects. One list per quantity slot: 0 to 14 the conversion quantities (numbered as
// in units/conversion.h), 15 the size tables.
#pragma once

#include <span>
#include <string_view>

namespace kv {

inline constexpr int unit_list_count = 16;
inline constexpr int size_table_list = 15;

// The items of one list; empty for a number that names no list.
std::span<const std::string_view> unit_list_items(int category);

}  // namespace kv
