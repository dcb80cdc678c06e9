#include "units/conversion.h"

#include <cmath>
#include <cstdint>

#include "units/conversion_tables.h"

namespace kv {

using conversion_detail::conversion_tables;
using conversion_detail::ConversionCell;
using conversion_detail::ConversionTable;
using conversion_detail::StepOp;

const std::string_view dms_hint_caption = "说明：为了输入方便，度分秒输入匀以‘/’分隔；如：105°47'24\"输入：105/47/24";
const std::string_view dms_input_filler = "/0/0/0/0/0";

namespace {

constexpr std::string_view degree_mark = "°";
constexpr std::string_view minute_mark = " '";
constexpr std::string_view dms_tail = "\" 度分秒";
constexpr std::string_view dms_whole_tail = "°0  '0\" 度分秒";

// The steps of dms_row_text read the whole degrees as a 32-bit integer from the plain degree text.
bool dms_steps_read(std::string_view degree_text, double value) {
  const double whole = std::trunc(value);
  return degree_text.find_first_of("eE") == std::string_view::npos && whole >= INT32_MIN && whole <= INT32_MAX;
}

// Degrees too small for a plain text or too large for 32 bits: the same reading, in 64-bit
// whole degrees. At 13 digits a degree text with an exponent has no fraction left to show.
Text wide_dms_row_text(std::string_view degree_text, double value) {
  if (degree_text.find_first_of("eE") != std::string_view::npos && std::fabs(value) >= 1) {
    return concat_texts({degree_text, dms_whole_tail});
  }
  const double whole = std::trunc(value);
  const Text degrees = number_to_text(static_cast<long long>(whole));
  if (decimal_equal(whole, value)) return concat_texts({degrees, dms_whole_tail});
  const double minutes = (value - whole) * 60;
  const Text m = number_to_text(floor_with_snap(minutes));
  const Text s = number_to_text(round_half_away((minutes - text_to_number(m)) * 60, 4));
  return concat_texts({degrees, degree_mark, m, minute_mark, s, dms_tail});
}

double apply(const ConversionCell& cell, double x) {
  double v = x;
  for (int i = 0; i < cell.step_count; ++i) {
    const double c = cell.steps[i].constant;
    switch (cell.steps[i].op) {
      case StepOp::multiply: v = v * c; break;
      case StepOp::divide: v = v / c; break;
      case StepOp::add: v = v + c; break;
      case StepOp::subtract: v = v - c; break;
      case StepOp::divide_into: v = c / v; break;
    }
  }
  return v;
}

const ConversionTable* table_of(int quantity) {
  if (quantity < 0 || quantity >= conversion_quantity_count) return nullptr;
  return &conversion_tables[quantity];
}

// From 度分秒: every row comes from the typed parts d, m, s and the degree value p.
std::vector<Text> dms_input_rows(const ConversionTable& table, std::string_view value_text) {
  const DmsInput parts = dms_input_parts(value_text);
  const double d = text_to_number(parts.degrees);
  const double m = text_to_number(parts.minutes);
  const double s = text_to_number(parts.seconds);
  // The degree value goes through its 13-digit text, as the grid would show it.
  const double p = text_to_number(number_to_text(d + m / 60 + s / 3600));
  const double values[] = {
      p / 360,
      p / 90,
      p / 0.9,
      p,
      d * 60 + m + s / 60,
      d * 3600 + m * 60 + s,
      0,  // the parts text
      p * 0.017453293,
      p * 17.45329252,
  };
  std::vector<Text> rows;
  for (std::size_t b = 0; b < table.labels.size(); ++b) {
    if (b == dms_unit) {
      rows.push_back(
          concat_texts({number_to_text(d), degree_mark, parts.minutes, minute_mark, parts.seconds, dms_tail}));
    } else {
      rows.push_back(concat_texts({number_to_text(values[b]), table.labels[b]}));
    }
  }
  return rows;
}

}  // namespace

int conversion_unit_count(int quantity) {
  const ConversionTable* table = table_of(quantity);
  return table ? static_cast<int>(table->labels.size()) : 0;
}

bool reads_dms_input(int quantity, int from_unit) { return quantity == angle_quantity && from_unit == dms_unit; }

std::vector<Text> conversion_rows(int quantity, int from_unit, std::string_view value_text) {
  const ConversionTable* table = table_of(quantity);
  if (!table) return {};
  const int n = static_cast<int>(table->labels.size());
  if (from_unit < 0 || from_unit >= n) return {};
  if (reads_dms_input(quantity, from_unit)) return dms_input_rows(*table, value_text);

  const double x = text_to_number(value_text);
  std::vector<Text> rows;
  rows.reserve(n);
  for (int b = 0; b < n; ++b) {
    const double v = apply(table->cells[from_unit * n + b], x);
    if (quantity == angle_quantity && b == dms_unit) {
      rows.push_back(dms_row_text(v));
    } else {
      rows.push_back(concat_texts({number_to_text(v), table->labels[b]}));
    }
  }
  return rows;
}

Text dms_row_text(double degrees) {
  const Text t = number_to_text(degrees);
  // Infinite and undefined angles have no minutes to show: the degree text stands alone.
  if (!std::isfinite(degrees)) return concat_texts({t, dms_whole_tail});

  const double value = text_to_number(t);
  if (!dms_steps_read(t, value)) return wide_dms_row_text(t, value);
  const std::int32_t whole = text_to_int(t);
  if (decimal_equal(whole, value)) { return concat_texts({number_to_text(floor_with_snap(value)), dms_whole_tail}); }
  const double minutes = (value - whole) * 60;
  const Text m = number_to_text(floor_with_snap(minutes));
  const Text s = number_to_text(round_half_away((minutes - text_to_number(m)) * 60, 4));
  const std::vector<Text> point_parts = split_by(t, ".");
  const Text g = point_parts.empty() ? Text() : point_parts.front();
  return concat_texts({number_to_text(text_to_number(g)), degree_mark, m, minute_mark, s, dms_tail});
}

DmsInput dms_input_parts(std::string_view value_text) {
  const std::vector<Text> parts = split_by(concat_texts({value_text, dms_input_filler}), "/");
  // The filler makes at least six parts.
  return {parts[0], parts[1], parts[2]};
}

}  // namespace kv
