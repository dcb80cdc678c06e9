// The shoe, clothing and hat size tables of page "单位" and the text of the size-formula window.
// Cells are kept as the texts shown, blanks as "".
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace kv {

inline constexpr int size_table_count = 6;  // items of the size list: 男鞋, 女鞋, 童鞋, 男装, 女装, 帽子
inline constexpr int size_table_columns = 5;
using SizeTableRow = std::array<std::string_view, size_table_columns>;

// Row 0 the headings, then the rows written into the size table grid; empty for no such table.
std::span<const SizeTableRow> size_table_rows(int table);

// The lines of 超级编辑框_尺码公式, joined by CR LF in the window.
std::span<const std::string_view> size_formula_lines();

}  // namespace kv
