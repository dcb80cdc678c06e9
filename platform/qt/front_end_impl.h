// What the front end's files share: FrontEnd::Impl, which front_end.cpp keeps in line with the model
// and through which input.cpp and window_manager.cpp report what a person and the window manager
// did, and the top-level window that stands for a model window. Callers include
// platform/qt/front_end.h.
#pragma once

#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QMargins>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/model.h"
#include "platform/qt/front_end.h"
#include "platform/qt/paint.h"
#include "platform/user.h"

namespace kv::qt {

class TopWindow;
class DropList;

// What Qt holds for one model window.
struct Shown {
  QPointer<TopWindow> widget;
  QRect outer;  // the outer rectangle last applied or reported
  QMargins margins;
  bool topmost = false;
  std::uint64_t z = 0;
  std::uint64_t painted = 0;
  QString menus;  // what the menu bar was built from
  QSystemTrayIcon* tray = nullptr;
  ByteBlock tray_icon;
  std::optional<Text> tray_tip;
  std::chrono::steady_clock::time_point shown_at;   // when we last showed it
  std::chrono::steady_clock::time_point placed_at;  // when we last asked for its place
  bool placing = false;                             // shown by us and not yet painted: placed again once mapped
};

inline QMargins frame_margins(QWidget* top) {
  return top->windowHandle() ? top->windowHandle()->frameMargins() : QMargins();
}

struct FrontEnd::Impl {
  std::array<Shown, window_count> shown;
  int guard = 0;  // > 0 while we apply the model to Qt: its echoes are not a person's
  bool popup_open = false;
  bool edit_menu_open = false;  // until the model hears how the shown edit menu closed
  QPointer<QMenu> edit_menu;
  QPointer<QMenu> popup_menu;  // the pop-up menu while it shows
  bool tray_waits = true;      // the notification icon's D-Bus set-up is slow: it waits for the first paint
  int active = -1;
  std::optional<ControlRef> pressed;  // the button drawn pressed
  DropList* dropdown = nullptr;
  QObject alive;  // context of the calls queued for later: they are dropped with the front end
  DecodingAhead decoding;

  ~Impl();

  // Qt brought in line with the model (front_end.cpp).
  void sync();
  void sync_soon();
  void sync_window(int w);
  void ensure_widget(int w);
  void apply_geometry(int w, bool by_client = false);
  void sync_menus(int w);
  void sync_tray(int w);
  void show_tray_soon();
  void show_popup();
  void show_edit_menu();
  void sync_dropdown();

  // A person's actions (input.cpp).
  void press(int w, QPoint point, QPoint global, user::Button button, int modifiers);
  void release(int w, QPoint point, user::Button button);
  void drag(int w, QPoint point);
  void double_click(int w, QPoint point, QPoint global);
  void wheel(int w, QPoint point, int parts);  // parts of user::wheel_notch
  void wheel_dropdown(int parts);
  void dropdown_closed_by_qt();
  void key(int vk, const QString& text, int modifiers = 0);
  void type(const QString& text);

  // Typing through an input method (input_method.cpp).
  ShownComposition told;  // where the method was last told the caret stands
  std::optional<QRect> told_caret;
  bool told_enabled = false;
  bool method_composing = false;  // the method holds a composition the model showed
  bool resetting = false;         // the method is told to start afresh: what it sends meanwhile is no one's
  void compose(int w, const QInputMethodEvent& e);
  QVariant input_method_query(int w, Qt::InputMethodQuery q) const;
  void sync_input_method();

  // What the window manager did (window_manager.cpp).
  void moved(int w);
  void resized(int w);
  void painted(int w);
  void state_changed(int w);
  void activated(int w);
  void closing(int w);
  bool owner_away(int w) const;
};

// The canvas of a model window, which paints it and takes a person's input (input.cpp).
QWidget* make_canvas(FrontEnd::Impl& fe, int w);

// A combo box's open list, the model's, in a pop-up window of its own so that it may reach past its
// window's edge. It paints the list and reports the pointer, in the combo box's window's client
// coordinates, and the keys as the canvas does (input.cpp).
class DropList : public QWidget {
 public:
  explicit DropList(FrontEnd::Impl& fe);
  ControlRef combo;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  QPoint in_window(const QPointF& global) const;
  FrontEnd::Impl& fe_;
};

class TopWindow : public QWidget {
 public:
  TopWindow(FrontEnd::Impl& fe, int w) : fe_(fe), w_(w) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    canvas_ = make_canvas(fe, w);
    layout_->addWidget(canvas_, 1);
    setFocusProxy(canvas_);
  }
  // Made when the window first has menus: a menu bar loads the style's icons, which most windows never need.
  QMenuBar* bar() {
    if (!bar_) {
      bar_ = new QMenuBar(this);
      bar_->setFixedHeight(menu_bar_height);
      bar_->setNativeMenuBar(false);
      bar_->hide();
      layout_->insertWidget(0, bar_);
    }
    return bar_;
  }
  bool has_bar() const { return bar_ != nullptr; }
  QWidget* canvas() { return canvas_; }

 protected:
  void moveEvent(QMoveEvent*) override { fe_.moved(w_); }
  void resizeEvent(QResizeEvent*) override { fe_.resized(w_); }
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::WindowStateChange) fe_.state_changed(w_);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) fe_.activated(w_);
    QWidget::changeEvent(e);
  }
  void closeEvent(QCloseEvent* e) override {
    e->ignore();  // the model decides; the window goes when it is no longer loaded
    fe_.closing(w_);
  }
  bool focusNextPrevChild(bool) override { return false; }

 private:
  FrontEnd::Impl& fe_;
  int w_;
  QVBoxLayout* layout_;
  QMenuBar* bar_ = nullptr;
  QWidget* canvas_;
};

}  // namespace kv::qt
