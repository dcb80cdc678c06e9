/*
 * Builds the catalogue page of section families and the rail details window, and runs their
 * lookups. Pressing a family picture shows that family's own model and size combo boxes, kept in
 * shell_state, at the place of the template pair, and hides every other pair. Which pair is
 * visible is the only record of the chosen family. Choosing a model fills the sizes, and choosing
 * a size writes its unit weight and surface. Three buttons then derive total weight, length or
 * price per tonne from the boxes. The rail family also keeps a hidden details window whose grid
 * takes each rail size's figures.
 */
#include "catalogue/catalogue_page.h"

#include <optional>

#include "catalogue/catalogue_controls.h"
#include "catalogue/member.h"
#include "catalogue/tables.h"
#include "resources/resources.h"
#include "shell/docking.h"
#include "shell/program.h"

namespace kv {

namespace {

using rail_detail_window::高级表格_钢轨规格;

// Shown on a family picture while it is held down; release_family puts back the picture from
// family_pictures.
constexpr const char* pressed_picture = "family_pressed.png";

WindowRef main_ref() { return window_ref(WindowId::main_window); }
WindowRef rail_ref() { return window_ref(WindowId::rail_detail_window); }

// Indexed by the enum's value, the same order family_pictures follows.
const FamilyCombos& combos_of(SectionFamily family) {
  return shell_state().catalogue_family_combos[static_cast<size_t>(family)];
}

// The family whose lists are on show: a press shows one pair and hides the others.
std::optional<SectionFamily> shown_family() {
  // press_family leaves exactly one pair visible, so at most one family matches. There is none
  // before any family has been pressed.
  for (SectionFamily family : all_section_families)
    if (is_visible(combos_of(family).models)) return family;
  return std::nullopt;
}

struct FamilyPicture {
  const char* box;
  const char* picture;  // the normal picture, also what a release puts back
  const char* parent;
  int left, top, size_x, size_y;
};

// In SectionFamily order; 工材's box lies on the page itself, between H材 and 角材.
const FamilyPicture family_pictures[section_family_count] = {
    {"图片框_H材", "family_h.png", "分组框2", 4, 12, 55, 55},
    {"图片框_工材", "family_i.bmp", "选择夹1", 76, 39, 55, 55},
    {"图片框_角材", "family_angle.png", "分组框2", 133, 14, 55, 55},
    {"图片框_T材", "family_t.png", "分组框2", 196, 12, 55, 55},
    {"图片框_方管", "family_tube.png", "分组框2", 259, 12, 55, 55},
    {"图片框_轨道", "family_rail.png", "分组框2", 323, 13, 55, 55},
    {"图片框_槽材", "family_channel.png", "分组框2", 4, 75, 55, 55},
    {"图片框_管材", "family_pipe.png", "分组框2", 73, 76, 57, 57},
    {"图片框_钢网", "family_mesh.png", "分组框2", 133, 76, 57, 57},
    {"图片框_螺栓", "family_bolt.png", "分组框2", 196, 76, 55, 55},
    {"图片框_花纹板", "family_checker.png", "分组框2", 260, 75, 54, 54},
    {"图片框_螺纹材", "family_rebar.png", "分组框2", 323, 76, 53, 53},
};

const FamilyPicture& picture_of(SectionFamily family) { return family_pictures[static_cast<size_t>(family)]; }

// Found by name on each call, and family_of compares against it for every family.
ControlRef picture_box(SectionFamily family) { return find_control(WindowId::main_window, picture_of(family).box); }

// The rail picture's window steps: the window ends up loaded and hidden.
void load_or_hide_rail_window() {
  // A loaded window is only hidden. Its labels are already written, and its position is not reset.
  if (is_loaded(WindowId::rail_detail_window)) {
    set_visible(rail_ref(), false);
    return;
  }
  // First load: the window opens against the main window and takes the main window's top-left
  // corner. It stays hidden until the link shows it, and its labels are written into column 0, one
  // per row.
  open_window(WindowId::rail_detail_window, WindowId::main_window);
  place_window(rail_ref(), get_left(main_ref()), get_top(main_ref()));
  set_visible(rail_ref(), false);
  align_cells(高级表格_钢轨规格, 0, 0, 10, 10, cell_align::centre);
  const auto& labels = rail_detail_labels();
  for (int row = 0; row < static_cast<int>(labels.size()); ++row)
    set_cell_text(高级表格_钢轨规格, row, 0, Text(labels[static_cast<size_t>(row)]));
}

// Item 0 is the placeholder and stays chosen; item i carries i as its data.
void fill_list(ControlRef list, std::string_view placeholder, const std::vector<Text>& items) {
  // Example: items {"A", "B"} give the placeholder (data 0), A (1) and B (2), with the placeholder
  // selected, so an index and its data agree. An empty vector leaves only the placeholder.
  clear_combo(list);
  add_combo_item(list, Text(placeholder), 0);
  int index = 1;
  for (const Text& item : items) add_combo_item(list, item, index++);
  set_selected_index(list, 0);
}

void press_family(SectionFamily family) {
  // Rails reuse the surface row as a parameter row. Its caption and the note change, and 标签14
  // becomes an enabled "..." link to the details window; for every other family it is disabled.
  const bool rails = family == SectionFamily::rail;
  if (rails) load_or_hide_rail_window();
  set_control_text(标签8, rails ? "参  数：" : "表面积：");
  set_control_text(标签14, rails ? "..." : "m2");
  set_disabled(标签14, !rails);
  set_control_text(标签2,
                   rails ? "注：参数栏中所有未注明轨道规格单位匀为(mm)" : "注：型材中带‘*’号的规格为市场不常用规格");
  set_control_picture(picture_box(family), resource(pressed_picture));

  // The template lists are hidden, and the chosen family's pair takes their place at 72,157 and
  // 72,193, the templates' own positions.
  set_visible(组合框_型号, false);
  set_visible(组合框_规格, false);
  for (SectionFamily other : all_section_families) {
    set_visible(combos_of(other).models, other == family);
    set_visible(combos_of(other).sizes, other == family);
  }
  const FamilyCombos& lists = combos_of(family);
  set_left(lists.models, 72);
  set_top(lists.models, 157);
  set_left(lists.sizes, 72);
  set_top(lists.sizes, 193);

  // Each press refills the models and empties the sizes, so an earlier choice in this family does
  // not survive a new press.
  fill_list(lists.models, model_placeholder, family_models(family));
  fill_list(lists.sizes, size_placeholder, {});
}

void release_family(SectionFamily family) {
  // Restores the family's own picture from family_pictures, whichever family is released.
  set_control_picture(picture_box(family), resource(picture_of(family).picture));
}

// The other families' boxes share one pair of handlers that finds the family by its box.
std::optional<SectionFamily> family_of(ControlRef box) {
  for (SectionFamily family : all_section_families)
    if (picture_box(family) == box) return family;
  return std::nullopt;
}

void on_family_picture_pressed(ControlRef sender) {
  if (auto family = family_of(sender)) press_family(*family);
}

void on_family_picture_released(ControlRef sender) {
  if (auto family = family_of(sender)) release_family(*family);
}

void on_model_selected() {
  // Both displays are cleared on any model change.
  set_control_text(编辑框_型单重, "");
  set_control_text(编辑框_型表面积, "");
  // Back on "请选择型号" no size is chosen, so the surface kept for the totals goes too.
  if (auto family = shown_family(); family && get_selected_index(combos_of(*family).models) < 1)
    set_control_text(编辑框8, "");
  // Every family is asked, not only the one on show. Each family whose current model index yields
  // a size list gets that list refilled and the kept surface cleared.
  for (SectionFamily family : all_section_families) {
    const FamilyCombos& lists = combos_of(family);
    auto sizes = size_texts(family, get_selected_index(lists.models));
    if (!sizes) continue;
    set_control_text(编辑框8, "");
    fill_list(lists.sizes, size_placeholder, *sizes);
  }
}

// Only the family on show is looked up: a hidden family's old choice must not come back.
void on_spec_selected() {
  auto family = shown_family();
  if (!family) return;
  const FamilyCombos& lists = combos_of(*family);
  // When catalogue_row gives no row, every box keeps its text.
  auto row = catalogue_row(*family, get_selected_index(lists.models), get_selected_index(lists.sizes));
  if (!row) return;
  set_control_text(编辑框_型单重, row->unit_weight);
  set_control_text(编辑框_型表面积, row->surface);
  // The surface goes to both the display and 编辑框8, because 计算重量 later overwrites the display with
  // a total.
  set_control_text(编辑框8, row->surface);
  // The totals are cleared so they never show beside a new size's figures. The length resets to 1
  // only where the row asks for it.
  set_control_text(编辑框_型总重, "");
  set_control_text(编辑框_型总价, "");
  if (row->resets_length) set_control_text(编辑框_型长度, "1");
  // Rail figures go to column 1 beside the labels, but only once the window has been loaded by a
  // rails press.
  if (row->rail_details && is_loaded(WindowId::rail_detail_window)) {
    for (int r = 0; r < static_cast<int>(row->rail_details->size()); ++r)
      set_cell_text(高级表格_钢轨规格, r, 1, (*row->rail_details)[static_cast<size_t>(r)]);
  }
}

void on_calculate_weight_clicked() {
  // Reads the surface from hidden 编辑框8, not from the display it overwrites, so pressing 计算重量 twice
  // gives the same totals.
  MemberWeightTexts totals = calculate_member_weight(get_control_text(编辑框_型单重), get_control_text(编辑框8),
                                                     get_control_text(编辑框_型长度), get_control_text(编辑框_型单价));
  set_control_text(编辑框_型总重, totals.total_weight);
  set_control_text(编辑框_型表面积, totals.total_surface);
  set_control_text(编辑框_型总价, totals.total_price);
}

void on_calculate_length_clicked() {
  // Works from the total weight and the unit weight and writes the length, the reverse direction
  // of 计算重量.
  set_control_text(编辑框_型长度,
                   calculate_member_length(get_control_text(编辑框_型总重), get_control_text(编辑框_型单重)));
}

void on_calculate_price_clicked() {
  // Works from the total price and the total weight and writes the price per tonne.
  set_control_text(编辑框_型单价,
                   calculate_price_per_tonne(get_control_text(编辑框_型总价), get_control_text(编辑框_型总重)));
}

void on_rail_detail_link_pressed() {
  // Reachable only while rails are shown, since press_family disables 标签14 for every other family.
  // The window is toggled first, then docked.
  toggle_satellite_window(WindowId::rail_detail_window);
  dock_window(WindowId::rail_detail_window);
}

// Hides without unloading, so load_or_hide_rail_window later finds the window loaded.
void on_rail_window_close_pressed() { set_visible(rail_ref(), false); }

ElementSpec in_group(Kind kind, const char* name, int left, int top, int width, int height, const char* text = "",
                     unsigned flags = 0) {
  // Every control built through this helper sits in 分组框2; text and flags default to empty.
  return {.kind = kind,
          .name = name,
          .parent = "分组框2",
          .left = left,
          .top = top,
          .width = width,
          .height = height,
          .text = text,
          .flags = flags};
}

}  // namespace

// The H section's box alone has handlers taking three mouse arguments. catalogue_page_elements
// wires them in, and they run the same press and release steps as the other boxes.
void on_h_section_picture_pressed(int, int, int) { press_family(SectionFamily::h_section); }
void on_h_section_picture_released(int, int, int) { release_family(SectionFamily::h_section); }

std::vector<ElementSpec> catalogue_page_elements() {
  std::vector<ElementSpec> e;
  e.push_back({.kind = Kind::GroupBox,
               .name = "分组框2",
               .parent = "选择夹1",
               .page = 1,
               .left = 7,
               .top = 24,
               .width = 384,
               .height = 520});
  e.push_back(in_group(Kind::Frame, "外形框2", 3, 9, 376, 127));
  for (const FamilyPicture& p : family_pictures) {
    // Identity with the H section's table entry picks that box's own handlers.
    const bool h_section = &p == &picture_of(SectionFamily::h_section);
    ElementSpec box{.kind = Kind::PictureBox,
                    .name = p.box,
                    .parent = p.parent,
                    .left = p.left,
                    .top = p.top,
                    .width = p.size_x,
                    .height = p.size_y,
                    .picture = p.picture,
                    .display_mode = picture_mode::fit_centred,
                    .on = {.left_button_down =
                               h_section ? handler<on_h_section_picture_pressed> : handler<on_family_picture_pressed>,
                           .left_button_up = h_section ? handler<on_h_section_picture_released>
                                                       : handler<on_family_picture_released>}};
    // Only the box placed directly on 选择夹1 is given page 1, as 分组框2 itself is.
    if (box.parent == std::string_view("选择夹1")) box.page = 1;
    e.push_back(box);
  }
  e.push_back(in_group(Kind::Frame, "外形框9", 2, 144, 376, 325));
  e.push_back(in_group(Kind::Label, "标签5", 15, 160, 48, 16, "型  号："));
  ElementSpec models = in_group(Kind::ComboBox, "组合框_型号", 72, 157, 290, 20, "请选择型号");
  // The template lists carry the selection handlers, and press_family keeps them hidden once a
  // family is pressed.
  models.on.selection_changed = handler<on_model_selected>;
  e.push_back(models);
  e.push_back(in_group(Kind::Label, "标签6", 15, 196, 48, 16, "规  格："));
  ElementSpec sizes = in_group(Kind::ComboBox, "组合框_规格", 72, 193, 290, 20, "请选择规格");
  sizes.on.selection_changed = handler<on_spec_selected>;
  e.push_back(sizes);
  e.push_back(in_group(Kind::Label, "标签7", 15, 230, 48, 16, "单  重："));
  e.push_back(in_group(Kind::EditBox, "编辑框_型单重", 72, 230, 248, 20, "", decimal_entry));
  e.push_back(in_group(Kind::Label, "标签13", 321, 230, 37, 16, "kg/m"));
  e.push_back(in_group(Kind::Label, "标签8", 15, 268, 48, 16, "表面积："));
  e.push_back(in_group(Kind::EditBox, "编辑框_型表面积", 72, 267, 248, 20));
  ElementSpec link = in_group(Kind::Label, "标签14", 334, 268, 24, 16, "m2");
  link.on.left_button_down = handler<on_rail_detail_link_pressed>;
  e.push_back(link);
  e.push_back(in_group(Kind::Label, "标签9", 15, 306, 48, 16, "长  度："));
  e.push_back(in_group(Kind::EditBox, "编辑框_型长度", 72, 304, 248, 20, "1", decimal_entry));
  e.push_back(in_group(Kind::Label, "标签15", 337, 305, 21, 16, "m"));
  e.push_back(in_group(Kind::Label, "标签10", 15, 344, 48, 16, "总  重："));
  e.push_back(in_group(Kind::EditBox, "编辑框_型总重", 72, 341, 248, 20, "", decimal_entry));
  e.push_back(in_group(Kind::Label, "标签16", 334, 343, 24, 16, "kg"));
  e.push_back(in_group(Kind::Label, "标签11", 15, 378, 48, 16, "单  价："));
  e.push_back(in_group(Kind::EditBox, "编辑框_型单价", 72, 378, 248, 20, "", decimal_entry));
  e.push_back(in_group(Kind::Label, "标签17", 324, 381, 34, 16, "元/吨"));
  e.push_back(in_group(Kind::Label, "标签12", 15, 415, 48, 16, "总  价："));
  e.push_back(in_group(Kind::EditBox, "编辑框_型总价", 72, 415, 248, 20, "", decimal_entry));
  e.push_back(in_group(Kind::Label, "标签18", 328, 416, 30, 16, "元"));
  // Hidden store of the size's surface, read by 计算重量 for the totals.
  e.push_back(in_group(Kind::EditBox, "编辑框8", 8, 408, 40, 20, "", hidden | decimal_entry));
  e.push_back(in_group(Kind::Label, "标签2", 52, 440, 280, 24, "注：型材中带“*”号的规格为市场不常用规格", word_wrap));
  const struct {
    const char* name;
    int left;
    const char* caption;
    Handler click;
  } buttons[] = {{"按钮_重量", 18, "计算重量", handler<on_calculate_weight_clicked>},
                 {"按钮_长度", 146, "计算长度", handler<on_calculate_length_clicked>},
                 {"按钮_价格", 274, "计算单价", handler<on_calculate_price_clicked>}};
  // Three buttons in a row at top 476, spaced 128 pixels apart.
  for (const auto& b : buttons) {
    ElementSpec button = in_group(Kind::Button, b.name, b.left, 476, 90, 35, b.caption);
    button.on.click = b.click;
    e.push_back(button);
  }
  return e;
}

WindowSpec rail_detail_window_spec() {
  std::vector<ElementSpec> e;
  e.push_back({.kind = Kind::PictureBox,
               .name = "图片框_钢轨",
               .left = 8,
               .top = 12,
               .width = 264,
               .height = 164,
               .picture = "rail.jpg",
               .display_mode = picture_mode::fit_centred});
  e.push_back({.kind = Kind::Label,
               .name = "标签_钢轨规格",
               .left = 288,
               .top = 16,
               .width = 88,
               .height = 24,
               .text = "钢轨规格表",
               .flags = bold});
  const struct {
    const char* name;
    int top;
    const char* text;
  } legend[] = {{"标签_钢轨高", 48, "A--轨道高度"},
                {"标签_钢轨底", 80, "B--轨底宽度"},
                {"标签_钢轨头", 112, "C--轨头宽度"},
                {"标签_钢轨腰", 144, "D--轨腰厚度"}};
  for (const auto& l : legend)
    e.push_back(
        {.kind = Kind::Label, .name = l.name, .left = 288, .top = l.top, .width = 88, .height = 24, .text = l.text});
  // A grid of 9 rows and 2 columns. Labels go into column 0 at first load, and a rail size's
  // figures go into column 1.
  e.push_back({.kind = Kind::Grid,
               .name = "高级表格_钢轨规格",
               .left = 9,
               .top = 220,
               .width = 380,
               .height = 288,
               .grid = {.rows = 9, .columns = 2, .row_height = 30, .column_width = 188}});
  // Pressing it only hides the window.
  e.push_back({.kind = Kind::Label,
               .name = "标签_关闭",
               .left = 325,
               .top = 502,
               .width = 48,
               .height = 32,
               .text = "关闭",
               .flags = bold,
               .on = {.left_button_down = handler<on_rail_window_close_pressed>}});
  return {.caption = "钢轨规格详情", .width = 400, .height = 575, .back = color::white, .elements = std::move(e)};
}

}  // namespace kv
