/*
 * Drives the whole program with simulated clicks, presses and moves to check its satellite
 * windows. The help window docks 2 pixels inside the main window's right edge and the theme window
 * just outside it. The tools window shares the main window's place, so moving either one drags the
 * rest. Every loaded satellite, hidden or not, is redocked on each move, with positions clamped to
 * the int range. PurlinTest checks that 按钮_檩条计算 writes the bytes of purlin_program() into the
 * Tools folder, replacing any file or link there, and then launches it. SpeakerTest checks the key
 * sounds and the speaker switch.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <limits>

#include "app/satellite_controls.h"
#include "app/satellites.h"
#include "shell/shell_controls.h"
#include "shell_fixture.h"

extern char** environ;

namespace kv::testing_shell {
namespace {

using tools_window::按钮1_返回;
using tools_window::按钮_檩条计算;

// A window's top-left corner. The defaulted == and the PrintTo overload let gtest compare and
// print whole positions.
struct Place {
  int left, top;
  bool operator==(const Place&) const = default;
};
Place place_of(WindowId w) { return {get_left(ref(w)), get_top(ref(w))}; }
void PrintTo(const Place& p, std::ostream* os) { *os << "(" << p.left << ", " << p.top << ")"; }

class SatelliteTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    start();
  }
};

TEST_F(SatelliteTest, HelpKeyOpensHidesAndShowsTheWindowDockedAnew) {
  const WindowRef help = ref(WindowId::help_window);
  user::click(按钮_工具);
  ASSERT_TRUE(is_loaded(WindowId::help_window));
  EXPECT_TRUE(is_visible(help));
  // The main window starts at (50, 50) and is 400 wide, so help docks at 50 + 400 - 2 = 448 and
  // overlaps it by 2.
  EXPECT_EQ(place_of(WindowId::help_window), (Place{50 + 400 - 2, 50}));
  EXPECT_TRUE(shows(按钮_工具, "key_help.png"));
  // Opening a satellite leaves the keyboard focus on 编辑框6 in the main window.
  EXPECT_EQ(model().focus, ControlRef(编辑框6));
  ASSERT_EQ(sound->played.size(), 1u);
  EXPECT_TRUE(bytes_equal(sound->played.back(), resource("sound_key_help.wav")));

  user::click(按钮_工具);
  EXPECT_FALSE(is_visible(help));
  // With the panel open the window shows beside the panel.
  user::press(标签1);
  user::click(按钮_工具);
  EXPECT_TRUE(is_visible(help));
  // Pressing 标签1 widens the main window to 850, so help now sits at 50 + 850 - 2 = 898.
  EXPECT_EQ(place_of(WindowId::help_window), (Place{50 + 850 - 2, 50}));
  // Narrowing does not move it; the next move of the main window does.
  user::press(标签1);
  EXPECT_EQ(place_of(WindowId::help_window), (Place{50 + 850 - 2, 50}));
  user::move(main_ref(), 100, 60);
  // The redock uses the narrowed width of 400: 100 + 400 - 2 = 498.
  EXPECT_EQ(place_of(WindowId::help_window), (Place{100 + 400 - 2, 60}));
}

TEST_F(SatelliteTest, HelpKeyShowsThePressedFaceWhileHeld) {
  user::press(按钮_工具);
  EXPECT_TRUE(shows(按钮_工具, "key_help_down.png"));
  // The help window loads on press, but no sound plays and the window shows only after release.
  EXPECT_TRUE(is_loaded(WindowId::help_window));
  EXPECT_TRUE(sound->played.empty());
  user::release(按钮_工具);
  EXPECT_TRUE(shows(按钮_工具, "key_help.png"));
  EXPECT_TRUE(is_visible(ref(WindowId::help_window)));
}

TEST_F(SatelliteTest, MovingTheMainWindowDocksEveryLoadedSatelliteHiddenOnesToo) {
  user::click(按钮_工具);
  user::click(按钮_工具);  // help hidden
  user::click(按钮_设置);  // themes shown
  user::move(main_ref(), 200, 120);
  // Help is redocked even though it is hidden. Theme docks at the full width, 200 + 400 = 600,
  // with no overlap.
  EXPECT_EQ(place_of(WindowId::help_window), (Place{200 + 400 - 2, 120}));
  EXPECT_EQ(place_of(WindowId::theme_window), (Place{200 + 400, 120}));
  EXPECT_FALSE(is_visible(ref(WindowId::help_window)));
}

TEST_F(SatelliteTest, DockingAtTheEdgesOfTheCoordinateRangeStopsThereInsteadOfWrapping) {
  constexpr int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
  user::click(按钮_工具);
  user::click(按钮_设置);
  // The tools window stays open through every case, so it must keep following the main window
  // exactly.
  user::click(按钮_其它);
  struct Case {
    Place main, help, theme;
  };
  // At most - 398, help lands exactly on most, and theme's most + 2 stops at most. One pixel
  // further left, help is most - 1 while theme's most + 1 is still clamped. At the least left edge
  // both offsets fit, and a top of most passes through unchanged.
  const Case cases[] = {
      {{most - 47, 0}, {most, 0}, {most, 0}},
      {{most - 398, 7}, {most, 7}, {most, 7}},
      {{most - 399, 7}, {most - 1, 7}, {most, 7}},
      {{least, most}, {least + 398, most}, {least + 400, most}},
  };
  for (const Case& c : cases) {
    user::move(main_ref(), c.main.left, c.main.top);
    EXPECT_EQ(place_of(WindowId::help_window), c.help) << c.main.left;
    EXPECT_EQ(place_of(WindowId::theme_window), c.theme) << c.main.left;
    EXPECT_EQ(place_of(WindowId::tools_window), c.main) << c.main.left;
  }
}

TEST_F(SatelliteTest, MinimisingDocksByTheMinimisedWindowAndRestoringDocksAgain) {
  user::click(按钮_工具);
  user::minimise(main_ref());
  user::tray(main_ref(), tray_code::left_click);
  // The restore centres the 400 by 575 window on a 1920 by 1080 screen at (760, 252), and help
  // follows to 760 + 398 = 1158.
  EXPECT_EQ(place_of(WindowId::help_window), (Place{(1920 - 400) / 2 + 400 - 2, (1080 - 575) / 2}));
}

TEST_F(SatelliteTest, OpeningToolsBringsTheMainWindowToTheToolsWindowsPlace) {
  user::move(main_ref(), 300, 200);
  user::click(按钮_其它);
  ASSERT_TRUE(is_loaded(WindowId::tools_window));
  EXPECT_TRUE(is_visible(ref(WindowId::tools_window)));
  // The tools window opens at (50, 50), and the main window moves there from (300, 200), not the
  // other way round.
  EXPECT_EQ(place_of(WindowId::main_window), (Place{50, 50}));
  EXPECT_EQ(place_of(WindowId::tools_window), (Place{50, 50}));
  EXPECT_TRUE(bytes_equal(sound->played.back(), resource("sound_key_tools.wav")));
  EXPECT_EQ(model().focus, ControlRef(编辑框6));
}

TEST_F(SatelliteTest, DraggingToolsDragsTheMainWindowAndTheOtherSatellites) {
  user::click(按钮_工具);
  user::click(按钮_其它);
  // Moving the tools window puts the main window in the same place and help redocks from there. A
  // later move of the main window takes tools back with it.
  user::move(ref(WindowId::tools_window), 400, 300);
  EXPECT_EQ(place_of(WindowId::main_window), (Place{400, 300}));
  EXPECT_EQ(place_of(WindowId::tools_window), (Place{400, 300}));
  EXPECT_EQ(place_of(WindowId::help_window), (Place{400 + 400 - 2, 300}));
  user::move(main_ref(), 10, 20);
  EXPECT_EQ(place_of(WindowId::tools_window), (Place{10, 20}));
}

TEST_F(SatelliteTest, ToolsKeyHidesAndShowsAndBackDestroysTheWindow) {
  const WindowRef tools = ref(WindowId::tools_window);
  user::click(按钮_其它);
  user::click(按钮_其它);
  EXPECT_FALSE(is_visible(tools));
  user::click(按钮_其它);
  EXPECT_TRUE(is_visible(tools));
  // 按钮1_返回 unloads the tools window without ending the program. A later open creates it afresh at
  // (50, 50) and pulls the main window there again.
  user::click(按钮1_返回);
  EXPECT_FALSE(is_loaded(WindowId::tools_window));
  EXPECT_TRUE(program_running());
  user::move(main_ref(), 300, 200);
  user::click(按钮_其它);
  EXPECT_TRUE(is_loaded(WindowId::tools_window));
  EXPECT_EQ(place_of(WindowId::main_window), (Place{50, 50}));
  // Closing the tools window itself also unloads it and leaves the program running.
  user::close(tools);
  EXPECT_FALSE(is_loaded(WindowId::tools_window));
  EXPECT_TRUE(program_running());
}

TEST_F(SatelliteTest, ClosingTheMainWindowTakesItsSatellitesAlong) {
  user::click(按钮_工具);
  user::click(按钮_其它);
  // Closing the main window unloads every open satellite and ends the program with exit code 0.
  user::close(main_ref());
  EXPECT_FALSE(is_loaded(WindowId::help_window));
  EXPECT_FALSE(is_loaded(WindowId::tools_window));
  EXPECT_FALSE(program_running());
  EXPECT_EQ(model().exit_code, 0);
}

// Adds helpers for the program file that 按钮_檩条计算 writes under the fixture's program folder.
class PurlinTest : public SatelliteTest {
 protected:
  std::filesystem::path program_file() { return program_dir_ / "Tools" / gbk_to_utf8("檩条用量计算.exe"); }
  ByteBlock file_bytes() {
    std::ifstream in(program_file(), std::ios::binary);
    // Reads the whole file. A missing file gives an empty block, because the stream then yields
    // nothing.
    return ByteBlock(std::istreambuf_iterator<char>(in), {});
  }
  bool runnable() {
    struct stat info {};
    // stat follows links, so this checks the owner execute bit of whatever the path resolves to. A
    // failed stat counts as not runnable.
    return ::stat(program_file().c_str(), &info) == 0 && (info.st_mode & S_IXUSR);
  }
};

TEST_F(PurlinTest, WritesTheProgramByteForByteAndStartsIt) {
  // With an empty program, a missing file would also compare equal below, so the check would prove
  // nothing.
  ASSERT_FALSE(purlin_program().empty());
  // A file left from before, not runnable, is overwritten and made runnable.
  std::ofstream(program_file(), std::ios::binary) << "old";
  std::filesystem::permissions(program_file(),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  user::click(按钮_其它);
  user::click(按钮_檩条计算);
  // The three-byte "old" content is gone, and the owner-only read/write permissions have gained
  // execute.
  EXPECT_TRUE(bytes_equal(file_bytes(), purlin_program()));
  EXPECT_TRUE(runnable());
  EXPECT_EQ(processes->launched, std::vector<std::string>{program_file().string()});
  // A second click launches again; the recording service lists one path per launch.
  user::click(按钮_檩条计算);
  EXPECT_EQ(processes->launched.size(), 2u);
}

TEST_F(PurlinTest, WithoutAToolsFolderNothingIsWrittenOrStarted) {
  std::filesystem::remove_all(program_dir_ / "Tools");
  user::click(按钮_其它);
  user::click(按钮_檩条计算);
  // The missing Tools folder is not recreated, so nothing can be written.
  EXPECT_FALSE(std::filesystem::exists(program_dir_ / "Tools"));
  EXPECT_TRUE(processes->launched.empty());
}

TEST_F(PurlinTest, ALinkInThePlaceOfTheProgramIsReplacedAndNothingBehindItIsTouched) {
  namespace fs = std::filesystem;
  const fs::path victim = root_ / "victim.txt", missing = root_ / "made_by_the_link";
  std::ofstream(victim, std::ios::binary) << "keep me";
  fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write);
  // One pass uses a link to an existing file with owner-only permissions; the other uses a
  // dangling link.
  for (const fs::path& target : {victim, missing}) {
    SCOPED_TRACE(target.string());
    fs::remove(program_file());
    fs::create_symlink(target, program_file());
    processes->launched.clear();
    user::click(按钮_其它);
    user::click(按钮_檩条计算);
    // symlink_status does not follow the link, so this shows that the link itself was replaced by
    // a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(program_file())));
    EXPECT_TRUE(bytes_equal(file_bytes(), purlin_program()));
    EXPECT_TRUE(runnable());
    EXPECT_EQ(processes->launched, std::vector<std::string>{program_file().string()});
    // Unloads the tools window so the next pass opens it afresh.
    user::click(按钮1_返回);
  }
  // The dangling link's target was never created, and the linked file kept its content and
  // permissions.
  EXPECT_FALSE(fs::exists(fs::symlink_status(missing)));
  std::ifstream in(victim, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
  EXPECT_EQ(fs::status(victim).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // The new file went in under a name of its own and left nothing else behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(program_dir_ / "Tools"), {}), 1);
}

TEST_F(PurlinTest, PressedWhileAStartedCopyRunsItStartsAnotherCopy) {
  // Any running program holds its file busy as the purlin program would.
  std::filesystem::copy_file("/bin/sleep", program_file());
  const std::string running = program_file().string();
  // posix_spawn takes a mutable argv that ends in nullptr. The argument "30" keeps the copy
  // running for the whole test.
  std::vector<char*> argv{const_cast<char*>(running.c_str()), const_cast<char*>("30"), nullptr};
  pid_t copy = 0;
  ASSERT_EQ(posix_spawn(&copy, running.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  user::click(按钮_其它);
  user::click(按钮_檩条计算);
  user::click(按钮_檩条计算);
  // Both clicks launch the same path even though the file is in use, and its bytes still end as
  // the purlin program.
  EXPECT_EQ(processes->launched, std::vector<std::string>(2, running));
  EXPECT_TRUE(bytes_equal(file_bytes(), purlin_program()));
  // Signal 0 only checks that the process still exists. The copy is then killed and reaped so that
  // no child outlives the test.
  EXPECT_EQ(::kill(copy, 0), 0);
  ::kill(copy, SIGKILL);
  ::waitpid(copy, nullptr, 0);
}

// Only renames SatelliteTest so that these tests group apart.
class SpeakerTest : public SatelliteTest {};

TEST_F(SpeakerTest, FirstKeyOfAStartPlaysItsSound) {
  // The speaker starts switched on, so the very first key of a run plays its sound.
  EXPECT_TRUE(speaker_is_on());
  user::click(按钮_设置);
  ASSERT_EQ(sound->played.size(), 1u);
  EXPECT_TRUE(bytes_equal(sound->played[0], resource("sound_key_settings.wav")));
}

TEST_F(SpeakerTest, SpeakerOffSilencesTheNextKeyAndOnAgainPlays) {
  user::click(按钮_设置);
  ASSERT_TRUE(sound->playing);
  const int stops = sound->stops;
  user::press(图片框_小喇叭);
  // The switch itself neither plays nor stops.
  EXPECT_TRUE(shows(图片框_小喇叭, "speaker_off.png"));
  EXPECT_FALSE(speaker_is_on());
  EXPECT_TRUE(sound->playing);
  EXPECT_EQ(sound->stops, stops);

  // With the speaker off, this key adds no sound and stops the one still playing.
  user::click(按钮_设置);
  EXPECT_EQ(sound->played.size(), 1u);
  EXPECT_FALSE(sound->playing);

  user::press(图片框_小喇叭);
  EXPECT_TRUE(speaker_is_on());
  user::click(按钮_其它);
  ASSERT_EQ(sound->played.size(), 2u);
  EXPECT_TRUE(bytes_equal(sound->played[1], resource("sound_key_tools.wav")));
}

TEST_F(SpeakerTest, ASecondKeyCutsTheFirstSoundShort) {
  user::click(按钮_设置);
  const int stops = sound->stops;
  user::click(按钮_工具);
  // Each new key stops the current sound before playing its own, adding exactly one stop.
  EXPECT_EQ(sound->stops, stops + 1);
  EXPECT_EQ(sound->played.size(), 2u);
}

}  // namespace
}  // namespace kv::testing_shell
