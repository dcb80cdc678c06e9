#include "app/purlin/quantities.h"

#include <charconv>
#include <cmath>

namespace purlin {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A positive number typed in full; a trailing unit or a second number is not a number.
Quantity read(const std::string& text, Field field) {
  std::size_t first = 0, last = text.size();
  while (first < last && is_blank(text[first])) ++first;
  while (last > first && is_blank(text[last - 1])) --last;
  if (first == last) return {0, Problem{field, Fault::missing}};
  const char* begin = text.data() + first;
  if (*begin == '+') ++begin;
  double value = 0;
  const auto [end, error] = std::from_chars(begin, text.data() + last, value);
  if (error != std::errc() || end != text.data() + last || !std::isfinite(value)) {
    return {0, Problem{field, Fault::not_a_number}};
  }
  if (!(value > 0)) return {0, Problem{field, Fault::not_positive}};
  return {value, std::nullopt};
}

// Beyond this a count or a length is no longer a whole number a double holds, nor one a person means.
constexpr double largest = 1e15;

// The first problem among the parts, else the value.
template <typename... Parts>
Quantity combine(double value, Field first_input, const Parts&... parts) {
  std::optional<Problem> problem;
  ((problem = problem ? problem : parts.problem), ...);
  if (problem) return {0, problem};
  if (!(std::fabs(value) < largest)) return {0, Problem{first_input, Fault::too_large}};
  return {value, std::nullopt};
}

// A spacing that divides the slope exactly must not gain a purlin from rounding (3 / 0.3).
double divisions(double length, double spacing) {
  const double q = length / spacing;
  const double nearest = std::round(q);
  return std::fabs(q - nearest) <= 1e-9 * nearest ? nearest : std::ceil(q);
}

// Three decimals, half away from zero, with the calculator's nudge for halves that binary misses.
double three_decimals(double x) {
  const double m = std::fabs(x) * 1000 + 1e-12;
  const double whole = std::floor(m);
  return std::copysign((m - whole >= 0.5 ? whole + 1 : whole) / 1000, x);
}

}  // namespace

Results purlin_quantities(const Inputs& in) {
  const Quantity slope = read(in.slope_length, Field::slope_length);
  const Quantity spacing = read(in.spacing, Field::spacing);
  Quantity slopes = read(in.slopes, Field::slopes);
  if (!slopes.problem && slopes.value != std::floor(slopes.value))
    slopes = {0, Problem{Field::slopes, Fault::not_whole}};
  const Quantity building = read(in.building_length, Field::building_length);
  const Quantity h = read(in.height, Field::height), b = read(in.width, Field::width);
  const Quantity c = read(in.lip, Field::lip), t = read(in.thickness, Field::thickness);

  Results r;
  r.per_slope = combine(divisions(slope.value, spacing.value) + 1, Field::slope_length, slope, spacing);
  r.count = combine(r.per_slope.value * slopes.value, Field::slope_length, r.per_slope, slopes);
  r.total_length = combine(r.count.value * building.value, Field::slope_length, r.count, building);
  // The calculator's lipped-channel weight (code "L") for a length of 1000 mm, rounded as it shows it.
  const double kg_per_m = (((1000 * ((h.value + b.value * 2) + c.value * 2)) * t.value) * 7.85) / 1000000;
  r.unit_weight = combine(three_decimals(kg_per_m), Field::height, h, b, c, t);
  // The rounding is only for showing: the total keeps the decimals it drops.
  r.total_weight = combine(kg_per_m * r.total_length.value, Field::slope_length, r.total_length, r.unit_weight);
  return r;
}

}  // namespace purlin
