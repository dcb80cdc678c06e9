/*
 * Checks the member calculations, which take texts and return texts. calculate_member_weight
 * multiplies unit weight and surface by length, then prices the rounded weight per tonne.
 * calculate_member_length divides total weight by unit weight. calculate_price_per_tonne divides
 * total price by the weight in tonnes. The texts are read as leading numbers: trailing text is
 * ignored, and empty or non-numeric text counts as 0.
 */
#include "catalogue/member.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

struct WeightCase {
  const char* name;
  const char* unit_weight;
  const char* surface_per_metre;  // 编辑框8
  const char* length;
  const char* price_per_tonne;
  // Expected total weight (three decimals), total surface, and total price (two decimals).
  MemberWeightTexts expected;
};

// Worked examples and edge cases of "计算重量".
const WeightCase kWeightCases[] = {
    {"length 1", "9.30", "0.39", "1", "4200", {"9.3", "0.39", "39.06"}},
    {"length 6.5", "9.30", "0.39", "6.5", "4200", {"60.45", "2.535", "253.89"}},
    {"empty price", "9.30", "0.39", "6", "", {"55.8", "2.34", "0"}},
    {"leading space in unit weight", " 120.03", "1.5303", "2.5", "3850", {"300.075", "3.826", "1155.29"}},
    {"rail dimension text as surface",
     "5.03",
     "头宽:22 高度:50 底宽:44 腰厚:4.5",
     "12",
     "5000",
     {"60.36", "0", "301.8"}},
    {"1e-12 lifts the half", "1.005", "", "1", "1000", {"1.005", "0", "1.01"}},
    {"negative length", "9.3", "0.39", "-2", "4200", {"-18.6", "-0.78", "-78.12"}},
    {"all empty", "", "", "", "", {"0", "0", "0"}},
    {"zero length", "9.30", "0.39", "0", "4200", {"0", "0", "0"}},
    {"weight rounded for the box", "0.617", "", "1.2345", "1000", {"0.762", "0", "0.76"}},
    {"price uses the rounded weight", "1", "", "0.0006", "100000", {"0.001", "0", "0.1"}},
    {"trailing text ignored", "9.30kg", "0.39m2", "1m", "4200元", {"9.3", "0.39", "39.06"}},
};

TEST(MemberWeight, WorkedExamples) {
  for (const WeightCase& c : kWeightCases) {
    SCOPED_TRACE(c.name);
    const MemberWeightTexts got =
        calculate_member_weight(c.unit_weight, c.surface_per_metre, c.length, c.price_per_tonne);
    EXPECT_EQ(got.total_weight, c.expected.total_weight);
    EXPECT_EQ(got.total_surface, c.expected.total_surface);
    EXPECT_EQ(got.total_price, c.expected.total_price);
  }
}

// The surface is the per-metre value times the length: 0.39×6.5 = 2.535.
TEST(MemberWeight, SurfaceAlwaysStartsFromThePerMetreValue) {
  EXPECT_EQ(calculate_member_weight("9.30", "0.39", "1", "").total_surface, "0.39");
  EXPECT_EQ(calculate_member_weight("9.30", "0.39", "6.5", "").total_surface, "2.535");
}

struct QuotientCase {
  const char* name;
  const char* dividend;
  const char* divisor;
  const char* expected;
};

// "计算长度": 总重 / 单重.
const QuotientCase kLengthCases[] = {
    {"100 kg of 9.30", "100", "9.30", "10.753"},
    {"back from the weight", "60.45", "9.30", "6.5"},
    {"from a rounded weight", "0.762", "0.617", "1.235"},
    {"all empty", "", "", "-1.#IND"},
    {"empty unit weight", "100", "", "1.#INF"},
    {"negative weight, empty unit weight", "-100", "", "-1.#INF"},
    {"zero weight", "0", "9.3", "0"},
    {"an infinity read back", "1.#INF", "2", "0.5"},
};

TEST(MemberLength, WorkedExamples) {
  for (const QuotientCase& c : kLengthCases) {
    EXPECT_EQ(calculate_member_length(c.dividend, c.divisor), c.expected) << c.name;
  }
}

// "计算单价": 总价 / (总重 / 1000).
const QuotientCase kPriceCases[] = {
    {"500 for 120 kg", "500", "120", "4166.67"},
    {"back from the total", "253.89", "60.45", "4200"},
    {"all empty", "", "", "-1.#IND"},
    {"empty weight", "500", "", "1.#INF"},
    {"negative price, empty weight", "-500", "", "-1.#INF"},
    {"zero price", "0", "120", "0"},
    {"negative zero is 0", "-0", "120", "0"},
};

TEST(MemberPrice, WorkedExamples) {
  for (const QuotientCase& c : kPriceCases) {
    EXPECT_EQ(calculate_price_per_tonne(c.dividend, c.divisor), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace kv
