/*
 * Checks purlin_quantities, which turns eight text inputs into five Quantity results, each holding
 * either a value or a Problem that names a field and a fault. The first test traces whole roofs to
 * exact figures. The second requires the unit weight to equal the calculator's
 * section_weight_and_area figure for the same section. The third checks which input each result
 * blames. roof() varies only the four roof fields and always uses the section 160, 60, 20, 2.5.
 */
#include <gtest/gtest.h>

#include "app/purlin/quantities.h"
#include "calculator/formulas.h"

namespace purlin {
namespace {

// Unreadable or oversized slope text is blamed on this field in the cases below.
constexpr Field first = Field::slope_length;

Inputs roof(const std::string& slope, const std::string& spacing, const std::string& slopes,
            const std::string& building) {
  return {slope, spacing, slopes, building, "160", "60", "20", "2.5"};
}

TEST(PurlinQuantities, CountLengthAndWeightOfARoof) {
  struct Case {
    Inputs in;
    double per_slope, count, length, unit_weight, weight;
  };
  // Per slope is the slope over the spacing, rounded up, plus one: 9 / 1.5 = 6 gives 7, and 10 /
  // 1.5 = 6.67 gives 8. Count multiplies by slopes (7 * 2 = 14), length by building length (14 *
  // 60 = 840), and weight by unit weight (840 * 6.28 = 5275.2). The padded " 1 " and "+2" read as
  // 1 and 2.
  const Case cases[] = {
      // C160x60x20x2.5: (160 + 2*60 + 2*20) * 2.5 * 7.85 / 1000 = 6.28 kg/m.
      {roof("9", "1.5", "2", "60"), 7, 14, 840, 6.28, 5275.2},
      {roof("10", "1.5", "1", "30"), 8, 8, 240, 6.28, 1507.2},
      // A spacing that divides the slope exactly gains no purlin from binary rounding.
      {roof("3", "0.3", "2", "6"), 11, 22, 132, 6.28, 828.96},
      {roof("0.7", "0.1", "1", "1"), 8, 8, 8, 6.28, 50.24},
      {roof(" 1 ", "+2", "4", "0.5"), 2, 8, 4, 6.28, 25.12},
      {{"6", "1.2", "2", "48", "200", "70", "20", "3"}, 6, 12, 576, 8.949, 5154.624},
      // C120x50x20x2.2 weighs 4.4902 kg/m, shown as 4.490: the total takes the whole figure (958.62 from the shown
      // one).
      {{"6", "1.5", "1", "42.7", "120", "50", "20", "2.2"}, 5, 5, 213.5, 4.49, 958.6577},
  };
  for (const Case& c : cases) {
    const Results r = purlin_quantities(c.in);
    SCOPED_TRACE(c.in.slope_length + " / " + c.in.spacing);
    // Every result of a good roof must carry no problem before its value is checked.
    for (const Quantity* q : {&r.per_slope, &r.count, &r.total_length, &r.unit_weight, &r.total_weight}) {
      EXPECT_FALSE(q->problem);
    }
    // Counts must match exactly. Lengths may differ by a few ulps and the weight by 1e-9, because
    // figures such as 5275.2 are not exact in binary.
    EXPECT_EQ(r.per_slope.value, c.per_slope);
    EXPECT_EQ(r.count.value, c.count);
    EXPECT_DOUBLE_EQ(r.total_length.value, c.length);
    EXPECT_DOUBLE_EQ(r.unit_weight.value, c.unit_weight);
    EXPECT_NEAR(r.total_weight.value, c.weight, 1e-9);
  }
}

TEST(PurlinQuantities, UnitWeightIsTheCalculatorsLippedChannelPerMetre) {
  const char* sections[][4] = {{"160", "60", "20", "2.5"},  {"120", "50", "20", "2"},   {"250", "75", "20", "3"},
                               {"300", "80", "25", "2.75"}, {"140", "50", "20", "2.2"}, {"1", "1", "1", "0.05"}};
  for (const auto& s : sections) {
    const Results r = purlin_quantities({"1", "1", "1", "1", s[0], s[1], s[2], s[3]});
    // Builds the calculator's X-separated spec from the same four strings with 1000 appended, so
    // both routes read identical text.
    const std::string spec = std::string(s[0]) + "X" + s[1] + "X" + s[2] + "X" + s[3] + "X1000";
    const auto calculator = kv::section_weight_and_area("L", kv::pad_spec_text(spec));
    ASSERT_TRUE(calculator);
    // Exact equality: the purlin figure must match the calculator's weight_kg bit for bit,
    // rounding included.
    EXPECT_EQ(r.unit_weight.value, calculator->weight_kg) << spec;
  }
}

TEST(PurlinQuantities, AMissingOrUnusableInputNamesItselfInTheResultsThatNeedIt) {
  struct Case {
    Inputs in;
    std::optional<Problem> per_slope, count, length, unit_weight, weight;
  };
  const Problem no_slope{Field::slope_length, Fault::missing};
  // Each result names the first failing input among those it depends on. Unit weight reads only
  // the section, so an empty Inputs blames height there and slope_length everywhere else. A
  // fractional slopes value leaves per_slope valid but spoils count, length and weight. An empty
  // lip spoils only unit weight and weight. "9m" and "inf" are not_a_number, and 1e300 over 1e-10
  // is too_large, blamed on slope_length even for per_slope.
  const Case cases[] = {
      {{}, no_slope, no_slope, no_slope, Problem{Field::height, Fault::missing}, no_slope},
      {roof("9", "0", "2", "60"), Problem{Field::spacing, Fault::not_positive},
       Problem{Field::spacing, Fault::not_positive}, Problem{Field::spacing, Fault::not_positive}, std::nullopt,
       Problem{Field::spacing, Fault::not_positive}},
      {roof("9", "1.5", "1.5", "60"), std::nullopt, Problem{Field::slopes, Fault::not_whole},
       Problem{Field::slopes, Fault::not_whole}, std::nullopt, Problem{Field::slopes, Fault::not_whole}},
      {roof("9", "1.5", "2", "-60"), std::nullopt, std::nullopt, Problem{Field::building_length, Fault::not_positive},
       std::nullopt, Problem{Field::building_length, Fault::not_positive}},
      {roof("9m", "1.5", "2", "60"), Problem{first, Fault::not_a_number}, Problem{first, Fault::not_a_number},
       Problem{first, Fault::not_a_number}, std::nullopt, Problem{first, Fault::not_a_number}},
      {roof("inf", "1.5", "2", "60"), Problem{first, Fault::not_a_number}, Problem{first, Fault::not_a_number},
       Problem{first, Fault::not_a_number}, std::nullopt, Problem{first, Fault::not_a_number}},
      {{"9", "1.5", "2", "60", "160", "60", "", "2.5"},
       std::nullopt,
       std::nullopt,
       std::nullopt,
       Problem{Field::lip, Fault::missing},
       Problem{Field::lip, Fault::missing}},
      {roof("1e300", "1e-10", "2", "60"), Problem{first, Fault::too_large}, Problem{first, Fault::too_large},
       Problem{first, Fault::too_large}, std::nullopt, Problem{first, Fault::too_large}},
  };
  for (const Case& c : cases) {
    const Results r = purlin_quantities(c.in);
    SCOPED_TRACE(c.in.slope_length + " / " + c.in.spacing + " / " + c.in.slopes + " / " + c.in.building_length);
    EXPECT_EQ(r.per_slope.problem, c.per_slope);
    EXPECT_EQ(r.count.problem, c.count);
    EXPECT_EQ(r.total_length.problem, c.length);
    EXPECT_EQ(r.unit_weight.problem, c.unit_weight);
    EXPECT_EQ(r.total_weight.problem, c.weight);
  }
}

}  // namespace
}  // namespace purlin
