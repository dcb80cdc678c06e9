/*
 * Starts an off-screen Qt application when none runs, then paints a loaded model window into an
 * image of its outer size: an optional plain title bar, the menu bar when the window has menus,
 * and below them the window's own painting, which is then saved as a PNG.
 */
#include "platform/qt/snapshot.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "platform/model.h"
#include "platform/qt/paint.h"

namespace kv {

namespace {

void ensure_application() {
  if (QCoreApplication::instance()) return;
  // The platform must be chosen before the QApplication is made, so this comes first.
  qputenv("QT_QPA_PLATFORM", "offscreen");  // a snapshot never needs a screen
  qt::keep_glyphs_once();                   // painted as the program paints
  // Static, because QApplication keeps a reference to argc and to argv for as long as it lives.
  static int argc = 1;
  static char name[] = "kelvorin";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // kept to the end: tearing Qt down at exit gains nothing
}

constexpr int title_height = 22;

}  // namespace

bool snapshot_window(int window, const std::string& png_path, bool title_bar) {
  if (window < 0 || window >= window_count || !window_state(window).loaded) return false;
  ensure_application();
  const WindowState& ws = window_state(window);
  // A zero size would make a null image that can be neither painted nor saved.
  QImage image(std::max(1, ws.width), std::max(1, ws.height), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  int top = 0;
  if (title_bar) {
    p.fillRect(0, 0, image.width(), title_height, QColor(0, 84, 166));
    p.setPen(Qt::white);
    p.setFont(qt::font_of(ElementSpec{}));
    p.drawText(QRect(6, 0, image.width() - 12, title_height), Qt::AlignLeft | Qt::AlignVCenter,
               qt::from_gbk(window_spec(window).caption));
    top += title_height;
  }
  std::vector<ControlRef> menus = qt::menu_bar_menus(window);
  if (!menus.empty()) {
    p.fillRect(0, top, image.width(), qt::menu_bar_height, QColor(240, 240, 240));
    p.setPen(Qt::black);
    p.setFont(qt::font_of(ElementSpec{}));
    int x = 6;
    for (ControlRef m : menus) {
      // "&File" shows as "File", and its cell is its advance plus 6 pixels on each side.
      QString t = qt::from_gbk(get_control_text(m)).remove('&');
      int w = p.fontMetrics().horizontalAdvance(t) + 12;
      p.drawText(QRect(x, top, w, qt::menu_bar_height), Qt::AlignCenter, t);
      x += w;
    }
    top += qt::menu_bar_height;
  }
  // The window paints from its own origin below the bars, and the clip keeps it inside the image's
  // remaining height.
  p.translate(0, top);
  p.setClipRect(QRect(0, 0, image.width(), image.height() - top));
  qt::paint_window(p, window);
  p.end();
  return image.save(QString::fromStdString(png_path), "PNG");
}

}  // namespace kv
