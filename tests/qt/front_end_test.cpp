#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "platform/model.h"
#include "platform/qt/front_end.h"
#include "platform/user.h"
#include "tests/qt/offscreen_app.h"

namespace kv {
namespace {

QWidget* window_titled(const char* title) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowTitle() == QString::fromUtf8(title) && w->isWindow() && !w->isHidden()) return w;
  return nullptr;
}

void define_windows() {
  define_window(WindowId::main_window, {.caption = "main", .left = 60, .top = 70, .width = 300, .height = 200});
  define_window(WindowId::help_window, {.caption = "help", .left = 400, .top = 70, .width = 120, .height = 90});
}

class FrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensure_offscreen_application();
    define_windows();
    reset_model();
    front = std::make_unique<qt::FrontEnd>();
    user::start([] { open_window(WindowId::main_window); });
    front->sync();
  }
  void TearDown() override {
    front.reset();
    QApplication::processEvents();
  }
  std::unique_ptr<qt::FrontEnd> front;
};

TEST_F(FrontEndTest, ModelWindowsBecomeTopLevelWindowsAtTheirPlace) {
  QWidget* main = window_titled("main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->frameGeometry(), QRect(60, 70, 300, 200));
  place_window(window_ref(WindowId::main_window), 90, 100);
  set_width(window_ref(WindowId::main_window), 250);
  front->sync();
  EXPECT_EQ(main->frameGeometry(), QRect(90, 100, 250, 200));
}

TEST_F(FrontEndTest, SatellitesStayAboveTheirOwner) {
  open_window(WindowId::help_window, WindowId::main_window);
  front->sync();
  QWidget* main = window_titled("main");
  QWidget* help = window_titled("help");
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->windowHandle()->transientParent(), main->windowHandle());
  destroy_window(WindowId::help_window);
  front->sync();
  QApplication::processEvents();
  EXPECT_EQ(window_titled("help"), nullptr);
}

TEST_F(FrontEndTest, AlwaysOnTopFollowsTheModel) {
  set_z_order(window_ref(WindowId::main_window), 3);
  front->sync();
  QWidget* main = window_titled("main");
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->windowFlags() & Qt::WindowStaysOnTopHint);
  set_z_order(window_ref(WindowId::main_window), 4);
  front->sync();
  main = window_titled("main");
  ASSERT_NE(main, nullptr);
  EXPECT_FALSE(main->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(FrontEndTest, CloseBoxDestroysTheWindowAndEndsTheProgram) {
  QWidget* main = window_titled("main");
  ASSERT_NE(main, nullptr);
  main->close();
  QApplication::processEvents();
  EXPECT_FALSE(is_loaded(WindowId::main_window));
  EXPECT_FALSE(program_running());
}

TEST_F(FrontEndTest, HiddenWindowIsHiddenAndComesBack) {
  set_visible(window_ref(WindowId::main_window), false);
  front->sync();
  EXPECT_EQ(window_titled("main"), nullptr);
  set_visible(window_ref(WindowId::main_window), true);
  front->sync();
  EXPECT_NE(window_titled("main"), nullptr);
}

// Without a notification area, hiding into the icon would strand the window.
TEST_F(FrontEndTest, WithoutANotificationAreaAMinimisedWindowStaysOnTheTaskbar) {
  show_tray_icon(window_ref(WindowId::main_window), ByteBlock{1});
  set_window_placement(window_ref(WindowId::main_window), 2);
  set_visible(window_ref(WindowId::main_window), false);
  front->sync();
  QWidget* main = window_titled("main");
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->isMinimized());
}

}  // namespace
}  // namespace kv
