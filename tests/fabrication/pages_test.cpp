/*
 * Drives the whole program through simulated user input. It covers the CNC page on tab 2, with its
 * keypad labels, kind box, dimension box and result box 编辑框CNC, and the bolt page on tab 3, with
 * its radio buttons, size list and calculate button. Before the program starts, the main window's
 * spec is changed once so clicks on the page tab 选择夹1 are counted on their way to the shell's own
 * handler; a test can then see whether a key changed page without that handler. Each fixture picks
 * its page and zeroes the count, and tests press, release, click and type, then read texts,
 * carets, focus and label pictures back.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "fabrication/bolt_controls.h"
#include "fabrication/cnc_controls.h"
#include "fabrication/fabrication_pages.h"
#include "platform/model.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "shell/shell_controls.h"
#include "tests/app/shell_fixture.h"

namespace kv {
namespace {

// The shell's own page-tab handler, counted on its way.
int page_tab_clicks = 0;
Handler shell_page_tab_click = nullptr;
void count_page_tab_click(const Event& e) {
  ++page_tab_clicks;
  shell_page_tab_click(e);
}

// Swaps the click handler of each element named 选择夹1 for the counting one and redefines the
// window; SetUp runs it before start().
void count_page_tab_clicks() {
  WindowSpec spec = window_spec(static_cast<int>(WindowId::main_window));
  for (ElementSpec& e : spec.elements) {
    if (std::string_view(e.name) != "选择夹1") continue;
    shell_page_tab_click = e.on.click;
    e.on.click = count_page_tab_click;
  }
  define_window(WindowId::main_window, std::move(spec));
}

Ctl control(const char* name) { return {WindowId::main_window, name}; }

// A person's click on a keypad label.
void tap(ControlRef key) {
  user::press(key);
  user::release(key);
}

// The keypad label that types character `c` into the dimension box.
ControlRef keypad_key(char c) {
  // Only digits, '*' and '.' are handled; any other character would index past the ten digit
  // entries.
  static const std::string digit_keys[10] = {"标签A0", "标签A1", "标签A2", "标签A3", "标签A4",
                                             "标签A5", "标签A6", "标签A7", "标签A8", "标签A9"};
  if (c == '*') return control("标签X");
  if (c == '.') return 标签A点;
  return find_control(WindowId::main_window, digit_keys[c - '0']);
}

void key_in(std::string_view spec) {
  for (char c : spec) tap(keypad_key(c));
}

// Clicks into a box, selects what it holds and types over it.
void fill(ControlRef box, std::string_view text) {
  user::click(box);
  user::select_all(box);
  if (text.empty()) {
    user::key(46);
  } else {
    user::type(text);
  }
}

int caret(ControlRef box) { return control_state(box)->caret; }
// The built-in picture a label shows as its background, by file name.
std::string label_face(ControlRef label) {
  // Compares the picture bytes with each built-in resource in turn and reports the first name that
  // matches. "(none)" means no picture, and "(unknown)" means a picture that no resource matches.
  const ByteBlock& shown = control_state(label)->back_picture;
  for (const std::string& name : resource_names())
    if (resource(name) == shown) return name;
  return shown.empty() ? "(none)" : "(unknown)";
}

// The whole program.
class PagesTest : public testing_shell::ShellTest {
 protected:
  // The wrapping runs before start() and the count is zeroed after it, so only clicks made by the
  // test itself are counted.
  void SetUp() override {
    ShellTest::SetUp();
    // Static so the spec is wrapped only once per process. A second pass would read the wrapper
    // back as the shell's handler and make it call itself.
    static const bool counted = (count_page_tab_clicks(), true);
    (void)counted;
    start();
    page_tab_clicks = 0;
  }
};

class CncPageTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    // Choosing the tab may pass through the counted handler, so the count is zeroed again. Focus
    // goes to the dimension box because the keypad types into it.
    user::choose_tab(选择夹1, 2);
    page_tab_clicks = 0;
    set_focus(编辑框规格);
  }
  // Presses "切 换" until the kind box reads `kind`.
  void switch_to(std::string_view kind) {
    // The kind cycles through three values, so three taps reach any of them. A kind outside the
    // cycle never changes, and the assertion then fails.
    for (int i = 0; i < 3 && get_control_text(编辑框型号) != kind; ++i) tap(标签切换);
    ASSERT_EQ(get_control_text(编辑框型号), kind);
  }
};

// Expected result-box texts after 标签板数, 标签重量 and 标签实重, in that order.
struct MemberCase {
  const char* name;
  const char* kind;
  const char* spec;
  const char* l1;
  const char* l3;
  const char* b1;
  const char* plates;
  const char* stock;
  const char* member;
};

// N 10, B2 1500 and L2 6000 throughout.
const MemberCase member_cases[] = {
    {"H, flanges of different lengths", "H", "500*200*8*12", "6000", "5000", "1500",
     "腹板:3.33件  上翼板:1.43件  下翼板:1.43件", "腹板:1884kg  上翼板:1211.14kg  下翼板:1009.29kg", "3865.97kg"},
    {"H, flanges alike", "H", "500*200*8*12", "6000", "6000", "1500", "腹板:3.33件  翼板:2.86件",
     "腹板:1884kg  翼板:2422.29kg", "4054.37kg"},
    {"H, lower flange empty", "H", "500*200*8*12", "6000", "", "1500", "腹板:3.33件  翼板:2.86件",
     "腹板:1884kg  翼板:2422.29kg", "4054.37kg"},
    {"H, web wider than its plate", "H", "500*200*8*12", "6000", "6000", "400", "腹板:1.#INF件  翼板:2.86件",
     "腹板:1.#INFkg  翼板:2422.29kg", "4054.37kg"},
    {"HB, three webs a plate", "HB", "600*300*200*8*10", "6000", "6000", "1500",
     "腹板:3.33件  上翼板:1.43件  下翼板:1.43件", "腹板:1884kg  上翼板:1009.29kg  下翼板:1009.29kg", "3504.24kg"},
    {"HB, exactly two bands", "HB", "600*300*200*8*10", "6000", "6000", "1720",
     "腹板:2.5件  上翼板:1.43件  下翼板:1.43件", "腹板:1620.24kg  上翼板:1009.29kg  下翼板:1009.29kg", "3504.24kg"},
    {"HB, two webs a plate", "HB", "700*400*250*8*12", "6000", "6000", "1500", "腹板:5件  上翼板:1.67件  下翼板:1.67件",
     "腹板:2826kg  上翼板:1413kg  下翼板:1413kg", "4807.97kg"},
    {"HB, band wider than the plate", "HB", "1000*800*250*10*12", "6000", "6000", "1500",
     "腹板:10件  上翼板:1.67件  下翼板:1.67件", "腹板:7065kg  上翼板:1413kg  下翼板:1413kg", "6951.96kg"},
    {"HB, lower flange empty", "HB", "600*300*200*8*10", "6000", "", "1500",
     "腹板:3.33件  上翼板:1.43件  下翼板:1.43件", "腹板:1884kg  上翼板:1009.29kg  下翼板:1009.29kg", "3504.24kg"},
    {"HB, web length empty", "HB", "600*300*200*8*10", "", "6000", "1500", "腹板:3.33件  上翼板:1.43件  下翼板:1.43件",
     "腹板:0kg  上翼板:1009.29kg  下翼板:1009.29kg", "请输入相关数据"},
};

// Each case clears the dimension box, keys the spec on the keypad and fills the other boxes; the
// three computation keys then overwrite the result box in turn. For H 500*200*8*12 the web is
// 500−2×12 = 476 deep and three fit in 1500, so ten members take 10/3 = 3.33 plates. Those weigh
// 3.33×1500×8×6000 mm³ at 7.85e-6 kg/mm³ = 1884 kg. With B1 400 no web fits, and the count divides
// by zero, shown as "1.#INF".
TEST_F(CncPageTest, MembersKeyedOnTheKeypadGiveTheirPlatesAndWeights) {
  for (const MemberCase& c : member_cases) {
    SCOPED_TRACE(c.name);
    switch_to(c.kind);
    tap(标签清空);
    key_in(c.spec);
    ASSERT_EQ(get_control_text(编辑框规格), c.spec);
    fill(编辑框N, "10");
    fill(编辑框B1, c.b1);
    fill(编辑框B2, "1500");
    fill(编辑框L1, c.l1);
    fill(编辑框L2, "6000");
    fill(编辑框L3, c.l3);
    tap(标签板数);
    EXPECT_EQ(get_control_text(编辑框CNC), c.plates);
    tap(标签重量);
    EXPECT_EQ(get_control_text(编辑框CNC), c.stock);
    tap(标签实重);
    EXPECT_EQ(get_control_text(编辑框CNC), c.member);
  }
}

// Character codes and other key codes are mixed here. The box must end with the same text the
// keypad would have typed, and give the same weight.
TEST_F(CncPageTest, DimensionsTypedOnTheKeyboardCountAsKeyed) {
  switch_to("H");
  fill(编辑框L1, "6000");
  fill(编辑框L2, "6000");
  fill(编辑框N, "10");
  tap(标签板数);  // gives the dimension box the focus
  for (int code : {int{'5'}, int{'0'}, int{'0'}, 106, int{'2'}, int{'0'}, int{'0'}, 106, 104, 106, 97, 98})
    user::key(code);
  ASSERT_EQ(get_control_text(编辑框规格), "500*200*8*12");
  tap(标签实重);
  EXPECT_EQ(get_control_text(编辑框CNC), "4054.37kg");
}

TEST_F(CncPageTest, MissingInputShowsTheMarkerAndAnUnknownKindWritesNothing) {
  struct Case {
    const char* name;
    const char* kind;
    const char* spec;
    const char* n;
    const char* b2;
    const char* expected;
  } cases[] = {
      {"no dimensions", "H", "", "1", "1500", "请输入相关数据"},
      {"no member count", "HB", "600*300*200*8*10", "", "1500", "请输入相关数据"},
      {"no flange plate width", "H", "500*200*8*12", "1", "", "请输入相关数据"},
      {"box section", "[]", "500*200*8*12", "1", "1500", "请输入相关数据"},
      {"lower-case kind", "h", "500*200*8*12", "1", "1500", "earlier text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The preset text tells a result box left alone, as for kind "h", from one rewritten with the
    // marker.
    set_control_text(编辑框CNC, "earlier text");
    fill(编辑框型号, c.kind);
    fill(编辑框规格, c.spec);
    fill(编辑框N, c.n);
    fill(编辑框B2, c.b2);
    for (ControlRef key : {标签板数, 标签重量, 标签实重}) {
      tap(key);
      EXPECT_EQ(get_control_text(编辑框CNC), c.expected);
    }
  }
}

// Clicking 编辑框N first shows that a computation key takes the focus back to the dimension box. Box
// a holds the spec padded with eight "*1" items and box b holds nine ones; both stay hidden.
TEST_F(CncPageTest, ComputationKeysFillTheScratchBoxesAndKeepTheFocusOnTheDimensions) {
  key_in("500*200");
  user::click(编辑框N);
  tap(标签板数);
  EXPECT_EQ(model().focus, ControlRef(编辑框规格));
  EXPECT_EQ(get_control_text(编辑框a), "500*200*1*1*1*1*1*1*1*1");
  EXPECT_EQ(get_control_text(编辑框b), "1*1*1*1*1*1*1*1*1");
  EXPECT_FALSE(is_shown(编辑框a));
  EXPECT_FALSE(is_shown(编辑框b));
}

TEST_F(CncPageTest, KeypadAppendsToTheDimensionBox) {
  key_in("7*5");
  EXPECT_EQ(get_control_text(编辑框规格), "7*5");
  EXPECT_EQ(caret(编辑框规格), 3);
  EXPECT_EQ(model().focus, ControlRef(编辑框规格));

  // The point appends even after a point and leaves the caret where the new text put it.
  tap(标签清空);
  key_in("1..");
  EXPECT_EQ(get_control_text(编辑框规格), "1..");
  EXPECT_EQ(caret(编辑框规格), 0);
}

TEST_F(CncPageTest, BackspaceKeyDropsOneWholeCharacter) {
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {{"500*2", "500*"}, {"", ""}, {"5*宽", "5*"}, {"宽", ""}};
  for (const Case& c : cases) {
    fill(编辑框规格, c.before);
    tap(标签退格);
    EXPECT_EQ(get_control_text(编辑框规格), c.after) << c.before;
    // The caret counts bytes: it ends at the byte length of what is left.
    EXPECT_EQ(caret(编辑框规格), static_cast<int>(std::string_view(c.after).size()));
    EXPECT_EQ(model().focus, ControlRef(编辑框规格));
  }
}

TEST_F(CncPageTest, ClearKeyAndEscEmptyResultAndDimensions) {
  for (int how = 0; how < 2; ++how) {
    key_in("500*200*8*12");
    tap(标签板数);
    ASSERT_NE(get_control_text(编辑框CNC), "");
    if (how == 0) {
      tap(标签清空);
    } else {
      // Key 27, Esc by the test's name, must clear both boxes just as the clear key does.
      user::key(27);
    }
    EXPECT_EQ(get_control_text(编辑框CNC), "") << how;
    EXPECT_EQ(get_control_text(编辑框规格), "") << how;
  }
}

TEST_F(CncPageTest, EnterChangesNothing) {
  key_in("500");
  tap(标签板数);
  const Text result = get_control_text(编辑框CNC);
  // Key 13, Enter by the test's name, leaves the dimensions, result and focus as they were.
  user::key(13);
  EXPECT_EQ(get_control_text(编辑框规格), "500");
  EXPECT_EQ(get_control_text(编辑框CNC), result);
  EXPECT_EQ(model().focus, ControlRef(编辑框规格));
}

TEST_F(CncPageTest, SwitchKeyCyclesTheMemberKindAndLeavesOtherTextsAlone) {
  ASSERT_EQ(get_control_text(编辑框型号), "H");
  for (const char* next : {"HB", "[]", "H"}) {
    tap(标签切换);
    EXPECT_EQ(get_control_text(编辑框型号), next);
  }
  // A kind outside the three-value cycle is left as typed, and focus still returns to the
  // dimension box.
  fill(编辑框型号, "h");
  tap(标签切换);
  EXPECT_EQ(get_control_text(编辑框型号), "h");
  EXPECT_EQ(model().focus, ControlRef(编辑框规格));
}

// The back key switches to page 0 itself; the count staying 0 shows the page tab's click handler
// did not run.
TEST_F(CncPageTest, BackKeyShowsPageMaterialWithoutThePageTabsOwnSetUp) {
  tap(标签返回);
  EXPECT_EQ(get_current_page(选择夹1), 0);
  EXPECT_EQ(page_tab_clicks, 0);
  EXPECT_EQ(model().focus, ControlRef(编辑框规格));
  // Its release lands on page "材料"; coming back, the key still shows its layout face.
  user::choose_tab(选择夹1, 2);
  EXPECT_EQ(label_face(标签返回), "tile_orange.png");
}

TEST_F(CncPageTest, EveryKeyShowsItsPressedFaceWhileDownAndItsLayoutFaceAfter) {
  struct Case {
    const char* key;
    const char* rest;
    const char* pressed;
  } cases[] = {
      {"标签A0", "tile_blue.png", "tile_golden.png"},     {"标签A1", "tile_blue.png", "tile_golden.png"},
      {"标签A2", "tile_blue.png", "tile_golden.png"},     {"标签A3", "tile_blue.png", "tile_golden.png"},
      {"标签A4", "tile_blue.png", "tile_golden.png"},     {"标签A5", "tile_blue.png", "tile_golden.png"},
      {"标签A6", "tile_blue.png", "tile_golden.png"},     {"标签A7", "tile_blue.png", "tile_golden.png"},
      {"标签A8", "tile_blue.png", "tile_golden.png"},     {"标签A9", "tile_blue.png", "tile_golden.png"},
      {"标签A点", "tile_blue.png", "tile_golden.png"},    {"标签X", "tile_blue.png", "tile_golden.png"},
      {"标签板数", "tile_green.png", "tile_orange.png"},  {"标签重量", "tile_aqua.png", "tile_golden.png"},
      {"标签实重", "tile_aqua.png", "tile_golden.png"},   {"标签说明", "tile_aqua.png", "tile_golden.png"},
      {"标签退格", "tile_golden.png", "tile_aqua.png"},   {"标签清空", "tile_golden.png", "tile_aqua.png"},
      {"标签切换", "tile_orange.png", "tile_golden.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ControlRef key = find_control(WindowId::main_window, c.key);
    EXPECT_EQ(label_face(key), c.rest);
    // Page 2 is chosen again before each press so every key is pressed on the CNC page.
    user::choose_tab(选择夹1, 2);
    user::press(key);
    EXPECT_EQ(label_face(key), c.pressed);
    user::release(key);
    EXPECT_EQ(label_face(key), c.rest);
  }
}

// The bolt page on tab 3; calculate() clicks the button whose results the tests read from 编辑框17
// and 编辑框18.
class BoltPageTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    user::choose_tab(选择夹1, 3);
  }
  void calculate() { user::click(按钮_螺栓计算); }
};

struct BoltCase {
  const char* name;
  const char* kind;  // "普通螺栓" or a head type of high-strength bolts
  const char* size;
  const char* plates;
  const char* theoretical;
  const char* order;
};

const BoltCase bolt_cases[] = {
    {"ordinary M20", "普通螺栓", "M20", "20", "49", "50"},
    {"hexagon head M20", "大六角", "M20", "20", "57", "60"},
    {"torshear M20", "扭剪型", "M20", "20", "53", "55"},
    {"ordinary M10", "普通螺栓", "M10", "20", "35", "35"},
    {"ordinary M24", "普通螺栓", "M24", "20", "55", "55"},
    {"ordinary M22", "普通螺栓", "M22", "20", "51", "55"},
    {"hexagon head M16", "大六角", "M16", "20", "50", "50"},
    {"ordinary M12, plates 16.6", "普通螺栓", "M12", "16.6", "36", "40"},
    {"ordinary M16, no plates", "普通螺栓", "M16", "", "24", "25"},
};

// Head types 单选框3 and 单选框4 apply only after 单选框2 picks high-strength bolts. The size is found by
// its text in the list, whose item 0 is the prompt, so a match must be above 0. Choosing it sets
// the plate box to "0", which the no-plates case keeps.
TEST_F(BoltPageTest, BoltsOfBothKindsAndHeadTypesGiveTheirLengths) {
  for (const BoltCase& c : bolt_cases) {
    SCOPED_TRACE(c.name);
    const std::string_view kind = c.kind;
    user::click(kind == "普通螺栓" ? 单选框1 : 单选框2);
    if (kind == "大六角") user::click(单选框3);
    if (kind == "扭剪型") user::click(单选框4);
    int item = -1;
    for (int i = 0; i < get_item_count(组合框3); ++i)
      if (get_item_text(组合框3, i) == c.size) item = i;
    ASSERT_GT(item, 0);
    user::pick(组合框3, item);
    EXPECT_EQ(get_control_text(编辑框16), "0");
    if (*c.plates) fill(编辑框16, c.plates);
    calculate();
    EXPECT_EQ(get_control_text(编辑框17), c.theoretical);
    EXPECT_EQ(get_control_text(编辑框18), c.order);
  }
}

TEST_F(BoltPageTest, ChoosingASizeFillsItsTableTextsAsTheyStand) {
  user::pick(组合框3, 3);  // M14
  EXPECT_EQ(get_control_text(编辑框13), "2");
  EXPECT_EQ(get_control_text(编辑框14), "12.8");
  EXPECT_EQ(get_control_text(编辑框15), "2.7");
  EXPECT_EQ(get_control_text(编辑框16), "0");

  user::pick(组合框3, 0);
  for (ControlRef box : {编辑框13, 编辑框14, 编辑框15, 编辑框16}) EXPECT_EQ(get_control_text(box), "");
  calculate();
  EXPECT_EQ(get_control_text(编辑框17), "");
}

// At first the list holds the prompt and nine ordinary sizes, nothing is selected and the head
// types are hidden. Picking high-strength bolts swaps in the prompt and six sizes, selects the
// prompt, empties the four input boxes and checks the hexagon head.
TEST_F(BoltPageTest, BoltKindChoosesTheSizeListAndTheHeadTypes) {
  EXPECT_EQ(get_item_count(组合框3), 10);
  EXPECT_EQ(get_selected_index(组合框3), -1);
  EXPECT_FALSE(is_shown(单选框3));

  user::pick(组合框3, 6);
  user::click(单选框2);
  EXPECT_TRUE(is_shown(单选框3));
  EXPECT_TRUE(is_shown(单选框4));
  EXPECT_TRUE(is_checked(单选框3));
  EXPECT_TRUE(is_checked(单选框2));
  for (ControlRef box : {编辑框13, 编辑框14, 编辑框15, 编辑框16}) EXPECT_EQ(get_control_text(box), "");
  const std::vector<Text> high_strength = {"请选择螺栓规格", "M12", "M16", "M20", "M22", "M24", "M27"};
  ASSERT_EQ(get_item_count(组合框3), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(get_item_text(组合框3, i), high_strength[i]);
  EXPECT_EQ(get_selected_index(组合框3), 0);

  user::click(单选框4);
  EXPECT_TRUE(is_checked(单选框2)) << "a head type keeps high-strength bolts chosen";

  user::click(单选框1);
  EXPECT_FALSE(is_shown(单选框3));
  EXPECT_FALSE(is_shown(单选框4));
  const std::vector<Text> ordinary = {"请选择螺栓规格", "M10", "M12", "M14", "M16", "M18", "M20", "M22", "M24", "M27"};
  ASSERT_EQ(get_item_count(组合框3), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(get_item_text(组合框3, i), ordinary[i]);
}

// Changing the head type does not recalculate. The 57 from two washers stays until the button is
// clicked; then one washer gives 53 and 55.
TEST_F(BoltPageTest, HeadTypeChangesTheLengthOnlyAtTheNextCalculation) {
  user::click(单选框2);
  user::pick(组合框3, 3);  // M20
  fill(编辑框16, "20");
  calculate();
  ASSERT_EQ(get_control_text(编辑框17), "57");
  user::click(单选框4);
  EXPECT_EQ(get_control_text(编辑框17), "57");
  calculate();
  EXPECT_EQ(get_control_text(编辑框17), "53");
  EXPECT_EQ(get_control_text(编辑框18), "55");
}

TEST_F(BoltPageTest, EmptyPlateBoxLeavesTheLengthsAsTheyWere) {
  // Item 6 of the ordinary list is M20.
  user::pick(组合框3, 6);
  fill(编辑框16, "20");
  calculate();
  ASSERT_EQ(get_control_text(编辑框17), "49");
  // An empty plate box computes nothing, so the previous lengths stay.
  fill(编辑框16, "");
  calculate();
  EXPECT_EQ(get_control_text(编辑框17), "49");
  EXPECT_EQ(get_control_text(编辑框18), "50");
}

// With no size the other boxes are empty and only the plates count: 22.5 rounds to 23, ordered as
// 25.
TEST_F(BoltPageTest, PlatesWithoutASizeGiveThePlateThicknessRounded) {
  fill(编辑框16, "22.5");
  calculate();
  EXPECT_EQ(get_control_text(编辑框17), "23");
  EXPECT_EQ(get_control_text(编辑框18), "25");
}

// The rest face is asserted non-empty so the comparisons below cannot pass on two empty pictures.
TEST_F(BoltPageTest, CalculateButtonShowsItsPressedFaceOnlyWhileDown) {
  ASSERT_FALSE(resource("bolt_button_face.png").empty());
  EXPECT_EQ(get_control_picture(按钮_螺栓计算), resource("bolt_button_face.png"));
  user::press(按钮_螺栓计算);
  EXPECT_EQ(get_control_picture(按钮_螺栓计算), resource("tile_aqua.png"));
  user::release(按钮_螺栓计算);
  EXPECT_EQ(get_control_picture(按钮_螺栓计算), resource("bolt_button_face.png"));
}

}  // namespace
}  // namespace kv
