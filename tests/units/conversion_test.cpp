/*
 * Tests conversion_rows, which takes a quantity index, a from-unit index and the raw value-box
 * text and returns one formatted row per unit of that quantity. It also tests the
 * degrees-minutes-seconds helpers used by the angle quantity. The worked examples come from an
 * include file that the page test reads as well. Other cases cover unit counts, invalid indices,
 * parsing of the leading number, infinities and the exact label text the grid shows.
 */
#include "units/conversion.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>

#include "units/unit_lists.h"

namespace kv {
namespace {

struct Example {
  int quantity;
  int from_unit;
  const char* value_text;
  int row;
  const char* expected;
};

// The included file supplies brace initializers in the field order of Example: quantity, from
// unit, value text, row, expected text.
const Example worked_examples[] = {
#include "conversion_examples.inc"
};

TEST(ConversionRows, ShowEveryWorkedExampleExactly) {
  for (const Example& e : worked_examples) {
    const std::vector<Text> got = conversion_rows(e.quantity, e.from_unit, e.value_text);
    // An assertion here stops the loop before got is indexed past its end.
    ASSERT_LT(e.row, static_cast<int>(got.size()));
    EXPECT_EQ(got[e.row], e.expected) << "quantity " << e.quantity << ", from " << e.from_unit << ", value \""
                                      << e.value_text << "\", row " << e.row;
  }
}

TEST(ConversionRows, HaveOneRowPerUnitFromEveryUnit) {
  // One count per quantity, 15 in all. The unit list, conversion_unit_count and the rows from
  // every from-unit must all agree; for example, length (0) has 18 units, so every length result
  // has 18 rows.
  const int counts[] = {18, 14, 17, 14, 5, 9, 8, 17, 9, 12, 12, 9, 12, 6, 11};
  for (int q = 0; q < conversion_quantity_count; ++q) {
    EXPECT_EQ(conversion_unit_count(q), counts[q]) << q;
    EXPECT_EQ(static_cast<int>(unit_list_items(q).size()), counts[q]) << q;
    for (int a = 0; a < counts[q]; ++a) {
      EXPECT_EQ(static_cast<int>(conversion_rows(q, a, "1").size()), counts[q]) << q << " from " << a;
    }
  }
}

TEST(ConversionRows, AreEmptyWithoutAValidQuantityOrFromUnit) {
  EXPECT_EQ(conversion_unit_count(-1), 0);
  // 15 is one past the last quantity index.
  EXPECT_EQ(conversion_unit_count(15), 0);
  EXPECT_TRUE(conversion_rows(-1, 0, "1").empty());
  EXPECT_TRUE(conversion_rows(15, 0, "1").empty());
  EXPECT_TRUE(conversion_rows(0, -1, "1").empty());
  // Length has 18 units, so from-unit 18 is out of range.
  EXPECT_TRUE(conversion_rows(0, 18, "1").empty());
  // Quantity 13 has 6 units, so index 6 is out of range.
  EXPECT_TRUE(conversion_rows(13, 6, "1").empty());
  // Quantity 11 has 9 units, so from-unit 9 gives no rows even with slash-separated text.
  EXPECT_TRUE(conversion_rows(11, 9, "105/47/24").empty());
}

TEST(ConversionRows, ReadOnlyTheLeadingNumberOfTheValueText) {
  struct Case {
    const char* value_text;
    const char* metres;  // row 1 when the value is in kilometres
  };
  // Empty or non-numeric text reads as 0, trailing junk is ignored, leading spaces are skipped,
  // and full-width digits and signs read as ASCII. "1d3" reads as 1000 km, which gives 1000000 m.
  const Case cases[] = {
      {"", "0 米(m)"},
      {"abc", "0 米(m)"},
      {"12abc", "12000 米(m)"},
      {" 7", "7000 米(m)"},
      {"１２", "12000 米(m)"},
      {"1d3", "1000000 米(m)"},
      {"2.", "2000 米(m)"},
      {"2.5", "2500 米(m)"},
      {"－３", "-3000 米(m)"},
      {"\xA1\xA1"
       "4",
       "4000 米(m)"},  // after an ideographic space
  };
  // Quantity 0, unit 0 is kilometres and row 1 is metres, so every value shows multiplied by 1000.
  for (const Case& c : cases) { EXPECT_EQ(conversion_rows(0, 0, c.value_text)[1], c.metres) << c.value_text; }
}

TEST(ConversionRows, ShowZeroInEveryProductRowForAnEmptyValueBox) {
  for (int q = 0; q < conversion_quantity_count; ++q) {
    if (q == 4 || q == 13) continue;  // temperature adds offsets, fuel economy divides by X
    for (int a = 0; a < conversion_unit_count(q); ++a) {
      const std::vector<Text> empty = conversion_rows(q, a, "");
      // An empty box and a box with no number must give identical rows.
      EXPECT_EQ(empty, conversion_rows(q, a, "abc")) << q << " from " << a;
      for (int b = 0; b < static_cast<int>(empty.size()); ++b) {
        if (q == angle_quantity && b == dms_unit) continue;
        const Text& row = empty[b];
        ASSERT_FALSE(row.empty());
        EXPECT_EQ(row[0], '0') << q << " from " << a << " row " << b;
        // The character after the leading '0' must not continue a number, so a row such as "0.5"
        // or "05" fails; only an exact zero followed by its label passes.
        EXPECT_TRUE(row.size() == 1 ||
                    !(std::isdigit(static_cast<unsigned char>(row[1])) || row[1] == '.' || row[1] == 'e'))
            << q << " from " << a << " row " << b;
      }
    }
  }
}

// Km/l to l/100km divides by the value, so 0 and empty text give 1.#INF, and -0 gives -1.#INF
// because the sign of zero carries through. From unit 5 with an empty box, the rows that divide
// become infinite while row 5 itself stays 0.
TEST(ConversionRows, DivideByZeroIntoAnInfinity) {
  EXPECT_EQ(conversion_rows(13, 0, "0")[5], "1.#INF 升/100千米(l/100km)");
  EXPECT_EQ(conversion_rows(13, 0, "")[5], "1.#INF 升/100千米(l/100km)");
  EXPECT_EQ(conversion_rows(13, 0, "-0")[5], "-1.#INF 升/100千米(l/100km)");
  const std::vector<Text> from_consumption = conversion_rows(13, 5, "");
  EXPECT_EQ(from_consumption[0], "1.#INF 千米/升(km/l)");
  EXPECT_EQ(from_consumption[4], "1.#INF 英里/加仑(mi/gal(UK))");
  EXPECT_EQ(from_consumption[5], "0 升/100千米(l/100km)");
}

// The product of value and factor overflows the double range before the division, so these rows
// show 1.#INF.
TEST(ConversionRows, OverflowTheProductBeforeDividing) {
  EXPECT_EQ(conversion_rows(1, 3, "1.5e306")[13], "1.#INF 平方英寸(sq.in)");
  EXPECT_EQ(conversion_rows(3, 5, "1e303")[3], "1.#INF 立方毫米(mm3)");
  // -1e300 km is -1e312 nm, which is past the lowest double, so the row shows -1.#INF.
  EXPECT_EQ(conversion_rows(0, 0, "-1e300")[6], "-1.#INF 纳米(nm)");
}

TEST(ConversionRows, WriteLabelsAsTheGridShowsThem) {
  // Pressure and force labels after row 0 have no leading space; the brackets of 帕斯卡 and 巴
  // open full-width.
  EXPECT_EQ(conversion_rows(7, 0, "2")[0], "2 帕斯卡\xA3\xA8Pa)");
  EXPECT_EQ(conversion_rows(7, 0, "2")[2], "0.002千帕(KPa)");
  EXPECT_EQ(conversion_rows(8, 0, "2")[1], "0.002千牛(KN)");
  EXPECT_EQ(conversion_rows(11, 3, "1")[3], "1 度(\xA1\xE3)");
  EXPECT_EQ(conversion_rows(5, 0, "0")[8], "0 微毫(us)");
  // The label's missing closing bracket is the text the grid shows.
  EXPECT_EQ(conversion_rows(4, 0, "0")[4], "0 列氏度(°Ré");
  EXPECT_EQ(conversion_rows(9, 0, "0")[1], "0 千焦耳(KJ)");
}

TEST(ConversionRows, ConvertTheMileUnitOfSpeedAsMilesPerHour) {
  EXPECT_EQ(unit_list_items(6)[5], "英里/时(mi/h)");
  const std::vector<Text> from_mph = conversion_rows(6, 5, "1");
  EXPECT_EQ(from_mph[0], "0.44704 米/秒(m/s)");
  EXPECT_EQ(from_mph[2], "1.609343998713 千米/时(km/h)");
  EXPECT_EQ(from_mph[4], "17.6 英寸/秒(in/s)");
  EXPECT_EQ(from_mph[5], "1 英里/时(mi/h)");
  // Small results print with a signed three-digit exponent.
  EXPECT_EQ(from_mph[7], "1.491e-009 光速(c)");
  EXPECT_EQ(conversion_rows(6, 0, "1")[5], "2.236936292054 英里/时(mi/h)");
  EXPECT_EQ(conversion_rows(6, 2, "100")[5], "62.1371192734 英里/时(mi/h)");
  EXPECT_EQ(conversion_rows(6, 7, "1")[5], "670616629.384 英里/时(mi/h)");
}

TEST(AngleRows, ReadDegreesMinutesSecondsOnlyFromTheDmsUnit) {
  // Only the angle quantity's dms_unit reads slash-separated parts; the same unit index under
  // another quantity does not.
  EXPECT_TRUE(reads_dms_input(angle_quantity, dms_unit));
  EXPECT_FALSE(reads_dms_input(angle_quantity, 3));
  EXPECT_FALSE(reads_dms_input(0, dms_unit));
  EXPECT_EQ(dms_input_filler, "/0/0/0/0/0");
  EXPECT_NE(dms_hint_caption.find("105/47/24"), std::string_view::npos);
}

TEST(AngleRows, SplitTheDmsInputIntoThreeTypedParts) {
  struct Case {
    const char* value_text;
    const char* degrees;
    const char* minutes;
    const char* seconds;
  };
  // A part missing at the end becomes "0", while an empty part between slashes stays empty; parts
  // after the third are dropped, and empty text leaves degrees empty.
  const Case cases[] = {
      {"105/47/24", "105", "47", "24"},
      {"105", "105", "0", "0"},
      {"", "", "0", "0"},
      {"105//24", "105", "", "24"},
      {"105/", "105", "", "0"},
      {"10/20/30/40", "10", "20", "30"},
      {"/5", "", "5", "0"},
  };
  for (const Case& c : cases) {
    const DmsInput parts = dms_input_parts(c.value_text);
    EXPECT_EQ(parts.degrees, c.degrees) << c.value_text;
    EXPECT_EQ(parts.minutes, c.minutes) << c.value_text;
    EXPECT_EQ(parts.seconds, c.seconds) << c.value_text;
  }
}

TEST(AngleRows, ReadFullWidthDigitsInTheDmsPartsButShowThemAsTyped) {
  std::vector<Text> full_width = conversion_rows(angle_quantity, dms_unit, "１０５/４７/２４");
  std::vector<Text> ascii = conversion_rows(angle_quantity, dms_unit, "105/47/24");
  // The degrees show as the converted number 105, while the minutes and seconds are echoed with
  // the full-width digits as typed.
  EXPECT_EQ(full_width[dms_unit], "105°４７ '２４\" 度分秒");
  // Once that one row is replaced, every other row must match the ASCII input, which proves the
  // full-width digits parsed to the same numbers.
  full_width[dms_unit] = ascii[dms_unit];
  EXPECT_EQ(full_width, ascii);
}

TEST(AngleRows, WriteTheDmsRowText) {
  struct Case {
    double degrees;
    const char* expected;
  };
  // For example, 57.295779513 splits into 0.295779513×60 = 17.7467708 minutes, and 0.7467708×60 =
  // 44.8062 seconds. For -1.51, the minutes step down to -31 and +24 seconds make up the -30.6
  // minutes. A zero minute is followed by two spaces.
  const Case cases[] = {
      {57.295779513, "57°17 '44.8062\" 度分秒"},
      {360, "360°0  '0\" 度分秒"},
      {-1.5, "-1°-30 '0\" 度分秒"},
      {-0.5, "0°-30 '0\" 度分秒"},
      {-1.51, "-1°-31 '24\" 度分秒"},
      {12.5, "12°30 '0\" 度分秒"},
      {0, "0°0  '0\" 度分秒"},
  };
  for (const Case& c : cases) EXPECT_EQ(dms_row_text(c.degrees), c.expected) << c.degrees;
}

TEST(AngleRows, ReadEveryDegreeValueAsDegreesMinutesAndSeconds) {
  struct Case {
    int from_unit;
    const char* value_text;
    const char* expected;
  };
  // Values reach the DMS row through each from-unit's conversion to degrees; the exact seconds
  // show what the rounding produces, including a 60-second case.
  const Case cases[] = {
      {3, "12.5", "12°30 '0\" 度分秒"},
      {3, "-1.5", "-1°-30 '0\" 度分秒"},
      {3, "-0.5", "0°-30 '0\" 度分秒"},
      {3, "29.99999999", "29°59 '60\" 度分秒"},
      {3, "12.00000005", "12°0  '0\" 度分秒"},
      {3, "-12.00000005", "-13°0  '0\" 度分秒"},
      {3, "0.0001", "0°0 '0.36\" 度分秒"},
      {3, "2147483647.5", "2147483647°30 '0\" 度分秒"},
      {3, "-2147483648.5", "-2147483648°-30 '0\" 度分秒"},
      {4, "90", "1°30 '0.0001\" 度分秒"},
      {5, "3600", "1°0 '0.0029\" 度分秒"},
      {8, "1", "0°3 '26.2648\" 度分秒"},
      // Below 0.0001 degree the degree text takes an exponent.
      {5, "0.3", "0°0 '0.3\" 度分秒"},
      {3, "0.00001", "0°0 '0.036\" 度分秒"},
      {3, "-0.00001", "0°-1 '59.964\" 度分秒"},
      {3, "0.00000005", "0°0  '0\" 度分秒"},
      // Whole degrees beyond 32 bits.
      {3, "2147483648", "2147483648°0  '0\" 度分秒"},
      {3, "2147483648.5", "2147483648°30 '0\" 度分秒"},
      {3, "-2147483649.25", "-2147483649°-15 '0\" 度分秒"},
      {0, "100000000", "36000000000°0  '0\" 度分秒"},
      {3, "9999999999999.5", "1e+013°0  '0\" 度分秒"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(conversion_rows(angle_quantity, c.from_unit, c.value_text)[dms_unit], c.expected)
        << c.value_text << " from unit " << c.from_unit;
  }
}

TEST(AngleRows, ShowHugeOrUndefinedAnglesAsTheirDegreeText) {
  const double inf = std::numeric_limits<double>::infinity();
  // volatile keeps 0/0 from being folded at compile time; the NaN's text is not fixed here, so it
  // is compared against number_to_text.
  volatile double zero = 0;
  const double undefined = zero / zero;
  EXPECT_EQ(dms_row_text(1e300), "1e+300°0  '0\" 度分秒");
  EXPECT_EQ(dms_row_text(-1e300), "-1e+300°0  '0\" 度分秒");
  EXPECT_EQ(dms_row_text(inf), "1.#INF°0  '0\" 度分秒");
  EXPECT_EQ(dms_row_text(-inf), "-1.#INF°0  '0\" 度分秒");
  EXPECT_EQ(dms_row_text(undefined), number_to_text(undefined) + "°0  '0\" 度分秒");
  EXPECT_EQ(conversion_rows(angle_quantity, 3, "1e300")[6], "1e+300°0  '0\" 度分秒");
  // 1e306 circles times 360 is past the double range, so both the degree row and the DMS row show
  // 1.#INF.
  EXPECT_EQ(conversion_rows(angle_quantity, 0, "1e306")[6], "1.#INF°0  '0\" 度分秒");
  EXPECT_EQ(conversion_rows(angle_quantity, 0, "1e306")[3], "1.#INF 度(°)");
}

}  // namespace
}  // namespace kv
