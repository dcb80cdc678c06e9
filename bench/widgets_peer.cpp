// The peer: what kelvorin's main window holds, made of stock Qt Widgets: eight tabs, the thirty keys
// of page 材料, its labels and a text box, the same size and font. Nothing is computed.
// With KV_PEER_PLACES=FILE it writes where its tabs and its text box are, as kelvorin's probe does.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextStream>
#include <QWidget>

namespace {

struct Key {
  const char* caption;
  int left, top;
};

// Where kelvorin's keypad and the shell's three keys stand on page 材料.
const Key keys[] = {
    {"H型", 25, 226}, {"T檩", 94, 226}, {"Z型", 165, 226}, {"退格", 235, 226}, {"AC", 304, 226},   {"I楔", 26, 276},
    {"7", 98, 276},   {"8", 167, 276},  {"9", 236, 276},   {"÷", 305, 276},    {"B板", 26, 325},   {"4", 97, 325},
    {"5", 167, 325},  {"6", 236, 325},  {"x", 305, 325},   {"X箱", 26, 374},   {"1", 97, 374},     {"2", 167, 374},
    {"3", 236, 374},  {"-", 305, 374},  {"O管", 26, 423},  {"0", 97, 423},     {".", 167, 423},    {"=", 236, 423},
    {"+", 305, 423},  {"D钢", 26, 472}, {"其它", 97, 472}, {"设置", 167, 472}, {"计算", 236, 472}, {"帮助", 305, 472},
};

const char* const pages[] = {"材料", "型材", "CNC备料", "螺栓", "围护", "密度", "单位", "风震"};

void write_places(const QString& path, QTabWidget& tabs, QLineEdit& box) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  QTextStream out(&file);
  const auto place = [&out](const QString& name, QRect r) {
    out << name << "_X=" << r.center().x() << ' ' << name << "_Y=" << r.center().y() << '\n';
  };
  for (int i = 0; i < tabs.count(); ++i)
    place(QStringLiteral("TAB_%1").arg(i),
          QRect(tabs.tabBar()->mapTo(tabs.window(), tabs.tabBar()->tabRect(i).topLeft()),
                tabs.tabBar()->tabRect(i).size()));
  place(QStringLiteral("TEXT_BOX"), QRect(box.mapTo(box.window(), QPoint(0, 0)), box.size()));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QFont font(QStringLiteral("WenQuanYi Micro Hei"));
  font.setPixelSize(12);
  QApplication::setFont(font);

  QWidget window;
  window.setWindowTitle(QStringLiteral("Widgets peer"));
  window.setGeometry(50, 50, 400, 575);
  QTabWidget tabs(&window);
  tabs.setGeometry(0, 0, 400, 575);
  QWidget* first = nullptr;
  for (const char* name : pages) {
    auto* page = new QWidget;
    tabs.addTab(page, QString::fromUtf8(name));
    if (!first) first = page;
  }
  auto* display = new QLabel(QStringLiteral("钢结构截面重量与表面积计算"), first);
  display->setGeometry(32, 32, 329, 30);
  auto* result = new QLabel(QStringLiteral("重量(kg):"), first);
  result->setGeometry(32, 70, 80, 24);
  auto* area = new QLabel(QStringLiteral("表面积(m2):"), first);
  area->setGeometry(32, 100, 80, 24);
  auto* box = new QLineEdit(first);
  box->setGeometry(120, 140, 240, 24);
  for (const Key& k : keys) {
    auto* button = new QPushButton(QString::fromUtf8(k.caption), first);
    button->setGeometry(k.left, k.top - 30, 55, 40);
  }
  window.show();
  if (const QByteArray places = qgetenv("KV_PEER_PLACES"); !places.isEmpty())
    write_places(QString::fromLocal8Bit(places), tabs, *box);
  return QApplication::exec();
}
