/*
 * Drives the whole program through a person's actions on the regional page, reading back what the
 * model shows. Picking a province in 组合框_地区 refills 列表框_区域 with that province's places, and
 * picking a place fills the design-value boxes and the remark label. The shown texts are checked
 * against literal rows and against province_places and place_design_values. Two buttons on the
 * page open, hide and reshow picture-table windows owned by the main window, and the tests check
 * where those windows sit, their size, and the picture fitted inside them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "platform/controls.h"
#include "platform/model.h"
#include "platform/user.h"
#include "regional/places.h"
#include "regional/regional_controls.h"
#include "resources/resources.h"
#include "shell/shell_controls.h"
#include "tests/app/shell_fixture.h"

namespace kv {
namespace {

// Built once at namespace scope and shared by the tests that look at these three windows.
const WindowRef main_w = window_ref(WindowId::main_window);
const WindowRef seismic_w = window_ref(WindowId::seismic_grade_window);
const WindowRef ratio_w = window_ref(WindowId::aspect_ratio_window);

// Both tables name their picture "图片框1", so only the window id tells the two apart.
ControlRef seismic_picture() { return find_control(WindowId::seismic_grade_window, "图片框1"); }
ControlRef ratio_picture() { return find_control(WindowId::aspect_ratio_window, "图片框1"); }

// One text per name in design_value_controls, in that order, with the remark label last; an
// unpicked page gives fourteen empty texts.
std::vector<Text> shown_values() {
  std::vector<Text> texts;
  for (std::string_view box : design_value_controls)
    texts.push_back(get_control_text(find_control(WindowId::main_window, box)));
  texts.push_back(get_control_text(标签_备注));
  return texts;
}

// Items in index order; an empty list gives an empty vector.
std::vector<Text> shown_places() {
  std::vector<Text> items;
  for (int i = 0; i < get_item_count(列表框_区域); ++i) items.push_back(get_item_text(列表框_区域, i));
  return items;
}

// The whole program, with its settings in a folder of its own, on page "风震".
class RegionalPage : public testing_shell::ShellTest {
 protected:
  // The base setup runs before start(), and the tab is chosen after it, so each test begins on the
  // page with nothing picked.
  void SetUp() override {
    ShellTest::SetUp();
    start();
    user::choose_tab(选择夹1, 7);
  }

  // The province goes first because picking it replaces the list, so `place` indexes the new list.
  void choose(int province, int place) {
    user::pick(组合框_地区, province);
    user::pick(列表框_区域, place);
  }
};

TEST_F(RegionalPage, StartsWithThePromptNoPlacesAndEmptyBoxes) {
  EXPECT_EQ(get_control_text(组合框_地区), "地区选择");
  // -1 means nothing is selected while the combo box still shows its prompt text.
  EXPECT_EQ(get_selected_index(组合框_地区), -1);
  EXPECT_EQ(get_item_count(组合框_地区), 34);
  EXPECT_EQ(get_item_text(组合框_地区, 33), "澳门");
  EXPECT_EQ(get_item_count(列表框_区域), 0);
  // Fourteen is thirteen boxes plus the remark.
  EXPECT_EQ(shown_values(), std::vector<Text>(14, ""));
}

TEST_F(RegionalPage, ChoosingAProvinceListsItsPlacesWithNoneSelected) {
  struct Case {
    int province;
    int count;
    int item;
    const char* name;
  } cases[] = {
      {0, 1, 0, "北京"},    {33, 1, 0, "澳门"},    {20, 51, 0, "乌鲁木齐市"}, {20, 51, 50, "红柳河"},
      {5, 16, 6, "原平"},   {5, 16, 15, "阳城"},   {13, 15, 12, "黄山"},      {13, 15, 13, "黄山市"},
      {19, 35, 31, "河南"}, {27, 44, 0, "城都市"}, {15, 20, 18, "夏门市"},    {8, 21, 20, "长白"},
  };
  // Each case gives a province index, its list length, and one item index with the text expected
  // there.
  for (const Case& c : cases) {
    user::pick(组合框_地区, c.province);
    EXPECT_EQ(get_item_count(列表框_区域), c.count) << c.province;
    EXPECT_EQ(get_item_text(列表框_区域, c.item), c.name) << c.province;
    // Picking a province never selects a place on its own.
    EXPECT_EQ(get_selected_index(列表框_区域), -1) << c.province;
  }
  // Every province, in turn, replaces the list with exactly its own places.
  for (int p = 0; p < province_count; ++p) {
    user::pick(组合框_地区, p);
    EXPECT_EQ(shown_places(), province_places(p)) << p;
  }
}

TEST_F(RegionalPage, ChoosingTheSameProvinceAgainDropsThePlaceSelection) {
  // Province 4 with place 3 selected, then the same province again: the list is rebuilt with its
  // 19 items and the selection is gone.
  choose(4, 3);
  user::pick(组合框_地区, 4);
  EXPECT_EQ(get_item_count(列表框_区域), 19);
  EXPECT_EQ(get_selected_index(列表框_区域), -1);
}

TEST_F(RegionalPage, PickedPlaceShowsItsThirteenValuesAndRemarkAsWritten) {
  // This remark is shared by places 6 and 11 of province 5, which have different numbers.
  const Text r15 =
      "太原(6个市辖区),临汾,忻州,祁县,平遥,古县,代县,原平,定襄,阳曲,太谷,介休,灵石,汾西,霍州,洪洞,襄汾,晋中,浮山,"
      "永济,清徐;地震分组:第一组,烈度：8度,加速度:0.20g,抗震等级:<=50m:三,>50m:二";
  struct Case {
    int province, place;
    std::vector<Text> texts;
  } cases[] = {
      {0,
       0,
       {"54", "II", "0.30", "0.45", "0.50", "0.25", "0.40", "0.45", "8度", "0.20g", "第一组", "三", "二",
        "北京(除昌平、门头沟,烈度7度,加速度0.15g,地震分组:第一组,抗震等级:<=50m;四,>50m:三,其它参考以上各项)"}},
      {1,
       1,
       {"3.2", "II", "0.40", "0.55", "0.60", "0.20", "0.35", "0.40", "7度", "0.15g", "第一组", "四", "三",
        "天津(除汉沽:烈度8度,加速度0.20g,抗震等级:<=50m:三,>50m:二,大港:烈度:7度,加速度:0.10g,抗震等级:<=50m四;"
        ">50m三,地震分组:匀为第一组,其它参考以上各项)"}},
      {3,
       0,
       {"259.1", "/", "0.25", "0.40", "0.45", "0.00", "0.00", "0.00", "6度", "0.05g", "第一组", "/", "四",
        "重庆(14 个市辖区)"}},
      {4,
       15,
       {"18.9", "II", "0.30", "0.35", "0.40", "0.20", "0.35", "0.35", "7度", "0.10g", "第一组", "四", "三", "无"}},
      {5,
       1,
       {"1345.8", "II", "0.00", "0.00", "0.00", "0.20", "0.30", "0.35", "7度", "0.10g", "第一组", "四", "三",
        "长治(2个市辖区),阳泉(3个市辖区),长治县,阳高,天镇,左云,右玉,神池,寿阳,昔阳,安泽,乡宁,垣曲,沁水,平定,和顺,"
        "黎城,潞城,壶关:地震分组:第一组,烈度：7度,加速度:0.10g,抗震等级:<=50m:四,>50m:三"}},
      {5,
       4,
       {"1401", "II", "0.30", "0.40", "0.45", "0.20", "0.25", "0.30", "6度", "0.05g", "第三组", "无", "四",
        "晋城,离石,左权,襄垣,屯留,长子,高平,阳城,泽州,五寨,岢岚,岚县,中阳,石楼,永和,大宁;地震分组:第三组,烈度;6度,"
        "加速度;0.05g,抗震等级;<=50m:无,>50m:四"}},
      {5,
       6,
       {"828.2", "II", "0.30", "0.50", "0.60", "0.20", "0.30", "0.35", "8度", "0.20g", "第一组", "三", "二", r15}},
      {5,
       11,
       {"743.9", "II", "0.25", "0.40", "0.45", "0.20", "0.30", "0.35", "8度", "0.20g", "第一组", "三", "二", r15}},
      {5,
       13,
       {"991.8", "无", "0.30", "0.50", "0.60", "0.00", "0.00", "0.00", "7度", "0.10g", "第一组", "四", "三",
        "长治(2个市辖区),阳泉(3个市辖区),长治县,阳高,天镇,左云,右玉,神池,寿阳,昔阳,安泽,乡宁,垣曲,沁水,平定,和顺,"
        "黎城,潞城,壶关;地震分组:第一组,烈度：7度,加速度:0.10g,抗震等级:<=50m:四,>50m:三"}},
      {5,
       14,
       {"376", "II", "0.30", "0.40", "0.45", "0.15", "0.25", "0.30", "7度", "0.15g", "第一组", "四", "三",
        "大同(4辖区),朔州(朔城区),大同县,怀仁,浑源,广灵,应县,山阴,灵丘,繁峙,五台,古交,交城,文水,汾阳,曲沃,孝义,"
        "侯马,新绛,稷山,绛县,河津,闻喜,翼城,万荣,临猗,夏县,运城,芮城,平陆,沁源*,宁武*;地震分组:第一组,烈度;7度,"
        "加速度;0.15g,抗震等级;<=50m:四,>50m:三"}},
  };
  // choose() picks the province again each time, so a case never depends on the list left by the
  // case before it.
  for (const Case& c : cases) {
    choose(c.province, c.place);
    EXPECT_EQ(shown_values(), c.texts) << c.province << " " << c.place;
  }
}

TEST_F(RegionalPage, EveryPlaceWithValuesShowsItsOwnRow) {
  int rows = 0;
  for (int p = 0; p < province_count; ++p) {
    user::pick(组合框_地区, p);
    for (int i = 0; i < place_count(p); ++i) {
      // Places without a row are skipped and not counted.
      const auto values = place_design_values(p, i);
      if (!values) continue;
      ++rows;
      user::pick(列表框_区域, i);
      // Boxes first, then the remark, in the order shown_values() reads them.
      std::vector<Text> expected(values->boxes.begin(), values->boxes.end());
      expected.push_back(values->remark);
      EXPECT_EQ(shown_values(), expected) << p << " " << i;
    }
  }
  // Forty places across all provinces have rows of their own.
  EXPECT_EQ(rows, 40);
}

TEST_F(RegionalPage, PlaceWithoutValuesEmptiesTheBoxesInsteadOfShowingTheLastPlace) {
  choose(0, 0);
  // Another province's list arrives while the last values stay until a place is picked.
  user::pick(组合框_地区, 6);
  // Beijing's 0.45 is still shown after the province change, so an empty result later can only
  // come from picking the place.
  EXPECT_EQ(get_control_text(find_control(WindowId::main_window, "编辑框_风50")), "0.45");
  // Places 0 and 47 of province 6 have no values; Beijing is shown again before each pick, so the
  // empty boxes are not leftovers.
  for (int place : {0, 47}) {
    user::pick(列表框_区域, place);
    EXPECT_EQ(shown_values(), std::vector<Text>(14, "")) << place;
    choose(0, 0);
    user::pick(组合框_地区, 6);
  }
  choose(33, 0);
  // Macau's only place has no values either.
  EXPECT_EQ(shown_values(), std::vector<Text>(14, ""));
  choose(1, 0);
  // Tianjin's place 0 shows 3.3, unlike place 1's 3.2, so its own row was read.
  EXPECT_EQ(shown_values()[0], "3.3");
}

struct WindowCase {
  const char* button_name;
  WindowId window;
  const char* picture;
  int picture_left;
  // Only the seismic table's case sets it.
  bool sizable;  // a border the person can drag
};
// The pictures sit at different left offsets, -3 and -4, and only the first window is sizable.
const WindowCase window_cases[] = {
    {"按钮_抗震等级1", WindowId::seismic_grade_window, "seismic_grades.png", -3, true},
    {"按钮_钢构高宽比", WindowId::aspect_ratio_window, "steel_height_ratio.png", -4, false},
};

TEST_F(RegionalPage, FirstPressOpensTheTableCentredWithThePictureFittedBelowTheTitleBar) {
  for (const WindowCase& c : window_cases) {
    const WindowRef w = window_ref(c.window);
    const ControlRef picture = find_control(c.window, "图片框1");
    EXPECT_FALSE(is_loaded(w));
    user::click(find_control(WindowId::main_window, c.button_name));
    ASSERT_TRUE(is_loaded(w)) << c.picture;
    EXPECT_TRUE(is_visible(w));
    EXPECT_EQ(window_state(static_cast<int>(c.window)).owner, static_cast<int>(WindowId::main_window));
    // Centred on a 1920 by 1080 screen: (1920 - 620) / 2 = 650 and (1080 - 800) / 2 = 140.
    EXPECT_EQ(get_left(w), (1920 - 620) / 2);
    EXPECT_EQ(get_top(w), (1080 - 800) / 2);
    EXPECT_EQ(get_width(w), 620);
    EXPECT_EQ(get_height(w), 800);
    const WindowSpec& spec = window_spec(static_cast<int>(c.window));
    EXPECT_EQ(spec.caption, std::string());
    EXPECT_EQ(spec.sizable, c.sizable);
    EXPECT_TRUE(spec.minimise_box);
    EXPECT_TRUE(spec.maximise_box);
    EXPECT_FALSE(window_state(static_cast<int>(c.window)).topmost);
    EXPECT_TRUE(element_spec(picture).flags & no_border);
    EXPECT_EQ(get_left(picture), c.picture_left);
    EXPECT_EQ(get_top(picture), -3);
    EXPECT_EQ(get_width(picture), 620);
    // 782 = 800 - 18, the same gap the maximised window keeps below its title bar.
    EXPECT_EQ(get_height(picture), 782);
    EXPECT_EQ(element_spec(picture).display_mode, 1);
    // Checked non-empty first, so two empty pictures cannot pass the byte comparison.
    EXPECT_FALSE(resource(c.picture).empty()) << c.picture;
    EXPECT_TRUE(bytes_equal(get_control_picture(picture), resource(c.picture))) << c.picture;
  }
}

TEST_F(RegionalPage, ButtonHidesAndShowsItsOwnWindowWhereThePersonLeftIt) {
  for (const WindowCase& c : window_cases) {
    const ControlRef button = find_control(WindowId::main_window, c.button_name);
    const WindowRef w = window_ref(c.window);
    user::click(button);
    user::move(w, 100, 120);
    user::click(button);
    EXPECT_TRUE(is_loaded(w));
    // Hiding keeps the window loaded, so it keeps the place the person moved it to.
    EXPECT_FALSE(is_visible(w));
    user::click(button);
    EXPECT_TRUE(is_visible(w));
    EXPECT_EQ(get_left(w), 100);
    EXPECT_EQ(get_top(w), 120);
  }
  // Both are open; one button leaves the other window alone, and the main window does not drag them.
  user::click(按钮_抗震等级1);
  EXPECT_FALSE(is_visible(seismic_w));
  EXPECT_TRUE(is_visible(ratio_w));
  // The owner moving does not carry the owned window along.
  user::move(main_w, 300, 10);
  EXPECT_EQ(get_left(ratio_w), 100);
  EXPECT_EQ(get_top(ratio_w), 120);
}

TEST_F(RegionalPage, CloseBoxDestroysAndTheNextPressOpensANewCentredWindow) {
  for (const WindowCase& c : window_cases) {
    const ControlRef button = find_control(WindowId::main_window, c.button_name);
    const WindowRef w = window_ref(c.window);
    user::click(button);
    user::move(w, 10, 10);
    // Only the seismic table has a border a person can drag; the other is maximised.
    if (c.sizable)
      user::resize(w, 700, 900);
    else
      user::maximise(w);
    // Makes sure the size really changed, so 620 later proves the window was made afresh.
    ASSERT_NE(get_width(w), 620);
    user::close(w);
    EXPECT_FALSE(is_loaded(w));
    user::click(button);
    EXPECT_TRUE(is_visible(w));
    // The centred 650 and 140 again, not the 10, 10 it was moved to.
    EXPECT_EQ(get_left(w), 650);
    EXPECT_EQ(get_top(w), 140);
    EXPECT_EQ(get_width(w), 620);
    EXPECT_EQ(get_height(w), 800);
    EXPECT_EQ(get_width(find_control(c.window, "图片框1")), 620);
    EXPECT_EQ(get_height(find_control(c.window, "图片框1")), 782);
  }
}

TEST_F(RegionalPage, PictureFollowsTheWindowsSize) {
  user::click(按钮_抗震等级1);
  // 700 by 900 gives a 700 by 882 picture, still 18 short, with its offsets unchanged.
  user::resize(seismic_w, 700, 900);
  EXPECT_EQ(get_width(seismic_picture()), 700);
  EXPECT_EQ(get_height(seismic_picture()), 882);
  EXPECT_EQ(get_left(seismic_picture()), -3);
  EXPECT_EQ(get_top(seismic_picture()), -3);

  user::click(按钮_钢构高宽比);
  user::maximise(ratio_w);
  EXPECT_EQ(get_width(ratio_picture()), get_width(ratio_w));
  // The same 18-pixel gap as at first opening.
  EXPECT_EQ(get_height(ratio_picture()), get_height(ratio_w) - 18);
  EXPECT_GT(get_width(ratio_picture()), 620);
  // Restoring returns the picture to 620 by 782 with its -4 left offset.
  user::restore(ratio_w);
  EXPECT_EQ(get_width(ratio_picture()), 620);
  EXPECT_EQ(get_height(ratio_picture()), 782);
  EXPECT_EQ(get_left(ratio_picture()), -4);
}

TEST_F(RegionalPage, ClosingTheMainWindowTakesBothTablesWithIt) {
  user::click(按钮_抗震等级1);
  user::click(按钮_钢构高宽比);
  // Closing the owner unloads both owned tables, not just hides them.
  user::close(main_w);
  EXPECT_FALSE(is_loaded(seismic_w));
  EXPECT_FALSE(is_loaded(ratio_w));
}

}  // namespace
}  // namespace kv
