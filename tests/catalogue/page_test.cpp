/*
 * Drives the whole shell through simulated user actions on the section catalogue page and checks
 * what its controls show. SetUp starts the program and switches to the catalogue tab. Each test
 * then clicks family pictures, picks model and size items, types into edit boxes and presses the
 * weight, length and price buttons. The helpers find each family's picture by name and its two
 * combos through the shell's per-family combo pair, and calls follow a person's order: family,
 * then model, then size. The expected texts are catalogue table entries, so these tests also pin
 * how table texts reach the boxes and the rail detail grid.
 */
#include "catalogue/catalogue_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/catalogue_controls.h"
#include "catalogue/tables.h"
#include "platform/model.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "shell/program.h"
#include "shell/shell_controls.h"
#include "tests/app/shell_fixture.h"

namespace kv {
namespace {

using F = SectionFamily;

using rail_detail_window::标签_关闭;
using rail_detail_window::高级表格_钢轨规格;

// Picture box names and their normal images, both indexed by the family's enum value. The order
// must match the enum order, which the tables test checks against all_section_families; otherwise
// each helper would reach another family's control.
const char* const picture_boxes[section_family_count] = {
    "图片框_H材",  "图片框_工材", "图片框_角材", "图片框_T材",  "图片框_方管",   "图片框_轨道",
    "图片框_槽材", "图片框_管材", "图片框_钢网", "图片框_螺栓", "图片框_花纹板", "图片框_螺纹材"};
const char* const normal_pictures[section_family_count] = {
    "family_h.png",    "family_i.bmp",    "family_angle.png",   "family_t.png",
    "family_tube.png", "family_rail.png", "family_channel.png", "family_pipe.png",
    "family_mesh.png", "family_bolt.png", "family_checker.png", "family_rebar.png"};

ControlRef picture_box(F f) { return find_control(WindowId::main_window, picture_boxes[static_cast<int>(f)]); }
// Models and sizes come from the shell's per-family combo pair rather than by name, so each family
// keeps its own lists and selection even while hidden.
ControlRef models(F f) { return shell_state().catalogue_family_combos[static_cast<size_t>(f)].models; }
ControlRef sizes(F f) { return shell_state().catalogue_family_combos[static_cast<size_t>(f)].sizes; }
WindowRef main_ref() { return window_ref(WindowId::main_window); }
WindowRef rail_ref() { return window_ref(WindowId::rail_detail_window); }
bool rail_loaded() { return is_loaded(WindowId::rail_detail_window); }

// The whole program on page "型材".
class CataloguePage : public testing_shell::ShellTest {
 protected:
  // Starting the program and picking tab 1 of 选择夹1 leaves every test on the catalogue page with H材
  // showing, which is the state the first test checks.
  void SetUp() override {
    ShellTest::SetUp();
    start();
    user::choose_tab(选择夹1, 1);
  }

  // A person clicks into the box, selects all and types the text over it.
  static void enter(ControlRef box, std::string_view text) {
    user::click(box);
    user::select_all(box);
    if (text.empty()) {
      user::key(8);
    } else {
      user::type(text);
    }
  }

  // A family is chosen by clicking its picture box, as a person does, so the press and release
  // handling runs too.
  static void choose_family(F f) { user::click(picture_box(f)); }

  // A text that is not in the list records a non-fatal failure, naming the text in UTF-8, and
  // returns -1. The test therefore goes on, and its later checks show what followed. When a text
  // occurs twice, the first match wins.
  static int index_of(ControlRef list, std::string_view text) {
    for (int i = 0; i < get_item_count(list); ++i)
      if (get_item_text(list, i) == text) return i;
    ADD_FAILURE() << "no item " << gbk_to_utf8(text);
    return -1;
  }

  // Family, model and size as a person picks them; the size by its text.
  static void choose(F f, int model, std::string_view size) {
    // The model must be picked before the size because picking a model fills the size list. Item 0
    // of each list is the placeholder, so the item number of a model equals the table's 1-based
    // model number.
    choose_family(f);
    user::pick(models(f), model);
    user::pick(sizes(f), index_of(sizes(f), size));
  }

  static std::vector<Text> items(ControlRef list) {
    std::vector<Text> out;
    for (int i = 0; i < get_item_count(list); ++i) out.push_back(get_item_text(list, i));
    return out;
  }

  // The third box is the kept surface, the copy that the weight button multiplies. A size choice
  // writes it equal to the shown surface, but typing into the shown box leaves it alone.
  static void expect_boxes(const char* unit_weight, const char* surface, const char* kept_surface) {
    EXPECT_EQ(get_control_text(编辑框_型单重), unit_weight);
    EXPECT_EQ(get_control_text(编辑框_型表面积), surface);
    EXPECT_EQ(get_control_text(编辑框8), kept_surface);
  }
};

TEST_F(CataloguePage, OpeningThePageShowsHSectionWithPlaceholdersAndNonRailCaptions) {
  EXPECT_TRUE(is_shown(models(F::h_section)));
  EXPECT_TRUE(is_shown(sizes(F::h_section)));
  // The model list holds the placeholder followed by the five H models. The size list holds only
  // its placeholder until a model is picked.
  EXPECT_EQ(items(models(F::h_section)),
            (std::vector<Text>{"请选择型号", "窄翼缘", "中翼缘", "宽翼缘", "桩类型", "薄壁型"}));
  EXPECT_EQ(items(sizes(F::h_section)), std::vector<Text>{"请选择规格"});
  EXPECT_EQ(get_selected_index(models(F::h_section)), 0);
  EXPECT_EQ(get_selected_index(sizes(F::h_section)), 0);
  EXPECT_EQ(get_left(models(F::h_section)), 72);
  EXPECT_EQ(get_top(models(F::h_section)), 157);
  EXPECT_EQ(get_top(sizes(F::h_section)), 193);
  // Every other family's combos start hidden, and so do the two shared combos.
  for (F f : all_section_families) {
    if (f == F::h_section) continue;
    EXPECT_FALSE(is_shown(models(f)));
    EXPECT_FALSE(is_shown(sizes(f)));
  }
  EXPECT_FALSE(is_shown(组合框_型号));
  EXPECT_FALSE(is_shown(组合框_规格));
  EXPECT_EQ(get_control_text(标签8), "表面积：");
  EXPECT_EQ(get_control_text(标签14), "m2");
  EXPECT_TRUE(is_disabled(标签14));
  EXPECT_EQ(get_control_text(标签2), "注：型材中带‘*’号的规格为市场不常用规格");
  EXPECT_TRUE(bytes_equal(get_control_picture(picture_box(F::h_section)), resource("family_h.png")));
  EXPECT_EQ(get_control_text(编辑框_型长度), "1");
  EXPECT_EQ(get_control_text(编辑框_型单重), "");
}

TEST_F(CataloguePage, OpeningThePageAgainResetsHSectionButKeepsBoxesAndOtherFamilies) {
  choose(F::h_section, 1, "HN100x50(HN100x50x5x7)");
  user::click(picture_box(F::angle));
  user::pick(models(F::angle), 2);
  // Reopening the tab resets only H材's lists. Angle keeps model 2 and its 66 items (65 sizes plus
  // the placeholder) while it is hidden, and the length box still reads 1.
  user::choose_tab(选择夹1, 1);
  EXPECT_EQ(get_item_count(sizes(F::h_section)), 1);
  EXPECT_EQ(get_selected_index(models(F::h_section)), 0);
  EXPECT_TRUE(is_shown(models(F::h_section)));
  EXPECT_FALSE(is_shown(models(F::angle)));
  EXPECT_EQ(get_selected_index(models(F::angle)), 2);
  EXPECT_EQ(get_item_count(sizes(F::angle)), 66);
  EXPECT_EQ(get_control_text(编辑框8), "");  // the 角材 model choice rebuilt H材's size list
  EXPECT_EQ(get_control_text(编辑框_型长度), "1");
}

TEST_F(CataloguePage, EachFamilyPressShowsThePressedPictureItsOwnListsAndModels) {
  const ByteBlock& pressed = resource("family_pressed.png");
  for (F f : all_section_families) {
    SCOPED_TRACE(picture_boxes[static_cast<int>(f)]);
    // Pressing shows the shared pressed image and releasing restores the family's own image.
    // Afterwards only that family's combos are shown. The link label 标签14 is enabled only for
    // rail, whose caption also switches 标签8 to the parameter text.
    user::press(picture_box(f));
    EXPECT_TRUE(bytes_equal(get_control_picture(picture_box(f)), pressed));
    user::release(picture_box(f));
    EXPECT_TRUE(bytes_equal(get_control_picture(picture_box(f)), resource(normal_pictures[static_cast<int>(f)])));
    for (F other : all_section_families) {
      EXPECT_EQ(is_shown(models(other)), other == f);
      EXPECT_EQ(is_shown(sizes(other)), other == f);
    }
    // The expected model list is the placeholder followed by the table's models, so the page and
    // the tables share one source of names.
    std::vector<Text> expected{"请选择型号"};
    for (const Text& name : family_models(f)) expected.push_back(name);
    EXPECT_EQ(items(models(f)), expected);
    EXPECT_EQ(items(sizes(f)), std::vector<Text>{"请选择规格"});
    EXPECT_EQ(get_selected_index(sizes(f)), 0);
    EXPECT_EQ(get_control_text(标签8), f == F::rail ? "参  数：" : "表面积：");
    EXPECT_EQ(is_disabled(标签14), f != F::rail);
  }
}

TEST_F(CataloguePage, EveryPictureTheLayoutsNameIsBuiltIn) {
  // Fails if a layout names a picture that is not built into the resources, including the shared
  // pressed image and the rail picture.
  for (const char* name : normal_pictures) EXPECT_TRUE(has_resource(name)) << name;
  EXPECT_TRUE(has_resource("family_pressed.png"));
  EXPECT_TRUE(has_resource("rail.jpg"));
}

// One size choice and the boxes it should fill. resets_length marks the rows whose choice puts the
// length back to 1.
struct SizeCase {
  F family;
  int model;
  const char* size;
  const char* unit_weight;
  const char* surface;
  bool resets_length;
};

// First and last sizes of several models, and the sizes whose texts are odd.
const SizeCase kSizeCases[] = {
    {F::h_section, 1, "HN100x50(HN100x50x5x7)", "9.30", "0.39", true},
    {F::h_section, 1, "HN1000x300(HN1008x302x21x40)*", "345.00", "3.182", true},
    {F::h_section, 2, "HM600x300(HM594x302x14x23)*", "170.00", "2.368", true},
    {F::h_section, 3, "HW100x100(HW100x100x6x8)", "16.90", "0.588", false},
    {F::h_section, 3, "HW500x500(HW492x465x15x20)*", "202", "2.814", false},
    {F::h_section, 5, "HT100x50(HT95x48x3.2x4.5)", "5.98", "0.3756", false},
    {F::i_section, 1, "普:I63c(工630x180x17x22)", "141.189", "1.985", false},
    {F::i_section, 2, "轻:I70b(工700x210x17.5x28.2)", "183.8", "2.205", false},
    {F::i_section, 3, "高:工100x50x2.3x3.2", "4.2", "0.395", false},
    {F::i_section, 3, "高:工350x200x6x8", "40.851", "1.488", false},
    {F::angle, 1, "L20x2", "0.8", "0.08", false},
    {F::angle, 1, "L200*24", "71.168", "0.8", false},
    {F::angle, 2, "L200x125x18", "43.588", "0.65", false},
    {F::channel, 1, "普:C40c(400x104x14.5x18)", "71.49", "1.152", false},
    {F::channel, 2, "轻:C5(50x32x4.4x7)", "4.84", "0.222", false},
    {F::channel, 2, "轻:C40(400x115x8x13.5)", "48.3", "1.217", false},
    {F::t_section, 1, "TN50x50(TN50x50x5x7)", "4.70", "0.20", false},
    {F::t_section, 1, "TN450x300(TN450x300x16x28)", " 120.03", "1.5303", false},
    {F::t_section, 3, "TW200x400(TW214x407x20x35)", "141.56", "1.2777", false},
    {F::rail, 1, "轻:5.0kg/m", "5.03", "头宽:22 高度:50 底宽:44 腰厚:4.5", false},
    {F::rail, 2, "重:50kg/m", "51.514", "头宽:70 高度:152 底宽:132 腰厚:15.5", false},
    {F::rail, 4, "标:UIC60", "60.21", "头宽:74.3 高度:172 底宽:150 腰厚:16.5", false},
};

TEST_F(CataloguePage, ASizeChoiceWritesItsRowAndEmptiesTheTotals) {
  // All cases run one after another on the same page, so each case starts from the previous case's
  // state. The four boxes are refilled first so that the test can see which boxes a size choice
  // touches.
  for (const SizeCase& c : kSizeCases) {
    SCOPED_TRACE(gbk_to_utf8(c.size));
    enter(编辑框_型长度, "6");
    enter(编辑框_型总重, "12");
    enter(编辑框_型单价, "4200");
    enter(编辑框_型总价, "50");
    choose(c.family, c.model, c.size);
    // A size choice writes the table texts as they stand, leading space included (" 120.03"). It
    // empties total weight and total price, keeps the unit price, and sets length to 1 only for
    // rows that reset it.
    expect_boxes(c.unit_weight, c.surface, c.surface);
    EXPECT_EQ(get_control_text(编辑框_型总重), "");
    EXPECT_EQ(get_control_text(编辑框_型总价), "");
    EXPECT_EQ(get_control_text(编辑框_型单价), "4200");
    EXPECT_EQ(get_control_text(编辑框_型长度), c.resets_length ? "1" : "6");
  }
}

TEST_F(CataloguePage, ChoosingTheSizePlaceholderAfterASizeKeepsItsTexts) {
  choose(F::h_section, 3, "HW100x100(HW100x100x6x8)");
  // Picking the size placeholder leaves the previous size's texts in all three boxes.
  user::pick(sizes(F::h_section), 0);
  expect_boxes("16.90", "0.588", "0.588");
}

TEST_F(CataloguePage, AModelChoiceEmptiesOnlyUnitWeightAndSurfaceAndRebuildsTheSizeList) {
  choose(F::h_section, 1, "HN150x75(HN150x75x5x7)");
  enter(编辑框_型长度, "2");
  enter(编辑框_型总重, "28");
  enter(编辑框_型单价, "4000");
  enter(编辑框_型总价, "112");
  // A model pick empties unit weight and both surfaces but keeps total weight and both prices. The
  // size list becomes model 2's 15 sizes plus the placeholder, with the placeholder selected.
  user::pick(models(F::h_section), 2);
  expect_boxes("", "", "");
  EXPECT_EQ(get_control_text(编辑框_型长度), "2");
  EXPECT_EQ(get_control_text(编辑框_型总重), "28");
  EXPECT_EQ(get_control_text(编辑框_型单价), "4000");
  EXPECT_EQ(get_control_text(编辑框_型总价), "112");
  EXPECT_EQ(get_item_count(sizes(F::h_section)), 16);
  EXPECT_EQ(get_item_text(sizes(F::h_section), 1), "HM150x100(HM148x100x6x9)");
  EXPECT_EQ(get_selected_index(sizes(F::h_section)), 0);
}

TEST_F(CataloguePage, ListOnlyFamiliesFillTheirListsButWriteNoBox) {
  choose(F::h_section, 1, "HN100x50(HN100x50x5x7)");
  choose_family(F::square_tube);
  user::pick(models(F::square_tube), 1);
  // Square tube sizes have texts but no rows: 150 items are 149 sizes plus the placeholder.
  // Picking the first or the last size writes nothing and leaves the typed total weight alone.
  ASSERT_EQ(get_item_count(sizes(F::square_tube)), 150);
  EXPECT_EQ(get_item_text(sizes(F::square_tube), 149), "矩:500x16");
  enter(编辑框_型总重, "5");
  for (int s : {1, 149}) {
    user::pick(sizes(F::square_tube), s);
    expect_boxes("", "", "");
    EXPECT_EQ(get_control_text(编辑框_型总重), "5");
  }
}

TEST_F(CataloguePage, APipeModelWithoutSizesKeepsTheListOfTheModelBefore) {
  choose_family(F::pipe);
  user::pick(models(F::pipe), 1);
  user::pick(sizes(F::pipe), 16);
  user::pick(models(F::pipe), 6);  // 精密无缝管
  // Model 6 has no size list, so model 1's list (90 sizes plus the placeholder) and its selection
  // of size 16 stay as they were.
  EXPECT_EQ(get_item_count(sizes(F::pipe)), 91);
  EXPECT_EQ(get_item_text(sizes(F::pipe), 1), "普:DN6(Φ10x2.0)");
  EXPECT_EQ(get_selected_index(sizes(F::pipe)), 16);
}

TEST_F(CataloguePage, ModelsWithoutSizeListsOnlyEmptyUnitWeightAndSurface) {
  for (F f : {F::bolt, F::checker_plate, F::threaded_bar}) {
    choose(F::t_section, 1, "TN50x50(TN50x50x5x7)");
    choose_family(f);
    // Index 0 (the placeholder) and every real model are tried. These families have no size lists,
    // so each pick must empty the two boxes that the T材 choice had filled and leave only the size
    // placeholder.
    for (int m = 0; m <= model_count(f); ++m) {
      user::pick(models(f), m);
      EXPECT_EQ(get_control_text(编辑框_型单重), "");
      EXPECT_EQ(get_control_text(编辑框_型表面积), "");
      EXPECT_EQ(items(sizes(f)), std::vector<Text>{"请选择规格"});
    }
  }
}

// A hidden family's old choice must not come back while another family is on show.
TEST_F(CataloguePage, TheSizePlaceholderOfAnotherFamilyNeverBringsBackTheHiddenRow) {
  for (F shown : {F::bolt, F::square_tube, F::angle}) {
    SCOPED_TRACE(picture_boxes[static_cast<int>(shown)]);
    choose(F::h_section, 1, "HN100x50(HN100x50x5x7)");
    enter(编辑框_型长度, "6");
    // The weight button runs with H's kept surface: 9.3 × 6 = 55.8 and 0.39 × 6 = 2.34. The loop
    // covers a no-list family, a list-only family and a row family.
    user::click(按钮_重量);
    choose_family(shown);
    // Picking the shown family's size placeholder must not rewrite these boxes or restore the
    // length from the hidden H row.
    user::pick(sizes(shown), 0);
    EXPECT_EQ(get_control_text(编辑框_型长度), "6");
    EXPECT_EQ(get_control_text(编辑框_型总重), "55.8");
    EXPECT_EQ(get_control_text(编辑框_型表面积), "2.34");
  }
}

TEST_F(CataloguePage, BackToTheModelPlaceholderEmptiesTheKeptSurfaceToo) {
  choose(F::h_section, 3, "HW100x100(HW100x100x6x8)");
  // Going back to the model placeholder also empties the kept surface. The old 29-size list stays
  // and can be picked but writes nothing, so the weight button then computes surface 0.
  user::pick(models(F::h_section), 0);
  expect_boxes("", "", "");
  EXPECT_EQ(get_item_count(sizes(F::h_section)), 30);  // the old size list stays
  user::pick(sizes(F::h_section), 1);
  expect_boxes("", "", "");
  enter(编辑框_型长度, "2");
  user::click(按钮_重量);
  EXPECT_EQ(get_control_text(编辑框_型表面积), "0");
}

TEST_F(CataloguePage, LeavingADecimalBoxRewritesTheTableText) {
  for (const SizeCase& c : {kSizeCases[0], kSizeCases[17]}) {
    choose(c.family, c.model, c.size);
    // Clicking into the unit weight box and then into another box makes the program rewrite the
    // text as a number: "9.30" becomes "9.3", and " 120.03" loses its leading space.
    user::click(编辑框_型单重);
    user::click(编辑框_型总价);
    EXPECT_EQ(get_control_text(编辑框_型单重), c.family == F::h_section ? "9.3" : "120.03");
  }
}

TEST_F(CataloguePage, WeightButtonWorksFromTheKeptSurfaceNotTheShownOne) {
  choose(F::h_section, 1, "HN100x50(HN100x50x5x7)");
  enter(编辑框_型单价, "4200");
  // 9.3 kg/m × 1 m = 9.3 kg, and 9.3 × 4200 / 1000 = 39.06, so the unit price is per 1000 kg.
  user::click(按钮_重量);
  EXPECT_EQ(get_control_text(编辑框_型总重), "9.3");
  EXPECT_EQ(get_control_text(编辑框_型表面积), "0.39");
  EXPECT_EQ(get_control_text(编辑框_型总价), "39.06");
  enter(编辑框_型长度, "6.5");
  enter(编辑框_型表面积, "99");
  // The surface comes from the kept 0.39, not the typed 99: 0.39 × 6.5 = 2.535. The weight is 9.3
  // × 6.5 = 60.45, and the price is 60.45 × 4.2 = 253.89.
  user::click(按钮_重量);
  EXPECT_EQ(get_control_text(编辑框_型总重), "60.45");
  EXPECT_EQ(get_control_text(编辑框_型表面积), "2.535");
  EXPECT_EQ(get_control_text(编辑框_型总价), "253.89");
  user::click(按钮_价格);
  EXPECT_EQ(get_control_text(编辑框_型单价), "4200");
  enter(编辑框_型总重, "100");
  // The length is total weight over unit weight: 100 / 9.3 = 10.7527…, shown to three decimals.
  user::click(按钮_长度);
  EXPECT_EQ(get_control_text(编辑框_型长度), "10.753");
}

TEST_F(CataloguePage, LengthAndPriceButtonsReadTheirBoxes) {
  enter(编辑框_型单重, "0.617");
  enter(编辑框_型长度, "1.2345");
  // 0.617 × 1.2345 = 0.7617, shown as 0.762. The length button then divides that shown total back:
  // 0.762 / 0.617 ≈ 1.235.
  user::click(按钮_重量);
  EXPECT_EQ(get_control_text(编辑框_型总重), "0.762");
  user::click(按钮_长度);
  EXPECT_EQ(get_control_text(编辑框_型长度), "1.235");
  enter(编辑框_型总价, "500");
  enter(编辑框_型总重, "120");
  // The unit price is total price over total weight per 1000 kg: 500 / 120 × 1000 ≈ 4166.67. The
  // total price stays as typed.
  user::click(按钮_价格);
  EXPECT_EQ(get_control_text(编辑框_型单价), "4166.67");
  EXPECT_EQ(get_control_text(编辑框_型总价), "500");
}

TEST_F(CataloguePage, ButtonsOnEmptyBoxes) {
  enter(编辑框_型长度, "");
  // An empty length counts as zero, so weight, surface and price all become 0.
  user::click(按钮_重量);
  EXPECT_EQ(get_control_text(编辑框_型总重), "0");
  EXPECT_EQ(get_control_text(编辑框_型表面积), "0");
  EXPECT_EQ(get_control_text(编辑框_型总价), "0");
  enter(编辑框_型总重, "");
  // Unit weight, total weight and, after the weight button, total price are all empty or zero
  // here. The length and price buttons therefore divide 0 by 0 and write the text the test expects
  // for that result.
  user::click(按钮_长度);
  EXPECT_EQ(get_control_text(编辑框_型长度), "-1.#IND");
  user::click(按钮_价格);
  EXPECT_EQ(get_control_text(编辑框_型单价), "-1.#IND");
}

TEST_F(CataloguePage, RailWeightTurnsTheDimensionTextIntoZeroSurface) {
  choose(F::rail, 1, "轻:5.0kg/m");
  enter(编辑框_型长度, "12");
  enter(编辑框_型单价, "5000");
  // 5.03 × 12 = 60.36 and 60.36 × 5000 / 1000 = 301.8. The rail's surface box holds dimension
  // text, which the weight button reads as 0.
  user::click(按钮_重量);
  EXPECT_EQ(get_control_text(编辑框_型总重), "60.36");
  EXPECT_EQ(get_control_text(编辑框_型表面积), "0");
  EXPECT_EQ(get_control_text(编辑框_型总价), "301.8");
}

TEST_F(CataloguePage, FirstRailPressLoadsTheWindowHiddenWithCentredLabels) {
  user::move(main_ref(), 120, 80);
  EXPECT_FALSE(rail_loaded());
  // The first rail press loads the detail window hidden at the main window's position. It fills
  // column 0 with the labels, leaves column 1 blank and centres both cells of all nine rows. The
  // alignment is stored two entries per row.
  choose_family(F::rail);
  ASSERT_TRUE(rail_loaded());
  EXPECT_FALSE(is_visible(rail_ref()));
  EXPECT_EQ(get_left(rail_ref()), 120);
  EXPECT_EQ(get_top(rail_ref()), 80);
  const auto& labels = rail_detail_labels();
  const GridState& grid = control_state(高级表格_钢轨规格)->grid;
  for (int r = 0; r < 9; ++r) {
    EXPECT_EQ(get_cell_text(高级表格_钢轨规格, r, 0), labels[static_cast<size_t>(r)]);
    EXPECT_EQ(get_cell_text(高级表格_钢轨规格, r, 1), "");
    EXPECT_EQ(grid.alignment[static_cast<size_t>(r) * 2], 2);
    EXPECT_EQ(grid.alignment[static_cast<size_t>(r) * 2 + 1], 2);
  }
  EXPECT_EQ(get_control_text(标签8), "参  数：");
  EXPECT_EQ(get_control_text(标签14), "...");
  EXPECT_FALSE(is_disabled(标签14));
  EXPECT_EQ(get_control_text(标签2), "注：参数栏中所有未注明轨道规格单位匀为(mm)");
}

TEST_F(CataloguePage, RailSizesFillColumnOneWhetherTheWindowIsHiddenOrShown) {
  // Column 1 is filled on each rail size choice even while the window is hidden, so the window
  // already shows the row when it opens.
  choose(F::rail, 2, "重:50kg/m");
  EXPECT_FALSE(is_visible(rail_ref()));
  user::press(标签14);
  ASSERT_TRUE(is_shown(rail_ref()));
  // One value per label row, in rail_detail_labels order.
  const char* const expected[] = {"标准重轨", "GB50KG", "70", "152", "132", "15.5", "51.514", "50Mn/U71Mn", "12.5-25"};
  for (int r = 0; r < 9; ++r) EXPECT_EQ(get_cell_text(高级表格_钢轨规格, r, 1), expected[r]);
  // A later choice overwrites only column 1; the labels in column 0 stay.
  user::pick(models(F::rail), 1);
  user::pick(sizes(F::rail), index_of(sizes(F::rail), "轻:24kg/m"));
  EXPECT_EQ(get_cell_text(高级表格_钢轨规格, 2, 1), "51");
  EXPECT_EQ(get_cell_text(高级表格_钢轨规格, 3, 1), "107");
  EXPECT_EQ(get_cell_text(高级表格_钢轨规格, 4, 1), "92");
  EXPECT_EQ(get_cell_text(高级表格_钢轨规格, 5, 1), "10.9");
  EXPECT_EQ(get_cell_text(高级表格_钢轨规格, 0, 0), rail_detail_labels()[0]);
}

TEST_F(CataloguePage, TheLinkShowsTheWindowDockedThenHidesIt) {
  user::move(main_ref(), 200, 90);
  choose_family(F::rail);
  // The window is shown docked beside the main window: left 200 + 400 − 2 = 598, at the same top.
  // A second press hides it without unloading it.
  user::press(标签14);
  EXPECT_TRUE(is_shown(rail_ref()));
  EXPECT_EQ(get_left(rail_ref()), 200 + 400 - 2);
  EXPECT_EQ(get_top(rail_ref()), 90);
  user::press(标签14);
  EXPECT_FALSE(is_visible(rail_ref()));
  EXPECT_TRUE(rail_loaded());
}

TEST_F(CataloguePage, TheRailPictureAndTheCloseLabelHideAShownWindow) {
  choose_family(F::rail);
  user::press(标签14);
  ASSERT_TRUE(is_shown(rail_ref()));
  // Pressing the rail picture again, or the close label, hides a shown window, which stays loaded.
  choose_family(F::rail);
  EXPECT_FALSE(is_visible(rail_ref()));
  user::press(标签14);
  ASSERT_TRUE(is_shown(rail_ref()));
  user::press(标签_关闭);
  EXPECT_FALSE(is_visible(rail_ref()));
  EXPECT_TRUE(rail_loaded());
}

TEST_F(CataloguePage, AClosedWindowOpenedByTheLinkHasNoLabels) {
  choose_family(F::rail);
  // Closing the window unloads it. Rail choices then still write the boxes but do not reload the
  // window.
  user::close(rail_ref());
  ASSERT_FALSE(rail_loaded());
  user::pick(models(F::rail), 3);
  user::pick(sizes(F::rail), 1);
  EXPECT_EQ(get_control_text(编辑框_型单重), "52.8");  // boxes written, no window to write
  EXPECT_FALSE(rail_loaded());
  // The link reloads the window without the label and alignment setup that the first rail press
  // does. Column 0 therefore stays empty and alignment[0] is 1, while later size choices still
  // fill column 1.
  user::press(标签14);
  ASSERT_TRUE(is_shown(rail_ref()));
  for (int r = 0; r < 9; ++r) {
    EXPECT_EQ(get_cell_text(高级表格_钢轨规格, r, 0), "");
    EXPECT_EQ(get_cell_text(高级表格_钢轨规格, r, 1), "");
  }
  EXPECT_EQ(control_state(高级表格_钢轨规格)->grid.alignment[0], 1);
  user::pick(sizes(F::rail), 2);
  EXPECT_EQ(get_cell_text(高级表格_钢轨规格, 1, 1), "QU80");
  EXPECT_EQ(get_cell_text(高级表格_钢轨规格, 1, 0), "");
}

TEST_F(CataloguePage, AnotherFamilyLeavesTheWindowAsItWasAndDisablesTheLink) {
  choose(F::rail, 4, "标:UIC54");
  user::press(标签14);
  ASSERT_TRUE(is_shown(rail_ref()));
  // Choosing another family leaves the shown window and its UIC54 column untouched and disables
  // the link. Pressing the link then changes nothing.
  choose(F::h_section, 1, "HN100x50(HN100x50x5x7)");
  EXPECT_TRUE(is_shown(rail_ref()));
  // Row 6 is the weight row, matching UIC54's unit weight.
  EXPECT_EQ(get_cell_text(高级表格_钢轨规格, 6, 1), "54.43");
  EXPECT_TRUE(is_disabled(标签14));
  user::press(标签14);
  EXPECT_TRUE(is_shown(rail_ref()));
}

}  // namespace
}  // namespace kv
