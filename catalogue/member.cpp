/*
 * Turns page box texts into result texts: total weight, surface and price from a member's unit
 * values, or its length or price per tonne solved back. Nothing is kept between calls.
 */
#include "catalogue/member.h"

namespace kv {

MemberWeightTexts calculate_member_weight(std::string_view unit_weight, std::string_view surface_per_metre,
                                          std::string_view length, std::string_view price_per_tonne) {
  MemberWeightTexts out;
  out.total_weight = number_to_text(round_half_away(text_to_number(unit_weight) * text_to_number(length), 3));
  out.total_surface = number_to_text(round_half_away(text_to_number(surface_per_metre) * text_to_number(length), 3));
  // The price reads the total weight back from its box: the rounded, shown value.
  const double product = text_to_number(out.total_weight) * text_to_number(price_per_tonne);
  // Price per tonne times kilograms, over 1000, rounded to 2 places: 63 kg at 4000 gives 252.
  out.total_price = number_to_text(round_half_away(product / 1000, 2));
  return out;
}

Text calculate_member_length(std::string_view total_weight, std::string_view unit_weight) {
  return number_to_text(round_half_away(text_to_number(total_weight) / text_to_number(unit_weight), 3));
}

Text calculate_price_per_tonne(std::string_view total_price, std::string_view total_weight) {
  // Kilograms to tonnes, so 252 over 63 kg gives back 4000.
  const double tonnes = text_to_number(total_weight) / 1000;
  return number_to_text(round_half_away(text_to_number(total_price) / tonnes, 2));
}

}  // namespace kv
