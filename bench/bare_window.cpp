// The yardstick: a bare Qt 6 window of the main window's size with a line of
// Chinese text in our font, so the CJK font is loaded as it must be for us;
// nothing else.
#include <QApplication>
#include <QPainter>
#include <QWidget>

class Bare : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 128, 128));
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("钢结构截面重量与表面积计算"));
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
