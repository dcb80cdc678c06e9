// Weight and surface area of a steel member from its section code and dimension text.
#pragma once

#include <optional>
#include <string_view>

#include "platform/text.h"

namespace kv {

// Both values already rounded half away from zero to 3 decimals.
struct SectionResult {
  double weight_kg;
  double area_m2;
};

// The two texts that the page shows for a SectionResult.
struct SectionTexts {
  Text weight;
  Text area;
};

// Every number missing at the end of a SpecText reads as 1 once padded;
// an empty part ("XX", a trailing "X") still reads as 0.
Text pad_spec_text(std::string_view spec);

// The eight codes with a formula: H I B X O D L W, compared exactly ("h" is none of them).
bool is_section_code(std::string_view code);

// None for a code without a formula. `padded` is a pad_spec_text result; should a
// caller pass fewer than six parts, each missing item reads as 1, as padding would make it.
std::optional<SectionResult> section_weight_and_area(std::string_view code, std::string_view padded);

// number_to_text of both values: 706.5, 0, 1.#INF, -1.#IND.
SectionTexts section_result_texts(const SectionResult& result);
std::optional<SectionTexts> section_result_texts(std::string_view code, std::string_view padded);

}  // namespace kv
