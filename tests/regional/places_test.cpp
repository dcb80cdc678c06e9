// Tests of the pure data part of page "风震".
// This file is compiled to GBK like the model.
#include "regional/places.h"
#include "regional/places_data.h"

#include <climits>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kv {
namespace {

// ---------------------------------------------------------------- counts

TEST(RegionalCounts, ThirtyFourProvincesInComboOrder) {
  // The position of each name is the province index that province_places, place_count and
  // place_design_values take, so the order must match the combo box.
  const std::vector<Text> expected = {"北京",   "天津", "上海", "重庆", "河北", "山西", "内蒙古", "辽宁", "吉林",
                                      "黑龙江", "山东", "江苏", "浙江", "安徽", "江西", "福建",   "陕西", "甘肃",
                                      "宁夏",   "青海", "新疆", "河南", "湖北", "湖南", "广东",   "广西", "海南",
                                      "四川",   "贵州", "云南", "西藏", "台湾", "香港", "澳门"};
  EXPECT_EQ(province_count, 34);
  EXPECT_EQ(province_names(), expected);
}

TEST(RegionalCounts, PlacesPerProvinceAndInAll) {
  // The count of places for each province index 0 to 33; for example index 20 (新疆) has 51, the
  // size checked again in ListsAsWritten.
  const std::vector<int> expected = {1,  2,  1,  1,  19, 16, 48, 24, 21, 30, 23, 18, 20, 15, 17, 20, 19,
                                     30, 10, 35, 51, 18, 18, 22, 25, 15, 9,  44, 18, 33, 24, 12, 2,  1};
  // ASSERT stops the test before the loop below reads past a short table.
  ASSERT_EQ(expected.size(), 34u);
  int total = 0;
  for (int p = 0; p < 34; ++p) {
    EXPECT_EQ(static_cast<int>(province_places(p).size()), expected[p]) << "province " << p;
    // place_count must agree with the size of the list from province_places for every province, so
    // callers may use either.
    EXPECT_EQ(place_count(p), expected[p]) << "province " << p;
    total += static_cast<int>(province_places(p).size());
  }
  // The total of 662 is checked three ways: summed from the lists, from the place_total constant
  // and from the table itself.
  EXPECT_EQ(total, 662);
  EXPECT_EQ(place_total, 662);
  EXPECT_EQ(std::accumulate(expected.begin(), expected.end(), 0), 662);
}

// Provinces 0 to 5 hold 1 + 2 + 1 + 1 + 19 + 16 = 40 places, exactly the count that must have
// values.
TEST(RegionalCounts, FortyPlacesWithValuesAllInTheFirstSixProvinces) {
  int with_values = 0;
  for (int p = 0; p < 34; ++p) {
    const int n = place_count(p);
    for (int i = 0; i < n; ++i) {
      // No value here means the place has no design values row.
      const bool has = place_design_values(p, i).has_value();
      with_values += has ? 1 : 0;
      // every place of provinces 0 to 5 has values, no other place has
      EXPECT_EQ(has, p <= 5) << "province " << p << " place " << i;
    }
  }
  EXPECT_EQ(with_values, 40);
  EXPECT_EQ(places_with_values_count, 40);
}

// ---------------------------------------------------------------- place lists

TEST(RegionalPlaces, ListsAsWritten) {
  EXPECT_EQ(province_places(0), std::vector<Text>{"北京"});
  EXPECT_EQ(province_places(33), std::vector<Text>{"澳门"});
  // The extra parentheses keep the braced list's comma from splitting the macro arguments.
  EXPECT_EQ(province_places(1), (std::vector<Text>{"天津市", "塘沽"}));
  EXPECT_EQ(province_places(32), (std::vector<Text>{"香港", "港横澜岛"}));
  const std::vector<Text> shanxi = {"太原市", "右玉", "大同市", "河曲", "五寨",   "兴县",   "原平",   "离石",
                                    "阳泉市", "榆社", "隰县",   "介休", "临汾市", "长治县", "运城市", "阳城"};
  EXPECT_EQ(province_places(5), shanxi);
  const std::vector<Text> xinjiang = province_places(20);
  // ASSERT guards front() and back() against an empty list.
  ASSERT_EQ(xinjiang.size(), 51u);
  EXPECT_EQ(xinjiang.front(), "乌鲁木齐市");
  EXPECT_EQ(xinjiang.back(), "红柳河");
}

// Each entry is compared exactly as the data holds it; the lookups do not change names.
TEST(RegionalPlaces, NamesKeptAsStored) {
  EXPECT_EQ(province_places(13)[12], "黄山");
  // Two neighbouring entries with close names are both kept, so they are told apart only by index.
  EXPECT_EQ(province_places(13)[13], "黄山市");
  EXPECT_EQ(province_places(13)[2], "毫州市");
  EXPECT_EQ(province_places(27)[0], "城都市");
  EXPECT_EQ(province_places(15)[18], "夏门市");
  EXPECT_EQ(province_places(20)[49], "月末");
  EXPECT_EQ(province_places(19)[31], "河南");  // a place of 青海 named like a province
  EXPECT_EQ(province_places(6)[16], "阿左旗巴彥毛道");
  EXPECT_EQ(province_places(6)[47], "熬汉旗宝国图");
  // place_name returns an optional Text, so the expected name is wrapped in Text.
  EXPECT_EQ(place_name(4, 8), Text("尊化"));
  EXPECT_EQ(place_name(29, 32), Text("广南"));
}

TEST(RegionalPlaces, TextsAreGbkBytes) {
  // The hex escapes pin the exact bytes, whatever the literal's own source encoding.
  EXPECT_EQ(province_names()[0], "\xB1\xB1\xBE\xA9");  // 北京
  // Province 3 is among the first six, so the optional holds a value to dereference.
  EXPECT_EQ(place_design_values(3, 0)->remark, "\xD6\xD8\xC7\xEC(14 \xB8\xF6\xCA\xD0\xCF\xBD\xC7\xF8)");
}

// ---------------------------------------------------------------- design values

struct Expected {
  // Province index, as used by the lookups.
  int province;
  // Place index within that province.
  int place;
  // The name place_name must give at this key.
  const char* name;
  // The 13 boxes, in the order of design_value_controls.
  std::array<const char*, 13> boxes;
  // One of the shared remark constants below.
  const char* remark;
};

// Several rows share one remark. Pairs such as R2 and R3, R16 and R22, and R19 and R23 differ only
// in punctuation, so an exact comparison shows which row holds which.
const char* const R1 =
    "北京(除昌平、门头沟,烈度7度,加速度0.15g,地震分组:第一组,抗震等级:<=50m;四,>50m:三,其它参考以上各项)";
const char* const R2 =
    "天津(除汉沽:烈度8度,加速度0.20g,抗震等级:<=50m:三,>50m:二,大港:烈度:7度,加速度0.10g,抗震等级:<=50m:四,>50m:三,"
    "地震分组:匀为第一组,其它参考以上各项)";
const char* const R3 =
    "天津(除汉沽:烈度8度,加速度0.20g,抗震等级:<=50m:三,>50m:二,大港:烈度:7度,加速度:0.10g,抗震等级:<=50m四;>50m三,"
    "地震分组:匀为第一组,其它参考以上各项)";
const char* const R4 =
    "上海(除金山:烈度6度,加速度0.05g,地震分组:匀为第一组,抗震等级:<=50m;无,>50m:四,其它参考以上各项)";
const char* const R5 = "重庆(14 个市辖区)";
const char* const R6 = "石家庄(6个市辖区)";
// The remark shared by the Hebei rows after the first.
const char* const R7 = "无";
const char* const R15 =
    "太原(6个市辖区),临汾,忻州,祁县,平遥,古县,代县,原平,定襄,阳曲,太谷,介休,灵石,汾西,霍州,洪洞,襄汾,晋中,浮山,永济,"
    "清徐;地震分组:第一组,烈度：8度,加速度:0.20g,抗震等级:<=50m:三,>50m:二";
const char* const R16 =
    "长治(2个市辖区),阳泉(3个市辖区),长治县,阳高,天镇,左云,右玉,神池,寿阳,昔阳,安泽,乡宁,垣曲,沁水,平定,和顺,黎城,潞城,"
    "壶关:地震分组:第一组,烈度：7度,加速度:0.10g,抗震等级:<=50m:四,>50m:三";
const char* const R19 =
    "晋城,离石,左权,襄垣,屯留,长子,高平,阳城,泽州,五寨,岢岚,岚县,中阳,石楼,永和,大宁;地震分组:第三组,烈度;6度,加速度;0."
    "05g,抗震等级;<=50m:无,>50m:四";
const char* const R22 =
    "长治(2个市辖区),阳泉(3个市辖区),长治县,阳高,天镇,左云,右玉,神池,寿阳,昔阳,安泽,乡宁,垣曲,沁水,平定,和顺,黎城,潞城,"
    "壶关;地震分组:第一组,烈度：7度,加速度:0.10g,抗震等级:<=50m:四,>50m:三";
const char* const R23 =
    "晋城,离石,左权,襄垣,屯留,长子,高平,阳城,泽州,五寨,岢岚,岚县,中阳,石楼,永和,大宁;地震分组:第三组,烈度：6度,加速度:"
    "0.05g,抗震等级:<=50m:无,>50m:四";

// First and last place with values of each of the six provinces, and the odd rows.
const Expected kExpected[] = {
    {0,
     0,
     "北京",
     {"54", "II", "0.30", "0.45", "0.50", "0.25", "0.40", "0.45", "8度", "0.20g", "第一组", "三", "二"},
     R1},
    {1,
     0,
     "天津市",
     {"3.3", "II", "0.30", "0.50", "0.60", "0.25", "0.40", "0.45", "7度", "0.15g", "第一组", "四", "三"},
     R2},
    {1,
     1,
     "塘沽",
     {"3.2", "II", "0.40", "0.55", "0.60", "0.20", "0.35", "0.40", "7度", "0.15g", "第一组", "四", "三"},
     R3},
    {2,
     0,
     "上海",
     {"2.8", "III", "0.40", "0.55", "0.60", "0.10", "0.20", "0.40", "7度", "0.10g", "第一组", "四", "三"},
     R4},
    {3,
     0,
     "重庆",
     {"259.1", "/", "0.25", "0.40", "0.45", "0.00", "0.00", "0.00", "6度", "0.05g", "第一组", "/", "四"},
     R5},
    {4,
     0,
     "石家庄市",
     {"80.5", "II", "0.25", "0.35", "0.40", "0.20", "0.30", "0.45", "7度", "0.10g", "第一组", "四", "三"},
     R6},
    {4,
     18,
     "南宫市",
     {"27.4", "II", "0.25", "0.35", "0.40", "0.15", "0.25", "0.30", "7度", "0.10g", "第一组", "四", "三"},
     R7},
    {5,
     0,
     "太原市",
     {"778.3", "II", "0.30", "0.40", "0.45", "0.25", "0.35", "0.40", "8度", "0.20g", "第一组", "三", "二"},
     R15},
    {5,
     15,
     "阳城",
     {"659.5", "II", "0.30", "0.45", "0.50", "0.20", "0.30", "0.35", "6度", "0.05g", "第三组", "无", "四"},
     R23},
    // "0.00", "无", a whole altitude and the shared remarks
    {5,
     1,
     "右玉",
     {"1345.8", "II", "0.00", "0.00", "0.00", "0.20", "0.30", "0.35", "7度", "0.10g", "第一组", "四", "三"},
     R16},
    {5,
     13,
     "长治县",
     {"991.8", "无", "0.30", "0.50", "0.60", "0.00", "0.00", "0.00", "7度", "0.10g", "第一组", "四", "三"},
     R22},
    {4,
     15,
     "饶阳",
     {"18.9", "II", "0.30", "0.35", "0.40", "0.20", "0.35", "0.35", "7度", "0.10g", "第一组", "四", "三"},
     R7},
    {4,
     11,
     "霸县",
     {"9", "II", "0.25", "0.40", "0.45", "0.20", "0.30", "0.35", "7度", "0.10g", "第一组", "四", "三"},
     R7},
    {5,
     4,
     "五寨",
     {"1401", "II", "0.30", "0.40", "0.45", "0.20", "0.25", "0.30", "6度", "0.05g", "第三组", "无", "四"},
     R19},
    {5,
     7,
     "离石",
     {"950.8", "II", "0.30", "0.45", "0.50", "0.20", "0.30", "0.35", "6度", "0.05g", "第三组", "无", "四"},
     R19},
    {5,
     6,
     "原平",
     {"828.2", "II", "0.30", "0.50", "0.60", "0.20", "0.30", "0.35", "8度", "0.20g", "第一组", "三", "二"},
     R15},
    {5,
     11,
     "介休",
     {"743.9", "II", "0.25", "0.40", "0.45", "0.20", "0.30", "0.35", "8度", "0.20g", "第一组", "三", "二"},
     R15},
    {5,
     12,
     "临汾市",
     {"449.5", "II", "0.25", "0.40", "0.45", "0.15", "0.25", "0.30", "8度", "0.20g", "第一组", "三", "二"},
     R15},
};

TEST(RegionalDesignValues, TextsAndRemarkExactly) {
  for (const Expected& e : kExpected) {
    // Labels each failure with "province/place".
    SCOPED_TRACE(std::to_string(e.province) + "/" + std::to_string(e.place));
    EXPECT_EQ(place_name(e.province, e.place), Text(e.name));
    const std::optional<PlaceDesignValues> v = place_design_values(e.province, e.place);
    // ASSERT ends the whole test before v is dereferenced without a value.
    ASSERT_TRUE(v.has_value());
    // design_value_box_count bounds the loop; the expected array has 13 boxes.
    for (int k = 0; k < design_value_box_count; ++k) EXPECT_EQ(v->boxes[k], e.boxes[k]) << "box " << k;
    EXPECT_EQ(v->remark, e.remark);
  }
}

TEST(RegionalDesignValues, NamedBoxIndices) {
  // 重庆 is chosen because its "/" and "0.00" boxes show whether each named index points at the
  // right box; for example box_zone is index 1 and box_grade_up_to_50m is index 11.
  const PlaceDesignValues v = *place_design_values(3, 0);  // 重庆
  EXPECT_EQ(v.boxes[box_altitude], "259.1");
  EXPECT_EQ(v.boxes[box_zone], "/");
  EXPECT_EQ(v.boxes[box_snow_10], "0.00");
  EXPECT_EQ(v.boxes[box_snow_100], "0.00");
  EXPECT_EQ(v.boxes[box_intensity], "6度");
  EXPECT_EQ(v.boxes[box_acceleration], "0.05g");
  EXPECT_EQ(v.boxes[box_group], "第一组");
  EXPECT_EQ(v.boxes[box_grade_up_to_50m], "/");
  EXPECT_EQ(v.boxes[box_grade_above_50m], "四");
}

TEST(RegionalDesignValues, ControlNamesInBoxOrder) {
  const std::array<std::string_view, 13> expected = {
      "编辑框_海拨",     "编辑框_系数分区",  "编辑框_风10",     "编辑框_风50",     "编辑框_风100",
      "编辑框_雪10",     "编辑框_雪50",      "编辑框_雪100",    "编辑框_抗震烈度", "编辑框_加速度",
      "编辑框_地震分组", "编辑框_抗震等级1", "编辑框_抗震等级2"};
  // The arrays compare position by position, so design_value_controls[k] must name the control
  // paired with boxes[k].
  EXPECT_EQ(design_value_controls, expected);
  EXPECT_EQ(design_value_remark_control, "标签_备注");
  EXPECT_EQ(province_combo_control, "组合框_地区");
  EXPECT_EQ(place_list_control, "列表框_区域");
}

// Each row is keyed on indices; its own name column must be the place listed at that key,
// or a shifted row would show another place's values.
TEST(RegionalDesignValues, EveryRowKeyNamesItsOwnPlace) {
  // A row keyed past the end of its province's list gets no name from place_name and fails here
  // too.
  for (const regional_data::DesignValueRow& row : regional_data::design_value_rows)
    EXPECT_EQ(place_name(row.province, row.place), Text(row.place_name)) << row.province << "/" << row.place;
}

// ---------------------------------------------------------------- out of range, no values

TEST(RegionalLookups, OutOfRangeGivesNothing) {
  // INT_MIN and INT_MAX catch range checks that would wrap or misindex on extreme values.
  for (int p : {-1, 34, 35, INT_MIN, INT_MAX}) {
    EXPECT_TRUE(province_places(p).empty()) << p;
    EXPECT_EQ(place_count(p), 0) << p;
    EXPECT_FALSE(place_name(p, 0).has_value()) << p;
    EXPECT_FALSE(place_design_values(p, 0).has_value()) << p;
  }
  // place index out of range of an existing province
  EXPECT_FALSE(place_design_values(0, -1).has_value());
  // Province 0 has a single place, so index 1 is one past its end; likewise 19 for province 4, 16
  // for province 5 and 51 for province 20.
  EXPECT_FALSE(place_design_values(0, 1).has_value());
  EXPECT_FALSE(place_design_values(1, 2).has_value());
  EXPECT_FALSE(place_design_values(4, 19).has_value());
  EXPECT_FALSE(place_design_values(5, 16).has_value());
  EXPECT_FALSE(place_design_values(5, INT_MAX).has_value());
  EXPECT_FALSE(place_design_values(-1, -1).has_value());
  EXPECT_FALSE(place_name(0, 1).has_value());
  EXPECT_FALSE(place_name(33, -1).has_value());
  EXPECT_FALSE(place_name(20, 51).has_value());
}

TEST(RegionalLookups, PlaceWithoutValuesGivesNothing) {
  // These are valid places; only provinces 0 to 5 have rows.
  EXPECT_FALSE(place_design_values(6, 0).has_value());    // 内蒙古 呼和浩特市
  EXPECT_FALSE(place_design_values(8, 0).has_value());    // 吉林 长春市
  EXPECT_FALSE(place_design_values(19, 31).has_value());  // 青海 "河南": keyed on indices, not names
  EXPECT_FALSE(place_design_values(21, 0).has_value());   // 河南 郑州市
  EXPECT_FALSE(place_design_values(33, 0).has_value());   // 澳门
}

}  // namespace
}  // namespace kv
