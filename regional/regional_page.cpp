/*
 * Builds page 7 of 选择夹1 and the two picture windows its buttons open. Choosing a province in
 * 组合框_地区 fills 列表框_区域 with its places, and choosing a place there fills the thirteen value boxes
 * and the remark label from the lookups in places.h. The element list is plain data handed back to
 * the caller, and the handlers bound in it read both selections back from the controls instead of
 * keeping state here. Both reference windows come from one template that differs in picture file,
 * picture offset and whether the window can be resized, and each resize handler stretches its
 * picture over its window.
 */
#include "regional/regional_page.h"

#include "regional/places.h"
#include "regional/regional_controls.h"
#include "shell/docking.h"

namespace kv {

namespace {

constexpr int page = 7;
constexpr const char* pages = "选择夹1";

using seismic_grade_window::图片框1;

// Looked up by name on each call, while the seismic-grade window uses the declared 图片框1 from its
// own namespace; both windows name their picture 图片框1.
ControlRef aspect_ratio_picture() { return find_control(WindowId::aspect_ratio_window, "图片框1"); }

void on_province_selected() {
  const int province = get_selected_index(组合框_地区);
  // An index outside 0 to 33, such as -1 for no current item, returns before clearing, so the list
  // keeps the places it showed.
  if (province < 0 || province >= province_count) return;
  clear_list(列表框_区域);
  // Items are added in list order, so item index k is place index k, which on_place_selected
  // relies on when it passes the list's index on.
  for (const Text& place : province_places(province)) add_list_item(列表框_区域, place);
}

// A place without values empties the boxes: another place's wind pressure left
// beside this place's name would be read as its own.
void on_place_selected() {
  // Both indices come straight from the controls; for -1, a province without entries or any index
  // out of range, no values come back and every box and the remark are set to "".
  const auto values = place_design_values(get_selected_index(组合框_地区), get_selected_index(列表框_区域));
  // design_value_controls[k] names the box for boxes[k], so the loop writes the boxes in the
  // page's order, with the remark after them.
  for (int k = 0; k < design_value_box_count; ++k)
    set_control_text(find_control(WindowId::main_window, design_value_controls[k]), values ? values->boxes[k] : "");
  set_control_text(标签_备注, values ? values->remark : "");
}

// Not docked: these windows stay where the person leaves them.
void on_seismic_grade_button_clicked() { toggle_satellite_window(WindowId::seismic_grade_window); }
void on_aspect_ratio_button_clicked() { toggle_satellite_window(WindowId::aspect_ratio_window); }

// The title bar's 18 pixels are left out of the picture's height.
void fit_picture(ControlRef picture, WindowId window) {
  set_width(picture, get_width(window_ref(window)));
  // Example: a window 800 high gives a picture 782 high, as wide as the window.
  set_height(picture, get_height(window_ref(window)) - 18);
}

void on_seismic_grade_window_resized() { fit_picture(图片框1, WindowId::seismic_grade_window); }
void on_aspect_ratio_window_resized() { fit_picture(aspect_ratio_picture(), WindowId::aspect_ratio_window); }

std::vector<const char*> province_items() {
  std::vector<const char*> items;
  // The pointers point into the static vector kept by province_names, which lasts the whole
  // program, so they outlive this vector.
  for (const Text& name : province_names()) items.push_back(name.c_str());
  return items;
}

ElementSpec on_page(ElementSpec e) {
  // Every element passed through here lands on page 7 of 选择夹1; children of a frame or group box
  // set their own parent instead and skip this.
  e.parent = pages;
  e.page = page;
  return e;
}

// Flags default to none; the long captions pass word_wrap.
ElementSpec label(const char* name, int left, int top, int width, int height, const char* text, unsigned flags = 0) {
  return on_page({.kind = Kind::Label,
                  .name = name,
                  .left = left,
                  .top = top,
                  .width = width,
                  .height = height,
                  .text = text,
                  .flags = flags});
}

// clang-format off
ElementSpec value_box(const char* name, int left, int top, int width, unsigned flags = centred) {
  // Every value box is 25 high; the default flags are centred, and the three seismic boxes pass 0
  // instead.
  return on_page({.kind = Kind::EditBox, .name = name, .left = left, .top = top, .width = width, .height = 25,
                  .flags = flags});
}
// clang-format on

WindowSpec reference_window(const char* picture, int picture_left, bool sizable, Handler resized) {
  // Both windows open 620 by 800 with one borderless stretched picture starting 3 above the top;
  // the sizable window's picture is 615 wide, the other 620, and the given handler refits it on
  // each resize.
  return {.caption = "",
          .width = 620,
          .height = 800,
          .flags = centred,
          .sizable = sizable,
          .minimise_box = true,
          .maximise_box = true,
          .elements = {{.kind = Kind::PictureBox,
                        .name = "图片框1",
                        .left = picture_left,
                        .top = -3,
                        .width = sizable ? 615 : 620,
                        .height = 800,
                        .picture = picture,
                        .flags = no_border,
                        .display_mode = picture_mode::stretch}},
          .on = {.resized = resized}};
}

}  // namespace

// 图片框4 and the labels 标签21, 标签25 and 标签35 name their parent directly and are placed relative to
// it. The value boxes' names must match design_value_controls, since on_place_selected finds them
// by those names.
std::vector<ElementSpec> regional_page_elements() {
  // clang-format off
  return {
      on_page({.kind = Kind::Frame, .name = "外形框14", .left = 2, .top = 24, .width = 388, .height = 520}),
      {.kind = Kind::PictureBox, .name = "图片框4", .parent = "外形框14", .left = 0, .top = 434, .width = 390,
       .height = 1},
      on_page({.kind = Kind::ComboBox, .name = "组合框_地区", .left = 7, .top = 40, .width = 128, .height = 20,
               .text = "地区选择", .items = province_items(), .flags = editable_text,
               .on = {.selection_changed = handler<on_province_selected>}}),
      on_page({.kind = Kind::ListBox, .name = "列表框_区域", .left = 6, .top = 74, .width = 130, .height = 380,
               .on = {.selection_changed = handler<on_place_selected>}}),

      label("标签20", 149, 34, 80, 32, "海拨高度(m):"),
      value_box("编辑框_海拨", 257, 37, 128),
      label("标签23", 149, 73, 80, 32, "雪荷载准永久值系数分区:", word_wrap),
      value_box("编辑框_系数分区", 257, 76, 128),

      on_page({.kind = Kind::GroupBox, .name = "分组框18", .left = 142, .top = 122, .width = 120, .height = 125}),
      {.kind = Kind::Label, .name = "标签21", .parent = "分组框18", .left = 11, .top = 0, .width = 100, .height = 16,
       .text = "基本风压(KN/m2)"},
      label("标签24", 149, 141, 32, 32, "N=10"),
      value_box("编辑框_风10", 192, 144, 52),
      label("标签22", 149, 175, 35, 32, "N=50"),
      value_box("编辑框_风50", 192, 178, 52),
      label("标签26", 149, 209, 35, 32, "N=100"),
      value_box("编辑框_风100", 192, 212, 52),

      on_page({.kind = Kind::GroupBox, .name = "分组框19", .left = 267, .top = 122, .width = 120, .height = 125}),
      {.kind = Kind::Label, .name = "标签25", .parent = "分组框19", .left = 10, .top = 0, .width = 100, .height = 16,
       .text = "基本雪压(KN/m2)"},
      label("标签31", 278, 141, 32, 32, "N=10"),
      value_box("编辑框_雪10", 326, 144, 52),
      label("标签32", 278, 175, 34, 32, "N=50"),
      value_box("编辑框_雪50", 326, 178, 52),
      label("标签30", 278, 209, 42, 32, "N=100"),
      value_box("编辑框_雪100", 326, 212, 52),

      label("标签27", 149, 252, 96, 32, "抗震设防烈度:"),
      value_box("编辑框_抗震烈度", 257, 255, 128, 0),
      label("标签28", 149, 285, 96, 32, "基本地震加速度:"),
      value_box("编辑框_加速度", 257, 287, 128, 0),
      label("标签29", 149, 317, 88, 32, "设计地震分组:"),
      value_box("编辑框_地震分组", 257, 320, 128, 0),

      label("标签33", 207, 345, 120, 32, "钢结构房屋抗震等级"),
      on_page({.kind = Kind::GroupBox, .name = "分组框22", .left = 142, .top = 353, .width = 245, .height = 64}),
      {.kind = Kind::Label, .name = "标签35", .parent = "分组框22", .left = 8, .top = 24, .width = 34, .height = 24,
       .text = "<=50m"},
      value_box("编辑框_抗震等级1", 192, 377, 52),
      label("标签34", 278, 377, 32, 24, ">50m"),
      value_box("编辑框_抗震等级2", 326, 377, 52),

      on_page({.kind = Kind::Button, .name = "按钮_钢构高宽比", .left = 144, .top = 422, .width = 110, .height = 32,
               .text = "钢构适应高宽比", .on = {.click = handler<on_aspect_ratio_button_clicked>}}),
      on_page({.kind = Kind::Button, .name = "按钮_抗震等级1", .left = 268, .top = 422, .width = 110, .height = 32,
               .text = "抗震等级速查表", .on = {.click = handler<on_seismic_grade_button_clicked>}}),

      on_page({.kind = Kind::Label, .name = "标签_说明", .left = 8, .top = 488, .width = 16, .height = 30,
               .text = "备注", .flags = bold | centred | word_wrap, .font_size = 15}),
      label("标签_备注", 34, 467, 350, 75, "", word_wrap),
  };
  // clang-format on
}

WindowSpec seismic_grade_window_spec() {
  // Sizable, with the picture starting 3 left of the window's edge.
  return reference_window("seismic_grades.png", -3, true, handler<on_seismic_grade_window_resized>);
}

WindowSpec aspect_ratio_window_spec() {
  // Not sizable but with a maximise box, so its resize handler can still refit the picture; the
  // picture starts 4 left of the edge.
  return reference_window("steel_height_ratio.png", -4, false, handler<on_aspect_ratio_window_resized>);
}

}  // namespace kv
