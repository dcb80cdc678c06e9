// Generated: the items of the sixteen unit lists of page "单位", byte for byte as the
// lists show them (GBK once compiled). Regenerate rather than edit.
#include "units/unit_lists.h"

namespace kv {
namespace {

// Each array's order is the unit index that a list selection hands to the conversion, so moving an
// item changes which conversion it picks. Length has 18 units, the most of any list.
constexpr std::string_view length_items[] = {
    "千米(km)", "米(m)", "分米(dm)", "厘米(cm)",  "毫米(mm)",  "微米(um)", "纳米(nm)", "里",       "丈",
    "尺",       "寸",    "分",       "费隆(fur)", "海里(nmi)", "英里(mi)", "码(yd)",   "英尺(ft)", "英寸(in)",
};
// Each static_assert stops the build when a list's count changes. The unit list test expects these
// counts, and the conversion grid is built with 18 rows for the longest list.
static_assert(std::size(length_items) == 18);

constexpr std::string_view area_items[] = {
    "平方千米(km2)",
    "平方米(m2)",
    "平方分米(dm2)",
    "平方厘米(cm2)",
    "平方毫米(mm2)",
    "顷",
    "公顷(ha)",
    "亩",
    "公亩",
    "英亩(acre)",
    "平方英里(sq.mi)",
    "平方码(sq.yd)",
    "平方英尺(sq.ft)",
    "平方英寸(sq.in)",
};
static_assert(std::size(area_items) == 14);

constexpr std::string_view mass_items[] = {
    "千克(kg)", "克(g)",  "毫克(mg)", "吨(t)",    "公担(q)",  "担",       "公斤",     "斤",       "两",
    "钱",       "磅(lb)", "盎司(oz)", "克拉(ct)", "格令(gr)", "长吨(lt)", "短吨(st)", "打兰(dr)",
};
static_assert(std::size(mass_items) == 17);

constexpr std::string_view volume_items[] = {
    "立方米(m3)", "立方分米(dm3)", "立方厘米(cm3)", "立方毫米(mm3)", "升(l)",       "分升(dl)",   "厘升(cl)",
    "毫升(ml)",   "公石(hl)",      "立方英尺(ft3)", "立方英寸(in3)", "立方码(yd3)", "汤匙(tbsp)", "茶匙(tsp)",
};
static_assert(std::size(volume_items) == 14);

constexpr std::string_view temperature_items[] = {
    "摄氏度(℃)", "华氏度(℉)", "开氏度(K)", "兰氏度(°R)", "列氏度(°Ré)",
};
static_assert(std::size(temperature_items) == 5);

constexpr std::string_view time_items[] = {
    "年(Y)", "月(M)", "周(W)", "天(D)", "时(h)", "分(min)", "秒(s)", "毫秒(ms)", "微秒(us)",
};
static_assert(std::size(time_items) == 9);

constexpr std::string_view speed_items[] = {
    "米/秒(m/s)",    "千米/秒(Km/s)", "千米/时(Km/h)", "英尺/秒(ft/s)",
    "英寸/秒(in/s)", "英里/时(mi/h)", "节(Kn)",        "光速(c)",
};
static_assert(std::size(speed_items) == 8);

constexpr std::string_view pressure_items[] = {
    "帕斯卡(Pa)",
    "兆帕(MPa)",
    "千帕(KPa)",
    "百帕(HPa)",
    "标准大气压(atm)",
    "毫米汞柱(mmHg)",
    "厘米水柱(cmH2O)",
    "毫米水柱(mmH2O)",
    "巴(bar)",
    "毫巴(mbar)",
    "磅力/平方英尺(lbf/ft^2)",
    "磅力/平方英寸(lbf/in^2=PSI)",
    "公斤力/平方米(kgf/m^2)",
    "公斤力/平方厘米^2(kgf/cm^2)",
    "牛/平方米(N/m^2)",
    "牛/平方厘米(N/cm^2)",
    "牛/平方毫米(N/mm^2)",
};
static_assert(std::size(pressure_items) == 17);

constexpr std::string_view force_items[] = {
    "牛(N)",     "千牛(KN)",    "千克力(Kgf)",  "克力(gf)",  "公吨(吨)力(ft)",
    "磅力(lbf)", "千磅力(kip)", "美吨力(UStf)", "达因(dyn)",
};
static_assert(std::size(force_items) == 9);

constexpr std::string_view energy_items[] = {
    "焦耳(J)", "千焦(KJ)",   "公斤.米(kg.m)", "米制马力.时(PS.h)", "英制马力.时(HP.h)", "千瓦.时(KW.h)",
    "卡(cal)", "千卡(Kcal)", "英热单位(Btu)", "英尺.磅(ft.lbf)",   "英寸.磅(in.lbf)",   "尔格(erg)",
};
static_assert(std::size(energy_items) == 12);

constexpr std::string_view power_items[] = {
    "瓦(W)",
    "千瓦(KW)",
    "英制马力(Hp)",
    "公(米)制马力(Ps)",
    "公斤·米/秒(kg·m/s)",
    "千卡/秒(Kcal/s)",
    "卡/秒(cal/s)",
    "英热单位/秒(Btu/s)",
    "千克力·米/秒(Kgf·m/s)",
    "牛顿·米/秒(N·m/s)",
    "英尺·磅/秒(ft·lbf/s)",
    "焦耳/秒(J/s)",
};
static_assert(std::size(power_items) == 12);

// Index 3 is plain degrees. Index 6, 度分秒, is dms_unit in units/conversion.h: the unit whose value
// box is read as degrees/minutes/seconds.
constexpr std::string_view angle_items[] = {
    "圆周", "直角", "百分度(gon)", "度(°)", "分(')", "秒(\")", "度分秒", "弧度(rad)", "毫弧度(mrad)",
};
static_assert(std::size(angle_items) == 9);

constexpr std::string_view data_size_items[] = {
    "比特(Bit)",  "千比特(Kilobit)", "兆比特(Megabit)", "吉比特(Gigabit)", "太比特(Terabit)", "字节(Byte)",
    "千字节(KB)", "兆字节(MB)",      "吉字节(GB)",      "太字节(TB)",      "拍字节(PB)",      "艾字节(EB)",
};
static_assert(std::size(data_size_items) == 12);

constexpr std::string_view fuel_economy_items[] = {
    "千米/升(km/l)",         "英里/升(mi/l)",         "千米/加仑(km/gal(US))",
    "英里/加仑(mi/gal(US))", "英里/加仑(mi/gal(UK))", "升/100千米(l/100km)",
};
static_assert(std::size(fuel_economy_items) == 6);

// Starts with the same text as volume_items[7], but each list keeps its own copy and its own
// indexes.
constexpr std::string_view cooking_volume_items[] = {
    "毫升(ml)",          "杯量(cup(US))",   "杯量(cup(UK))",    "杯量(cup(metric))",
    "大勺(table spoon)", "小勺(tea spoon)", "液盎司(floz(US))", "液盎司(floz(UK))",
    "夸脱(qt)",          "品脱(pt(US))",    "品脱(pt(UK))",
};
static_assert(std::size(cooking_volume_items) == 11);

// An item's index is the table number that on_unit_selected passes to size_table_rows, from 0 to
// size_table_count - 1.
constexpr std::string_view size_table_items[] = {
    "男鞋", "女鞋", "童鞋", "男装", "女装", "帽子",
};
static_assert(std::size(size_table_items) == 6);

// Ordered by category: entry k is the list of quantity k, and entry 15 is the size list. With the
// bound fixed at unit_list_count, a missing initializer would leave a trailing span empty instead
// of failing to compile.
constexpr std::span<const std::string_view> unit_lists[unit_list_count] = {
    length_items,    area_items,         mass_items,           volume_items,     temperature_items, time_items,
    speed_items,     pressure_items,     force_items,          energy_items,     power_items,       angle_items,
    data_size_items, fuel_economy_items, cooking_volume_items, size_table_items,
};

}  // namespace

// Returns a view of static arrays that stays valid for the program's run. Categories such as -1,
// or 16 and above, give an empty span.
std::span<const std::string_view> unit_list_items(int category) {
  if (category < 0 || category >= unit_list_count) return {};
  return unit_lists[category];
}

}  // namespace kv
