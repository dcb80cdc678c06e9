/*
 * Runs the whole program in the test shell and drives the material calculator page as a person
 * would. Clicks, presses, releases and key codes go in through user::, and the test reads control
 * texts, pictures, focus and the sound service's record. 编辑框1 holds the expression or result, 编辑框2
 * the section code, 编辑框3 the spec, and 编辑框5 the area. Each has a visible label mirror, and focus
 * is expected to return to 编辑框6. The key tables below tie labels, section codes, key faces and
 * sounds to the named controls.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "calculator/material_controls.h"
#include "platform/model.h"
#include "platform/services.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "shell/program.h"
#include "shell/shell_controls.h"
#include "tests/app/shell_fixture.h"

namespace kv {
namespace {

// Keys are found by name on the main window, for example key("按钮_7").
ControlRef key(const char* name) { return find_control(WindowId::main_window, name); }

// What a person sees as the key's label, and the key that carries it.
const std::map<char, const char*> key_of_char = {
    {'0', "按钮_0"},  {'1', "按钮_1"},  {'2', "按钮_2"},  {'3', "按钮_3"},  {'4', "按钮_4"},   {'5', "按钮_5"},
    {'6', "按钮_6"},  {'7', "按钮_7"},  {'8', "按钮_8"},  {'9', "按钮_9"},  {'.', "按钮_点"},  {'+', "按钮_加"},
    {'-', "按钮_减"}, {'/', "按钮_除"}, {'*', "按钮_乘"}, {'X', "按钮_乘"}, {'=', "按钮_结果"}};

const std::map<std::string, const char*> section_key = {{"H", "按钮_H"},  {"I", "按钮_HB"}, {"B", "按钮_B"},
                                                        {"X", "按钮_II"}, {"O", "按钮_O"},  {"D", "按钮_D"},
                                                        {"L", "按钮_L"},  {"W", "按钮_Z"}};

// Each key with its normal face, pressed face and sound.
struct KeyLook {
  // The digit, point and equals keys share one pressed face, key_digit_down.png.
  const char* name;
  const char* face;
  const char* pressed;
  const char* sound;
};
const KeyLook key_looks[] = {
    {"按钮_H", "key_h.png", "key_h_down.png", "sound_key_h.wav"},
    {"按钮_L", "key_l.png", "key_l_down.png", "sound_key_l.wav"},
    {"按钮_Z", "key_w.png", "key_w_down.png", "sound_key_w.wav"},
    {"按钮_back", "key_back.png", "key_back_down.png", "sound_key_back.wav"},
    {"按钮_AC", "key_clear.png", "key_clear_down.png", "sound_key_clear.wav"},
    {"按钮_HB", "key_i.png", "key_i_down.png", "sound_key_i.wav"},
    {"按钮_7", "key_7.png", "key_digit_down.png", "sound_key_7.wav"},
    {"按钮_8", "key_8.png", "key_digit_down.png", "sound_key_8.wav"},
    {"按钮_9", "key_9.png", "key_digit_down.png", "sound_key_9.wav"},
    {"按钮_除", "key_divide.png", "key_divide_down.png", "sound_key_divide.wav"},
    {"按钮_B", "key_b.png", "key_b_down.png", "sound_key_b.wav"},
    {"按钮_4", "key_4.png", "key_digit_down.png", "sound_key_4.wav"},
    {"按钮_5", "key_5.png", "key_digit_down.png", "sound_key_5.wav"},
    {"按钮_6", "key_6.png", "key_digit_down.png", "sound_key_6.wav"},
    {"按钮_乘", "key_times.png", "key_times_down.png", "sound_key_times.wav"},
    {"按钮_II", "key_x.png", "key_x_down.png", "sound_key_x.wav"},
    {"按钮_1", "key_1.png", "key_digit_down.png", "sound_key_1.wav"},
    {"按钮_2", "key_2.png", "key_digit_down.png", "sound_key_2.wav"},
    {"按钮_3", "key_3.png", "key_digit_down.png", "sound_key_3.wav"},
    {"按钮_减", "key_minus.png", "key_minus_down.png", "sound_key_minus.wav"},
    {"按钮_O", "key_o.png", "key_o_down.png", "sound_key_o.wav"},
    {"按钮_0", "key_0.png", "key_digit_down.png", "sound_key_0.wav"},
    {"按钮_点", "key_point.png", "key_digit_down.png", "sound_key_point.wav"},
    {"按钮_结果", "key_equals.png", "key_digit_down.png", "sound_key_equals.wav"},
    {"按钮_加", "key_plus.png", "key_plus_down.png", "sound_key_plus.wav"},
    {"按钮_D", "key_d.png", "key_d_down.png", "sound_key_d.wav"},
    {"按钮_计算", "key_calculate.png", "key_calculate_down.png", "sound_key_calculate.wav"},
};

class MaterialPageTest : public testing_shell::ShellTest {
 protected:
  // The whole program, its sounds recorded from here on.
  void SetUp() override {
    ShellTest::SetUp();
    // start runs the program, and its start-up sounds are cleared so that sounds() counts only
    // what the test causes.
    start();
    sound->played.clear();
  }

  // Clicks the keys that carry these labels, one after the other.
  void keys(std::string_view labels) {
    // An unmapped label fails the ASSERT, which ends only this call to keys.
    for (char c : labels) {
      auto it = key_of_char.find(c);
      ASSERT_NE(it, key_of_char.end()) << c;
      user::click(key(it->second));
    }
  }
  // Sends raw key codes one after another, as if typed on the keyboard.
  void codes(std::initializer_list<int> virtual_keys) {
    for (int vk : virtual_keys) user::key(vk);
  }
  Text text(ControlRef c) { return get_control_text(c); }
  std::size_t sounds() { return sound->played.size(); }
  // Compares the last played entry with what resource gives for that file.
  bool last_sound_is(const char* file) { return !sound->played.empty() && sound->played.back() == resource(file); }
};

TEST_F(MaterialPageTest, StartsEmptyInExpressionEntryAndTheFirstKeySounds) {
  // The page starts with focus on 编辑框6, every box and label empty, no picture in 图片框1, and each
  // key showing its normal face.
  EXPECT_EQ(model().focus, ControlRef(编辑框6));
  for (ControlRef c : {编辑框1, 编辑框2, 编辑框3, 编辑框4, 编辑框5, 透明标签_标示, 透明标签_规格, 透明标签_运算})
    EXPECT_EQ(text(c), "");
  EXPECT_TRUE(get_control_picture(图片框1).empty());
  for (const KeyLook& k : key_looks) EXPECT_EQ(get_control_picture(key(k.name)), resource(k.face)) << k.name;
  user::click(key("按钮_1"));
  EXPECT_TRUE(last_sound_is("sound_key_1.wav"));
  EXPECT_EQ(text(编辑框1), "1");
}

TEST_F(MaterialPageTest, TypingOnAnotherPageStillDrivesTheHiddenDisplay) {
  // Typing goes to the calculator's boxes even while tab 1 of 选择夹1 is showing.
  user::choose_tab(选择夹1, 1);
  codes({72, 49, 50, 106, 51});
  EXPECT_EQ(text(编辑框2), "H");
  EXPECT_EQ(text(编辑框3), "12X3");
}

TEST_F(MaterialPageTest, CalculateGivesWeightAndAreaOfEachSectionFromKeys) {
  struct Case {
    const char* code;
    const char* spec;  // X is the page's x key
    const char* weight;
    const char* area;
  } cases[] = {
      {"H", "500X200X6X8X1000", "47.916", "1.788"},
      {"I", "800X400X200X8X10X6000", "407.153", "11.909"},
      {"B", "10X1500X6000", "706.5", "18.15"},
      {"X", "400X300X10X12X6000", "693.312", "8.16"},
      {"O", "219X6X6000", "189.009", "4.126"},
      {"D", "20X6000", "14.789", "0.377"},
      {"L", "160X60X20X2.5X6000", "37.68", "3.84"},
      {"W", "2000X1000X100X100X4", "4.932", "0.628"},
      {"H", "", "0", "0"},
      {"H", "500X200", "0.007", "0.002"},
      {"H", "500X200X", "0.003", "0.002"},
      {"D", "20", "0.002", "0"},
      {"W", "2000X1000X0X100X4", "1.#INF", "1.#INF"},
  };
  for (const Case& c : cases) {
    // AC first, so each case starts from an empty display before its section key.
    user::click(key("按钮_AC"));
    user::click(key(section_key.at(c.code)));
    keys(c.spec);
    // The times key adds X to the spec during dimension entry.
    EXPECT_EQ(text(编辑框3), c.spec);
    user::click(按钮_计算);
    EXPECT_EQ(text(编辑框1), c.weight) << c.code << " " << c.spec;
    EXPECT_EQ(text(编辑框5), c.area) << c.code << " " << c.spec;
    // 编辑框_wen1 gets the typed spec plus six X1 even when the spec is empty, unlike pad_spec_text.
    // 编辑框_wen2 shows seven 1s in these cases.
    EXPECT_EQ(text(编辑框_wen1), std::string(c.spec) + "X1X1X1X1X1X1");
    EXPECT_EQ(text(编辑框_wen2), "1X1X1X1X1X1X1");
    EXPECT_EQ(model().focus, ControlRef(编辑框6));
  }
}

TEST_F(MaterialPageTest, CalculateWithoutCodeKeepsResultsButStillSoundsAndPads) {
  keys("12+3");
  // Written directly, to show that calculating without a code leaves the area alone.
  set_control_text(编辑框5, "9");
  user::click(按钮_计算);
  EXPECT_EQ(text(编辑框1), "12+3");
  EXPECT_EQ(text(编辑框5), "9");
  EXPECT_EQ(text(编辑框_wen1), "X1X1X1X1X1X1");
  EXPECT_EQ(text(编辑框_wen2), "1X1X1X1X1X1X1");
  // Four key sounds plus the calculate sound.
  EXPECT_EQ(sounds(), 5u);
  EXPECT_TRUE(last_sound_is("sound_key_calculate.wav"));
}

TEST_F(MaterialPageTest, EqualsShowsTheEvaluatorsResultForWhatTheKeysBuilt) {
  struct Case {
    const char* keyed;
    const char* shown;
  } cases[] = {
      {"", "0"},
      {"2+3*4", "14"},
      {"2*3+4", "10"},
      {"8/2/2", "2"},
      {"2-3+4", "3"},
      {"10/3", "3.3333"},
      {"2/3*4", "2.6667"},
      {"7/2*2", "7"},
      {"47.916+3.5", "51.416"},
      {"0.00005", "0.0001"},
      {"0.00001*1", "0"},
      {"*3", "3"},
      {"/3", "ERROR"},
      {"-5", "-5"},
      {"2+-3", "-1"},
      {"2*-3", "ERROR"},
      {"3+", "ERROR"},
      {"1.2.3", "1.2"},
      {"1/0", "ERROR"},
      {"-1/0", "-1.#INF"},
      {"0/0", "ERROR"},
      {"123456789*1000000", "1.23456789e+014"},
  };
  for (const Case& c : cases) {
    user::click(key("按钮_AC"));
    keys(c.keyed);
    // Before equals, 编辑框1 shows exactly what was keyed.
    EXPECT_EQ(text(编辑框1), c.keyed);
    user::click(按钮_结果);
    EXPECT_EQ(text(编辑框1), c.shown) << c.keyed;
  }
  // A result with an exponent, and ERROR itself, are not expressions.
  user::click(按钮_结果);
  EXPECT_EQ(text(编辑框1), "ERROR");
  user::click(按钮_结果);
  EXPECT_EQ(text(编辑框1), "ERROR");
}

TEST_F(MaterialPageTest, DigitsAfterAResultAreAppendedToIt) {
  // Equals shows 12, and the next digit is appended, giving 123.
  keys("5+7=3");
  EXPECT_EQ(text(编辑框1), "123");
}

TEST_F(MaterialPageTest, ExpressionEntryBuildsTheResultBox) {
  keys("12+3");
  EXPECT_EQ(text(编辑框1), "12+3");
  // The operator word appears both in the label and in 编辑框4, and the spec stays empty.
  EXPECT_EQ(text(透明标签_运算), "加上");
  EXPECT_EQ(text(编辑框4), "加上");
  EXPECT_EQ(text(编辑框3), "");

  struct Case {
    const char* keyed;
    const char* result;
    const char* word;
  } cases[] = {{"/", "/", "除以"}, {"5+-", "5+-", "减去"}, {"..", "..", "减去"}, {"007*", "007*", "乘以"}};
  for (const Case& c : cases) {
    user::click(key("按钮_AC"));
    keys(c.keyed);
    EXPECT_EQ(text(编辑框1), c.result);
    EXPECT_EQ(text(透明标签_运算), c.word) << c.keyed;
  }
}

// After a section key, digits and X build the spec in 编辑框3 and its label, 编辑框1 stays empty, the
// sketch appears, and X sets the word 乘以.
TEST_F(MaterialPageTest, DimensionEntryBuildsTheSpecText) {
  user::click(key("按钮_H"));
  keys("500X200");
  EXPECT_EQ(text(编辑框2), "H");
  EXPECT_EQ(text(透明标签_标示), "H");
  EXPECT_EQ(text(编辑框3), "500X200");
  EXPECT_EQ(text(透明标签_规格), "500X200");
  EXPECT_EQ(text(编辑框1), "");
  EXPECT_EQ(get_control_picture(图片框1), resource("sketch_h.png"));
  EXPECT_EQ(text(透明标签_运算), "乘以");
}

// An operator after calculating empties 编辑框1, which held the weight, but keeps the area, spec and
// sketch.
TEST_F(MaterialPageTest, OperatorAfterCalculateEmptiesOnlyTheWeight) {
  user::click(key("按钮_H"));
  keys("500X200X6X8X1000");
  user::click(按钮_计算);
  keys("+");
  EXPECT_EQ(text(编辑框1), "");
  EXPECT_EQ(text(编辑框5), "1.788");
  EXPECT_EQ(text(编辑框3), "500X200X6X8X1000");
  EXPECT_EQ(get_control_picture(图片框1), resource("sketch_h.png"));
  EXPECT_EQ(text(透明标签_运算), "加上");
}

// Space clears the code but not the spec, so the next times key writes * into 编辑框1 and empties the
// leftover spec.
TEST_F(MaterialPageTest, TimesInExpressionEntryEmptiesALeftOverSpecText) {
  user::click(key("按钮_H"));
  keys("5");
  user::key(32);  // Space ends dimension entry and leaves the SpecText
  keys("X");
  EXPECT_EQ(text(编辑框1), "*");
  EXPECT_EQ(text(编辑框3), "");
  EXPECT_EQ(text(透明标签_规格), "");
}

// The spec 10 survives the switch. Only the code, its label and the sketch change.
TEST_F(MaterialPageTest, SectionKeyAfterAnotherSwitchesOnlyTheCode) {
  user::click(key("按钮_H"));
  keys("10");
  user::click(key("按钮_B"));
  EXPECT_EQ(text(编辑框3), "10");
  EXPECT_EQ(text(编辑框2), "B");
  EXPECT_EQ(text(透明标签_标示), "B");
  EXPECT_EQ(get_control_picture(图片框1), resource("sketch_b.png"));
}

TEST_F(MaterialPageTest, EachSectionKeyShowsItsSketch) {
  const char* sketches[][2] = {{"按钮_H", "sketch_h.png"},  {"按钮_L", "sketch_l.png"}, {"按钮_Z", "sketch_w.png"},
                               {"按钮_HB", "sketch_i.png"}, {"按钮_B", "sketch_b.png"}, {"按钮_II", "sketch_x.png"},
                               {"按钮_O", "sketch_o.png"},  {"按钮_D", "sketch_d.png"}};
  for (auto [name, sketch] : sketches) {
    user::click(key(name));
    EXPECT_EQ(get_control_picture(图片框1), resource(sketch)) << name;
  }
}

// AC empties the boxes and labels and shows welcome.png. The operator word stays, and 编辑框_wen1
// keeps the last padded spec.
TEST_F(MaterialPageTest, ClearEmptiesTheDisplayButTheOperatorWord) {
  user::click(key("按钮_H"));
  keys("500X200X6X8X1000");
  user::click(按钮_计算);
  user::click(key("按钮_AC"));
  for (ControlRef c : {编辑框1, 编辑框2, 编辑框3, 编辑框4, 编辑框5, 透明标签_规格, 透明标签_标示})
    EXPECT_EQ(text(c), "");
  EXPECT_EQ(text(透明标签_运算), "乘以");
  EXPECT_EQ(get_control_picture(图片框1), resource("welcome.png"));
  EXPECT_EQ(text(编辑框_wen1), "500X200X6X8X1000X1X1X1X1X1X1");
}

// In expression entry back shortens 编辑框1. Once a spec exists, back shortens the spec and its label
// and leaves 编辑框1 alone.
TEST_F(MaterialPageTest, BackspaceShortensTheSpecTextFirstThenTheResult) {
  keys("12");
  user::click(key("按钮_back"));
  EXPECT_EQ(text(编辑框1), "1");
  user::click(key("按钮_H"));
  keys("50");
  user::click(key("按钮_back"));
  EXPECT_EQ(text(编辑框3), "5");
  EXPECT_EQ(text(透明标签_规格), "5");
  EXPECT_EQ(text(编辑框1), "1");
}

TEST_F(MaterialPageTest, BackspaceOnAnEmptyDisplayOnlyTakesTheFocusBack) {
  // Clicking the box moves focus there, so the test can check that back returns it.
  user::click(编辑框1);
  ASSERT_EQ(model().focus, ControlRef(编辑框1));
  user::click(key("按钮_back"));
  EXPECT_EQ(text(编辑框1), "");
  EXPECT_EQ(text(编辑框3), "");
  EXPECT_EQ(model().focus, ControlRef(编辑框6));
}

TEST_F(MaterialPageTest, AKeyShowsItsPressedFaceUntilReleasedAndSoundsOnRelease) {
  for (const KeyLook& k : key_looks) {
    // AC first, so each key acts on an empty display. AC's own sound is already counted in before.
    user::click(key("按钮_AC"));
    std::size_t before = sounds();
    user::press(key(k.name));
    EXPECT_EQ(get_control_picture(key(k.name)), resource(k.pressed)) << k.name;
    std::string name = k.name;
    // Equals and calculate play their sound on press; the other keys play theirs on release. Every
    // key plays exactly one sound in all.
    bool sounds_in_action = name == "按钮_结果" || name == "按钮_计算";
    EXPECT_EQ(sounds(), before + (sounds_in_action ? 1 : 0)) << k.name;
    user::release(key(k.name));
    EXPECT_EQ(get_control_picture(key(k.name)), resource(k.face)) << k.name;
    EXPECT_EQ(sounds(), before + 1) << k.name;
    EXPECT_TRUE(last_sound_is(k.sound)) << k.name;
    EXPECT_EQ(model().focus, ControlRef(编辑框6)) << k.name;
  }
}

// Released over a non-key, the key still acts once, keeps its pressed face, and plays no sound.
TEST_F(MaterialPageTest, ReleaseAwayFromTheKeyActsOnceAndLeavesItPressed) {
  user::press(key("按钮_7"));
  user::release(图片框3);
  EXPECT_EQ(text(编辑框1), "7");
  EXPECT_EQ(get_control_picture(key("按钮_7")), resource("key_digit_down.png"));
  EXPECT_TRUE(sound->played.empty());

  // Released over another key: that key's face and sound, not its action.
  user::press(key("按钮_加"));
  // The pressed key acts, and the key under the release gives its face and sound but does not act.
  user::release(key("按钮_8"));
  EXPECT_EQ(text(编辑框1), "7+");
  EXPECT_EQ(get_control_picture(key("按钮_加")), resource("key_plus_down.png"));
  EXPECT_EQ(get_control_picture(key("按钮_8")), resource("key_8.png"));
  EXPECT_EQ(sounds(), 1u);
  EXPECT_TRUE(last_sound_is("sound_key_8.wav"));

  // The next release over the first key brings its face back.
  user::press(key("按钮_9"));
  user::release(key("按钮_7"));
  EXPECT_EQ(text(编辑框1), "7+9");
  EXPECT_EQ(get_control_picture(key("按钮_7")), resource("key_7.png"));
  EXPECT_TRUE(last_sound_is("sound_key_7.wav"));
}

// Keys either move focus to 编辑框6 or leave it where it was. Clicking 乘 after 编辑框1 has focus does
// not move it.
TEST_F(MaterialPageTest, KeysThatDoNotMoveTheFocusLeaveItWhereItWas) {
  user::click(key("按钮_加"));
  EXPECT_EQ(model().focus, ControlRef(编辑框6));
  user::click(编辑框1);
  user::click(key("按钮_乘"));
  EXPECT_EQ(model().focus, ControlRef(编辑框1));
  // A read-only box that holds the focus swallows typing.
  user::key('5');
  EXPECT_EQ(text(编辑框1), "+*");
  // Pressing the spec label returns focus to 编辑框6, and typing reaches the page again.
  user::press(透明标签_规格);
  EXPECT_EQ(model().focus, ControlRef(编辑框6));
  user::key('5');
  EXPECT_EQ(text(编辑框1), "+*5");
}

TEST_F(MaterialPageTest, HiddenBoxesHandTheFocusToTheKeyBox) {
  for (ControlRef box : {编辑框2, 编辑框3, 编辑框4}) {
    // Focus goes to 编辑框1 first so each move to a hidden box is a real change.
    set_focus(编辑框1);
    set_focus(box);
    EXPECT_EQ(model().focus, ControlRef(编辑框6));
  }
}

TEST_F(MaterialPageTest, SpeakerOffSilencesKeysAndStopsWhatPlays) {
  // The first press turns sound off. Each of the three actions then plays nothing and calls stop
  // once.
  user::press(图片框_小喇叭);
  int stops = sound->stops;
  user::click(key("按钮_5"));
  user::click(按钮_结果);
  user::key('7');
  EXPECT_TRUE(sound->played.empty());
  EXPECT_EQ(sound->stops, stops + 3);
  // Equals on 5 shows 5, and the typed 7 is appended to that result.
  EXPECT_EQ(text(编辑框1), "57");

  user::press(图片框_小喇叭);
  user::click(key("按钮_5"));
  EXPECT_TRUE(last_sound_is("sound_key_5.wav"));
}

TEST_F(MaterialPageTest, KeyCodesDriveTheKeypad) {
  struct Case {
    std::vector<int> codes;
    const char* code;
    const char* spec;
    const char* result;
  } cases[] = {
      {{72, 53, 48, 48, 106, 50, 48, 48}, "H", "500X200", ""},
      {{72, 53, 48, 48, 88, 50, 48, 48}, "X", "500200", ""},  // the letter X chooses the box section
      {{72, 53, 48, 48, 106, 50, 48, 48, 106, 54, 106, 56, 106, 49, 48, 48, 48, 13}, "H", "500X200X6X8X1000", "47.916"},
      {{50, 107, 51, 106, 52, 13}, "", "", "14"},
      {{57, 191, 50, 189, 49, 190, 53, 13}, "", "", "3"},
      {{56, 8, 55, 189, 189}, "", "", "7--"},
      {{73, 76, 87, 66, 79, 68}, "D", "", ""},
      {{72, 53, 32, 55}, "", "5", "7"},
  };
  for (const Case& c : cases) {
    // Code 27 plays the clear key's sound and resets the page before each case.
    codes({27});
    for (int vk : c.codes) user::key(vk);
    EXPECT_EQ(text(编辑框2), c.code);
    EXPECT_EQ(text(透明标签_标示), c.code);
    EXPECT_EQ(text(编辑框3), c.spec);
    EXPECT_EQ(text(编辑框1), c.result) << c.codes.size();
    EXPECT_EQ(model().focus, ControlRef(编辑框6));
  }
}

TEST_F(MaterialPageTest, EnterWithACodeCalculatesAndWithoutEvaluates) {
  // Code 13 with a code set calculates and plays the calculate sound.
  codes({72, 53, 48, 48, 106, 50, 48, 48, 106, 54, 106, 56, 106, 49, 48, 48, 48, 13});
  EXPECT_EQ(text(编辑框5), "1.788");
  EXPECT_TRUE(last_sound_is("sound_key_calculate.wav"));
  // After Space ends dimension entry, 13 evaluates 编辑框1, which still holds the weight 47.916.
  codes({32, 13});
  EXPECT_EQ(text(编辑框1), "47.916");
  EXPECT_TRUE(last_sound_is("sound_key_equals.wav"));
}

TEST_F(MaterialPageTest, SpaceEndsDimensionEntryAndBackspaceStillShortensTheSpecText) {
  // Space clears the code and its label but keeps the spec and the sketch.
  codes({72, 53, 48, 48, 32});
  EXPECT_EQ(text(编辑框2), "");
  EXPECT_EQ(text(透明标签_标示), "");
  EXPECT_EQ(text(编辑框3), "500");
  EXPECT_EQ(text(透明标签_规格), "500");
  EXPECT_EQ(get_control_picture(图片框1), resource("sketch_h.png"));
  // 编辑框1 gets the 7, yet code 8 still shortens the spec from 500 to 50.
  codes({55, 8});
  EXPECT_EQ(text(编辑框1), "7");
  EXPECT_EQ(text(编辑框3), "50");
  EXPECT_EQ(text(透明标签_规格), "50");
}

TEST_F(MaterialPageTest, EachMappedCodePlaysItsKeysSoundWithoutTouchingAFace) {
  struct Case {
    int code;
    const char* sound;
  } cases[] = {{27, "sound_key_clear.wav"},  {8, "sound_key_back.wav"},    {107, "sound_key_plus.wav"},
               {189, "sound_key_minus.wav"}, {106, "sound_key_times.wav"}, {191, "sound_key_divide.wav"},
               {48, "sound_key_0.wav"},      {49, "sound_key_1.wav"},      {57, "sound_key_9.wav"},
               {190, "sound_key_point.wav"}, {72, "sound_key_h.wav"},      {73, "sound_key_i.wav"},
               {66, "sound_key_b.wav"},      {79, "sound_key_o.wav"},      {88, "sound_key_x.wav"},
               {68, "sound_key_d.wav"},      {87, "sound_key_w.wav"},      {76, "sound_key_l.wav"}};
  for (const Case& c : cases) {
    std::size_t before = sounds();
    user::key(c.code);
    EXPECT_EQ(sounds(), before + 1) << c.code;
    EXPECT_TRUE(last_sound_is(c.sound)) << c.code;
  }
  // Key codes never change a key's face.
  for (const KeyLook& k : key_looks) EXPECT_EQ(get_control_picture(key(k.name)), resource(k.face)) << k.name;
  std::size_t before = sounds();
  // Code 32 plays no sound.
  user::key(32);
  EXPECT_EQ(sounds(), before);
}

TEST_F(MaterialPageTest, UnmappedCodesDoNothing) {
  user::click(key("按钮_H"));
  keys("12");
  std::size_t before = sounds();
  // None of these codes plays a sound or changes the code, the spec or the result.
  for (int vk : {0, 96, 97, 105, 110, 109, 111, 187, 84, 90, 65, 112, 37, 46}) user::key(vk);
  EXPECT_EQ(sounds(), before);
  EXPECT_EQ(text(编辑框2), "H");
  EXPECT_EQ(text(编辑框3), "12");
  EXPECT_EQ(text(编辑框1), "");
}

TEST_F(MaterialPageTest, TabTakesTheKeyboardAwayUntilAKeyBringsTheFocusBack) {
  // Code 9 moves focus off 编辑框6, so the typed 5 never reaches the page.
  user::key(9);
  ASSERT_NE(model().focus, ControlRef(编辑框6));
  user::key('5');
  EXPECT_EQ(text(编辑框1), "");
  // The back key returns focus to 编辑框6 without changing the empty display, so typing works again.
  user::click(key("按钮_back"));
  user::key('5');
  EXPECT_EQ(text(编辑框1), "5");
}

}  // namespace
}  // namespace kv
