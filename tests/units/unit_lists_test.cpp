/*
 * Checks each of the sixteen unit lists against its item count and its first and last item. It
 * then checks single items whose list text is kept apart from the conversion grid's labels.
 * Finally it checks that numbers outside the lists give an empty list.
 */
#include "units/unit_lists.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// ASSERT_EQ on the size stops each case before front() and back() if a list has the wrong length.
// A list that came back empty is therefore never read.
TEST(UnitLists, HoldTheirItemsInOrder) {
  struct Case {
    int category;
    std::size_t count;
    std::string_view first;
    std::string_view last;
  };
  const Case cases[] = {
      {0, 18, "千米(km)", "英寸(in)"},      {1, 14, "平方千米(km2)", "平方英寸(sq.in)"},
      {2, 17, "千克(kg)", "打兰(dr)"},      {3, 14, "立方米(m3)", "茶匙(tsp)"},
      {4, 5, "摄氏度(℃)", "列氏度(°Ré)"},   {5, 9, "年(Y)", "微秒(us)"},
      {6, 8, "米/秒(m/s)", "光速(c)"},      {7, 17, "帕斯卡(Pa)", "牛/平方毫米(N/mm^2)"},
      {8, 9, "牛(N)", "达因(dyn)"},         {9, 12, "焦耳(J)", "尔格(erg)"},
      {10, 12, "瓦(W)", "焦耳/秒(J/s)"},    {11, 9, "圆周", "毫弧度(mrad)"},
      {12, 12, "比特(Bit)", "艾字节(EB)"},  {13, 6, "千米/升(km/l)", "升/100千米(l/100km)"},
      {14, 11, "毫升(ml)", "品脱(pt(UK))"}, {size_table_list, 6, "男鞋", "帽子"},
  };
  for (const Case& c : cases) {
    const auto items = unit_list_items(c.category);
    ASSERT_EQ(items.size(), c.count) << c.category;
    EXPECT_EQ(items.front(), c.first) << c.category;
    EXPECT_EQ(items.back(), c.last) << c.category;
  }
}

// These indexes are units a list selection passes on, so each text sits at the position its
// conversion uses. For example, 度分秒 is index 6 of the angle list.
TEST(UnitLists, KeepTheirOwnTextsWhereTheGridLabelsDiffer) {
  EXPECT_EQ(unit_list_items(11)[4], "分(')");
  EXPECT_EQ(unit_list_items(11)[5], "秒(\")");
  EXPECT_EQ(unit_list_items(11)[6], "度分秒");
  EXPECT_EQ(unit_list_items(11)[3], "度(\xA1\xE3)");
  EXPECT_EQ(unit_list_items(7)[6], "厘米水柱(cmH2O)");
  EXPECT_EQ(unit_list_items(7)[13], "公斤力/平方厘米^2(kgf/cm^2)");
  EXPECT_EQ(unit_list_items(8)[4], "公吨(吨)力(ft)");
  EXPECT_EQ(unit_list_items(9)[1], "千焦(KJ)");
  EXPECT_EQ(unit_list_items(6)[1], "千米/秒(Km/s)");
  EXPECT_EQ(unit_list_items(10)[4], "公斤·米/秒(kg·m/s)");
  EXPECT_EQ(unit_list_items(3)[7], "毫升(ml)");
  EXPECT_EQ(unit_list_items(14)[0], "毫升(ml)");
}

TEST(UnitLists, AreEmptyForANumberThatNamesNoList) {
  EXPECT_TRUE(unit_list_items(-1).empty());
  // unit_list_count, 16, is the first number past the last list (size_table_list, 15).
  EXPECT_TRUE(unit_list_items(unit_list_count).empty());
}

}  // namespace
}  // namespace kv
