/*
 * Builds the element lists for two pages of 选择夹1 that have no behaviour. The cladding page is laid
 * out by a Form bound to the frame 外形框3. Each caption, box and rule call appends one ElementSpec
 * to that frame and names it from a running counter, so the order of the calls fixes the names.
 * The rows below the inputs are placed by a running y that each band moves down. The density page
 * is one list view whose cells are given as flat text.
 */
#include "app/static_pages.h"

#include <deque>
#include <string>

namespace kv {

namespace {

// Builds the cladding form inside one frame, naming its controls in order.
class Form {
 public:
  explicit Form(const char* parent) : parent_(parent) {}

  // Labels sit one pixel lower than a box with the same top. They are named 标签围护1, 标签围护2 and so
  // on, in call order.
  void caption(int left, int top, int width, const char* text) {
    add({.kind = Kind::Label,
         .name = name("标签围护", labels_),
         .left = left,
         .top = top + 1,
         .width = width,
         .height = 14,
         .text = text,
         .font_size = 12});
  }
  // Results are shown in disabled boxes; inputs are plain boxes.
  void box(int left, int top, int width, unsigned flags = disabled, const char* text = "") {
    // Flags default to disabled, so a call that gives no flags makes a result box. The page passes
    // its constant input (0) for boxes the user types into.
    add({.kind = Kind::EditBox,
         .name = name("编辑框围护", boxes_),
         .left = left,
         .top = top,
         .width = width,
         .height = 15,
         .text = text,
         .flags = flags,
         .font_size = 12});
  }
  // A rule is a frame one pixel high and 380 wide, starting at x 2. It serves as a horizontal line
  // between bands.
  void rule(int top) {
    add({.kind = Kind::Frame, .name = name("外形框围护", rules_), .left = 2, .top = top, .width = 380, .height = 1});
  }
  // Every element added here gets this Form's frame as its parent, whatever its kind.
  void add(ElementSpec e) {
    e.parent = parent_;
    elements.push_back(std::move(e));
  }

  std::vector<ElementSpec> elements;

 private:
  // The counter belongs to the Form, but the strings live in one static deque shared by all Forms.
  // A deque's push_back leaves earlier elements in place, so each c_str pointer already handed out
  // stays valid as more names are added.
  static const char* name(const char* stem, int& counter) {
    static std::deque<std::string> names;  // layouts keep pointers to them
    names.push_back(stem + std::to_string(++counter));
    return names.back().c_str();
  }

  const char* parent_;
  // There is one counter per naming stem. Each starts at 0, so the first name of a stem ends in 1,
  // and inserting a call earlier renumbers every later name of that stem.
  int labels_ = 0, boxes_ = 0, rules_ = 0;
};

// A result line of a band: the item, then (box, unit) pairs.
void result_line(Form& f, int y, const char* band, const char* item, std::initializer_list<const char*> units) {
  // A null band leaves the first column empty, so the follow-on lines of a band line up under its
  // first item. Each unit then takes 84 pixels: with {"kg", "件"} the boxes sit at x 120 and 204,
  // and their unit captions at 178 and 262.
  if (band) f.caption(4, y, 54, band);
  f.caption(60, y, 58, item);
  int x = 120;
  for (const char* unit : units) {
    f.box(x, y, 56);
    f.caption(x + 58, y, 24, unit);
    x += 84;
  }
}

}  // namespace

std::vector<ElementSpec> cladding_page_elements() {
  Form f("外形框3");
  // The frame is pushed directly so that its parent stays 选择夹1 and its page stays 4. Passing it
  // through add would make it its own parent.
  f.elements.push_back({.kind = Kind::Frame,
                        .name = "外形框3",
                        .parent = "选择夹1",
                        .page = 4,
                        .left = 4,
                        .top = 24,
                        .width = 384,
                        .height = 512});
  // Flags of 0 leave a box enabled, for the values the user enters.
  const int input = 0;
  f.caption(6, 4, 74, "屋面斜长(m)");
  f.box(82, 4, 100, input);
  f.caption(196, 4, 74, "屋面宽度(m)");
  f.box(272, 4, 104, input);
  f.caption(6, 24, 74, "坡数(n)");
  f.box(82, 24, 100, input);
  f.caption(196, 24, 74, "檩条根数(n1)");
  f.box(272, 24, 104, input);
  f.caption(6, 44, 40, "围护：");
  f.caption(50, 44, 76, "屋面面积(m2)");
  f.box(128, 44, 120);
  // The button has a fixed name, so it uses none of the counters and shifts no numbered name.
  f.add({.kind = Kind::Button,
         .name = "按钮围护_计算",
         .left = 272,
         .top = 42,
         .width = 104,
         .height = 20,
         .text = "计算"});
  f.caption(6, 66, 80, "外板厚度(mm)");
  f.box(90, 66, 286, input);
  f.caption(6, 84, 80, "内板厚度(mm)");
  f.box(90, 84, 286, input);
  f.rule(102);

  // Band rows are 16 pixels apart. Each rule sits one pixel under a band's last row, with 3 pixels
  // before the next band. The first band fills rows 106, 122 and 138, its rule lands at 155, and
  // the next band starts at 158.
  int y = 106;
  const int line = 16;
  result_line(f, y, "屋面外板", "型号760", {"kg", "件"});
  result_line(f, y += line, nullptr, "型号470", {"kg", "件"});
  result_line(f, y += line, nullptr, "型号820", {"kg", "件"});
  f.rule(y += line + 1);

  result_line(f, y += 3, "屋面折件", "屋脊", {"kg", "m"});
  result_line(f, y += line, nullptr, "山墙", {"kg", "m"});
  result_line(f, y += line, nullptr, "合计", {"kg", "m"});
  f.rule(y += line + 1);

  result_line(f, y += 3, "屋面内板", "型号900", {"kg", "件"});
  // The 塑头钉 heading shares the 型号900 row. The loop below puts one screw row on the 型号820 row (226)
  // and one on the row under it (242), which leaves y at 258.
  f.caption(290, y, 90, "塑头钉");
  result_line(f, y += line, nullptr, "型号820", {"kg", "件"});
  for (int i = 0; i < 2; ++i) {
    f.caption(290, y, 38, "5.5x25");
    f.box(328, y, 28);
    f.caption(358, y, 24, "(颗)");
    y += line;
  }
  f.rule(y += 1);

  f.caption(4, y += 3, 54, "外板支架");
  f.caption(184, y, 80, "铁头钉");
  f.caption(292, y, 80, "有钢丝网");
  const struct {
    const char* item;
    const char* unit;
  } supports[] = {{"760支座", "(套)"}, {"470支座", "(只)"}, {"820支座", "(套)"}};
  // Each support row places three counts in columns: the support count with its unit, then the 铁头钉
  // count, then the 有钢丝网 count at x 292 under its heading.
  for (const auto& s : supports) {
    y += line;
    f.caption(60, y, 48, s.item);
    f.box(110, y, 44);
    f.caption(156, y, 26, s.unit);
    f.caption(184, y, 38, "5.5x25");
    f.box(224, y, 40);
    f.caption(266, y, 24, "(颗)");
    f.box(292, y, 60);
    f.caption(354, y, 26, "(颗)");
  }
  f.rule(y += line + 1);

  // Only the second box differs between the two sheet rows. For 铝箔 it is an input preset to 1.3;
  // for 保温棉 it is an empty result box.
  const struct {
    const char* band;
    const char* first;
    const char* first_unit;
    const char* second;
    const char* second_unit;
    unsigned second_flags;
    const char* second_text;
  } sheets[] = {{"保温棉", "面积", "m2", "长度", "m", disabled, ""},
                {"铝  箔", "面积", "m2", "宽度", "m", input, "1.3"}};
  y += 3;
  for (const auto& s : sheets) {
    f.caption(4, y, 54, s.band);
    f.caption(60, y, 30, s.first);
    f.box(92, y, 60);
    f.caption(154, y, 24, s.first_unit);
    f.caption(184, y, 30, s.second);
    f.box(216, y, 60, s.second_flags, s.second_text);
    f.caption(278, y, 24, s.second_unit);
    y += line;
  }
  f.caption(4, y, 54, "单坡数量");
  f.box(92, y, 60);
  f.caption(154, y, 28, "(卷)");
  f.caption(4, y += line, 54, "抗风长钉");
  f.caption(60, y, 62, "单坡<=30m");
  f.box(124, y, 50);
  f.caption(176, y, 16, "只");
  f.caption(196, y, 58, "单坡>30m");
  f.box(256, y, 50);
  f.caption(308, y, 16, "只");
  f.caption(4, y += line, 54, "合金钢丝");
  f.caption(60, y, 50, "Φ1.0mm");
  f.box(112, y, 50);
  f.caption(164, y, 28, "(kg)");
  f.caption(196, y, 180, "约1000平方70kg钢丝");
  f.caption(4, y += line, 370, "保温棉厚度大于75mm支架要加高(商定)");
  f.rule(y += line + 1);

  y += 2;
  // Notes are 13 pixels apart, tighter than the 16-pixel result rows. The five notes start at y
  // 429 and the last sits at 481, inside the 512-high frame.
  for (const char* note : {"说明:", "1.面板以支架固定,内板以自攻钉固定.", "2.一中支架加一边支架为一套.",
                           "3.一般保温棉宽1.2m,20m长为一卷.", "4.抗风长钉760选用6.3x125,820选用5.5x75,470无此项"}) {
    f.caption(4, y, 376, note);
    y += 13;
  }
  return std::move(f.elements);
}

// The list holds 57 texts: three column captions, then eighteen rows of number, material and
// density. That is why the grid has 19 rows with one fixed header row. The column widths add up to
// 380, inside the 384-wide view.
std::vector<ElementSpec> density_page_elements() {
  // A list view: the column captions, then the cells row by row; grid gives the shape and column widths.
  return {{.kind = Kind::ListView,
           .name = "超级列表框2",
           .parent = "选择夹1",
           .page = 5,
           .left = 4,
           .top = 24,
           .width = 384,
           .height = 512,
           .items =
               {
                   "序号",
                   "材料名称",
                   "密度(g/cm3)",
                   "1",
                   "灰铸铁(<=HT200)",
                   "7.2g",
                   "2",
                   "灰铸铁(>=HT250)",
                   "7.35",
                   "3",
                   "白口铸铁",
                   "7.4~7.7",
                   "4",
                   "可锻铸铁",
                   "7.2~7.4",
                   "5",
                   "工业纯铁",
                   "7.87",
                   "6",
                   "铸铁",
                   "7.8",
                   "7",
                   "钢铁",
                   "7.85",
                   "8",
                   "低碳钢(含碳0.1%)",
                   "7.85",
                   "9",
                   "中碳钢(含碳0.4%)",
                   "7.82",
                   "10",
                   "高碳钢(含碳1%)",
                   "7.81",
                   "11",
                   "高速钢(含钨9%)",
                   "8.3",
                   "12",
                   "高速钢(含钨18%)",
                   "8.7",
                   "13",
                   "不锈钢(316L)",
                   "7.98",
                   "14",
                   "不锈钢(1Cr18Ni9)",
                   "7.93",
                   "15",
                   "不锈钢(1Cr13)",
                   "7.75",
                   "16",
                   "不锈钢(1Cr17)",
                   "7.7",
                   "17",
                   "纯铜(紫铜)",
                   "8.92",
                   "18",
                   "黄铜",
                   "8.50",
               },
           .grid = {.rows = 19, .columns = 3, .fixed_rows = 1, .column_widths = {60, 220, 100}}}};
}

}  // namespace kv
