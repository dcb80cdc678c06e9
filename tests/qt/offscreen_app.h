#pragma once
// One off-screen Qt application for the whole test program, never torn down.
#include <QApplication>

#include "platform/qt/paint.h"

namespace kv::test {

inline void ensure_offscreen_application() {
  if (QCoreApplication::instance()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qt::keep_glyphs_once();  // painted as the program paints
  static int argc = 1;
  static char name[] = "kv_qt_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

}  // namespace kv::test
