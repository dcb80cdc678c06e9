/*
 * Checks the section formulas through their public functions. A typed spec goes through
 * pad_spec_text first, as the page does before calculating. The padded text then goes to
 * section_result_texts for the display texts, or to section_weight_and_area for the rounded
 * numbers. The tests pin the exact texts for worked and malformed specs, which codes are accepted,
 * and the padding rule itself.
 */
#include "calculator/formulas.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// One section code, the spec as typed before padding, and the weight and area texts expected for
// it.
struct SectionCase {
  const char* code;
  const char* spec;
  const char* weight;
  const char* area;
};

// As the page shows them after "计算".
const SectionCase worked_results[] = {
    {"H", "500X200X6X8X1000", "47.916", "1.788"},
    {"I", "800X400X200X8X10X6000", "407.153", "11.909"},
    {"B", "10X1500X6000", "706.5", "18.15"},
    {"X", "400X300X10X12X6000", "693.312", "8.16"},
    {"O", "219X6X6000", "189.009", "4.126"},
    {"D", "20X6000", "14.789", "0.377"},
    {"L", "160X60X20X2.5X6000", "37.68", "3.84"},
    {"W", "2000X1000X100X100X4", "4.932", "0.628"},
    {"H", "", "0", "0"},
    {"H", "500X200", "0.007", "0.002"},
    {"H", "500X200X", "0.003", "0.002"},  // the trailing X makes the web 0 thick
    {"D", "20", "0.002", "0"},
    {"W", "2000X1000X0X100X4", "1.#INF", "1.#INF"},
    {"W", "0X1000X0X100X4", "-1.#IND", "-1.#IND"},  // 0 / 0 spacing count
    {"H", "10X1X6X8X1000", "-0.157", "0.012"},      // a web lower than both flanges is not trapped
    {"D", "1.2.3X1000", "0.009", "0.004"},          // 1.2.3 reads as 1.2
    {"H", "500X.X6X8X1000", "22.796", "0.988"},     // "." reads as 0
    {"B", "10XX6000", "0", "0.12"},                 // an empty part reads as 0
};

TEST(SectionFormulas, WorkedResultsShowAsThePageShowsThem) {
  for (const auto& c : worked_results) {
    SCOPED_TRACE(std::string(c.code) + " " + c.spec);
    const auto texts = section_result_texts(c.code, pad_spec_text(c.spec));
    ASSERT_TRUE(texts.has_value());
    EXPECT_EQ(texts->weight, c.weight);
    EXPECT_EQ(texts->area, c.area);
  }
}

// weight_kg must equal 47.9164 rounded to three places, 47.916, exactly as a double, so the number
// is rounded before it is turned into text.
TEST(SectionFormulas, ResultsAreRoundedToThreeDecimals) {
  const auto r = section_weight_and_area("H", pad_spec_text("500X200X6X8X1000"));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->weight_kg, round_half_away(47.9164, 3));
  EXPECT_EQ(r->area_m2, round_half_away(1.788, 3));
}

// Codes match exactly. A lower-case letter, a blank on either side, a longer code or a non-ASCII
// character gives no result from any of the three functions.
TEST(SectionFormulas, OnlyTheEightExactCodesHaveFormulas) {
  for (const char* code : {"H", "I", "B", "X", "O", "D", "L", "W"}) {
    EXPECT_TRUE(is_section_code(code)) << code;
    EXPECT_TRUE(section_weight_and_area(code, pad_spec_text("10X10X1X1X100")).has_value()) << code;
  }
  for (const char* code : {"", "h", "w", "HB", "H ", " H", "[]", "Z", "工"}) {
    EXPECT_FALSE(is_section_code(code)) << code;
    EXPECT_FALSE(section_weight_and_area(code, pad_spec_text("500X200X6X8X1000")).has_value()) << code;
    EXPECT_FALSE(section_result_texts(code, pad_spec_text("500X200X6X8X1000")).has_value()) << code;
  }
}

// Six X1 items are appended to whatever was typed, so the empty item after a trailing X stays
// empty and reads as 0. Only the empty spec becomes seven 1s.
TEST(SectionFormulas, PaddingMakesMissingNumbersOne) {
  EXPECT_EQ(pad_spec_text(""), "1X1X1X1X1X1X1");
  EXPECT_EQ(pad_spec_text("500"), "500X1X1X1X1X1X1");
  EXPECT_EQ(pad_spec_text("500X200X"), "500X200XX1X1X1X1X1X1");
  EXPECT_EQ(pad_spec_text("X"), "XX1X1X1X1X1X1");
  for (const char* spec : {"", "1", "X", "XXXX", "1X2X3X4X5X6X7X8"}) {
    // Whatever is typed here, the padded text splits into at least seven items.
    EXPECT_GE(split_by(pad_spec_text(spec), "X").size(), 7u) << spec;
  }
}

TEST(SectionFormulas, PaddedAndTypedOnesGiveTheSameResult) {
  const auto short_spec = section_result_texts("I", pad_spec_text("800X400"));
  const auto full_spec = section_result_texts("I", pad_spec_text("800X400X1X1X1X1"));
  ASSERT_TRUE(short_spec && full_spec);
  EXPECT_EQ(short_spec->weight, full_spec->weight);
  EXPECT_EQ(short_spec->area, full_spec->area);
}

// D reads only its first two items, so the five extra 99s leave the 20X6000 result unchanged.
TEST(SectionFormulas, NumbersBeyondTheCodesItemsAreIgnored) {
  const auto typed = section_result_texts("D", pad_spec_text("20X6000X99X99X99X99X99"));
  ASSERT_TRUE(typed.has_value());
  EXPECT_EQ(typed->weight, "14.789");
  EXPECT_EQ(typed->area, "0.377");
}

}  // namespace
}  // namespace kv
