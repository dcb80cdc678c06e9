#pragma once
// One off-screen Qt application for the whole test program, never torn down.
#include <QApplication>

namespace kv::test {

inline void ensure_offscreen_application() {
  if (QCoreApplication::instance()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "kv_qt_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

}  // namespace kv::test
