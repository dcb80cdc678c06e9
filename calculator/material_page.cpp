/*
 * Builds the quick calculator's page and runs its keypad in two modes, kept only in control texts.
 * With a section code in 编辑框2, digits and the times key build the dimension text in 编辑框3, and 计算
 * turns it into weight and area. With 编辑框2 empty, keys build an arithmetic expression in 编辑框1 that
 * "=" evaluates. One table, keypad, drives the buttons' layout, faces and sounds. It also drives
 * the mouse handlers, which find a key by its sending control, and the hidden key box's handler,
 * which finds a key by its virtual-key code. Hidden work boxes hand focus back to the key box, so
 * typing keeps reaching on_key_box_key_pressed.
 */
#include "calculator/material_page.h"

#include <cstddef>
#include <string_view>

#include "calculator/evaluator.h"
#include "calculator/formulas.h"
#include "calculator/material_controls.h"
#include "platform/keys.h"
#include "resources/resources.h"
#include "shell/program.h"

namespace kv {

namespace {

// How a key acts. Section keys act through choose_section; every other key acts through
// run_action.
enum class Action { section, digit, operator_key, times, backspace, clear, calculate, equals };

struct KeypadKey {
  const char* name;
  int left, top;
  const char* caption;
  Action action;
  const char* symbol;  // the digit, operator or section code
  const char* word;    // operator keys: the word shown beside the display
  int key_code;        // the key box's virtual-key code for this key, if any
  const char* face;
  const char* pressed_face;
  const char* sound;
  const char* sketch;  // section keys
};

// Every digit key, the point and "=" share this one pressed face.
constexpr const char* digit_down = "key_digit_down.png";

// Layout order. The shell places 其它, 设置 and 帮助 between 按钮_D and 按钮_计算 and after it.
// clang-format off
constexpr KeypadKey keypad[] = {
    {"按钮_H", 25, 226, "H型", Action::section, "H", "", vk::h, "key_h.png", "key_h_down.png", "sound_key_h.wav", "sketch_h.png"},
    {"按钮_L", 94, 226, "T檩", Action::section, "L", "", vk::l, "key_l.png", "key_l_down.png", "sound_key_l.wav", "sketch_l.png"},
    {"按钮_Z", 165, 226, "Z型", Action::section, "W", "", vk::w, "key_w.png", "key_w_down.png", "sound_key_w.wav", "sketch_w.png"},
    {"按钮_back", 235, 226, "退格", Action::backspace, "", "", vk::backspace, "key_back.png", "key_back_down.png", "sound_key_back.wav", nullptr},
    {"按钮_AC", 304, 226, "AC", Action::clear, "", "", vk::escape, "key_clear.png", "key_clear_down.png", "sound_key_clear.wav", nullptr},
    {"按钮_HB", 26, 276, "I楔", Action::section, "I", "", vk::i, "key_i.png", "key_i_down.png", "sound_key_i.wav", "sketch_i.png"},
    {"按钮_7", 98, 276, "7", Action::digit, "7", "", vk::digit_7, "key_7.png", digit_down, "sound_key_7.wav", nullptr},
    {"按钮_8", 167, 276, "8", Action::digit, "8", "", vk::digit_8, "key_8.png", digit_down, "sound_key_8.wav", nullptr},
    {"按钮_9", 236, 276, "9", Action::digit, "9", "", vk::digit_9, "key_9.png", digit_down, "sound_key_9.wav", nullptr},
    {"按钮_除", 305, 276, "÷", Action::operator_key, "/", "除以", vk::slash, "key_divide.png", "key_divide_down.png", "sound_key_divide.wav", nullptr},
    {"按钮_B", 26, 325, "B板", Action::section, "B", "", vk::b, "key_b.png", "key_b_down.png", "sound_key_b.wav", "sketch_b.png"},
    {"按钮_4", 97, 325, "4", Action::digit, "4", "", vk::digit_4, "key_4.png", digit_down, "sound_key_4.wav", nullptr},
    {"按钮_5", 167, 325, "5", Action::digit, "5", "", vk::digit_5, "key_5.png", digit_down, "sound_key_5.wav", nullptr},
    {"按钮_6", 236, 325, "6", Action::digit, "6", "", vk::digit_6, "key_6.png", digit_down, "sound_key_6.wav", nullptr},
    {"按钮_乘", 305, 325, "x", Action::times, "", "乘以", vk::multiply, "key_times.png", "key_times_down.png", "sound_key_times.wav", nullptr},
    {"按钮_II", 26, 374, "X箱", Action::section, "X", "", vk::x, "key_x.png", "key_x_down.png", "sound_key_x.wav", "sketch_x.png"},
    {"按钮_1", 97, 374, "1", Action::digit, "1", "", vk::digit_1, "key_1.png", digit_down, "sound_key_1.wav", nullptr},
    {"按钮_2", 167, 374, "2", Action::digit, "2", "", vk::digit_2, "key_2.png", digit_down, "sound_key_2.wav", nullptr},
    {"按钮_3", 236, 374, "3", Action::digit, "3", "", vk::digit_3, "key_3.png", digit_down, "sound_key_3.wav", nullptr},
    {"按钮_减", 305, 374, "-", Action::operator_key, "-", "减去", vk::minus, "key_minus.png", "key_minus_down.png", "sound_key_minus.wav", nullptr},
    {"按钮_O", 26, 423, "O管", Action::section, "O", "", vk::o, "key_o.png", "key_o_down.png", "sound_key_o.wav", "sketch_o.png"},
    {"按钮_0", 97, 423, "0", Action::digit, "0", "", vk::digit_0, "key_0.png", digit_down, "sound_key_0.wav", nullptr},
    {"按钮_点", 167, 423, ".", Action::digit, ".", "", vk::period, "key_point.png", digit_down, "sound_key_point.wav", nullptr},
    {"按钮_结果", 236, 423, "=", Action::equals, "", "", vk::none, "key_equals.png", digit_down, "sound_key_equals.wav", nullptr},
    {"按钮_加", 305, 423, "+", Action::operator_key, "+", "加上", vk::add, "key_plus.png", "key_plus_down.png", "sound_key_plus.wav", nullptr},
    {"按钮_D", 26, 472, "D钢", Action::section, "D", "", vk::d, "key_d.png", "key_d_down.png", "sound_key_d.wav", "sketch_d.png"},
    {"按钮_计算", 236, 472, "计算", Action::calculate, "", "", vk::none, "key_calculate.png", "key_calculate_down.png", "sound_key_calculate.wav", nullptr},
};
// clang-format on
constexpr std::size_t keypad_size = std::size(keypad);
// The layout holds 27 keys. A change to the table does not compile until this count matches.
static_assert(keypad_size == 27);

// Looks the control up by name on every call. Each search by sender therefore repeats one lookup
// per key.
ControlRef control_of(const KeypadKey& key) { return find_control(WindowId::main_window, key.name); }

// The page has no mode variable: a section code in 编辑框2 means dimension entry.
bool dimension_entry() { return !get_control_text(编辑框2).empty(); }

// Reads and rewrites the whole text. Used to append a digit, an operator or "X".
void append_text(ControlRef box, std::string_view tail) { set_control_text(box, get_control_text(box) + Text(tail)); }

// In dimension entry the digit goes to the SpecText in 編辑框3 and to its label copy, and 编辑框1 is
// left alone; otherwise it extends the expression. Example: with code "H" chosen, keys 2, 0, 0
// make 编辑框3 "200".
void on_digit_key_clicked(std::string_view c) {
  if (dimension_entry()) {
    append_text(编辑框3, c);
    set_control_text(透明标签_规格, get_control_text(编辑框3));
  } else {
    append_text(编辑框1, c);
  }
  focus_key_box();
  move_caret_to_end(编辑框1);
}

// In dimension entry +, - and ÷ add nothing to the SpecText, since only "X" separates dimensions
// there; they just blank the result display. The operator's word shows beside the display in both
// modes.
void on_operator_key_clicked(std::string_view symbol, std::string_view word) {
  if (dimension_entry()) {
    set_control_text(编辑框1, "");
  } else {
    append_text(编辑框1, symbol);
  }
  set_control_text(编辑框4, Text(word));
  set_control_text(透明标签_运算, get_control_text(编辑框4));
}

// The times key doubles as the dimension separator. In dimension entry "200" becomes "200X" and
// the old result is blanked. In expression entry "*" is appended and any SpecText left from a
// section is dropped, so the label refreshed afterwards shows empty.
void on_times_key_clicked() {
  if (dimension_entry()) {
    append_text(编辑框3, "X");
    set_control_text(编辑框1, "");
  } else {
    append_text(编辑框1, "*");
    set_control_text(编辑框3, "");
  }
  set_control_text(透明标签_规格, get_control_text(编辑框3));
  set_control_text(编辑框4, "乘以");
  set_control_text(透明标签_运算, get_control_text(编辑框4));
}

// Emptying 编辑框2 also returns the keypad to expression entry, and the welcome picture replaces the
// sketch.
void on_clear_key_clicked() {
  set_control_picture(图片框1, resource("welcome.png"));
  for (ControlRef box : {编辑框1, 编辑框2, 编辑框3, 编辑框4, 编辑框5}) set_control_text(box, "");
  set_control_text(透明标签_规格, "");
  set_control_text(透明标签_标示, "");
  focus_key_box();
}

// Looks at 编辑框3 rather than the mode: a SpecText left behind by Space is still shortened first.
void on_backspace_key_clicked() {
  Text spec = get_control_text(编辑框3);
  // The keys write only single-byte characters, so one byte is one character. The label is a copy
  // of 编辑框3, and trimming both by one byte keeps them equal.
  if (byte_length(spec) > 0) {
    set_control_text(编辑框3, left_bytes(spec, byte_length(spec) - 1));
    Text label = get_control_text(透明标签_规格);
    set_control_text(透明标签_规格, left_bytes(label, byte_length(label) - 1));
  } else {
    Text result = get_control_text(编辑框1);
    set_control_text(编辑框1, left_bytes(result, byte_length(result) - 1));
  }
  focus_key_box();
}

// The sound plays before anything else, so 计算 sounds even with no section chosen. An empty
// SpecText is read from 编辑框_wen2's seven ones; 编辑框_wen1 would then start with an empty part that
// reads as 0. Without a section code the formulas give nothing, and the displays keep their text.
void on_calculate_clicked() {
  play_key_sound(resource("sound_key_calculate.wav"));
  const Text spec = get_control_text(编辑框3);
  write_padded_spec_boxes(spec);
  const Text padded = get_control_text(spec.empty() ? 编辑框_wen2 : 编辑框_wen1);
  focus_key_box();
  const auto texts = section_result_texts(get_control_text(编辑框2), padded);
  if (!texts) return;
  set_control_text(编辑框1, texts->weight);
  set_control_text(编辑框5, texts->area);
}

void on_equals_clicked() {
  // The rounded value, or "ERROR", replaces the expression. Later keys append to it, so it starts
  // the next expression.
  set_control_text(编辑框1, expression_result_text(get_control_text(编辑框1)));
  focus_key_box();
  play_key_sound(resource("sound_key_equals.wav"));
}

// What a section key and its letter on the keyboard share.
void choose_section(const KeypadKey& key) {
  set_control_picture(图片框1, resource(key.sketch));
  set_control_text(编辑框2, key.symbol);
  set_control_text(透明标签_标示, get_control_text(编辑框2));
}

// The action of a key other than a section key, for its press, its click and the key box.
void run_action(const KeypadKey& key) {
  // Section keys do nothing here. Their press calls choose_section directly, they carry no click
  // handler, and the key box handles them itself.
  switch (key.action) {
    case Action::section: break;
    case Action::digit: on_digit_key_clicked(key.symbol); break;
    case Action::operator_key: on_operator_key_clicked(key.symbol, key.word); break;
    case Action::times: on_times_key_clicked(); break;
    case Action::backspace: on_backspace_key_clicked(); break;
    case Action::clear: on_clear_key_clicked(); break;
    case Action::calculate: on_calculate_clicked(); break;
    case Action::equals: on_equals_clicked(); break;
  }
}

// Setting its own face inside the press means the press gives no click and leaves the focus alone.
void on_keypad_key_pressed(const KeypadKey& key) {
  run_action(key);
  set_control_picture(control_of(key), resource(key.pressed_face));
}

void on_section_key_pressed(const KeypadKey& key) {
  // 按钮_B alone shows its pressed face before it acts; the end state is the same.
  const bool face_first = std::string_view(key.name) == "按钮_B";
  if (face_first) set_control_picture(control_of(key), resource(key.pressed_face));
  choose_section(key);
  focus_key_box();
  if (!face_first) set_control_picture(control_of(key), resource(key.pressed_face));
}

void on_keypad_key_released(const KeypadKey& key) {
  // Every key, section keys included, gets its normal face back on release.
  set_control_picture(control_of(key), resource(key.face));
  // "=" and 计算 sound from inside their actions.
  if (key.action != Action::equals && key.action != Action::calculate) play_key_sound(resource(key.sound));
}

void on_display_label_pressed() { focus_key_box(); }

void on_hidden_box_focus_gained() { focus_key_box(); }

// A key's handlers find their key by the control that raised the event.
const KeypadKey* key_of_sender(ControlRef sender) {
  // Gives null for a control outside the table, and the handlers then do nothing.
  for (const KeypadKey& key : keypad)
    if (control_of(key) == sender) return &key;
  return nullptr;
}

void on_key_pressed(ControlRef sender) {
  const KeypadKey* key = key_of_sender(sender);
  if (!key) return;
  if (key->action == Action::section) {
    on_section_key_pressed(*key);
  } else {
    on_keypad_key_pressed(*key);
  }
}
void on_key_released(ControlRef sender) {
  if (const KeypadKey* key = key_of_sender(sender)) on_keypad_key_released(*key);
}
// Only non-section keys are given this handler, so a click never reaches a section key.
void on_key_clicked(ControlRef sender) {
  if (const KeypadKey* key = key_of_sender(sender)) run_action(*key);
}

// Every key is a 55 by 40 button on page 0 of 选择夹1, captioned and faced from its table row.
ElementSpec key_element(const KeypadKey& key) {
  Handlers on{.left_button_down = handler<on_key_pressed>, .left_button_up = handler<on_key_released>};
  if (key.action != Action::section) on.click = handler<on_key_clicked>;
  return {.kind = Kind::Button,
          .name = key.name,
          .parent = "选择夹1",
          .page = 0,
          .left = key.left,
          .top = key.top,
          .width = 55,
          .height = 40,
          .text = key.caption,
          .picture = key.face,
          .on = on};
}

// "=" and 计算 carry no code of their own: vk::none is no key, not theirs.
const KeypadKey* key_for_code(int code) {
  if (code == vk::none) return nullptr;
  for (const KeypadKey& key : keypad) {
    // Codes other than vk::none are distinct across the table, so the first match is the only one.
    // 按钮_Z answers to vk::w, the letter of its symbol.
    if (key.key_code == code) return &key;
  }
  return nullptr;
}

}  // namespace

// 编辑框_wen1 gets six "X1" items appended, so "200X100" becomes "200X100X1X1X1X1X1X1". 编辑框_wen2
// always gets seven ones, the reading for an empty SpecText.
void write_padded_spec_boxes(const Text& spec) {
  set_control_text(编辑框_wen1, spec + "X1X1X1X1X1X1");
  set_control_text(编辑框_wen2, "1X1X1X1X1X1X1");
}

void on_key_box_key_pressed(int key_code, int held_keys) {
  // Focus returns to the key box first, whatever the key.
  focus_key_box();
  // As a calculator's display copies: what the box has collected is no one's to copy.
  if ((key_code == vk::c || key_code == vk::insert) && held_keys == held::ctrl) {
    // held_keys must equal Ctrl alone. Ctrl with other modifiers falls through to the table
    // lookup, where vk::c has no key. An empty result copies nothing, and the key is still
    // consumed.
    if (const Text shown = get_control_text(编辑框1); !shown.empty()) copy_to_clipboard(shown);
    return;
  }
  // Enter stands in for both "=" and 计算, whose table rows carry vk::none; the mode picks which one
  // runs.
  if (key_code == vk::enter) {
    if (dimension_entry()) {
      on_calculate_clicked();
    } else {
      on_equals_clicked();
    }
    return;
  }
  if (key_code == vk::space) {
    // Clears only the code. 编辑框3 and its label stay until the times key in expression entry or AC
    // clears them.
    set_control_text(编辑框2, "");
    set_control_text(透明标签_标示, get_control_text(编辑框2));
    return;
  }
  const KeypadKey* key = key_for_code(key_code);
  if (!key) return;
  if (key->action == Action::section) {
    // Typing only switches the code: no face changes and the focus is already here.
    play_key_sound(resource(key->sound));
    choose_section(*key);
    return;
  }
  // Non-section keys act first and sound after, the reverse of the section keys above.
  run_action(*key);
  play_key_sound(resource(key->sound));
}

// The page's fixed controls come first, then the 27 keys in table order.
std::vector<ElementSpec> material_page_elements() {
  // Display labels sit on the skin 图片框3. The three display labels only return focus to the key box
  // when pressed; the caption labels get no handler.
  auto label = [](const char* name, int left, int top, int width, int height, const char* text, int font_size,
                  Handler pressed) {
    return ElementSpec{.kind = Kind::TransparentLabel,
                       .name = name,
                       .parent = "图片框3",
                       .left = left,
                       .top = top,
                       .width = width,
                       .height = height,
                       .text = text,
                       .fore = color::white,
                       .font_size = font_size,
                       .on = {.left_button_down = pressed}};
  };
  // The three hidden work boxes hand focus straight back to the key box whenever they gain it.
  auto work_box = [](const char* name, int left, int top, int width, int height, unsigned flags) {
    return ElementSpec{.kind = Kind::EditBox,
                       .name = name,
                       .parent = "分组框1",
                       .left = left,
                       .top = top,
                       .width = width,
                       .height = height,
                       .flags = flags,
                       .on = {.focus_gained = handler<on_hidden_box_focus_gained>}};
  };
  // clang-format off
  std::vector<ElementSpec> elements = {
      {.kind = Kind::GroupBox, .name = "分组框1", .parent = "选择夹1", .page = 0, .left = 0, .top = 24,
       .width = 392, .height = 520},
      // The skin 图片框3 lies over this bezel; disabled, it lets clicks through to the skin's controls.
      {.kind = Kind::PictureBox, .name = "图片框2", .parent = "分组框1", .left = 7, .top = 24, .width = 380,
       .height = 128, .flags = disabled},
      {.kind = Kind::EditBox, .name = "编辑框1", .parent = "选择夹1", .page = 0, .left = 33, .top = 83,
       .width = 160, .height = 50, .flags = read_only | no_border | bold, .back = color::white, .fore = color::black,
       .font_size = 24},
      {.kind = Kind::EditBox, .name = "编辑框5", .parent = "分组框1", .left = 191, .top = 59, .width = 92,
       .height = 50, .flags = read_only | no_border | bold | centred, .back = color::white, .fore = color::black,
       .font_size = 24},
      work_box("编辑框2", 15, 181, 41, 18, read_only | hidden),
      work_box("编辑框3", 66, 181, 233, 15, read_only | hidden),
      work_box("编辑框4", 314, 181, 61, 15, read_only | hidden),
      {.kind = Kind::EditBox, .name = "编辑框_wen1", .parent = "分组框1", .left = 15, .top = 200, .width = 233,
       .height = 15, .flags = hidden | disabled},
      {.kind = Kind::EditBox, .name = "编辑框_wen2", .parent = "分组框1", .left = 15, .top = 216, .width = 233,
       .height = 15, .flags = hidden | disabled},
      label("透明标签_标示", 32, 148, 18, 16, "", 14, handler<on_display_label_pressed>),
      label("透明标签_规格", 68, 148, 232, 18, "", 14, handler<on_display_label_pressed>),
      label("透明标签_运算", 319, 148, 45, 18, "", 14, handler<on_display_label_pressed>),
      label("透明标签_重量", 49, 4, 56, 16, "重量(kg)", 13, nullptr),
      label("透明标签_表面积", 228, 4, 72, 16, "表面积(m2)", 13, nullptr),
      {.kind = Kind::PictureBox, .name = "图片框1", .parent = "分组框1", .left = 283, .top = 34, .width = 75,
       .height = 100, .flags = disabled, .back = color::white, .display_mode = picture_mode::stretch},
  };
  // clang-format on
  for (const KeypadKey& key : keypad) elements.push_back(key_element(key));
  return elements;
}

}  // namespace kv
