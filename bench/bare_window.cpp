// The yardstick: a bare Qt 6 window of the main window's size with a line of
// text, nothing else.
#include <QApplication>
#include <QPainter>
#include <QWidget>

class Bare : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 128, 128));
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("bare window"));
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Bare window;
  window.setWindowTitle(QStringLiteral("Bare Qt window"));
  window.setGeometry(50, 50, 400, 575);
  window.show();
  return QApplication::exec();
}
