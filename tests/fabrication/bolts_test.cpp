/*
 * Checks the bolt-length arithmetic apart from any window. A size is turned into its table item,
 * and bolt_input_texts gives the pitch, nut, washer and plate texts for that item. The plate text
 * is then overwritten, and bolt_length_texts turns the texts, with the washer count chosen from
 * bolt kind and head type, into a theoretical and an order length. Smaller tests pin each step on
 * its own: the size tables, the washer count, the rounded sum and the rounding up to five.
 */
#include "fabrication/bolts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kv {
namespace {

// Item numbers start at 1 because item 0 is the prompt row, so M10, first in the ordinary table,
// is item 1. A size not in the table gives -1, which bolt_input_texts rejects.
int item_of(BoltKind kind, std::string_view size) {
  const auto sizes = bolt_sizes(kind);
  const auto it = std::find_if(sizes.begin(), sizes.end(), [&](const BoltSize& s) { return s.size == size; });
  return it == sizes.end() ? -1 : static_cast<int>(it - sizes.begin()) + 1;
}

TEST(BoltLength, WorkedCases) {
  struct Case {
    BoltKind kind;
    bool hex_head, torshear;
    const char* size;
    const char* plates;
    const char* theoretical;
    const char* order;
  };
  constexpr auto ordinary = BoltKind::ordinary;
  constexpr auto high = BoltKind::high_strength;
  const Case cases[] = {
      {ordinary, false, false, "M20", "20", "49", "50"},
      {high, true, false, "M20", "20", "57", "60"},
      {high, false, true, "M20", "20", "53", "55"},
      {ordinary, false, false, "M10", "20", "35", "35"},
      {ordinary, false, false, "M24", "20", "55", "55"},
      {ordinary, false, false, "M22", "20", "51", "55"},
      {high, true, false, "M16", "20", "50", "50"},
      {ordinary, false, false, "M12", "16.6", "36", "40"},
      {ordinary, false, false, "M16", "0", "24", "25"},
      // Hidden head types left checked do not count for ordinary bolts.
      {ordinary, true, false, "M20", "20", "49", "50"},
      // Both head types checked: the later test, 扭剪型, stands.
      {high, true, true, "M20", "20", "53", "55"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.size) + " plates " + c.plates);
    std::optional<BoltInputTexts> in = bolt_input_texts(c.kind, item_of(c.kind, c.size));
    ASSERT_TRUE(in);
    in->plates = c.plates;
    const auto out = bolt_length_texts(*in, bolt_washer_count(c.kind, c.hex_head, c.torshear));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->theoretical, c.theoretical);
    EXPECT_EQ(out->order, c.order);
  }
}

TEST(BoltLength, EmptyPlateBoxComputesNothing) {
  EXPECT_EQ(bolt_length_texts({"2.5", "18", "3.3", ""}, 1), std::nullopt);
  // Item 0 yields empty texts, plates included, so it computes nothing either.
  EXPECT_EQ(bolt_length_texts(*bolt_input_texts(BoltKind::ordinary, 0), 1), std::nullopt);
}

TEST(BoltLength, PlatesWithoutASizeRoundToAWholeMillimetre) {
  // Empty pitch, nut and washer texts leave only the plates: 20.5 rounds away from zero to 21,
  // then up to 25.
  const auto out = bolt_length_texts({"", "", "", "20.5"}, 1);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->theoretical, "21");
  EXPECT_EQ(out->order, "25");
}

TEST(BoltLength, TheoreticalLengthSumsInOrderAndRoundsHalfAway) {
  // Every expected value fits three pitches plus the nut, one washer thickness per washer and the
  // plates. For example 3×1.8+10.8+2.7+16.6 = 35.5 rounds away to 36, and 3×2.5+20.7+2×4.3+20 =
  // 56.8 gives 57.
  EXPECT_EQ(bolt_theoretical_length(2.5, 18, 3.3, 20, 1), 49);
  EXPECT_EQ(bolt_theoretical_length(2.5, 20.7, 4.3, 20, 2), 57);
  EXPECT_EQ(bolt_theoretical_length(2.5, 20.7, 4.3, 20, 1), 53);
  EXPECT_EQ(bolt_theoretical_length(1.8, 10.8, 2.7, 16.6, 1), 36);
}

TEST(BoltLength, OrderLengthRoundsUpToFive) {
  struct Case {
    const char* theoretical;
    const char* order;
  };
  // Exact multiples of five stay and others go up to the next one: 51 and 54 both give 55, and 0
  // stays 0.
  const Case cases[] = {{"49", "50"}, {"50", "50"}, {"55", "55"},   {"51", "55"}, {"54", "55"},
                        {"56", "60"}, {"0", "0"},   {"104", "105"}, {"3", "5"},   {"7", "10"}};
  for (const Case& c : cases) EXPECT_EQ(bolt_order_length_text(c.theoretical), c.order) << c.theoretical;
}

TEST(BoltLength, WasherCount) {
  // Only high-strength hexagon-head bolts without torshear take two washers; torshear wins when
  // both are set.
  EXPECT_EQ(bolt_washer_count(BoltKind::ordinary, false, false), 1);
  EXPECT_EQ(bolt_washer_count(BoltKind::ordinary, true, false), 1);
  EXPECT_EQ(bolt_washer_count(BoltKind::high_strength, true, false), 2);
  EXPECT_EQ(bolt_washer_count(BoltKind::high_strength, false, true), 1);
  EXPECT_EQ(bolt_washer_count(BoltKind::high_strength, true, true), 1);
  EXPECT_EQ(bolt_washer_count(BoltKind::high_strength, false, false), 1);
}

TEST(BoltSizes, TablesAndItems) {
  ASSERT_EQ(bolt_sizes(BoltKind::ordinary).size(), 9u);
  ASSERT_EQ(bolt_sizes(BoltKind::high_strength).size(), 6u);
  EXPECT_EQ(bolt_sizes(BoltKind::ordinary).front().size, "M10");
  EXPECT_EQ(bolt_sizes(BoltKind::high_strength).front().size, "M12");
  EXPECT_EQ(bolt_sizes(BoltKind::high_strength).back().size, "M27");

  // Item 3 of the ordinary table is M14, after M10 and M12; choosing it sets the plate text to
  // "0".
  const auto m14 = bolt_input_texts(BoltKind::ordinary, 3);
  ASSERT_TRUE(m14);
  EXPECT_EQ(m14->pitch, "2");  // kept as the table writes it, not "2.0"
  EXPECT_EQ(m14->nut, "12.8");
  EXPECT_EQ(m14->washer, "2.7");
  EXPECT_EQ(m14->plates, "0");

  const auto prompt = bolt_input_texts(BoltKind::high_strength, 0);
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->pitch, "");
  EXPECT_EQ(prompt->plates, "");

  EXPECT_EQ(bolt_input_texts(BoltKind::high_strength, 7), std::nullopt);
  EXPECT_EQ(bolt_input_texts(BoltKind::ordinary, 10), std::nullopt);
  EXPECT_EQ(bolt_input_texts(BoltKind::ordinary, -1), std::nullopt);
}

}  // namespace
}  // namespace kv
