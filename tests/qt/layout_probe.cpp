// Prints, as shell assignments, where the end-to-end test finds what it
// clicks: client-area rectangles of the program's own controls after
// start-up, so the test follows the layouts instead of fixed numbers.
#include <QApplication>
#include <cstdio>
#include <string>

#include "app/main_window.h"
#include "platform/model.h"
#include "platform/qt/paint.h"
#include "platform/user.h"
#include "shell/program.h"

namespace {

using kv::ControlRef;

ControlRef named(const char* utf8) { return kv::find_control(kv::WindowId::main_window, kv::utf8_to_gbk(utf8)); }

void print(const char* name, QRect r) {
  std::printf("%s_X=%d %s_Y=%d %s_LEFT=%d %s_TOP=%d %s_RIGHT=%d %s_BOTTOM=%d\n", name, r.center().x(), name,
              r.center().y(), name, r.left(), name, r.top(), name, r.right() + 1, name, r.bottom() + 1);
}

template <class List>
QRect first_shown(const List& list) {
  for (ControlRef c : list)
    if (kv::is_shown(c)) return kv::qt::rect_of(c);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  kv::define_layouts();
  kv::reset_model({});
  kv::user::start(kv::start_program);

  ControlRef pages = named("选择夹1");
  std::vector<QRect> tabs = kv::qt::tab_rects(pages);
  print("KEY7", kv::qt::rect_of(named("按钮_7")));
  print("HELP_KEY", kv::qt::rect_of(named("按钮_工具")));
  print("TOPMOST_BOX", kv::qt::rect_of(named("选择框1")));
  print("THEME_KEY", kv::qt::rect_of(named("按钮_设置")));
  print("TOOLS_KEY", kv::qt::rect_of(named("按钮_其它")));
  print("DISPLAY", kv::qt::rect_of(named("外形框16")));
  print("RESULT_BOX", kv::qt::rect_of(named("编辑框1")));
  print("TAB_MATERIAL", tabs.at(0));
  print("TAB_CATALOGUE", tabs.at(1));
  print("TAB_UNITS", tabs.at(6));

  kv::user::choose_tab(pages, 6);
  print("VALUE_BOX", first_shown(kv::shell_state().quantity_value_boxes));
  print("CONVERSION_GRID", kv::qt::rect_of(named("高级表格_换算")));

  kv::user::choose_tab(pages, 1);
  std::vector<ControlRef> models, sizes;
  for (const kv::FamilyCombos& f : kv::shell_state().catalogue_family_combos)
    models.push_back(f.models), sizes.push_back(f.sizes);
  print("MODEL_COMBO", first_shown(models));
  print("SIZE_COMBO", first_shown(sizes));

  kv::user::choose_tab(pages, 0);
  kv::user::click(named("按钮_其它"));
  print("PURLIN_KEY", kv::qt::rect_of(kv::find_control(kv::WindowId::tools_window, kv::utf8_to_gbk("按钮_檩条计算"))));

  kv::user::choose_tab(pages, 7);
  print("TAB_REGIONAL", tabs.at(7));
  print("RATIO_BUTTON", kv::qt::rect_of(named("按钮_钢构高宽比")));

  kv::user::choose_tab(pages, 6);
  kv::user::click(named("标签_生活"));
  kv::user::click(named("标签_体积"));
  print("LIFE_TILE", kv::qt::rect_of(named("标签_生活")));
  print("CLOTHES_TILE", kv::qt::rect_of(named("标签_体积")));
  print("FORMULA_BUTTON", kv::qt::rect_of(named("按钮_尺码换算公式")));
  kv::user::click(named("按钮_尺码换算公式"));
  print("FORMULA_TEXT",
        kv::qt::rect_of(kv::find_control(kv::WindowId::size_formula_window, kv::utf8_to_gbk("超级编辑框_尺码公式"))));

  kv::user::choose_tab(pages, 0);
  print("PANEL_TOGGLE", kv::qt::rect_of(named("标签1")));
  kv::user::click(named("标签1"));
  print("SUMMARY_GRID", kv::qt::rect_of(named("高级表格1")));
  print("ADD_BUTTON", kv::qt::rect_of(named("按钮1")));
  print("EXPORT_BUTTON", kv::qt::rect_of(named("按钮5")));
  return 0;
}
