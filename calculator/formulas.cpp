/*
 * Turns a section code and its padded dimension text into a steel member's weight and surface
 * area. Items splits the padded text at "X" into numbered items, and each per-code formula reads
 * those items by position. section_weight_and_area picks the formula by the code's one letter and
 * rounds both results to 3 decimals. section_result_texts then turns the pair into display texts.
 * pad_spec_text supplies trailing ones for any dimension the user left out.
 */
#include "calculator/formulas.h"

#include <cmath>
#include <vector>

namespace kv {

namespace {

// One letter per formula. is_section_code accepts only a one-character code found here, so the
// switch below always meets a matching case.
constexpr std::string_view section_codes = "HIBXODLW";

// Item k counted from 1, as the user types them.
class Items {
 public:
  explicit Items(std::string_view padded) {
    for (const Text& part : split_by(padded, "X")) values_.push_back(text_to_number(part));
  }
  // Past the last part an item reads as 1.0, the same value padding would supply. Counting starts
  // at 1, so item(1) is values_[0].
  double operator()(std::size_t k) const { return k <= values_.size() ? values_[k - 1] : 1.0; }

 private:
  std::vector<double> values_;
};

double square(double x) { return std::pow(x, 2.0); }

// Every formula keeps the grouping and left-to-right order of its written form:
// results are specified to the last digit.
SectionResult h_section(const Items& item) {
  // Example with "200X100X6X8X1000" padded, so h=200, b=100, s=6, t=8, L=1000. Weight is
  // (1000*184*6 + 1000*100*8*2) * 7.85 / 1000000 = 21.2264. Area is (368000 + 400000 + 32000 -
  // 12000) / 1000000 = 0.788. After rounding these give 21.226 and 0.788.
  const double h = item(1), b = item(2), s = item(3), t = item(4), L = item(5);
  const double weight = ((((L * (h - t * 2)) * s) + (((L * b) * t) * 2)) * 7.85) / 1000000;
  const double area = ((((L * (h - t * 2)) * 2) + ((L * b) * 4) + ((L * t) * 4)) - ((L * s) * 2)) / 1000000;
  return {weight, area};
}

SectionResult tapered_h_section(const Items& item) {
  const double h1 = item(1), h2 = item(2), b = item(3), s = item(4), t = item(5), L = item(6);
  const double Ls = std::sqrt(square(L) + square(h1 - h2));  // the sloped flange
  // The web uses the mean of the two inner heights: L times ((h1 - 2t) + (h2 - 2t)), halved, then
  // times s. The straight flange takes L and the sloped one Ls.
  const double weight =
      (((((L * (((h1 - t * 2) + h2) - t * 2)) / 2) * s) + ((L * b) * t) + ((Ls * b) * t)) * 7.85) / 1000000;
  const double area =
      ((L * (((h1 - t * 2) + h2) - t * 2)) + ((L * (b + t)) * 2) - (L * s) + ((Ls * (b + t)) * 2) - (Ls * s)) / 1000000;
  return {weight, area};
}

SectionResult plate(const Items& item) {
  const double b = item(1), h = item(2), L = item(3);
  const double weight = (((L * h) * b) * 7.85) / 1000000;
  const double area = (((L * h) * 2) + (((L + h) * b) * 2)) / 1000000;
  return {weight, area};
}

SectionResult box_section(const Items& item) {
  const double h = item(1), b = item(2), t1 = item(3), t2 = item(4), L = item(5);
  // 15.7 is twice 7.85, so each product here is counted twice: h by t1, and the inner width b -
  // 2*t1 by t2.
  const double weight = ((((L * h) * t1) + ((L * (b - t1 * 2)) * t2)) * 15.7) / 1000000;
  const double area = (((L * h) * 2) + ((L * (b - t1 * 2)) * 2)) / 1000000;
  return {weight, area};
}

SectionResult pipe(const Items& item) {
  const double d = item(1), t = item(2), L = item(3);
  // Outer circle minus inner circle, both with 3.14, over the length L.
  const double weight = ((L * ((square(d / 2) * 3.14) - (square(d / 2 - t) * 3.14))) * 7.85) / 1000000;
  const double area = ((L * d) * 6.28) / 2000000;
  return {weight, area};
}

SectionResult round_bar(const Items& item) {
  const double d = item(1), L = item(2);
  const double weight = ((L * square(d / 2)) * 24.649) / 1000000;
  const double area = ((L * d) * 6.28) / 2000000;
  return {weight, area};
}

SectionResult lipped_channel(const Items& item) {
  const double h = item(1), b = item(2), e = item(3), t = item(4), L = item(5);
  const double weight = (((L * ((h + b * 2) + e * 2)) * t) * 7.85) / 1000000;
  const double area = ((L * ((h + b * 2) + e * 2)) * 2) / 1000000;
  return {weight, area};
}

SectionResult wire_mesh(const Items& item) {
  const double L = item(1), b = item(2), n1 = item(3), n2 = item(4), d = item(5);
  // Whole millimetres of wire each way; a spacing of 0 is not trapped and gives infinity.
  const double N1 = round_half_away((L / n1) * L, 0);
  const double N2 = round_half_away((b / n2) * b, 0);
  const double weight = (((((((N1 + N2) * d) * 7.85) / 2) * d) / 2) * 3.14159) / 1000000;
  const double area = (((N1 + N2) * d) * 3.14159) / 1000000;
  return {weight, area};
}

}  // namespace

Text pad_spec_text(std::string_view spec) {
  // An empty SpecText gives seven ones, not "X1X1…", whose empty first part would read as 0.
  // Otherwise six items are appended, so "200X100" becomes "200X100X1X1X1X1X1X1".
  if (spec.empty()) return "1X1X1X1X1X1X1";
  return concat_texts({spec, "X1X1X1X1X1X1"});
}

bool is_section_code(std::string_view code) {
  return code.size() == 1 && section_codes.find(code[0]) != std::string_view::npos;
}

std::optional<SectionResult> section_weight_and_area(std::string_view code, std::string_view padded) {
  if (!is_section_code(code)) return std::nullopt;
  const Items items(padded);
  SectionResult raw{};
  switch (code[0]) {
    case 'H': raw = h_section(items); break;
    case 'I': raw = tapered_h_section(items); break;
    case 'B': raw = plate(items); break;
    case 'X': raw = box_section(items); break;
    case 'O': raw = pipe(items); break;
    case 'D': raw = round_bar(items); break;
    case 'L': raw = lipped_channel(items); break;
    case 'W': raw = wire_mesh(items); break;
  }
  // Rounding half away from zero to 3 decimals happens here, once, for every formula.
  return SectionResult{round_half_away(raw.weight_kg, 3), round_half_away(raw.area_m2, 3)};
}

SectionTexts section_result_texts(const SectionResult& result) {
  return {number_to_text(result.weight_kg), number_to_text(result.area_m2)};
}

// Gives nothing for a code without a formula, such as "" in expression entry. The page then leaves
// its displays as they were.
std::optional<SectionTexts> section_result_texts(std::string_view code, std::string_view padded) {
  const auto result = section_weight_and_area(code, padded);
  if (!result) return std::nullopt;
  return section_result_texts(*result);
}

}  // namespace kv
