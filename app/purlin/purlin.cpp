// The purlin-quantity program that the toolkit carries, writes out and starts.
// It is a program of its own: it shares nothing with the toolkit but the start's look at the bus.
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <cstdio>
#include <string>

#include "app/purlin/quantities.h"
#include "platform/session_bus.h"

namespace {

using purlin::Fault;
using purlin::Field;

// The names each fault message uses, one per Field. The trailing empty string is returned only for
// a value outside the enum.
QString field_name(Field field) {
  switch (field) {
    case Field::slope_length: return QStringLiteral("屋面坡长");
    case Field::spacing: return QStringLiteral("檩条间距");
    case Field::slopes: return QStringLiteral("坡数");
    case Field::building_length: return QStringLiteral("建筑长度");
    case Field::height: return QStringLiteral("截面高h");
    case Field::width: return QStringLiteral("翼缘宽b");
    case Field::lip: return QStringLiteral("卷边c");
    case Field::thickness: return QStringLiteral("厚度t");
  }
  return {};
}

// Without a problem, the value is printed fixed-point with the given number of decimals, so 11
// with 0 decimals shows as "11". With a problem, a message names the field of the first failing
// input; too_large shows no field name.
QString shown(const purlin::Quantity& q, int decimals) {
  if (!q.problem) return QString::number(q.value, 'f', decimals);
  const QString name = field_name(q.problem->field);
  switch (q.problem->fault) {
    case Fault::missing: return QStringLiteral("请输入%1").arg(name);
    case Fault::not_a_number: return QStringLiteral("%1不是数字").arg(name);
    case Fault::not_positive: return QStringLiteral("%1须大于0").arg(name);
    case Fault::not_whole: return QStringLiteral("%1须为整数").arg(name);
    case Fault::too_large: return QStringLiteral("数值过大");
  }
  return {};
}

}  // namespace

// The bus check runs before QApplication, as the toolkit's own start does.
int main(int argc, char** argv) {
  // It gets the user's bus as given: a silent one would hold its window as it would the toolkit's.
  if (const std::string said = kv::keep_off_a_silent_session_bus(); !said.empty()) std::fputs(said.c_str(), stderr);
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("檩条用量计算"));
  auto* form = new QFormLayout(&window);

  // With a row, the label and the edit both go into that row's layout; without one, they become a
  // form row of their own. The edit is parented to the window, which owns it.
  auto box = [&](const QString& label, QLayout* row = nullptr) {
    auto* edit = new QLineEdit(&window);
    if (row) {
      row->addWidget(new QLabel(label, &window));
      row->addWidget(edit);
    } else {
      form->addRow(label, edit);
    }
    return edit;
  };
  QLineEdit* slope = box(QStringLiteral("屋面坡长(m)"));
  QLineEdit* spacing = box(QStringLiteral("檩条间距(m)"));
  QLineEdit* slopes = box(QStringLiteral("坡数"));
  QLineEdit* building = box(QStringLiteral("建筑长度(m)"));
  auto* kind = new QComboBox(&window);
  kind->addItems({QStringLiteral("C型"), QStringLiteral("Z型")});
  form->addRow(QStringLiteral("冷弯檩条"), kind);
  // The four section boxes share this horizontal row, which is added to the form as a single row
  // once all four are in it.
  auto* section = new QHBoxLayout;
  QLineEdit* h = box(QStringLiteral("h"), section);
  QLineEdit* b = box(QStringLiteral("b"), section);
  QLineEdit* c = box(QStringLiteral("c"), section);
  QLineEdit* t = box(QStringLiteral("t"), section);
  form->addRow(QStringLiteral("截面(mm)"), section);

  // Results can be selected with the mouse so they can be copied, but they cannot be edited.
  auto result = [&](const QString& label) {
    auto* value = new QLabel(&window);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(label, value);
    return value;
  };
  QLabel* per_slope = result(QStringLiteral("每坡檩条根数"));
  QLabel* count = result(QStringLiteral("总根数"));
  QLabel* length = result(QStringLiteral("总长度(m)"));
  QLabel* unit_weight = result(QStringLiteral("单重(kg/m)"));
  QLabel* weight = result(QStringLiteral("总重(kg)"));

  // Captures the widget pointers by value and re-reads all eight texts on each call. The
  // initializer follows the order of Inputs' fields: slope length, spacing, slopes, building
  // length, height, width, lip and thickness.
  const auto update = [=] {
    const purlin::Results r = purlin::purlin_quantities({slope->text().toStdString(), spacing->text().toStdString(),
                                                         slopes->text().toStdString(), building->text().toStdString(),
                                                         h->text().toStdString(), b->text().toStdString(),
                                                         c->text().toStdString(), t->text().toStdString()});
    per_slope->setText(shown(r.per_slope, 0));
    count->setText(shown(r.count, 0));
    length->setText(shown(r.total_length, 2));
    unit_weight->setText(shown(r.unit_weight, 3));
    weight->setText(shown(r.total_weight, 2));
  };
  // Any edit change recomputes every result.
  for (QLineEdit* edit : {slope, spacing, slopes, building, h, b, c, t}) {
    QObject::connect(edit, &QLineEdit::textChanged, &window, update);
  }
  // The first update fills the results before anything is typed. With every box empty, the
  // per-slope count shows 请输入屋面坡长 and the unit weight shows 请输入截面高h, since each takes its first
  // input's problem.
  update();
  // A height of 0 leaves the height to the layout's minimum.
  window.resize(360, 0);
  window.show();
  return QApplication::exec();
}
