// The arithmetic of the purlin-quantity program: typed texts in, quantities out.
#pragma once

#include <optional>
#include <string>

namespace purlin {

enum class Field { slope_length, spacing, slopes, building_length, height, width, lip, thickness };
enum class Fault { missing, not_a_number, not_positive, not_whole, too_large };

struct Problem {
  Field field;
  Fault fault;  // too_large: the result is beyond any roof; field is then its first input
  bool operator==(const Problem&) const = default;
};

// A quantity, or the first input that keeps it from being worked out.
struct Quantity {
  double value = 0;
  std::optional<Problem> problem;
};

// What the person typed, one text per input, lengths in metres, the section in millimetres.
struct Inputs {
  std::string slope_length, spacing, slopes, building_length;
  std::string height, width, lip, thickness;
};

struct Results {
  Quantity per_slope;     // purlins on one slope
  Quantity count;         // on the whole roof
  Quantity total_length;  // m
  Quantity unit_weight;   // kg/m, three decimals
  Quantity total_weight;  // kg, from the unit weight before its rounding
};

Results purlin_quantities(const Inputs& inputs);

}  // namespace purlin
