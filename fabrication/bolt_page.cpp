// Page "螺栓": bolt kind, head type and size fill the inputs; the button works
// out the theoretical and the ordering length.
#include "fabrication/bolt_controls.h"
#include "fabrication/bolts.h"
#include "fabrication/fabrication_pages.h"
#include "resources/resources.h"

namespace kv {

namespace {

constexpr const char* page_frame = "分组框4";
constexpr const char* button_face = "bolt_button_face.png";
// Shown while the button is held down; button_face is put back on release.
constexpr const char* button_pressed_face = "tile_aqua.png";

// Fills the four input boxes in pitch, nut, washer, plates order; an empty BoltInputTexts blanks
// them all.
void write_inputs(const BoltInputTexts& texts) {
  set_control_text(编辑框13, texts.pitch);
  set_control_text(编辑框14, texts.nut);
  set_control_text(编辑框15, texts.washer);
  set_control_text(编辑框16, texts.plates);
}

// Rebuilds the list as the prompt followed by the kind's sizes, so list item i is table entry i -
// 1, the indexing bolt_input_texts expects. Selecting item 0 leaves the prompt on show.
void offer_sizes(BoltKind kind) {
  clear_combo(组合框3);
  add_combo_item(组合框3, Text(bolt_size_prompt));
  for (const BoltSize& size : bolt_sizes(kind)) add_combo_item(组合框3, Text(size.size));
  set_selected_index(组合框3, 0);
}

// Hides the head-type choice in any case, but blanks the inputs and swaps the list only when the
// click left 单选框1 checked. 单选框3 and 单选框4 keep their checked state while hidden; the calculation
// ignores them for ordinary bolts.
void on_ordinary_bolt_clicked() {
  set_visible(单选框3, false);
  set_visible(单选框4, false);
  if (is_checked(单选框1)) {
    write_inputs({});
    offer_sizes(BoltKind::ordinary);
  }
}

void on_high_strength_bolt_clicked() {
  set_visible(单选框3, true);
  set_visible(单选框4, true);
  // Each switch to high strength starts on 大六角, which gives two washers.
  set_checked(单选框3, true);
  // Blanked before the check on 单选框2, so the inputs are emptied even when that box ends up
  // unchecked.
  write_inputs({});
  if (is_checked(单选框2)) offer_sizes(BoltKind::high_strength);
}

// A head type belongs to high-strength bolts, whatever the click did to their box.
void on_hex_head_bolt_clicked() { set_checked(单选框2, true); }
void on_torshear_bolt_clicked() { set_checked(单选框2, true); }

// The list item is looked up in the table of whichever kind is checked, so the list must have been
// built by offer_sizes for that same kind. Item 0 blanks the boxes, and an item past the table
// writes nothing.
void on_bolt_spec_selected() {
  const int item = get_selected_index(组合框3);
  if (is_checked(单选框1))
    if (auto texts = bolt_input_texts(BoltKind::ordinary, item)) write_inputs(*texts);
  if (is_checked(单选框2))
    if (auto texts = bolt_input_texts(BoltKind::high_strength, item)) write_inputs(*texts);
}

void on_bolt_calculate_pressed() { set_control_picture(按钮_螺栓计算, resource(button_pressed_face)); }

// Restores the face, then reads the four boxes back, so values typed by hand count rather than the
// table values.
void on_bolt_calculate_released() {
  set_control_picture(按钮_螺栓计算, resource(button_face));
  const BoltInputTexts inputs{get_control_text(编辑框13), get_control_text(编辑框14), get_control_text(编辑框15),
                              get_control_text(编辑框16)};
  // Ordinary bolts ignore the head-type boxes. For high strength, 大六角 checked gives 2 washers, and
  // 扭剪型 checked as well gives 1.
  const int washers = is_checked(单选框1)
                          ? bolt_washer_count(BoltKind::ordinary, false, false)
                          : bolt_washer_count(BoltKind::high_strength, is_checked(单选框3), is_checked(单选框4));
  const std::optional<BoltLengthTexts> lengths = bolt_length_texts(inputs, washers);
  // With the plate box empty, the result boxes keep their old texts.
  if (!lengths) return;
  set_control_text(编辑框17, lengths->theoretical);
  set_control_text(编辑框18, lengths->order);
}

// The initial list matches the start state, with 单选框1 checked: the prompt and the ordinary sizes.
// The pointers come from the string literals behind the constexpr tables and outlive the vector.
std::vector<const char*> layout_size_items() {
  std::vector<const char*> items{bolt_size_prompt.data()};
  for (const BoltSize& size : ordinary_bolt_sizes) items.push_back(size.size.data());
  return items;
}

// One input row: its caption, its box and the unit after it.
void add_row(std::vector<ElementSpec>& elements, const char* label, const char* box, const char* unit, int label_top,
             // clang-format off
             int box_top, int unit_left, int unit_top, const char* caption) {
  // Caption at x 18, box at x 72 and 272 wide, unit label at unit_left; only the tops vary from
  // row to row.
  elements.push_back({.kind = Kind::Label, .name = label, .parent = page_frame, .left = 18, .top = label_top,
                      .width = 48, .height = 24, .text = caption});
  elements.push_back({.kind = Kind::EditBox, .name = box, .parent = page_frame, .left = 72, .top = box_top,
                      .width = 272, .height = 20});
  elements.push_back({.kind = Kind::Label, .name = unit, .parent = page_frame, .left = unit_left, .top = unit_top,
                      .width = 16, .height = 16, .text = "mm"});
}
// clang-format on

}  // namespace

// Builds page 3 of 选择夹1 inside 分组框4: the title, the kind choice, the size list, six input rows,
// the hidden head-type choice and the button.
std::vector<ElementSpec> bolt_page_elements() {
  // clang-format off
  std::vector<ElementSpec> elements = {
      {.kind = Kind::GroupBox, .name = page_frame, .parent = "选择夹1", .page = 3, .left = 5, .top = 24,
       .width = 384, .height = 512},
      {.kind = Kind::Label, .name = "标签37", .parent = page_frame, .left = 14, .top = 15, .width = 354,
       .height = 35, .text = "螺栓长度计算", .flags = bold | centred, .back = color::light_blue, .fore = color::white,
       .font_size = 20},
      {.kind = Kind::Label, .name = "标签36", .parent = page_frame, .left = 117, .top = 12, .width = 152,
       .height = 24, .text = "螺栓长度计算", .flags = bold | centred, .back = color::white, .fore = color::black,
       .font_size = 20},
      {.kind = Kind::Frame, .name = "外形框15", .parent = page_frame, .left = 7, .top = 9, .width = 368,
       .height = 500},
      {.kind = Kind::Frame, .name = "外形框13", .parent = page_frame, .left = 14, .top = 56, .width = 354,
       .height = 40},
      {.kind = Kind::Frame, .name = "外形框12", .parent = page_frame, .left = 14, .top = 101, .width = 354,
       .height = 352},
      {.kind = Kind::RadioBox, .name = "单选框1", .parent = page_frame, .left = 29, .top = 65, .width = 80,
       .height = 24, .text = "普通螺栓", .flags = checked, .on = {.click = handler<on_ordinary_bolt_clicked>}},
      {.kind = Kind::RadioBox, .name = "单选框2", .parent = page_frame, .left = 290, .top = 65, .width = 72,
       .height = 24, .text = "高强螺栓", .on = {.click = handler<on_high_strength_bolt_clicked>}},
      {.kind = Kind::Label, .name = "标签_螺栓规格", .parent = page_frame, .left = 18, .top = 117, .width = 48,
       .height = 24, .text = "规  格："},
      {.kind = Kind::ComboBox, .name = "组合框3", .parent = page_frame, .left = 72, .top = 118, .width = 288,
       .height = 20, .text = "请选择螺栓规格", .items = layout_size_items(),
       .on = {.selection_changed = handler<on_bolt_spec_selected>}},
  };
  // clang-format on
  add_row(elements, "标签_螺距", "编辑框13", "标签_单位1", 161, 163, 346, 163, "螺  距：");
  add_row(elements, "标签_螺母厚", "编辑框14", "标签_单位2", 207, 208, 346, 207, "螺母厚：");
  add_row(elements, "标签_垫圈厚", "编辑框15", "标签_单位3", 252, 254, 346, 254, "垫圈厚：");
  add_row(elements, "标签_垫圈厚1", "编辑框16", "标签_单位4", 297, 298, 346, 298, "板总厚：");
  // 编辑框17 and 编辑框18 are the outputs that on_bolt_calculate_released writes.
  add_row(elements, "标签_垫圈厚2", "编辑框17", "标签_单位5", 340, 343, 346, 343, "理论长：");
  add_row(elements, "标签_实际长", "编辑框18", "标签_单位6", 386, 389, 347, 388, "实际长：");
  // Hidden until on_high_strength_bolt_clicked shows it; clicking either head type checks 单选框2.
  elements.push_back({.kind = Kind::RadioBox,
                      .name = "单选框3",
                      .parent = page_frame,
                      .left = 29,
                      .top = 419,
                      .width = 80,
                      .height = 24,
                      .text = "大六角",
                      .flags = hidden,
                      .on = {.click = handler<on_hex_head_bolt_clicked>}});
  elements.push_back({.kind = Kind::RadioBox,
                      .name = "单选框4",
                      .parent = page_frame,
                      .left = 290,
                      .top = 421,
                      .width = 61,
                      .height = 24,
                      .text = "扭剪型",
                      .flags = hidden,
                      .on = {.click = handler<on_torshear_bolt_clicked>}});
  // Uses down and up handlers instead of a click. Down swaps in the pressed face; up restores it
  // and computes.
  elements.push_back({.kind = Kind::Button,
                      .name = "按钮_螺栓计算",
                      .parent = page_frame,
                      .left = 14,
                      .top = 463,
                      .width = 354,
                      .height = 35,
                      .text = "计   算",
                      .picture = button_face,
                      .flags = bold,
                      .font_size = 16,
                      .on = {.left_button_down = handler<on_bolt_calculate_pressed>,
                             .left_button_up = handler<on_bolt_calculate_released>}});
  return elements;
}

}  // namespace kv
