// Prints, as shell assignments, where the end-to-end test and the bench find
// what they click: client-area rectangles of the program's own controls after
// start-up, so they follow the layouts instead of fixed numbers.
#include <QApplication>
#include <cstdio>
#include <optional>
#include <string>

#include "app/main_window.h"
#include "platform/model.h"
#include "platform/qt/paint.h"
#include "platform/user.h"
#include "shell/program.h"

namespace {

using kv::ControlRef;

// Looks up a control of the main window by its name, written here in UTF-8 and converted with
// utf8_to_gbk before the lookup.
ControlRef named(const char* utf8) { return kv::find_control(kv::WindowId::main_window, kv::utf8_to_gbk(utf8)); }

void print(const char* name, QRect r) {
  // RIGHT and BOTTOM are one past the last pixel, since QRect::right() is left + width - 1. For
  // left 10 and width 20, right() is 29, so RIGHT=30 and X=(10+29)/2=19.
  std::printf("%s_X=%d %s_Y=%d %s_LEFT=%d %s_TOP=%d %s_RIGHT=%d %s_BOTTOM=%d\n", name, r.center().x(), name,
              r.center().y(), name, r.left(), name, r.top(), name, r.right() + 1, name, r.bottom() + 1);
}

template <class List>
QRect first_shown(const List& list) {
  // Returns the rectangle of the first control in list order that is shown. If none is shown, the
  // empty QRect prints as all zeros.
  for (ControlRef c : list)
    if (kv::is_shown(c)) return kv::qt::rect_of(c);
  return {};
}

// The first box of the page on show that a person can type into.
std::optional<QRect> first_text_box() {
  const int main_window = static_cast<int>(kv::WindowId::main_window);
  // Scans every control of the main window by index. It takes the first edit box that is shown,
  // enabled, not read-only and has a non-empty rectangle.
  for (int i = 0; i < kv::control_count(main_window); ++i) {
    const ControlRef c{main_window, i};
    if (kv::kind_of(c) == kv::Kind::EditBox && kv::is_shown(c) && kv::is_enabled(c) &&
        !(kv::element_spec(c).flags & kv::read_only) && !kv::qt::rect_of(c).isEmpty())
      return kv::qt::rect_of(c);
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  // The platform must be set before QApplication is constructed, which picks it, so the probe
  // needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Layouts are defined, the model reset and the program started in this order; every rectangle
  // below is read after that start-up.
  kv::define_layouts();
  kv::reset_model({});
  kv::user::start(kv::start_program);

  ControlRef pages = named("选择夹1");
  // The tab rectangles are taken once, before any tab is chosen.
  std::vector<QRect> tabs = kv::qt::tab_rects(pages);
  print("KEY7", kv::qt::rect_of(named("按钮_7")));
  print("HELP_KEY", kv::qt::rect_of(named("按钮_工具")));
  print("TOPMOST_BOX", kv::qt::rect_of(named("选择框1")));
  print("THEME_KEY", kv::qt::rect_of(named("按钮_设置")));
  print("TOOLS_KEY", kv::qt::rect_of(named("按钮_其它")));
  print("DISPLAY", kv::qt::rect_of(named("外形框16")));
  print("RESULT_BOX", kv::qt::rect_of(named("编辑框1")));

  // Every page's tab, and the first text box the bench types into; page 材料 types into its hidden key box.
  for (int page = 0; page < static_cast<int>(tabs.size()); ++page) {
    kv::user::choose_tab(pages, page);
    print(("TAB_" + std::to_string(page)).c_str(), tabs.at(static_cast<size_t>(page)));
    // Page 0 never prints a TEXT line, and neither does a page with no box that qualifies.
    if (const auto box = first_text_box(); box && page != 0) print(("TEXT_" + std::to_string(page)).c_str(), *box);
  }
  kv::user::choose_tab(pages, 2);
  print("CNC_SIZE_BOX", kv::qt::rect_of(named("编辑框规格")));
  kv::user::choose_tab(pages, 3);
  print("ORDINARY_BOLT", kv::qt::rect_of(named("单选框1")));
  print("HIGH_STRENGTH_BOLT", kv::qt::rect_of(named("单选框2")));
  kv::user::choose_tab(pages, 1);
  print("RAIL_PICTURE", kv::qt::rect_of(named("图片框_轨道")));
  // RAIL_LINK is measured after the click on the picture, in the layout that click leaves.
  kv::user::click(named("图片框_轨道"));
  print("RAIL_LINK", kv::qt::rect_of(named("标签14")));
  kv::user::choose_tab(pages, 7);
  print("SEISMIC_BUTTON", kv::qt::rect_of(named("按钮_抗震等级1")));

  kv::user::choose_tab(pages, 6);
  // The value boxes come from the shell's state; the first one shown on page 6 is printed.
  print("VALUE_BOX", first_shown(kv::shell_state().quantity_value_boxes));
  print("CONVERSION_GRID", kv::qt::rect_of(named("高级表格_换算")));

  kv::user::choose_tab(pages, 1);
  // Gathers the model and size combos of every family into two lists, so first_shown picks the
  // pair on show.
  std::vector<ControlRef> models, sizes;
  for (const kv::FamilyCombos& f : kv::shell_state().catalogue_family_combos)
    models.push_back(f.models), sizes.push_back(f.sizes);
  print("MODEL_COMBO", first_shown(models));
  print("SIZE_COMBO", first_shown(sizes));

  kv::user::choose_tab(pages, 0);
  kv::user::click(named("按钮_其它"));
  // The purlin key is looked up in the tools window, which the click just before opens.
  print("PURLIN_KEY", kv::qt::rect_of(kv::find_control(kv::WindowId::tools_window, kv::utf8_to_gbk("按钮_檩条计算"))));

  kv::user::choose_tab(pages, 7);
  print("RATIO_BUTTON", kv::qt::rect_of(named("按钮_钢构高宽比")));
  print("PROVINCE_COMBO", kv::qt::rect_of(named("组合框_地区")));

  kv::user::choose_tab(pages, 6);
  kv::user::click(named("标签_生活"));
  kv::user::click(named("标签_体积"));
  // Both tiles are measured after being clicked.
  print("LIFE_TILE", kv::qt::rect_of(named("标签_生活")));
  print("CLOTHES_TILE", kv::qt::rect_of(named("标签_体积")));
  print("FORMULA_BUTTON", kv::qt::rect_of(named("按钮_尺码换算公式")));
  kv::user::click(named("按钮_尺码换算公式"));
  // The formula box belongs to its own window, looked up after the formula button is clicked.
  print("FORMULA_TEXT",
        kv::qt::rect_of(kv::find_control(kv::WindowId::size_formula_window, kv::utf8_to_gbk("超级编辑框_尺码公式"))));

  kv::user::choose_tab(pages, 0);
  print("PANEL_TOGGLE", kv::qt::rect_of(named("标签1")));
  // The grid and both buttons are measured after this click on 标签1.
  kv::user::click(named("标签1"));
  print("SUMMARY_GRID", kv::qt::rect_of(named("高级表格1")));
  print("ADD_BUTTON", kv::qt::rect_of(named("按钮1")));
  print("EXPORT_BUTTON", kv::qt::rect_of(named("按钮5")));
  // Two members added, blank: the cells of 材料名称 and 规格 in rows 1 and 2.
  kv::user::click(named("按钮1"));
  kv::user::click(named("按钮1"));
  // cell_rect may return nothing; such a cell prints no line.
  for (int row = 1; row <= 2; ++row)
    for (int column = 1; column <= 2; ++column)
      if (const auto cell = kv::cell_rect(named("高级表格1"), row, column))
        print(("SUMMARY_CELL_" + std::to_string(row) + "_" + std::to_string(column)).c_str(), kv::qt::to_qrect(*cell));
  // The event loop is never run; the printed lines are the only output.
  return 0;
}
