/*
 * Does the bolt length arithmetic on text. Input texts come from the size tables and the washer
 * count from kind and head type. bolt_theoretical_length and bolt_order_length_text then turn
 * these into the two result texts.
 */
#include "fabrication/bolts.h"

namespace kv {

std::span<const BoltSize> bolt_sizes(BoltKind kind) {
  if (kind == BoltKind::ordinary) return ordinary_bolt_sizes;
  return high_strength_bolt_sizes;
}

std::optional<BoltInputTexts> bolt_input_texts(BoltKind kind, int item) {
  const std::span<const BoltSize> sizes = bolt_sizes(kind);
  if (item == 0) return BoltInputTexts{};
  if (item < 1 || item > static_cast<int>(sizes.size())) return std::nullopt;
  const BoltSize& row = sizes[item - 1];
  // Plates is set to "0", so a chosen size can be calculated before the plate thickness is typed.
  return BoltInputTexts{Text(row.pitch), Text(row.nut), Text(row.washer), "0"};
}

int bolt_washer_count(BoltKind kind, bool hex_head_checked, bool torshear_checked) {
  int washers = 1;
  if (kind == BoltKind::ordinary) return washers;
  if (hex_head_checked) washers = 2;
  if (torshear_checked) washers = 1;
  return washers;
}

double bolt_theoretical_length(double pitch, double nut, double washer, double plates, int washers) {
  // Ordinary M20 with 20 mm of plates: 7.5 + 18 + 3.3 + 20 = 48.8, rounded to 49.
  const double x = washers == 2 ? ((pitch * 3 + nut) + washer * 2) + plates : ((pitch * 3 + nut) + washer) + plates;
  return round_half_away(x, 0);
}

// A last digit of 1-4 goes up to the next 5 and 6-9 to the next 10, while 0 and 5 stay: 49 gives
// 40 + 10 = 50, and 43 gives 45.
Text bolt_order_length_text(std::string_view theoretical) {
  const double r = text_to_number(right_bytes(theoretical, 1));
  const double s = text_to_number(theoretical) - r;
  if (!decimal_less(r, 1) && !decimal_greater(r, 4)) return number_to_text(s + 5);
  if (!decimal_less(r, 6)) return number_to_text(s + 10);
  return Text(theoretical);
}

std::optional<BoltLengthTexts> bolt_length_texts(const BoltInputTexts& inputs, int washers) {
  if (inputs.plates.empty()) return std::nullopt;
  Text theoretical =
      number_to_text(bolt_theoretical_length(text_to_number(inputs.pitch), text_to_number(inputs.nut),
                                             text_to_number(inputs.washer), text_to_number(inputs.plates), washers));
  Text order = bolt_order_length_text(theoretical);
  return BoltLengthTexts{std::move(theoretical), std::move(order)};
}

}  // namespace kv
