// A person's input to the canvas of a model window, reported as user actions (platform/user.h);
// the model decides what it reaches.
#include "platform/qt/front_end_impl.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <optional>

#include "platform/edit_box.h"
#include "platform/keys.h"
#include "platform/model.h"
#include "platform/qt/keys.h"
#include "platform/qt/paint.h"
#include "platform/user.h"

namespace kv::qt {

namespace {

int held_keys(Qt::KeyboardModifiers m) {
  return (m & Qt::ShiftModifier ? user::shift_held : 0) | (m & Qt::ControlModifier ? user::ctrl_held : 0) |
         (m & Qt::AltModifier ? user::alt_held : 0);
}

// Qt's angles are user::wheel_notch parts a notch already, away from the person positive.
int wheel_parts(QWheelEvent* e) { return -e->angleDelta().y(); }

std::optional<user::Button> button_of(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return user::Button::left;
    case Qt::MiddleButton: return user::Button::middle;
    case Qt::RightButton: return user::Button::right;
    default: return std::nullopt;
  }
}

class Canvas : public QWidget {
 public:
  Canvas(FrontEnd::Impl& fe, int w) : fe_(fe), w_(w) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);  // the pointer's shape follows it over the column dividers
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    {
      QPainter p(this);
      paint_window(p, w_);
    }
    fe_.painted(w_);
  }
  // The model paints where the keyboard is: Qt's focus coming or going changes no pixel, and
  // QWidget's own handlers would repaint the whole window for it.
  void focusInEvent(QFocusEvent*) override {}
  void focusOutEvent(QFocusEvent*) override {}
  void mousePressEvent(QMouseEvent* e) override {
    if (std::optional<user::Button> b = button_of(e->button()))
      fe_.press(w_, e->position().toPoint(), e->globalPosition().toPoint(), *b, held_keys(e->modifiers()));
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return mousePressEvent(e);
    fe_.double_click(w_, e->position().toPoint(), e->globalPosition().toPoint());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (e->buttons() & Qt::LeftButton) fe_.drag(w_, e->position().toPoint());
    show_pointer_shape(e->position().toPoint());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (std::optional<user::Button> b = button_of(e->button())) fe_.release(w_, e->position().toPoint(), *b);
    show_pointer_shape(e->position().toPoint());
  }
  void wheelEvent(QWheelEvent* e) override { fe_.wheel(w_, e->position().toPoint(), wheel_parts(e)); }
  void keyPressEvent(QKeyEvent* e) override {
    fe_.key(virtual_key(e->key(), (e->modifiers() & Qt::KeypadModifier) != 0), e->text(), held_keys(e->modifiers()));
  }
  // The right button's press and the menu key decided already what they open.
  void contextMenuEvent(QContextMenuEvent* e) override { e->accept(); }
  void inputMethodEvent(QInputMethodEvent* e) override {
    fe_.compose(w_, *e);
    e->accept();
  }
  QVariant inputMethodQuery(Qt::InputMethodQuery q) const override {
    const QVariant answer = fe_.input_method_query(w_, q);
    return answer.isValid() ? answer : QWidget::inputMethodQuery(q);
  }
  bool focusNextPrevChild(bool) override { return false; }  // Tab belongs to the model

 private:
  void show_pointer_shape(QPoint at) {
    const bool resize = pointer_shape(w_, to_point(at)) == PointerShape::column_resize;
    if (resize == (testAttribute(Qt::WA_SetCursor) && cursor().shape() == Qt::SplitHCursor)) return;
    if (resize) {
      setCursor(Qt::SplitHCursor);
    } else {
      unsetCursor();
    }
  }

  FrontEnd::Impl& fe_;
  int w_;
};

}  // namespace

QWidget* make_canvas(FrontEnd::Impl& fe, int w) { return new Canvas(fe, w); }

// Every press goes to the list while it is open, as Qt's pop-ups take them; replayed to the window
// under the pointer, the one that closes it would act twice.
DropList::DropList(FrontEnd::Impl& fe) : QWidget(nullptr, Qt::Popup), fe_(fe) {
  setAttribute(Qt::WA_NoMouseReplay);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void DropList::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const Rect r = dropdown_rect(combo);
  p.translate(-r.left, -r.top);
  paint_dropdown(p, combo);
}

QPoint DropList::in_window(const QPointF& global) const {
  TopWindow* top = fe_.shown[static_cast<size_t>(combo.window)].widget;
  return top ? top->canvas()->mapFromGlobal(global.toPoint()) : QPoint(-1, -1);
}

void DropList::mousePressEvent(QMouseEvent* e) {
  if (std::optional<user::Button> b = button_of(e->button()))
    fe_.press(combo.window, in_window(e->globalPosition()), e->globalPosition().toPoint(), *b,
              held_keys(e->modifiers()));
}

void DropList::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void DropList::mouseMoveEvent(QMouseEvent* e) {
  if (e->buttons() & Qt::LeftButton) fe_.drag(combo.window, in_window(e->globalPosition()));
}

void DropList::mouseReleaseEvent(QMouseEvent* e) {
  if (std::optional<user::Button> b = button_of(e->button()))
    fe_.release(combo.window, in_window(e->globalPosition()), *b);
}

void DropList::wheelEvent(QWheelEvent* e) { fe_.wheel_dropdown(wheel_parts(e)); }

void DropList::keyPressEvent(QKeyEvent* e) {
  fe_.key(virtual_key(e->key(), (e->modifiers() & Qt::KeypadModifier) != 0), e->text(), held_keys(e->modifiers()));
}

void DropList::hideEvent(QHideEvent*) {
  if (!fe_.guard) fe_.dropdown_closed_by_qt();
}

// The model decides what a press reaches, an open list's too.
void FrontEnd::Impl::press(int w, QPoint point, QPoint global, user::Button button, int modifiers) {
  user::cursor(global.x(), global.y());
  user::press_at(w, to_point(point), button, modifiers);
  sync();
}

// Qt hands the release to the window that took the press, which the model lets decide.
void FrontEnd::Impl::release(int w, QPoint point, user::Button button) {
  user::release_at(w, to_point(point), button);
  sync();
}

// The pointer, grabbed by the window, may leave it while the button is down.
void FrontEnd::Impl::drag(int w, QPoint point) {
  const std::uint64_t before = model().revision;
  user::drag_to(w, to_point(point));
  if (model().revision != before) sync();
}

void FrontEnd::Impl::double_click(int w, QPoint point, QPoint global) {
  user::cursor(global.x(), global.y());
  user::double_click_at(w, to_point(point));
  sync();
}

void FrontEnd::Impl::wheel(int w, QPoint point, int parts) {
  user::turn_wheel(control_at(w, point), parts);
  sync();
}

void FrontEnd::Impl::wheel_dropdown(int parts) {
  if (dropdown) user::turn_wheel(dropdown->combo, parts);
  sync();
}

// Qt closed the pop-up itself (the desktop took the pointer away): the list is closed, nothing picked.
void FrontEnd::Impl::dropdown_closed_by_qt() {
  if (dropdown && is_dropped(dropdown->combo)) {
    user::close_dropdown(dropdown->combo);
    sync_soon();
  }
}

void FrontEnd::Impl::key(int vk, const QString& text, int modifiers) {
  // What the keyboard typed, Shift included, without the control characters Enter, Esc or Ctrl give.
  const Text typed = typeable(to_gbk(text));
  if (vk != vk::none) {
    user::key(vk, modifiers, typed);
  } else if (!typed.empty()) {
    user::type(typed);
  }
  sync();
}

void FrontEnd::Impl::type(const QString& text) {
  user::type(to_gbk(text));
  sync();
}

}  // namespace kv::qt
