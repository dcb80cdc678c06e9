// Page "CNC备料": the member's kind and dimensions, the bought plate widths, a
// keypad of twenty labels and the three plate-strip computations.
#include <array>
#include <string_view>

#include "fabrication/cnc_controls.h"
#include "fabrication/fabrication_pages.h"
#include "fabrication/plate_strips.h"
#include "platform/keys.h"
#include "resources/resources.h"
#include "shell/docking.h"
#include "shell/shell_controls.h"

namespace kv {

namespace {

// Name of the group box that parents every element of the page; cnc_page_elements lists it first
// because a layout refuses an element listed before its parent.
constexpr const char* page_frame = "分组框3";

// What a keypad label does when pressed; on_cnc_key_pressed dispatches on it, and key_of finds a
// key's table entry by it.
enum class Role { character, plate_count, stock_weight, member_weight, help, backspace, clear, switch_kind, back };

// One keypad label: control name, caption, top-left position, the picture shown at rest and while
// the mouse button is down, role, and for character keys the text it appends to 编辑框规格.
struct CncKey {
  const char* name;
  const char* caption;
  int left, top;
  const char* rest_face;
  const char* pressed_face;
  Role role;
  // Empty for all but character keys; the key captioned "X" appends "*", the separator
  // cnc_spec_items splits the spec on.
  const char* appends = "";
};

// Resource names of the key faces, used as each key element's picture and passed to resource()
// when a face changes.
constexpr const char* golden = "tile_golden.png";
constexpr const char* blue = "tile_blue.png";
constexpr const char* green = "tile_green.png";
constexpr const char* aqua = "tile_aqua.png";
constexpr const char* orange = "tile_orange.png";

// Four rows of five keys with tops 55 pixels apart, in the order cnc_page_elements adds them. The
// column at left 10 holds the computation and help keys, the one at left 304 the editing and
// navigation keys.
constexpr std::array<CncKey, 20> cnc_keys{{
    {"标签板数", "计算板数", 10, 291, green, orange, Role::plate_count},
    {"标签A7", "7", 106, 291, blue, golden, Role::character, "7"},
    {"标签A8", "8", 172, 291, blue, golden, Role::character, "8"},
    {"标签A9", "9", 238, 291, blue, golden, Role::character, "9"},
    {"标签退格", "退 格", 304, 291, golden, aqua, Role::backspace},
    {"标签重量", "备料重量", 10, 346, aqua, golden, Role::stock_weight},
    {"标签A4", "4", 106, 346, blue, golden, Role::character, "4"},
    {"标签A5", "5", 172, 346, blue, golden, Role::character, "5"},
    {"标签A6", "6", 238, 346, blue, golden, Role::character, "6"},
    {"标签清空", "清 空", 304, 346, golden, aqua, Role::clear},
    {"标签实重", "构件实重", 10, 401, aqua, golden, Role::member_weight},
    {"标签A1", "1", 106, 401, blue, golden, Role::character, "1"},
    {"标签A2", "2", 172, 401, blue, golden, Role::character, "2"},
    {"标签A3", "3", 238, 401, blue, golden, Role::character, "3"},
    {"标签切换", "切 换", 304, 401, orange, golden, Role::switch_kind},
    {"标签说明", "使用说明", 10, 456, aqua, golden, Role::help},
    {"标签A0", "0", 106, 456, blue, golden, Role::character, "0"},
    {"标签A点", ".", 172, 456, blue, golden, Role::character, "."},
    {"标签X", "X", 238, 456, blue, golden, Role::character, "*"},
    {"标签返回", "返 回", 304, 456, orange, golden, Role::back},
}};

// Returns the first key with that role. Every Role appears in the table; for Role::character the
// first match is 标签A7.
constexpr const CncKey& key_of(Role role) {
  for (const CncKey& k : cnc_keys)
    if (k.role == role) return k;
  return cnc_keys[0];
}

// Resolved by name in the main window on each call, so the face setters and key_of_sender use the
// same ControlRef for a key.
ControlRef control_of(const CncKey& k) { return Ctl{WindowId::main_window, k.name}; }

void show_pressed_face(const CncKey& k) { set_background_picture(control_of(k), resource(k.pressed_face)); }
void show_rest_face(const CncKey& k) { set_background_picture(control_of(k), resource(k.rest_face)); }

// Each key handler calls this so that typing continues in the spec box after a click on a label.
void focus_spec_box() { set_focus(编辑框规格); }

// Appends the key's text to the spec: with "400*200" and the X key, the box reads "400*200*".
void on_cnc_digit_key_pressed(const CncKey& k) {
  show_pressed_face(k);
  set_control_text(编辑框规格, concat_texts({get_control_text(编辑框规格), k.appends}));
  focus_spec_box();
  // The point key leaves the caret where writing the text put it.
  if (std::string_view(k.appends) != ".") move_caret_to_end(编辑框规格);
}

void on_cnc_backspace_key_pressed() {
  show_pressed_face(key_of(Role::backspace));
  focus_spec_box();
  // A whole character goes, never half of a Chinese one.
  set_control_text(编辑框规格, drop_last_character(get_control_text(编辑框规格)));
  move_caret_to_end(编辑框规格);
}

// Shared by the clear key and Escape in the spec box; kind, widths, count and lengths stay as they
// are.
void clear_result_and_spec() {
  set_control_text(编辑框CNC, "");
  set_control_text(编辑框规格, "");
}

void on_cnc_clear_key_pressed() {
  show_pressed_face(key_of(Role::clear));
  focus_spec_box();
  clear_result_and_spec();
}

void on_cnc_switch_key_pressed() {
  show_pressed_face(key_of(Role::switch_kind));
  focus_spec_box();
  // next_member_kind cycles H → HB → [] → H and returns any other text unchanged, so the box is
  // written only when the kind changes.
  const Text kind = get_control_text(编辑框型号);
  const Text next = next_member_kind(kind);
  if (next != kind) set_control_text(编辑框型号, next);
}

void on_cnc_back_key_pressed() {
  const CncKey& k = key_of(Role::back);
  show_pressed_face(k);
  focus_spec_box();
  // Shows the first page of 选择夹1.
  set_current_page(选择夹1, 0);
  // The key is gone from sight before its release, which therefore never reaches it.
  show_rest_face(k);
}

// Gives the pressed face and spec focus like every key, then runs the same handler as the help
// button.
void on_cnc_help_key_pressed() {
  show_pressed_face(key_of(Role::help));
  focus_spec_box();
  on_help_button_clicked();
}

// The page as the computations read it; the scratch boxes hold the padded text.
PlateStripInputs read_page() {
  PlateStripInputs in;
  in.count = get_control_text(编辑框N);
  in.web_plate_width = get_control_text(编辑框B1);
  in.flange_plate_width = get_control_text(编辑框B2);
  in.web_length = get_control_text(编辑框L1);
  in.upper_flange_length = get_control_text(编辑框L2);
  in.lower_flange_length = get_control_text(编辑框L3);
  in.spec = get_control_text(编辑框规格);
  // The scratch boxes get the padded spec and the padding of an empty spec. The computations do
  // not read these boxes; read_member pads in.spec again itself.
  set_control_text(编辑框a, pad_cnc_spec(in.spec));
  set_control_text(编辑框b, pad_cnc_spec(""));
  in.kind = get_control_text(编辑框型号);
  return in;
}

// The computation is a template argument. The result box is written only when it returns text, so
// a kind other than "H", "HB" or "[]" leaves the previous result showing.
template <std::optional<Text> (*Compute)(const PlateStripInputs&)>
void run_computation(Role key) {
  show_pressed_face(key_of(key));
  focus_spec_box();
  if (std::optional<Text> text = Compute(read_page())) set_control_text(编辑框CNC, *text);
}

void on_plate_count_key_pressed() { run_computation<plate_count_text>(Role::plate_count); }
void on_stock_weight_key_pressed() { run_computation<stock_weight_text>(Role::stock_weight); }
void on_member_weight_key_pressed() { run_computation<member_weight_text>(Role::member_weight); }

// Key-down handler of 编辑框规格, reached through handler<>, which passes the virtual key and the held
// modifiers; the modifiers are ignored. Escape empties spec and result; Enter only keeps the focus
// in the box.
void on_cnc_spec_key_down(int key, int) {
  if (key == vk::escape) {
    clear_result_and_spec();
  } else if (key == vk::enter) {
    focus_spec_box();
  }
}

// A key's handlers find their key by the control that raised the event.
const CncKey* key_of_sender(ControlRef sender) {
  for (const CncKey& k : cnc_keys)
    if (control_of(k) == sender) return &k;
  // Null for a sender that is not one of the twenty keys; both mouse handlers then do nothing.
  return nullptr;
}

// Left-button-down handler of every key. The pressed face shows here and the rest face returns on
// release, except that the back key restores its own.
void on_cnc_key_pressed(ControlRef sender) {
  const CncKey* k = key_of_sender(sender);
  if (!k) return;
  switch (k->role) {
    case Role::character: on_cnc_digit_key_pressed(*k); break;
    case Role::plate_count: on_plate_count_key_pressed(); break;
    case Role::stock_weight: on_stock_weight_key_pressed(); break;
    case Role::member_weight: on_member_weight_key_pressed(); break;
    case Role::help: on_cnc_help_key_pressed(); break;
    case Role::backspace: on_cnc_backspace_key_pressed(); break;
    case Role::clear: on_cnc_clear_key_pressed(); break;
    case Role::switch_kind: on_cnc_switch_key_pressed(); break;
    case Role::back: on_cnc_back_key_pressed(); break;
  }
}

// Left-button-up handler of every key.
void on_cnc_key_released(ControlRef sender) {
  if (const CncKey* k = key_of_sender(sender)) show_rest_face(*k);
}

ElementSpec key_element(const CncKey& k) {
  const bool is_character = k.role == Role::character;
  // Width follows the column: 90 at left 10, 70 at left 304, 60 otherwise. So 10+90=100,
  // 106+60=166, 172+60=232 and 238+60=298 leave 6-pixel gaps before the next key. Height 50 with
  // rows 55 apart leaves 5.
  const int width = k.left == 10 ? 90 : k.left == 304 ? 70 : 60;
  return {.kind = Kind::Label,
          .name = k.name,
          .parent = page_frame,
          .left = k.left,
          .top = k.top,
          .width = width,
          .height = 50,
          .text = k.caption,
          .picture = k.rest_face,
          .flags = centred | (is_character ? bold : 0u),
          .fore = color::black,
          .font_size = is_character ? 19 : 16,
          .on = {.left_button_down = handler<on_cnc_key_pressed>, .left_button_up = handler<on_cnc_key_released>}};
}

// clang-format off
ElementSpec caption(const char* name, int left, int top, int width, const char* text) {
  // White-backed caption, 32 high, placed over an input box.
  return {.kind = Kind::Label, .name = name, .parent = page_frame, .left = left, .top = top, .width = width,
          .height = 32, .text = text, .back = color::white};
}
// clang-format on

// clang-format off
ElementSpec input_box(const char* name, int left, int top, const char* text) {
  // Input box 98 wide and 30 high; `text` is its starting value.
  return {.kind = Kind::EditBox, .name = name, .parent = page_frame, .left = left, .top = top, .width = 98,
          .height = 30, .text = text, .back = color::white, .fore = color::black};
}
// clang-format on

}  // namespace

// The list places parents before children: the frame on page 2 of 选择夹1, then its boxes and
// captions, then the twenty keys in table order. Starting values are 型号 "H", B1 and B2 "1500", N
// "1", lengths empty.
std::vector<ElementSpec> cnc_page_elements() {
  // clang-format off
  std::vector<ElementSpec> elements = {
      {.kind = Kind::GroupBox, .name = page_frame, .parent = "选择夹1", .page = 2, .left = 4, .top = 24,
       .width = 386, .height = 520},
      {.kind = Kind::EditBox, .name = "编辑框CNC", .parent = page_frame, .left = 10, .top = 24, .width = 360,
       .height = 88, .flags = bold, .back = color::white, .fore = color::black, .font_size = 14},
      {.kind = Kind::GroupBox, .name = "分组框20", .parent = page_frame, .left = 10, .top = 114, .width = 360,
       .height = 40},
      {.kind = Kind::EditBox, .name = "编辑框型号", .parent = page_frame, .left = 16, .top = 128, .width = 18,
       .height = 16, .text = "H", .flags = no_border | centred, .font_size = 14},
      {.kind = Kind::EditBox, .name = "编辑框规格", .parent = page_frame, .left = 48, .top = 128, .width = 298,
       .height = 22, .flags = no_border, .font_size = 14, .on = {.key_down = handler<on_cnc_spec_key_down>}},
      {.kind = Kind::EditBox, .name = "编辑框a", .parent = page_frame, .left = 352, .top = 128, .width = 26,
       .height = 30, .flags = hidden},
      {.kind = Kind::EditBox, .name = "编辑框b", .parent = page_frame, .left = 352, .top = 144, .width = 26,
       .height = 30, .flags = hidden},
      caption("标签CNC", 22, 153, 88, "欲购腹板宽(B1)"),
      caption("标签CNC1", 147, 152, 84, "欲购翼板宽(B2)"),
      caption("标签CNC2", 285, 152, 69, "构件数量(N)"),
      input_box("编辑框B1", 14, 183, "1500"),
      input_box("编辑框B2", 141, 183, "1500"),
      input_box("编辑框N", 270, 183, "1"),
      caption("标签CNC3", 32, 216, 66, "腹板长(L1)"),
      caption("标签CNC4", 155, 216, 79, "上翼板长(L2)"),
      caption("标签CNC5", 286, 216, 76, "下翼板长(L3)"),
      input_box("编辑框L1", 14, 248, ""),
      input_box("编辑框L2", 141, 248, ""),
      input_box("编辑框L3", 270, 248, ""),
      {.kind = Kind::GroupBox, .name = "分组框21", .parent = page_frame, .left = 4, .top = 277, .width = 376,
       .height = 238},
  };
  // clang-format on
  for (const CncKey& k : cnc_keys) elements.push_back(key_element(k));
  return elements;
}

}  // namespace kv
