// The purlin-quantity program that the toolkit carries, writes out and starts.
// It is a program of its own: it shares nothing with the toolkit.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("檩条用量计算"));
  auto* layout = new QVBoxLayout(&window);
  auto* caption = new QLabel(QStringLiteral("檩条用量计算"), &window);
  caption->setAlignment(Qt::AlignCenter);
  layout->addWidget(caption);
  auto* close = new QPushButton(QStringLiteral("关闭"), &window);
  QObject::connect(close, &QPushButton::clicked, &window, &QWidget::close);
  layout->addWidget(close);
  window.resize(320, 160);
  window.show();
  return QApplication::exec();
}
