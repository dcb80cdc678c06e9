/*
 * Checks the catalogue tables directly, without the shell: each family's model names, each model's
 * size texts, and the rows that hold unit weight, surface and, for rails, a detail column.
 * size_texts and catalogue_row take 1-based model and size numbers. They return an empty optional
 * outside the tables, for models without lists, and (catalogue_row) for list-only families.
 * Counts, first and last entries and irregular texts are pinned byte for byte, so any edit to the
 * data shows up as a failing count or text.
 */
#include "catalogue/tables.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace kv {
namespace {

using F = SectionFamily;

// A size's texts as listed; "" unit weight and surface for list-only models.
struct SizeTexts {
  const char* size;
  const char* unit_weight;
  const char* surface;
};

// sizes is the stated count of size texts. first and last are also checked through catalogue_row
// at size numbers 1 and sizes.
struct ModelCase {
  SectionFamily family;
  int model;
  int sizes;
  SizeTexts first;
  SizeTexts last;
};

// Every model with a size list, with its stated count.
const ModelCase kModelsWithLists[] = {
    {F::h_section,
     1,
     59,
     {"HN100x50(HN100x50x5x7)", "9.30", "0.39"},
     {"HN1000x300(HN1008x302x21x40)*", "345.00", "3.182"}},
    {F::h_section,
     2,
     15,
     {"HM150x100(HM148x100x6x9)", "20.70", "0.684"},
     {"HM600x300(HM594x302x14x23)*", "170.00", "2.368"}},
    {F::h_section,
     3,
     29,
     {"HW100x100(HW100x100x6x8)", "16.90", "0.588"},
     {"HW500x500(HW502x470x20x25)*", "259.00", "2.844"}},
    {F::h_section,
     4,
     11,
     {"HP200x200(HP200x200x8x12)", "49.90", "1.184"},
     {"HP400x400(HP498x432x45x70)", "604.00", "2.634"}},
    {F::h_section,
     5,
     27,
     {"HT100x50(HT95x48x3.2x4.5)", "5.98", "0.3756"},
     {"HT400x200(HT390x198x6x8)", "43.60", "1.56"}},
    {F::i_section,
     1,
     34,
     {"普:I10(工100x68x4.5xx7.6)", "11.261", "0.472"},
     {"普:I63c(工630x180x17x22)", "141.189", "1.985"}},
    {F::i_section,
     2,
     27,
     {"轻:I10(工100x55x4.5x7.2)", "9.46", "0.411"},
     {"轻:I70b(工700x210x17.5x28.2)", "183.8", "2.205"}},
    {F::i_section, 3, 38, {"高:工100x50x2.3x3.2", "4.2", "0.395"}, {"高:工350x200x6x8", "40.851", "1.488"}},
    {F::angle, 1, 83, {"L20x2", "0.8", "0.08"}, {"L200*24", "71.168", "0.8"}},
    {F::angle, 2, 65, {"L25x16x3", "0.912", "0.082"}, {"L200x125x18", "43.588", "0.65"}},
    {F::t_section,
     1,
     32,
     {"TN50x50(TN50x50x5x7)", "4.70", "0.20"},
     {"TN450x300(TN456x303x18x34)", " 141.32", "1.5517"}},
    {F::t_section,
     2,
     17,
     {"TM75x100(TM74x100x6x9)", "10.30", "0.348"},
     {"TM325x300(TM328x301x12x20)", "76.84", "1.2774"}},
    {F::t_section,
     3,
     19,
     {"TW50x100(TW50x100x6x8)", "8.47", "3.021"},
     {"TW200x400(TW214x407x20x35)", "141.56", "1.2777"}},
    {F::square_tube, 1, 149, {"矩:20x1.0", "", ""}, {"矩:500x16", "", ""}},
    {F::square_tube, 2, 185, {"方:30x20x1.5", "", ""}, {"方:600x400x16", "", ""}},
    {F::rail,
     1,
     11,
     {"轻:5.0kg/m", "5.03", "头宽:22 高度:50 底宽:44 腰厚:4.5"},
     {"轻:30kg/m", "30.1", "头宽:60.33 高度:107.95 底宽:107.95 腰厚:12.3"}},
    {F::rail,
     2,
     5,
     {"重:33kg/m", "33.29", "头宽:60 高度:120 底宽:110 腰厚:12.5"},
     {"重:60kg/m", "60.643", "头宽:73 高度:176 底宽:150 腰厚:16.5"}},
    {F::rail,
     3,
     4,
     {"起:QU70", "52.8", "头宽:70 高度:120 底宽:120 腰厚:28"},
     {"起:QU120", "118.1", "头宽:120 高度:170 底宽:170 腰厚:44"}},
    {F::rail,
     4,
     2,
     {"标:UIC54", "54.43", "头宽:70 高度:159 底宽:140 腰厚:16"},
     {"标:UIC60", "60.21", "头宽:74.3 高度:172 底宽:150 腰厚:16.5"}},
    {F::channel, 1, 45, {"普:C5(50x37x4.5x7)", "5.438", "0.226"}, {"普:C40c(400x104x14.5x18)", "71.49", "1.152"}},
    {F::channel, 2, 22, {"轻:C5(50x32x4.4x7)", "4.84", "0.222"}, {"轻:C40(400x115x8x13.5)", "48.3", "1.217"}},
    {F::pipe, 1, 90, {"普:DN6(Φ10x2.0)", "", ""}, {"普:D2000(Φ2020x14）", "", ""}},
    {F::pipe, 2, 90, {"镀:DN6(Φ10x2.0)", "", ""}, {"镀:D2000(Φ2020x14）", "", ""}},
    {F::pipe, 3, 70, {"螺:De219x6.0", "", ""}, {"螺:De2220x14", "", ""}},
    {F::pipe, 4, 24, {"无:Φ5.0x0.25", "", ""}, {"无:Φ6.0x2.0", "", ""}},
    {F::steel_mesh, 1, 2, {"普:(0.3x2x3x0.3)", "", ""}, {"普:(0.3x3x4.5x0.4)", "", ""}},
};

// The six families whose size texts have rows, the same six that spec_lookup_order lists. The
// texts of every other family are list-only.
bool has_rows(SectionFamily family) {
  return family == F::h_section || family == F::i_section || family == F::angle || family == F::t_section ||
         family == F::rail || family == F::channel;
}

// Labels failure traces by the family's enum value.
std::string family_label(SectionFamily f) { return "family " + std::to_string(static_cast<int>(f)); }

TEST(CatalogueTables, FamiliesHaveTheirModelsInListOrder) {
  const std::vector<std::vector<std::string>> expected = {
      {"窄翼缘", "中翼缘", "宽翼缘", "桩类型", "薄壁型"},
      {"普通工字钢", "轻型工字钢", "高频焊接钢"},
      {"等边角钢", "不等边角钢"},
      {"窄翼缘", "中翼缘", "宽翼缘"},
      {"矩形管", "方形管"},
      {"轻型轨道", "重型轨道", "起重机轨", "标准钢轨"},
      {"普通槽钢", "轻型槽钢"},
      {"普通焊接管", "镀锌焊接管", "螺旋焊接管", "热轧无缝管", "冷拨无缝管", "精密无缝管", "锅炉无缝管", "不锈钢钢管",
       "铸铁类钢管", "水煤气类管", "球墨铸铁管", "电线类套管", "高频焊接管", "钢塑复合管", "常用型铜管"},
      {"普通钢板网", "重型钢板网", "建筑批荡网", "细钢丝筛网", "常用钢格栅"},
      {"双头螺栓", "六角螺栓", "扭剪螺栓"},
      {"菱形花纹板", "扁豆花纹板", "圆豆花纹板", "组合花纹板"},
      {"螺纹材", "圆钢筋", "钢铁丝"},
  };
  // The expected lists are in enum order, so the loop also checks that all_section_families holds
  // each family at the index equal to its value. The page tests rely on this when they index their
  // name arrays.
  ASSERT_EQ(all_section_families.size(), expected.size());
  for (std::size_t f = 0; f < expected.size(); ++f) {
    EXPECT_EQ(static_cast<std::size_t>(all_section_families[f]), f);
    EXPECT_EQ(family_models(all_section_families[f]), expected[f]) << f;
    EXPECT_EQ(model_count(all_section_families[f]), static_cast<int>(expected[f].size())) << f;
  }
}

TEST(CatalogueTables, PlaceholdersAreItemZero) {
  EXPECT_EQ(model_placeholder, "请选择型号");
  EXPECT_EQ(size_placeholder, "请选择规格");
}

TEST(CatalogueTables, EveryModelHasItsStatedCountAndFirstAndLastSize) {
  // A list-only family must give no row even at its first and last size numbers.
  for (const ModelCase& c : kModelsWithLists) {
    SCOPED_TRACE(family_label(c.family) + " model " + std::to_string(c.model));
    const auto texts = size_texts(c.family, c.model);
    ASSERT_TRUE(texts.has_value());
    ASSERT_EQ(static_cast<int>(texts->size()), c.sizes);
    EXPECT_EQ(texts->front(), c.first.size);
    EXPECT_EQ(texts->back(), c.last.size);
    const auto first = catalogue_row(c.family, c.model, 1);
    const auto last = catalogue_row(c.family, c.model, c.sizes);
    if (has_rows(c.family)) {
      ASSERT_TRUE(first && last);
      EXPECT_EQ(first->unit_weight, c.first.unit_weight);
      EXPECT_EQ(first->surface, c.first.surface);
      EXPECT_EQ(last->unit_weight, c.last.unit_weight);
      EXPECT_EQ(last->surface, c.last.surface);
    } else {
      EXPECT_FALSE(first);
      EXPECT_FALSE(last);
    }
  }
}

TEST(CatalogueTables, TotalsMatchTheParts) {
  int rows = 0;
  int list_only_texts = 0;
  int all_texts = 0;
  for (SectionFamily f : all_section_families) {
    for (int m = 1; m <= model_count(f); ++m) {
      const auto texts = size_texts(f, m);
      if (!texts) continue;
      all_texts += static_cast<int>(texts->size());
      for (int s = 1; s <= static_cast<int>(texts->size()); ++s) {
        if (catalogue_row(f, m, s)) ++rows;
      }
      if (!has_rows(f)) list_only_texts += static_cast<int>(texts->size());
    }
  }
  // Rows 545 plus list-only texts 610 equal all texts 1155, so every text of a row family has a
  // row. Models without lists are skipped.
  EXPECT_EQ(rows, 545);
  EXPECT_EQ(list_only_texts, 610);
  EXPECT_EQ(all_texts, 1155);
}

TEST(CatalogueTables, RowCountsPerFamily) {
  auto rows_of = [](SectionFamily f) {
    int n = 0;
    for (int m = 1; m <= model_count(f); ++m) {
      // Counting stops at the first size without a row, so a gap would show as a lower count.
      for (int s = 1; catalogue_row(f, m, s); ++s) ++n;
    }
    return n;
  };
  // H 59+15+29+11+27 = 141, I 34+27+38 = 99, angle 148 plus channel 67 = 215, T 32+17+19 = 68,
  // rail 11+5+4+2 = 22; together they make 545.
  EXPECT_EQ(rows_of(F::h_section), 141);
  EXPECT_EQ(rows_of(F::i_section), 99);
  EXPECT_EQ(rows_of(F::angle) + rows_of(F::channel), 215);
  EXPECT_EQ(rows_of(F::t_section), 68);
  EXPECT_EQ(rows_of(F::rail), 22);
}

TEST(CatalogueTables, ModelsWithoutListsGiveNothing) {
  // Pipe has lists only for models 1 to 4 and steel mesh only for model 1. Bolt, checker plate and
  // threaded bar have neither lists nor rows.
  for (int m = 5; m <= 15; ++m) EXPECT_FALSE(size_texts(F::pipe, m)) << m;
  for (int m = 2; m <= 5; ++m) EXPECT_FALSE(size_texts(F::steel_mesh, m)) << m;
  for (SectionFamily f : {F::bolt, F::checker_plate, F::threaded_bar}) {
    for (int m = 1; m <= model_count(f); ++m) {
      EXPECT_FALSE(size_texts(f, m));
      EXPECT_FALSE(catalogue_row(f, m, 1));
    }
  }
}

TEST(CatalogueTables, ListOnlyFamiliesHaveNoRows) {
  for (SectionFamily f : {F::square_tube, F::pipe, F::steel_mesh}) {
    for (int m = 1; m <= model_count(f); ++m) {
      const auto texts = size_texts(f, m);
      const int n = texts ? static_cast<int>(texts->size()) : 0;
      // Sizes from -1 to one past the last are tried, so every index at and around both ends gives
      // no row.
      for (int s = -1; s <= n + 1; ++s) EXPECT_FALSE(catalogue_row(f, m, s)) << m << " " << s;
    }
  }
}

TEST(CatalogueTables, OutOfRangeIndicesGiveNothing) {
  for (SectionFamily f : all_section_families) {
    SCOPED_TRACE(family_label(f));
    const int models = model_count(f);
    // Model 0, negative and past-the-end models, and the int limits give nothing, as do size
    // numbers outside 1..n. This pins 1-based indexing with no wrap-around.
    for (int m : {INT_MIN, -1, 0, models + 1, INT_MAX}) {
      EXPECT_FALSE(size_texts(f, m)) << m;
      EXPECT_FALSE(catalogue_row(f, m, 1)) << m;
      EXPECT_FALSE(catalogue_row(f, m, 0)) << m;
    }
    for (int m = 1; m <= models; ++m) {
      const auto texts = size_texts(f, m);
      const int n = texts ? static_cast<int>(texts->size()) : 0;
      for (int s : {INT_MIN, -1, 0, n + 1, INT_MAX}) EXPECT_FALSE(catalogue_row(f, m, s)) << m << " " << s;
    }
  }
}

TEST(CatalogueTables, ValuesOutsideTheEnumGiveNothing) {
  // 12 is one past the last of the twelve families. Casts outside the enum must give zero models
  // and no data.
  for (int raw : {-1, 12, 1000}) {
    const auto f = static_cast<SectionFamily>(raw);
    EXPECT_EQ(model_count(f), 0);
    EXPECT_TRUE(family_models(f).empty());
    EXPECT_FALSE(size_texts(f, 1));
    EXPECT_FALSE(catalogue_row(f, 1, 1));
  }
}

TEST(CatalogueTables, EverySizeOfAModelWithRowsHasItsRow) {
  // Every model of a row family must have a list, and every size must have a row with both texts
  // non-empty. Only rail rows carry rail_details.
  for (SectionFamily f : spec_lookup_order) {
    for (int m = 1; m <= model_count(f); ++m) {
      const auto texts = size_texts(f, m);
      ASSERT_TRUE(texts) << family_label(f) << " " << m;
      for (int s = 1; s <= static_cast<int>(texts->size()); ++s) {
        const auto row = catalogue_row(f, m, s);
        ASSERT_TRUE(row) << family_label(f) << " " << m << " " << s;
        EXPECT_FALSE(row->unit_weight.empty());
        EXPECT_FALSE(row->surface.empty());
        EXPECT_EQ(row->rail_details.has_value(), f == F::rail);
      }
    }
  }
}

TEST(CatalogueTables, OnlyNarrowAndMediumFlangeHResetTheLength) {
  for (SectionFamily f : spec_lookup_order) {
    for (int m = 1; m <= model_count(f); ++m) {
      // resets_length is true only for H models 1 and 2. The texts are used without a check,
      // relying on the previous test's assertion that each model in spec_lookup_order has a list.
      const bool expected = f == F::h_section && (m == 1 || m == 2);
      const auto texts = size_texts(f, m);
      for (int s = 1; s <= static_cast<int>(texts->size()); ++s) {
        EXPECT_EQ(catalogue_row(f, m, s)->resets_length, expected) << family_label(f) << " " << m << " " << s;
      }
    }
  }
}

TEST(CatalogueTables, UncommonSizesCarryAStarOnlyInH) {
  // A trailing '*' marks a size that the page's note calls uncommon. Only H models 1 to 3 carry
  // it, 38, 6 and 20 times.
  auto stars = [](SectionFamily f, int m) {
    int n = 0;
    const auto texts = size_texts(f, m);
    for (const auto& t : *texts) n += !t.empty() && t.back() == '*';
    return n;
  };
  EXPECT_EQ(stars(F::h_section, 1), 38);
  EXPECT_EQ(stars(F::h_section, 2), 6);
  EXPECT_EQ(stars(F::h_section, 3), 20);
  EXPECT_EQ(stars(F::h_section, 4), 0);
  EXPECT_EQ(stars(F::h_section, 5), 0);
  for (SectionFamily f : {F::i_section, F::angle, F::channel, F::t_section, F::rail}) {
    for (int m = 1; m <= model_count(f); ++m) EXPECT_EQ(stars(f, m), 0) << family_label(f) << " " << m;
  }
}

// size is 1-based, as in catalogue_row.
struct RowCase {
  SectionFamily family;
  int model;
  int size;
  const char* size_text;
  const char* unit_weight;
  const char* surface;
};

// Texts kept byte for byte, irregular ones included.
const RowCase kIrregularRows[] = {
    {F::h_section, 1, 13, "HN400x200(HN396x199x7xx11)*", "56.70", "1.574"},
    {F::h_section, 1, 50, "HN850x300(HN850X300X16X27)*", "229.00", "2.868"},
    {F::h_section, 3, 11, "HW300z300(HW300x300x10x15)", "93.00", "1.78"},
    {F::h_section, 3, 14, "HW350x350(HW344x354x16x16)*", "113.00", "2.06"},
    {F::h_section, 3, 15, "HW350x350(HW344x348x10x16)*", "129.00", "2.084"},
    {F::h_section, 3, 27, "HW500x500(HW492x465x15x20)*", "202", "2.814"},
    {F::h_section, 5, 9, "HT150x100(HT1139x97x3.2x4.5)", "10.60", "0.6596"},
    {F::i_section, 1, 2, "普:I2.6(工126x74x5x8.4)", "13.987", "0.537"},
    {F::i_section, 1, 13, "普:I28b(工280x124x105x13.7)", "47.888", "1.056"},
    {F::i_section, 2, 16, "轻:I33(工330x140x7x11.2)", "39.18", "1.167"},
    {F::i_section, 2, 17, "轻:I30a(工300x145x6.5x10.7)", "42.25", "1.206"},
    {F::i_section, 3, 8, "高:工150x100x4.5x6", "14.295", "0.691"},
    {F::i_section, 3, 37, "高:工350x175x6x8", "37.711", "0.7"},
    {F::angle, 1, 2, "L20*3", "0.889", "0.08"},
    {F::angle, 1, 67, "L140*10", "21.488", "0.56"},
    {F::angle, 2, 38, "L100x80x6", "8.36", "0.36"},
    {F::angle, 2, 42, "L110x70x6", "8.35", "0.36"},
    {F::angle, 2, 44, "L110x70x8", "10.946", "0.353"},
    {F::angle, 2, 45, "L110x70x10", "13.476", "0.353"},
    {F::channel, 1, 2, "普:C6.3(63x40x4.8x7.5)", "6.634", "0.626"},
    {F::channel, 1, 3, "普:C6.5(65x40x4.3x7.5)", "6.71", "0.260"},
    {F::channel, 1, 6, "普:C12(120x53x5.5x9)", "12.06", "0.4256"},
    {F::channel, 1, 10, "普:C16(160x65x8.5x10)", "19.752", "0.542"},
    {F::channel, 1, 12, "普:C16b(160x65x8.5x10)", "19.75", "0.568"},
    {F::channel, 1, 13, "普:C18(180x70x9x10.5)", "23.0", "0.60"},
    {F::channel, 1, 15, "普:C18b(180x70x9x10.5)", "22.99", "0.60"},
    {F::channel, 2, 4, "轻:C10(100x46x4.5x7.6)", "8.59", "0.288"},
    {F::channel, 2, 7, "轻:C16(140x62x4.9x8.7)", "13.33", "0.508"},
    {F::channel, 2, 8, "轻:C16(160x64x5x8.4)", "14.22", "0.553"},
    {F::channel, 2, 20, "轻:C33(330x105x7x11.7)", "36.52", "1.051"},
    {F::channel, 2, 21, "轻:C36(360x110x7.5x12.6)", "41.9", "1.051"},
    {F::t_section, 1, 10, "TN150x150(TN149x149x5.5x8x8)", "16.00", "0.596"},
    {F::t_section, 1, 18, "TN250x200(TN248x199x9z14)", "39.70", "0.894"},
    {F::t_section, 1, 28, "TN400x300(TN396x300x14x22)", "94.00", "1.4156"},
    {F::t_section, 1, 31, "TN450x300(TN450x300x16x28)", " 120.03", "1.5303"},
    {F::t_section, 2, 7, "TM225x300(TM220x300x11x18)", "60.40", "1.040"},
    {F::t_section, 3, 2, "TW65x125(TW62.5xx125x6.5x9)", "11.77", "0.3779"},
    {F::t_section, 3, 12, "TW175x350(TW172x348x10x16", "56.53", "1.0543"},
    {F::t_section, 3, 13, "TW175x350x(TW175x350x12x19)", "67.47", "1.067"},
    {F::rail, 2, 4, "重:50kg/m", "51.514", "头宽:70 高度:152 底宽:132 腰厚:15.5"},
};

TEST(CatalogueTables, IrregularTextsAreKeptByteForByte) {
  // Each text is compared at its 1-based position. The texts must stay exactly as listed,
  // including doubled separators, mixed case, a missing bracket and a leading space in a weight.
  for (const RowCase& c : kIrregularRows) {
    SCOPED_TRACE(c.size_text);
    const auto texts = size_texts(c.family, c.model);
    ASSERT_TRUE(texts);
    ASSERT_LE(c.size, static_cast<int>(texts->size()));
    EXPECT_EQ((*texts)[c.size - 1], c.size_text);
    const auto row = catalogue_row(c.family, c.model, c.size);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->unit_weight, c.unit_weight);
    EXPECT_EQ(row->surface, c.surface);
  }
}

// Rows listed with two surface figures: the first figure is used.
TEST(CatalogueTables, SurfacesLeftToTheImplementerUseTheFirstFigure) {
  const RowCase chosen[] = {
      {F::h_section, 3, 7, "HW250x250(HW244x252x11x11)*", "63.80", "1.474"},
      {F::i_section, 2, 6, "轻:I18a(工180x100x5.1x8.3)", "19.92", "0.75"},
      {F::i_section, 2, 23, "轻:I60(工600x190x11.1x17.8)", "103.98", "1.939"},
      {F::t_section, 1, 11, "TN150x150(TN150x150x6.5x9)", "18.40", "0.601"},
  };
  for (const RowCase& c : chosen) {
    // The size text is checked as well, so each case stays tied to its row.
    EXPECT_EQ((*size_texts(c.family, c.model))[c.size - 1], c.size_text);
    const auto row = catalogue_row(c.family, c.model, c.size);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->unit_weight, c.unit_weight);
    EXPECT_EQ(row->surface, c.surface);
  }
}

// Duplicate texts stay as separate entries. Which row is meant is therefore decided by index, not
// by text; index_of in the page tests returns the first match.
TEST(CatalogueTables, ListsKeepDuplicatesAndOddEntriesAtTheirIndices) {
  const auto box = *size_texts(F::square_tube, 2);
  EXPECT_EQ(box[110 - 1], "方:150x100x5.0");
  EXPECT_EQ(box[111 - 1], "方:150x100x5.0");
  EXPECT_EQ(box[39 - 1], "方:55x40x1.5");
  EXPECT_EQ(box[40 - 1], "方:55x50x1.75");
  EXPECT_EQ(box[41 - 1], "方:55x40x2.0");
  EXPECT_EQ(box[178 - 1], "方:550x350x100");
  const auto spiral = *size_texts(F::pipe, 3);
  EXPECT_EQ(spiral[26 - 1], "螺:De529x7.0");
  EXPECT_EQ(spiral[27 - 1], "螺:De529x7.0");
  EXPECT_EQ(spiral[32 - 1], "螺:De630x7.0");
  EXPECT_EQ(spiral[33 - 1], "螺:De630x7.0");
  EXPECT_EQ(spiral[46 - 1], "螺:De820x100");
  const auto rect = *size_texts(F::square_tube, 1);
  EXPECT_EQ(rect[1], "矩:20x1.2");
}

TEST(CatalogueTables, WeldedPipesCloseFullWidthFromIndex17) {
  for (int m : {1, 2}) {
    const auto pipes = *size_texts(F::pipe, m);
    const std::string prefix = m == 1 ? "普:" : "镀:";
    EXPECT_EQ(pipes[16 - 1], prefix + "DN25(Φ33.5x3.25)");
    EXPECT_EQ(pipes[17 - 1], prefix + "DN25(Φ33.5x4.0）");
    // Items 1 to 16 of both welded pipe models end in ')'. Items 17 to 90 end in the two-byte
    // closer of item 17's expected text, and every item starts with the model's prefix.
    for (int i = 1; i <= 90; ++i) {
      const std::string& t = pipes[i - 1];
      EXPECT_EQ(t.compare(0, prefix.size(), prefix), 0) << i;
      const std::string close = i <= 16 ? ")" : "\xA3\xA9";
      ASSERT_GE(t.size(), close.size());
      EXPECT_EQ(t.substr(t.size() - close.size()), close) << i;
    }
  }
}

TEST(CatalogueTables, TextsAreGbkBytes) {
  const auto seamless = *size_texts(F::pipe, 4);
  // Escaped bytes fix the expected values independently of how this source file is decoded.
  EXPECT_EQ(seamless.front(),
            "\xCE\xDE:\xA6\xB5"
            "5.0x0.25");  // 无:Φ5.0x0.25
  EXPECT_EQ(size_texts(F::pipe, 1)->back(),
            "\xC6\xD5:D2000(\xA6\xB5"
            "2020x14\xA3\xA9");
  EXPECT_EQ(family_models(F::h_section).front(), "\xD5\xAD\xD2\xED\xD4\xB5");  // 窄翼缘
}

TEST(CatalogueTables, RailRowsCarryTheirDetailColumn) {
  // The detail column follows rail_detail_labels row by row. The 50 kg/m heavy rail is size 4 of
  // model 2.
  const auto heavy50 = catalogue_row(F::rail, 2, 4);
  ASSERT_TRUE(heavy50 && heavy50->rail_details);
  const RailDetailColumn expected = {"标准重轨", "GB50KG", "70",         "152",    "132",
                                     "15.5",     "51.514", "50Mn/U71Mn", "12.5-25"};
  EXPECT_EQ(*heavy50->rail_details, expected);
  EXPECT_FALSE(heavy50->resets_length);

  // The 24 kg/m light rail is size 10 of model 1, and index 9 of its 0-based text list.
  const auto light24 = catalogue_row(F::rail, 1, 10);
  ASSERT_TRUE(light24 && light24->rail_details);
  EXPECT_EQ((*size_texts(F::rail, 1))[9], "轻:24kg/m");
  EXPECT_EQ((*light24->rail_details)[2], "51");
  EXPECT_EQ((*light24->rail_details)[3], "107");
  EXPECT_EQ((*light24->rail_details)[4], "92");
  EXPECT_EQ((*light24->rail_details)[5], "10.9");
}

TEST(CatalogueTables, RailCategoriesFollowTheModel) {
  const char* categories[] = {"标准轻轨", "标准重轨", "标准起重轨", "标准钢轨"};
  // Column 0 is the model's category and column 6 equals the unit weight. The surface text is
  // built from columns 2 to 5, so these entries must change together.
  for (int m = 1; m <= 4; ++m) {
    const auto texts = *size_texts(F::rail, m);
    for (int s = 1; s <= static_cast<int>(texts.size()); ++s) {
      const auto row = catalogue_row(F::rail, m, s);
      const RailDetailColumn& column = *row->rail_details;
      EXPECT_EQ(column[0], categories[m - 1]);
      EXPECT_EQ(column[6], row->unit_weight);
      const std::string dims = "头宽:" + column[2] + " 高度:" + column[3] + " 底宽:" + column[4] + " 腰厚:" + column[5];
      EXPECT_EQ(row->surface, dims) << m << " " << s;
    }
  }
  const auto uic60 = *catalogue_row(F::rail, 4, 2)->rail_details;
  const RailDetailColumn expected = {"标准钢轨", "UIC60", "74.3", "172", "150", "16.5", "60.21", "900A/1100", "12-25"};
  EXPECT_EQ(uic60, expected);
}

TEST(CatalogueTables, RailDetailLabels) {
  // Nine labels, one per grid row in the rail detail window. The spacing inside each label is part
  // of its text.
  const auto& labels = rail_detail_labels();
  EXPECT_EQ(labels[0], "类          别：");
  EXPECT_EQ(labels[1], "型          号：");
  EXPECT_EQ(labels[2], "头  宽(mm)：");
  EXPECT_EQ(labels[3], "高  度(mm)：");
  EXPECT_EQ(labels[4], "底  宽(mm)：");
  EXPECT_EQ(labels[5], "腰  厚(mm)：");
  EXPECT_EQ(labels[6], "重量(kg/m)：");
  EXPECT_EQ(labels[7], "材          质：");
  EXPECT_EQ(labels[8], "长     度(m)：");
}

TEST(CatalogueTables, SpecLookupOrderIsThatOfOnSpecSelected) {
  // The same six families as has_rows, in exactly this order.
  const std::array<SectionFamily, 6> expected = {F::h_section, F::angle,     F::i_section,
                                                 F::channel,   F::t_section, F::rail};
  EXPECT_EQ(spec_lookup_order, expected);
}

}  // namespace
}  // namespace kv
