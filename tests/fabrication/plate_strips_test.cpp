/*
 * Checks the plate-strip arithmetic of the CNC page without the window. A member is given by its
 * kind ("H", "HB" or "[]") and a dimension spec of numbers joined by '*' and padded with ones.
 * From that spec and the plate widths, lengths and count come three result texts: the plates
 * bought, their weight and the member's own weight. Each text is nullopt for a kind outside the
 * three, and the missing-input marker when a needed box is empty or the kind is "[]". The helpers
 * for pieces per plate, strip weight, number text, the kind cycle and backspace are checked on
 * their own.
 */
#include "fabrication/plate_strips.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kv {
namespace {

const Text marker(missing_input_marker);

// The page as the worked cases find it unless a case says otherwise.
PlateStripInputs page(std::string kind, std::string spec) {
  // Count 10, both plate widths 1500, both lengths 6000 and the lower flange length empty,
  // matching the page test's cases.
  return {std::move(kind), std::move(spec), "10", "1500", "1500", "6000", "6000", ""};
}

struct PageCase {
  const char* name;
  PlateStripInputs inputs;
  const char* plates;
  const char* stock;
  const char* member;
};

PlateStripInputs with_l3(PlateStripInputs in, std::string l3) {
  in.lower_flange_length = std::move(l3);
  return in;
}

// Each case is held to all three result texts at once.
void expect_page(const PageCase& c) {
  SCOPED_TRACE(c.name);
  EXPECT_EQ(plate_count_text(c.inputs), std::optional<Text>(c.plates));
  EXPECT_EQ(stock_weight_text(c.inputs), std::optional<Text>(c.stock));
  EXPECT_EQ(member_weight_text(c.inputs), std::optional<Text>(c.member));
}

// Flanges take seven 200 mm strips from a 1500 plate, so ten members use 10/7 = 1.43 plates a
// flange, or 20/7 = 2.86 together. A lower length of "" or "0" counts as the upper one and merges
// the two into one 翼板. Member weight is 10×(476×8 + 2×200×12)×6000×7.85e-6 = 4054.37 kg; a 5000
// lower flange gives 3865.97 instead.
TEST(PlateStrips, WeldedHWorkedCases) {
  const Text h = "500*200*8*12";
  PlateStripInputs narrow_web_plate = with_l3(page("H", h), "6000");
  narrow_web_plate.web_plate_width = "400";
  const PageCase cases[] = {
      {"flanges of different lengths", with_l3(page("H", h), "5000"), "腹板:3.33件  上翼板:1.43件  下翼板:1.43件",
       "腹板:1884kg  上翼板:1211.14kg  下翼板:1009.29kg", "3865.97kg"},
      {"flanges alike", with_l3(page("H", h), "6000"), "腹板:3.33件  翼板:2.86件", "腹板:1884kg  翼板:2422.29kg",
       "4054.37kg"},
      {"lower flange empty", with_l3(page("H", h), ""), "腹板:3.33件  翼板:2.86件", "腹板:1884kg  翼板:2422.29kg",
       "4054.37kg"},
      {"lower flange 0", with_l3(page("H", h), "0"), "腹板:3.33件  翼板:2.86件", "腹板:1884kg  翼板:2422.29kg",
       "4054.37kg"},
      {"web wider than its plate", narrow_web_plate, "腹板:1.#INF件  翼板:2.86件", "腹板:1.#INFkg  翼板:2422.29kg",
       "4054.37kg"},
  };
  for (const PageCase& c : cases) expect_page(c);
}

// Member weight uses the mean web depth: 10×(((600+300)/2 − 2×10)×8 + 2×200×10)×6000×7.85e-6 =
// 3504.24 kg. Two bands in 1720 hold four webs, so 2.5 plates. An empty web length zeroes the web
// stock and turns the member weight into the marker.
TEST(PlateStrips, TaperedHWorkedCases) {
  const Text hb = "600*300*200*8*10";
  PlateStripInputs two_bands = with_l3(page("HB", hb), "6000");
  two_bands.web_plate_width = "1720";
  PlateStripInputs no_web_length = with_l3(page("HB", hb), "6000");
  no_web_length.web_length = "";
  const PageCase cases[] = {
      {"left-over width takes a third web", with_l3(page("HB", hb), "6000"),
       "腹板:3.33件  上翼板:1.43件  下翼板:1.43件", "腹板:1884kg  上翼板:1009.29kg  下翼板:1009.29kg", "3504.24kg"},
      {"plate exactly two bands", two_bands, "腹板:2.5件  上翼板:1.43件  下翼板:1.43件",
       "腹板:1620.24kg  上翼板:1009.29kg  下翼板:1009.29kg", "3504.24kg"},
      {"left-over narrower than the deep end", with_l3(page("HB", "700*400*250*8*12"), "6000"),
       "腹板:5件  上翼板:1.67件  下翼板:1.67件", "腹板:2826kg  上翼板:1413kg  下翼板:1413kg", "4807.97kg"},
      {"plate narrower than one band", with_l3(page("HB", "1000*800*250*10*12"), "6000"),
       "腹板:10件  上翼板:1.67件  下翼板:1.67件", "腹板:7065kg  上翼板:1413kg  下翼板:1413kg", "6951.96kg"},
      {"web length empty", no_web_length, "腹板:3.33件  上翼板:1.43件  下翼板:1.43件",
       "腹板:0kg  上翼板:1009.29kg  下翼板:1009.29kg", "请输入相关数据"},
  };
  for (const PageCase& c : cases) expect_page(c);
}

// A tapered member has two flanges: an empty lower flange length means one as long as
// the upper, as for welded H, in the plates bought as in the member, since both are counted.
TEST(PlateStrips, TaperedMemberKeepsLowerFlangeWhenItsLengthIsEmpty) {
  for (const char* l3 : {"", "0"}) {
    const PageCase c{*l3 ? "lower flange 0" : "lower flange empty", with_l3(page("HB", "600*300*200*8*10"), l3),
                     "腹板:3.33件  上翼板:1.43件  下翼板:1.43件", "腹板:1884kg  上翼板:1009.29kg  下翼板:1009.29kg",
                     "3504.24kg"};
    expect_page(c);
  }
}

// The deeper end decides whether the left-over width takes one more web, whichever
// end is typed first; with h1 alone, 300*600 on 1300 counted a web that cannot be cut.
TEST(PlateStrips, TaperedWebCountDoesNotDependOnWhichEndComesFirst) {
  struct Case {
    const char* b1;
    const char* plates;
    const char* web_stock;
  };
  // On 1300 only two webs fit whichever end comes first, so 10/2 = 5 plates, weighing
  // 5×1300×8×6000×7.85e-6 = 2449.2 kg.
  const Case cases[] = {{"1500", "3.33", "1884"}, {"1300", "5", "2449.2"}};
  for (const Case& c : cases) {
    for (const char* spec : {"600*300*200*8*10", "300*600*200*8*10"}) {
      SCOPED_TRACE(std::string(spec) + " on " + c.b1);
      PlateStripInputs in = with_l3(page("HB", spec), "6000");
      in.web_plate_width = c.b1;
      EXPECT_EQ(plate_count_text(in),
                std::optional<Text>("腹板:" + std::string(c.plates) + "件  上翼板:1.43件  下翼板:1.43件"));
      EXPECT_EQ(stock_weight_text(in),
                std::optional<Text>("腹板:" + std::string(c.web_stock) + "kg  上翼板:1009.29kg  下翼板:1009.29kg"));
      EXPECT_EQ(member_weight_text(in), std::optional<Text>("3504.24kg"));
    }
  }
}

// H and HB both need the dimensions, the count and both plate widths. The kind "[]" gives the
// marker even when everything is typed.
TEST(PlateStrips, MissingInputGivesTheMarker) {
  struct Case {
    const char* name;
    PlateStripInputs inputs;
  };
  std::vector<Case> cases;
  for (const char* kind : {"H", "HB"}) {
    const Text spec = compare_texts(kind, "H") == 0 ? "500*200*8*12" : "600*300*200*8*10";
    cases.push_back({"dimensions empty", with_l3(page(kind, ""), "6000")});
    PlateStripInputs in = with_l3(page(kind, spec), "6000");
    in.count = "";
    cases.push_back({"N empty", in});
    in = with_l3(page(kind, spec), "6000");
    in.web_plate_width = "";
    cases.push_back({"B1 empty", in});
    in = with_l3(page(kind, spec), "6000");
    in.flange_plate_width = "";
    cases.push_back({"B2 empty", in});
  }
  cases.push_back({"box section", with_l3(page("[]", "500*200*8*12"), "6000")});
  cases.push_back({"box section, nothing typed", {"[]", "", "", "", "", "", "", ""}});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " for " + c.inputs.kind);
    EXPECT_EQ(plate_count_text(c.inputs), std::optional<Text>(marker));
    EXPECT_EQ(stock_weight_text(c.inputs), std::optional<Text>(marker));
    EXPECT_EQ(member_weight_text(c.inputs), std::optional<Text>(marker));
  }
}

// Kinds match exactly: a different case, an empty kind and a trailing space all make the kind
// unknown.
TEST(PlateStrips, UnknownKindWritesNothing) {
  for (const char* kind : {"h", "", "HB "}) {
    SCOPED_TRACE(kind);
    const PlateStripInputs in = with_l3(page(kind, "500*200*8*12"), "6000");
    EXPECT_EQ(plate_count_text(in), std::nullopt);
    EXPECT_EQ(stock_weight_text(in), std::nullopt);
    EXPECT_EQ(member_weight_text(in), std::nullopt);
  }
}

// Only emptiness counts as missing: "0", and "件" which reads as 0, give zero results.
TEST(PlateStrips, ZeroOrTextWithoutNumberIsNotMissing) {
  PlateStripInputs in = with_l3(page("H", "500*200*8*12"), "6000");
  in.count = "0";
  EXPECT_EQ(plate_count_text(in), std::optional<Text>("腹板:0件  翼板:0件"));
  EXPECT_EQ(stock_weight_text(in), std::optional<Text>("腹板:0kg  翼板:0kg"));
  EXPECT_EQ(member_weight_text(in), std::optional<Text>("0kg"));
  in.count = "件";
  EXPECT_EQ(plate_count_text(in), std::optional<Text>("腹板:0件  翼板:0件"));
}

// Unlisted thicknesses read as 1. The web is then 500−2 = 498 deep with three webs a plate, and
// 10×(498 + 2×200)×6000×7.85e-6 = 422.96 kg.
TEST(PlateStrips, MissingDimensionsReadAsOne) {
  const PlateStripInputs in = with_l3(page("H", "500*200"), "6000");
  EXPECT_EQ(plate_count_text(in), std::optional<Text>("腹板:3.33件  翼板:2.86件"));
  EXPECT_EQ(member_weight_text(in), std::optional<Text>("422.96kg"));
}

// Eight "*1" items are always appended, so empty text gives nine ones; empty items between stars
// read as 0.
TEST(PlateStrips, SpecPaddingAndItems) {
  EXPECT_EQ(pad_cnc_spec(""), "1*1*1*1*1*1*1*1*1");
  EXPECT_EQ(pad_cnc_spec("500*2"), "500*2*1*1*1*1*1*1*1*1");
  EXPECT_EQ(cnc_spec_items(pad_cnc_spec("500*200")), (std::vector<double>{500, 200, 1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(cnc_spec_items(pad_cnc_spec("500**8*")), (std::vector<double>{500, 0, 8, 0, 1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(cnc_spec_items(pad_cnc_spec("")).size(), 9u);
}

// Webs are measured at their depth less two flange thicknesses, so 500−24 leaves none fitting in
// 400.
TEST(PlateStrips, PiecesPerPlate) {
  EXPECT_EQ(web_pieces_per_plate(1500, 500, 12), 3);
  EXPECT_EQ(web_pieces_per_plate(400, 500, 12), 0);
  EXPECT_EQ(web_pieces_per_plate(1428, 500, 12), 3);  // exactly three webs of 476
  EXPECT_EQ(flange_pieces_per_plate(1500, 200), 7);
  EXPECT_EQ(flange_pieces_per_plate(1500, 250), 6);
  EXPECT_EQ(strip_weight_kg(10.0 / 3, 1500, 8, 6000), 1884);
}

// The expected counts fit a band of two webs laid head to tail, (h1−2t)+(h2−2t), which is 860 for
// 600/300/10. One web more is added when the left-over width reaches the deeper end: 1500−860 =
// 640 ≥ 600 gives 3, and 1460 gives 3 at exactly 600. Widths within 5e-8 of one band, on either
// side, still count two.
TEST(PlateStrips, TaperedWebsPerPlate) {
  struct Case {
    const char* name;
    double b1, h1, h2, t;
    int webs;
  };
  const Case cases[] = {
      {"one band and a web", 1500, 600, 300, 10, 3},
      {"two bands exactly", 1720, 600, 300, 10, 4},
      {"one band, left-over too narrow", 1500, 700, 400, 12, 2},
      {"narrower than a band", 1500, 1000, 800, 12, 1},
      {"deep end typed second", 1300, 300, 600, 10, 2},
      {"left-over exactly the deep end", 1460, 600, 300, 10, 3},
      {"one band exactly", 860, 600, 300, 10, 2},
      {"one band, a hair wider", 860 * (1 + 5e-8), 600, 300, 10, 2},
      {"one band, a hair narrower", 860 * (1 - 5e-8), 600, 300, 10, 2},
      {"webs of no depth", 1500, 20, 20, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tapered_web_pieces_per_plate(c.b1, c.h1, c.h2, c.t), c.webs);
  }
}

// Strips of no width cannot be cut: the count and stock read as for a strip wider
// than its plate; the member weight is still the arithmetic of its dimensions.
TEST(PlateStrips, StripsOfNoWidthCannotBeCut) {
  // A depth of 24 less two 12 mm flanges leaves no web, and 20 leaves less; both count none.
  EXPECT_EQ(web_pieces_per_plate(1500, 24, 12), 0);
  EXPECT_EQ(web_pieces_per_plate(1500, 20, 12), 0);
  EXPECT_EQ(flange_pieces_per_plate(1500, 0), 0);
  EXPECT_EQ(flange_pieces_per_plate(1500, -200), 0);
  EXPECT_EQ(plate_count_text(with_l3(page("H", "24*200*8*12"), "6000")),
            std::optional<Text>("腹板:1.#INF件  翼板:2.86件"));
  EXPECT_EQ(plate_count_text(with_l3(page("H", "500**8*12"), "6000")),
            std::optional<Text>("腹板:3.33件  翼板:1.#INF件"));
  EXPECT_EQ(plate_count_text(with_l3(page("HB", "20*20*200*8*10"), "6000")),
            std::optional<Text>("腹板:1.#INF件  上翼板:1.43件  下翼板:1.43件"));
}

TEST(PlateStrips, CncValueTextRoundsToTwoDecimals) {
  EXPECT_EQ(cnc_value_text(10.0 / 3), "3.33");
  // 2.675 is held in binary just below itself, yet the text reads 2.68; whole values drop their
  // decimals.
  EXPECT_EQ(cnc_value_text(2.675), "2.68");
  EXPECT_EQ(cnc_value_text(1884.0), "1884");
  EXPECT_EQ(cnc_value_text(0), "0");
}

TEST(CncKeys, SwitchCyclesTheThreeKinds) {
  EXPECT_EQ(next_member_kind("H"), "HB");
  EXPECT_EQ(next_member_kind("HB"), "[]");
  EXPECT_EQ(next_member_kind("[]"), "H");
  // A kind outside the cycle comes back unchanged.
  EXPECT_EQ(next_member_kind("h"), "h");
}

TEST(CncKeys, BackspaceRemovesOneWholeCharacter) {
  struct Case {
    const char* name;
    const char* before;
    const char* after;
  };
  // Characters of more than one byte go whole, as do the byte cases named in the table.
  const Case cases[] = {
      {"digit", "500*2", "500*"},
      {"empty stays empty", "", ""},
      {"Chinese character", "500*宽", "500*"},
      {"two Chinese characters", "宽宽", "宽"},
      {"trail byte in the ASCII range", "1\x81\x40", "1"},
      {"digit after a Chinese character", "宽1", "宽"},
      {"lone lead byte", "5\xB0", "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(drop_last_character(c.before), c.after);
  }
}

}  // namespace
}  // namespace kv
