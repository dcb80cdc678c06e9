/*
 * Builds the theme window, with a menu of five themes and a close item. Choosing a theme checks
 * its menu item, sets 图片框3's picture and saves the item's text to the settings file. At start-up
 * the saved text is matched against the captions to replay the same choice. The settings key opens
 * and closes the window and docks it when it opens.
 */
#include "app/themes.h"

#include "resources/resources.h"
#include "shell/docking.h"
#include "shell/program.h"
#include "shell/shell_controls.h"

namespace kv {

namespace {

struct Theme {
  const char* caption;  // also the menu item's name
  const char* picture;
  Handler chosen;
};

// In menu order.
const Theme themes[] = {
    {"&1.蓝绿色", "theme_1.png", handler<on_blue_green_theme_selected>},
    {"&2.紫红色", "theme_2.png", handler<on_purple_red_theme_selected>},
    {"&3.深黑色", "theme_3.png", handler<on_deep_black_theme_selected>},
    {"&4.草绿色", "theme_4.png", handler<on_grass_green_theme_selected>},
    {"&5.大紫色", "theme_5.png", handler<on_deep_purple_theme_selected>},
};

ControlRef theme_item(int theme) { return find_control(WindowId::theme_window, themes[theme].caption); }

void choose_theme(int theme) {
  // The loop runs over all five items and checks only the chosen one, so exactly one item ends up
  // checked.
  for (int i = 0; i < 5; ++i) set_checked(theme_item(i), i == theme);
  set_control_picture(图片框3, resource(themes[theme].picture));
  // The stored value is the item's text as the window holds it. restore_saved_theme later compares
  // this against each caption.
  ini_write(settings_file, "用户数据", "设置皮肤", get_control_text(theme_item(theme)));
}

WindowRef theme_ref() { return window_ref(WindowId::theme_window); }

}  // namespace

WindowSpec theme_window_spec() {
  std::vector<ElementSpec> e;
  e.push_back({.kind = Kind::Menu, .name = "主题风格(&S)", .text = "主题风格(&S)"});
  // Only the first theme starts checked; restoring a saved theme moves the check.
  for (const Theme& t : themes)
    e.push_back({.kind = Kind::MenuItem,
                 .name = t.caption,
                 .parent = "主题风格(&S)",
                 .text = t.caption,
                 .flags = &t == &themes[0] ? checked : 0u,
                 .on = {.menu_command = t.chosen}});
  e.push_back({.kind = Kind::Menu, .name = "关闭", .text = "关闭"});
  e.push_back({.kind = Kind::MenuItem,
               .name = "关闭设置",
               .parent = "关闭",
               .text = "关闭设置",
               .on = {.menu_command = handler<on_close_settings_selected>}});
  e.push_back({.kind = Kind::PictureBox, .name = "图片框_皮肤", .left = -5, .top = -2, .width = 400, .height = 550});
  return {.caption = "", .width = 400, .height = 575, .back = color::white, .elements = std::move(e)};
}

void restore_saved_theme() {
  const Text saved = ini_read(settings_file, "用户数据", "设置皮肤");
  // Each test stands alone, in this order.
  for (int theme : {1, 2, 0, 3, 4})
    if (compare_texts(saved, themes[theme].caption) == 0) themes[theme].chosen({});
}

void on_blue_green_theme_selected() { choose_theme(0); }
void on_purple_red_theme_selected() { choose_theme(1); }
void on_deep_black_theme_selected() { choose_theme(2); }
void on_grass_green_theme_selected() { choose_theme(3); }
void on_deep_purple_theme_selected() { choose_theme(4); }

void on_close_settings_selected() { set_visible(theme_ref(), false); }

void on_settings_button_pressed(int, int, int) { set_control_picture(按钮_设置, resource("key_settings_down.png")); }

void on_settings_button_released(int, int, int) {
  set_control_picture(按钮_设置, resource("key_settings.png"));
  play_key_sound(resource("sound_key_settings.wav"));
  // Only the opening places it; later the main window's moves keep it docked.
  const bool opening = !is_loaded(WindowId::theme_window);
  // The loaded state is read before the toggle, because the toggle can change it.
  toggle_satellite_window(WindowId::theme_window);
  if (opening) dock_window(WindowId::theme_window);
}

// The click only gives keyboard focus back to the key box. The picture and the window are handled
// on press and release.
void on_settings_button_clicked() { focus_key_box(); }

}  // namespace kv
