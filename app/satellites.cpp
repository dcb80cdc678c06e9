/*
 * Builds the layouts of the help and tools windows and handles their buttons, along with the main
 * window's help and tools keys. The tools key toggles the tools window and docks it only after the
 * main window has been placed once; moving the tools window pulls the main window to the same
 * position. The purlin button writes the carried purlin program next to the toolkit and starts it
 * only when that write succeeds. dock_satellite_windows lets a move of the main window bring every
 * loaded satellite along.
 */
#include "app/satellites.h"

#include "resources/resources.h"
#include "shell/docking.h"
#include "shell/program.h"
#include "shell/shell_controls.h"

namespace kv {

namespace {

WindowRef main_ref() { return window_ref(WindowId::main_window); }

const char* const help_text =
    "使用方法：先按按键上相应字母，再输入材料相应规格x(长度),例：H500x200x6x8x1000(1000为长度)单位为毫米,"
    "最后按计算键.\n"
    "\n"
    "H型：H型钢    L檩：C型檩条    W网：钢丝网    I楔：楔形H型钢\n"
    "B板：钢板     X箱：箱形截面   O管：圆管      D钢：圆钢\n"
    "\n"
    "不选截面时，数字键和运算键用作计算器，按“=”得出结果。\n"
    "“设置”选择皮肤颜色，“其它”打开更多工具，小喇叭开关按键声音。\n"
    "右侧“展开材料汇总”打开材料汇总表，可添加计算结果并导出到EXCEL。";

}  // namespace

// Windows that are not loaded are skipped, so a move of the main window opens none of them.
void dock_satellite_windows() {
  for (WindowId w : {WindowId::help_window, WindowId::tools_window, WindowId::size_formula_window,
                     WindowId::theme_window, WindowId::rail_detail_window})
    if (is_loaded(w)) dock_window(w);
}

// A single page holding the wrapped help text. Its change handler does nothing.
WindowSpec help_window_spec() {
  return {
      .caption = "使用说明",
      .width = 400,
      .height = 575,
      .elements = {{.kind = Kind::PageControl, .name = "选择夹1", .width = 392, .height = 548, .items = {"帮助说明"}},
                   {.kind = Kind::RichText,
                    .name = "超级编辑框1",
                    .parent = "选择夹1",
                    .page = 0,
                    .left = 8,
                    .top = 24,
                    .width = 384,
                    .height = 542,
                    .text = help_text,
                    .flags = word_wrap,
                    .on = {.content_changed = handler<on_help_text_changed>}}}};
}

// The tool buttons form columns at lefts 16, 120 and 224, with rows 48 apart from top 56. For
// example, 风荷载计算 sits in the second column, fourth row, at (120, 200).
WindowSpec tools_window_spec() {
  std::vector<ElementSpec> e;
  e.push_back({.kind = Kind::PageControl,
               .name = "选择夹1",
               .width = 392,
               .height = 548,
               .items = {"材料计算", "五金手册", "CNC备料", "实用工具", "关于说明"}});
  const struct {
    const char* name;
    const char* caption;
    int left, top;
    Handler click;
  } tools[] = {
      {"按钮_檩条计算", "檩条用量计算", 16, 56, handler<on_purlin_tool_clicked>},
      {"按钮_彩钢板计算", "彩钢板计算", 16, 104, nullptr},
      {"按钮_框架截面估算", "框架截面估算", 16, 152, nullptr},
      {"按钮_天沟计算", "天沟计算工具", 16, 200, nullptr},
      {"按钮_网架支座计算", "网架支座计算", 16, 248, nullptr},
      {"按钮_组合楼板计算", "组合楼板计算", 120, 56, nullptr},
      {"按钮_线面荷载计算", "线面荷载计算", 120, 104, nullptr},
      {"按钮_钢柱计算长度", "钢柱计算长度", 120, 152, nullptr},
      {"按钮_风荷载计算", "风荷载计算", 120, 200, nullptr},
      {"按钮_风震计算器", "风震计算器", 120, 248, nullptr},
      {"按钮_次构件计算", "次构件计算", 224, 56, nullptr},
  };
  for (const auto& t : tools)
    e.push_back({.kind = Kind::Button,
                 .name = t.name,
                 .parent = "选择夹1",
                 .page = 0,
                 .left = t.left,
                 .top = t.top,
                 .width = 80,
                 .height = 32,
                 .text = t.caption,
                 .on = {.click = t.click}});
  // Placed at the page's lower right, at (312, 496).
  e.push_back({.kind = Kind::Button,
               .name = "按钮1_返回",
               .parent = "选择夹1",
               .page = 0,
               .left = 312,
               .top = 496,
               .width = 72,
               .height = 32,
               .text = "返回",
               .on = {.click = handler<on_tools_back_clicked>}});
  return {.caption = "型材查询计算",
          .width = 400,
          .height = 575,
          .back = color::white,
          .elements = std::move(e),
          .on = {.moved = handler<on_tools_window_moved>}};
}

// The help window opens on the press itself, and the key shows its pressed picture. The release
// restores the picture and plays the sound.
void on_help_button_pressed(int, int, int) {
  on_help_button_clicked();
  set_control_picture(按钮_工具, resource("key_help_down.png"));
  focus_key_box();
}

void on_help_button_released(int, int, int) {
  set_control_picture(按钮_工具, resource("key_help.png"));
  play_key_sound(resource("sound_key_help.wav"));
}

void on_help_text_changed() {}

// The window is docked only once main_window_placed is 1, which the main window's first move sets.
void on_tools_button_clicked() {
  play_key_sound(resource("sound_key_tools.wav"));
  toggle_satellite_window(WindowId::tools_window);
  if (shell_state().main_window_placed == 1) dock_window(WindowId::tools_window);
  focus_key_box();
}

// Dragging the tools window drags the main window along; an unchanged place ends the exchange.
void on_tools_window_moved() {
  // The main window is placed at the tools window's left and top.
  const WindowRef tools = window_ref(WindowId::tools_window);
  place_window(main_ref(), get_left(tools), get_top(tools));
}

// Destroys the tools window rather than hiding it, so the next tools press builds it anew.
void on_tools_back_clicked() { destroy_window(WindowId::tools_window); }

// The file goes in the Tools folder under the program's directory, and is launched only when
// replace_file_bytes reports success.
void on_purlin_tool_clicked() {
  const Text path = concat_texts({program_directory(), "\\Tools\\檩条用量计算.exe"});
  // Starting a half-written file would run garbage: only a complete write is started.
  if (replace_file_bytes(path, purlin_program(), true)) launch_program(path);
}

}  // namespace kv
