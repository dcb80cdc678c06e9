// The random actions' windows painted as the Qt front end paints them, off-screen, with Qt's fonts
// measuring their texts: what the painting keeps (fonts, measures, pictures) is in the run's memory.
#include "tests/random_actions/paint_windows.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "platform/geometry.h"
#include "platform/model.h"
#include "platform/qt/paint.h"

namespace kv {

void measure_by_qt_fonts() {
  static const bool started = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qt::keep_glyphs_once();  // as the program does
    static int argc = 1;
    static char name[] = "kelvorin";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // kept to the end, as the fonts are
    set_text_measure(qt::font_measure());
    return true;
  }();
  (void)started;
}

void paint_shown_windows() {
  measure_by_qt_fonts();
  for (int w = 0; w < window_count; ++w) {
    const WindowState& ws = window_state(w);
    if (!ws.loaded || !ws.visible) continue;
    QImage image(std::clamp(ws.width, 1, 1600), std::clamp(ws.height, 1, 1200), QImage::Format_RGB32);
    QPainter p(&image);
    qt::paint_window(p, w);
  }
}

}  // namespace kv
