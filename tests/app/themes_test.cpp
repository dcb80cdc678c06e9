/*
 * Checks the theme window and how the chosen theme persists in the settings file. captions and
 * pictures share indexes, and item finds a menu entry by its caption. expect_theme checks that
 * 图片框3 shows the matching picture and that only the chosen entry is checked. Choosing a theme
 * writes its caption under the 设置皮肤 key of the 用户数据 section. A start restores only a caption that
 * matches exactly and otherwise falls back to theme 0.
 */
#include "app/themes.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/theme_controls.h"
#include "shell/shell_controls.h"
#include "shell_fixture.h"

namespace kv::testing_shell {
namespace {

using theme_window::关闭设置;

const char* const captions[] = {"&1.蓝绿色", "&2.紫红色", "&3.深黑色", "&4.草绿色", "&5.大紫色"};
const char* const pictures[] = {"theme_1.png", "theme_2.png", "theme_3.png", "theme_4.png", "theme_5.png"};

ControlRef item(int theme) { return find_control(WindowId::theme_window, captions[theme]); }

class ThemeTest : public ShellTest {
 protected:
  Text stored() { return ini_read(settings_file, "用户数据", "设置皮肤", "<none>"); }
  // The picture and the one checked item agree on the theme.
  void expect_theme(int theme, const std::string& why) {
    EXPECT_TRUE(shows(图片框3, pictures[theme])) << why;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(is_checked(item(i)), i == theme) << why << " item " << i;
  }
};

TEST_F(ThemeTest, StartUpRestoresOnlyAnExactlyStoredCaption) {
  // An empty value, an extra trailing character, a shortened caption or a full-width digit all
  // fall back to theme 0.
  const struct {
    std::optional<std::string> value;  // nothing: no settings file
    int theme;
  } cases[] = {
      {std::nullopt, 0}, {"&1.蓝绿色", 0}, {"&2.紫红色", 1},  {"&3.深黑色", 2}, {"&4.草绿色", 3},
      {"&5.大紫色", 4},  {"", 0},          {"&3.深黑色1", 0}, {"&3.深黑", 0},   {"&３.深黑色", 0},
  };
  for (const auto& c : cases) {
    // Each case removes the file and starts the program again, so the stored caption is read from
    // scratch.
    std::filesystem::remove(settings_path());
    if (c.value) store_settings("[用户数据]\r\n设置皮肤=" + *c.value + "\r\n");
    start();
    const std::string why = c.value ? gbk_to_utf8(*c.value) : "no file";
    expect_theme(c.theme, why);
    // Starting without a settings file does not create one.
    if (!c.value) { EXPECT_FALSE(std::filesystem::exists(settings_path())); }
    // The restored check mark is there when the window first opens.
    user::click(按钮_设置);
    ASSERT_TRUE(is_loaded(WindowId::theme_window));
    expect_theme(c.theme, why + " (window open)");
  }
}

TEST_F(ThemeTest, ChoosingAThemeShowsChecksAndStoresIt) {
  start();
  user::click(按钮_设置);
  for (int theme : {3, 1, 4, 0, 2}) {
    user::choose_menu(item(theme));
    expect_theme(theme, captions[theme]);
    EXPECT_EQ(stored(), captions[theme]);
  }
}

TEST_F(ThemeTest, ChoosingTheCurrentThemeWritesItAgain) {
  store_settings("[用户数据]\r\n设置皮肤=&4.草绿色\r\n");
  start();
  // Removing the file after the start shows that choosing the current theme still writes it.
  std::filesystem::remove(settings_path());
  user::click(按钮_设置);
  user::choose_menu(item(3));
  expect_theme(3, "again");
  EXPECT_EQ(stored(), "&4.草绿色");
}

TEST_F(ThemeTest, UnwritableSettingsFolderStillShowsTheChoiceAndSaysItIsNotKept) {
  // The data root is a path under /proc, where no folder can be created, so writing the settings
  // fails.
  set_path_roots({program_dir_.string(), "/proc/kelvorin-cannot-be-here"});
  start();
  user::click(按钮_设置);
  testing::internal::CaptureStderr();
  user::choose_menu(item(1));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(
      said.starts_with("kelvorin: the settings file /proc/kelvorin-cannot-be-here/.qzvset.ini could not be "
                       "written: "))
      << said;
  // The failure is reported on exactly one line, and the chosen theme is still shown.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  expect_theme(1, "unwritable");
  EXPECT_TRUE(program_running());
}

// A MiB of comments is as large as the file may be: the choice still fits, and the start reads it.
TEST_F(ThemeTest, AChoiceInAFileAsLargeAsItMayBeIsThereAtTheNextStart) {
  std::string comments;
  while (comments.size() < (1 << 20)) comments += std::string(99, ';') + "\n";
  store_settings(comments.substr(0, 1 << 20));
  start();
  user::click(按钮_设置);
  testing::internal::CaptureStderr();
  user::choose_menu(item(2));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The file starts at this limit yet must be no larger after the choice is written, with nothing
  // on stderr.
  EXPECT_LE(std::filesystem::file_size(settings_path()), std::uintmax_t{1} << 20);
  start();
  expect_theme(2, "at the next start");
}

TEST_F(ThemeTest, SettingsKeyOpensHidesAndShowsTheWindowDockedRight) {
  start();
  const WindowRef themes = ref(WindowId::theme_window);
  user::press(按钮_设置);
  EXPECT_TRUE(shows(按钮_设置, "key_settings_down.png"));
  // Unlike the help key, the settings key loads its window only on release.
  EXPECT_FALSE(is_loaded(WindowId::theme_window));
  user::release(按钮_设置);
  EXPECT_TRUE(shows(按钮_设置, "key_settings.png"));
  ASSERT_TRUE(is_loaded(WindowId::theme_window));
  EXPECT_TRUE(is_visible(themes));
  // The theme window docks flush at 50 + 400 = 450, without the 2-pixel overlap that help uses.
  EXPECT_EQ(get_left(themes), 50 + 400);
  EXPECT_EQ(get_top(themes), 50);
  EXPECT_EQ(model().focus, ControlRef(编辑框6));
  EXPECT_TRUE(bytes_equal(sound->played.back(), resource("sound_key_settings.wav")));

  user::click(按钮_设置);
  EXPECT_FALSE(is_visible(themes));
  user::click(按钮_设置);
  EXPECT_TRUE(is_visible(themes));

  // 关闭设置 only hides the window; it stays loaded and redocks the next time it is shown.
  user::choose_menu(关闭设置);
  EXPECT_FALSE(is_visible(themes));
  EXPECT_TRUE(is_loaded(WindowId::theme_window));
  user::move(main_ref(), 100, 80);
  user::click(按钮_设置);
  EXPECT_TRUE(is_visible(themes));
  EXPECT_EQ(get_left(themes), 100 + 400);
  EXPECT_EQ(get_top(themes), 80);
}

}  // namespace
}  // namespace kv::testing_shell
