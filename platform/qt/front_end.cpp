#include "platform/qt/front_end.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <array>
#include <optional>

#include "platform/keys.h"
#include "platform/model.h"
#include "platform/qt/keys.h"
#include "platform/qt/paint.h"
#include "platform/user.h"

namespace kv::qt {

namespace {

class TopWindow;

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
  qint64 shown_at = 0;  // when we last showed it, in ms
};

bool tray_available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

QMargins frame_margins(QWidget* top) { return top->windowHandle() ? top->windowHandle()->frameMargins() : QMargins(); }

// A menu item as the model holds it; `chosen` runs when a person picks it.
template <class Chosen>
void add_menu_item(QMenu* menu, ControlRef item, QObject* context, Chosen chosen) {
  QAction* a = menu->addAction(from_gbk(get_control_text(item)));
  a->setCheckable(is_checked(item));
  a->setChecked(is_checked(item));
  a->setEnabled(!is_disabled(item));
  QObject::connect(a, &QAction::triggered, context, chosen);
}

// A combo box's drop-down list. A list view ignores presses outside itself
// and Esc, which close any other pop-up: here they close it too, choosing nothing.
class DropDown : public QListWidget {
 public:
  std::function<void()> closed;

 protected:
  void hideEvent(QHideEvent* e) override {
    QListWidget::hideEvent(e);
    if (closed) closed();
  }
  bool event(QEvent* e) override {
    bool outside =
        e->type() == QEvent::MouseButtonPress && !rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint());
    bool escape = e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape;
    if (outside || escape) {
      hide();
      return true;
    }
    return QListWidget::event(e);
  }
};

}  // namespace

struct FrontEnd::Impl {
  std::array<Shown, window_count> shown;
  int guard = 0;  // > 0 while we apply the model to Qt: its echoes are not a person's
  bool popup_open = false;
  bool tray_waits = true;  // the notification icon's D-Bus set-up is slow: it waits for the first paint
  int active = -1;
  std::optional<ControlRef> pressed;  // the button drawn pressed
  DropDown* dropdown = nullptr;
  ControlRef dropdown_for;
  QObject alive;  // context of the calls queued for later: they are dropped with the front end

  ~Impl();

  void sync();
  void sync_window(int w);
  void ensure_widget(int w);
  void apply_geometry(int w);
  void sync_menus(int w);
  void sync_tray(int w);
  void show_popup();
  void open_dropdown(ControlRef combo);

  // A person's actions.
  void press(int w, QPoint point, QPoint global);
  void middle_click(int w, QPoint point);
  void release(int w, QPoint point, QPoint global);
  void drag(int w, QPoint point);
  void double_click(int w, QPoint point, QPoint global);
  void wheel(int w, QPoint point, int steps);
  void key(int vk, const QString& text, int modifiers = 0);
  void sync_dropdown();
  void type(const QString& text);
  void context_menu(int w, QPoint point, QPoint global);
  void moved(int w);
  void resized(int w);
  void painted(int w);
  void show_tray_soon();
  void state_changed(int w);
  void activated(int w);
  void closing(int w);
  bool owner_away(int w) const;
};

namespace {

int held_keys(Qt::KeyboardModifiers m) {
  return (m & Qt::ShiftModifier ? user::shift_held : 0) | (m & Qt::ControlModifier ? user::ctrl_held : 0) |
         (m & Qt::AltModifier ? user::alt_held : 0);
}

class Canvas : public QWidget {
 public:
  Canvas(FrontEnd::Impl& fe, int w) : fe_(fe), w_(w) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_OpaquePaintEvent);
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
    if (e->button() == Qt::LeftButton) fe_.press(w_, e->position().toPoint(), e->globalPosition().toPoint());
    if (e->button() == Qt::MiddleButton) fe_.middle_click(w_, e->position().toPoint());
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return mousePressEvent(e);
    fe_.double_click(w_, e->position().toPoint(), e->globalPosition().toPoint());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (e->buttons() & Qt::LeftButton) fe_.drag(w_, e->position().toPoint());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) fe_.release(w_, e->position().toPoint(), e->globalPosition().toPoint());
  }
  void wheelEvent(QWheelEvent* e) override {
    // Three rows a notch; fine-step wheels and touchpads add up to whole rows.
    wheel_rest_ += -e->angleDelta().y() * 3;
    int steps = wheel_rest_ / 120;
    wheel_rest_ -= steps * 120;
    if (steps) fe_.wheel(w_, e->position().toPoint(), steps);
  }
  void keyPressEvent(QKeyEvent* e) override {
    fe_.key(virtual_key(e->key(), (e->modifiers() & Qt::KeypadModifier) != 0), e->text(), held_keys(e->modifiers()));
  }
  void contextMenuEvent(QContextMenuEvent* e) override { fe_.context_menu(w_, e->pos(), e->globalPos()); }
  void inputMethodEvent(QInputMethodEvent* e) override {
    if (!e->commitString().isEmpty()) fe_.type(e->commitString());
    e->accept();
  }
  QVariant inputMethodQuery(Qt::InputMethodQuery q) const override {
    if (q == Qt::ImEnabled) return true;
    return QWidget::inputMethodQuery(q);
  }
  bool focusNextPrevChild(bool) override { return false; }  // Tab belongs to the model

 private:
  FrontEnd::Impl& fe_;
  int w_;
  int wheel_rest_ = 0;  // eighths of a degree, times three, not yet a whole row
};

class TopWindow : public QWidget {
 public:
  TopWindow(FrontEnd::Impl& fe, int w) : fe_(fe), w_(w) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    canvas_ = new Canvas(fe, w);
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
  Canvas* canvas() { return canvas_; }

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
  Canvas* canvas_;
};

struct Guard {
  int& n;
  explicit Guard(int& counter) : n(counter) { ++n; }
  ~Guard() { --n; }
};

}  // namespace

FrontEnd::Impl::~Impl() {
  for (Shown& s : shown) {
    delete s.tray;
    delete s.widget.data();
  }
  delete dropdown;
}

void FrontEnd::Impl::ensure_widget(int w) {
  Shown& s = shown[static_cast<size_t>(w)];
  if (s.widget) return;
  const WindowState& ws = window_state(w);
  const WindowSpec& spec = window_spec(w);
  bool owned = ws.owner >= 0 && window_state(ws.owner).loaded;
  if (owned) ensure_widget(ws.owner);
  Guard g(guard);
  auto* top = new TopWindow(*this, w);
  // An owned window is a dialog to Qt: only dialogs tell the window manager
  // whose they are (WM_TRANSIENT_FOR), which keeps them above their owner
  // even when the owner is always on top.
  Qt::WindowFlags flags = (owned ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (spec.minimise_box) flags |= Qt::WindowMinimizeButtonHint;
  if (spec.maximise_box) flags |= Qt::WindowMaximizeButtonHint;
  if (ws.topmost) flags |= Qt::WindowStaysOnTopHint;
  top->setWindowFlags(flags);
  // Qt shows the program's name in place of an empty title; a blank one shows nothing.
  top->setWindowTitle(*spec.caption ? from_gbk(spec.caption) : QStringLiteral(" "));
  top->setAttribute(Qt::WA_QuitOnClose, false);
  s = Shown{};
  s.widget = top;
  s.topmost = ws.topmost;
  apply_geometry(w);
  top->winId();
  // Satellites stay above the window that owns them.
  if (owned) {
    Shown& o = shown[static_cast<size_t>(ws.owner)];
    if (o.widget && o.widget->windowHandle()) top->windowHandle()->setTransientParent(o.widget->windowHandle());
  }
}

void FrontEnd::Impl::apply_geometry(int w) {
  Shown& s = shown[static_cast<size_t>(w)];
  const WindowState& ws = window_state(w);
  Guard g(guard);
  QMargins m = frame_margins(s.widget);
  QSize client(std::max(1, ws.width - m.left() - m.right()), std::max(1, ws.height - m.top() - m.bottom()));
  // Maximised, the window manager holds the size; a fixed size would also take away the maximise button.
  if (s.widget->isMaximized()) {
    s.outer = QRect(ws.left, ws.top, ws.width, ws.height);
    s.margins = m;
    return;
  }
  if (window_spec(w).sizable || window_spec(w).maximise_box) {
    s.widget->setMinimumSize(1, 1);
    s.widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    s.widget->setFixedSize(client);
  }
  // Positions include the frame: move() places the frame, also once the
  // window manager has framed the window (setGeometry would place the client there).
  s.widget->resize(client);
  s.widget->move(ws.left, ws.top);
  s.outer = QRect(ws.left, ws.top, ws.width, ws.height);
  s.margins = m;
}

void FrontEnd::Impl::sync_menus(int w) {
  Shown& s = shown[static_cast<size_t>(w)];
  QString signature;
  std::vector<ControlRef> menus = menu_bar_menus(w);
  for (ControlRef m : menus) {
    signature += from_gbk(get_control_text(m)) + '\1';
    for (ControlRef item : menu_items(m))
      signature +=
          from_gbk(get_control_text(item)) + (is_checked(item) ? "+" : "-") + (is_disabled(item) ? "x" : "") + '\2';
  }
  if (signature == s.menus) return;
  s.menus = signature;
  if (menus.empty() && !s.widget->has_bar()) return;  // nothing to show or take away
  QMenuBar* bar = s.widget->bar();
  bar->clear();
  for (ControlRef m : menus) {
    QMenu* menu = bar->addMenu(from_gbk(get_control_text(m)));
    for (ControlRef item : menu_items(m))
      add_menu_item(menu, item, bar, [this, item] {
        user::choose_menu(item);
        sync();
      });
  }
  bool had = bar->isVisible();
  bar->setVisible(!menus.empty());
  if (had != !menus.empty()) apply_geometry(w);
}

void FrontEnd::Impl::sync_tray(int w) {
  Shown& s = shown[static_cast<size_t>(w)];
  const WindowState& ws = window_state(w);
  if (tray_waits && ws.loaded && ws.tray.shown) return;
  if (!ws.loaded || !ws.tray.shown || !tray_available()) {
    delete s.tray;
    s.tray = nullptr;
    return;
  }
  if (!s.tray) {
    s.tray = new QSystemTrayIcon();
    QObject::connect(s.tray, &QSystemTrayIcon::activated, s.tray, [this, w](QSystemTrayIcon::ActivationReason why) {
      WindowRef ref{w, -1};
      switch (why) {
        case QSystemTrayIcon::Trigger: user::tray(ref, tray_code::left_click); break;
        case QSystemTrayIcon::DoubleClick:  // the first click came as a Trigger
          user::tray(ref, tray_code::double_click);
          user::tray(ref, tray_code::left_click);
          break;
        case QSystemTrayIcon::Context: {
          QPoint at = QCursor::pos();
          user::cursor(at.x(), at.y());
          user::tray(ref, tray_code::right_click);
          break;
        }
        default: break;
      }
      sync();
    });
    s.tray_icon.clear();
  }
  if (s.tray_icon != ws.tray.icon || !s.tray->isVisible()) {
    s.tray_icon = ws.tray.icon;
    s.tray->setIcon(QIcon(QPixmap::fromImage(image_of(ws.tray.icon))));
    s.tray->show();
  }
  if (s.tray_tip != ws.tray.tip) {
    s.tray_tip = ws.tray.tip;
    s.tray->setToolTip(ws.tray.tip ? from_gbk(*ws.tray.tip) : QString());
  }
}

void FrontEnd::Impl::sync_window(int w) {
  Shown& s = shown[static_cast<size_t>(w)];
  const WindowState& ws = window_state(w);
  if (!ws.loaded) {
    if (s.widget) {
      Guard g(guard);
      s.widget->hide();
      s.widget->deleteLater();
    }
    sync_tray(w);
    s = Shown{};
    return;
  }
  ensure_widget(w);
  Guard g(guard);
  TopWindow* top = s.widget;
  if (s.topmost != ws.topmost) {
    s.topmost = ws.topmost;
    // Told to the window as it is: setWindowFlag would rebuild the native
    // window and leave its satellites owned by one that is gone.
    Qt::WindowFlags flags = top->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, ws.topmost);
    top->overrideWindowFlags(flags);
    if (QWindow* handle = top->windowHandle()) handle->setFlags(flags);
  }
  sync_menus(w);
  if (s.outer != QRect(ws.left, ws.top, ws.width, ws.height) || s.margins != frame_margins(top)) apply_geometry(w);

  // Where no notification area exists, hiding into it would strand the
  // window: it stays minimised on the taskbar instead.
  bool minimised = ws.placement == placement::minimised;
  bool hidden_in_tray = !ws.visible && minimised && ws.tray.shown && !tray_available();
  if (!ws.visible && !hidden_in_tray) {
    if (top->isVisible()) top->hide();
  } else if (minimised) {
    if (!top->isMinimized() || !top->isVisible()) top->showMinimized();
  } else if (!top->isVisible() || (top->isMinimized() && !owner_away(w))) {
    top->showNormal();
    s.shown_at = QDateTime::currentMSecsSinceEpoch();
    apply_geometry(w);
  }
  if (ws.z > s.z) {
    s.z = ws.z;
    if (top->isVisible()) top->raise();
  }
  if (model().active_window == w && active != w && top->isVisible()) top->activateWindow();
  if (s.painted != ws.revision) {
    s.painted = ws.revision;
    top->canvas()->update();
  }
  sync_tray(w);
}

void FrontEnd::Impl::sync() {
  for (int w = 0; w < window_count; ++w) sync_window(w);
  // A press changes no property, only the pressed look of a button.
  if (model().pressed != pressed) {
    for (const std::optional<ControlRef>& c : {pressed, model().pressed})
      if (c && c->window >= 0 && c->window < window_count && shown[static_cast<size_t>(c->window)].widget)
        shown[static_cast<size_t>(c->window)].widget->canvas()->update(rect_of(*c));
    pressed = model().pressed;
  }
  active = model().active_window;
  if (dropdown && dropdown->isVisible() && !is_shown(dropdown_for)) dropdown->hide();
  sync_dropdown();

  if (model().popup && !popup_open) {
    popup_open = true;
    QTimer::singleShot(0, &alive, [this] { show_popup(); });
  }
  if (model().ended && QCoreApplication::instance()) QCoreApplication::exit(model().exit_code);
}

void FrontEnd::Impl::show_popup() {
  if (!model().popup) {
    popup_open = false;
    return;
  }
  PopupMenu popup = *model().popup;
  auto* menu = new QMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setFont(font_of(ElementSpec{}));
  auto picked = std::make_shared<ControlRef>(ControlRef{-1, -1});
  for (ControlRef item : menu_items(popup.menu)) add_menu_item(menu, item, menu, [picked, item] { *picked = item; });
  // The menu hides before its item reports the choice: decide once both are in.
  QObject::connect(menu, &QMenu::aboutToHide, [this, picked] {
    QTimer::singleShot(0, &alive, [this, picked] {
      popup_open = false;
      if (picked->window >= 0) {
        user::choose_menu(*picked);
      } else {
        user::dismiss_menu();
      }
      sync();
    });
  });
  menu->popup(QPoint(popup.right - menu->sizeHint().width(), popup.top));
}

void FrontEnd::Impl::open_dropdown(ControlRef combo) {
  Shown& s = shown[static_cast<size_t>(combo.window)];
  if (!s.widget) return;
  const ControlState* st = control_state(combo);
  if (!st || st->items.empty()) return;
  if (!dropdown) {
    dropdown = new DropDown();
    dropdown->setWindowFlags(Qt::Popup);
    dropdown->setUniformItemSizes(true);
    dropdown->setFont(font_of(ElementSpec{}));
    auto chosen = [this](QListWidgetItem* item) {
      if (!dropdown->isVisible()) return;
      int row = dropdown->row(item);
      dropdown->hide();
      user::pick(dropdown_for, row);
      sync();
    };
    dropdown->closed = [this] {
      if (dropdown_for.window >= 0 && is_loaded(dropdown_for) && control_state(dropdown_for)->dropped) {
        user::close_dropdown(dropdown_for);
        QTimer::singleShot(0, &alive, [this] { sync(); });
      }
    };
    QObject::connect(dropdown, &QListWidget::itemClicked, dropdown, chosen);
    QObject::connect(dropdown, &QListWidget::itemActivated, dropdown, chosen);
  }
  dropdown_for = combo;
  dropdown->clear();
  for (const Text& t : st->items) dropdown->addItem(shown_text(t));
  if (st->current >= 0) dropdown->setCurrentRow(st->current);
  if (st->dropped && st->highlight >= 0) dropdown->setCurrentRow(st->highlight);
  QRect r = rect_of(combo);
  int rows = std::min(static_cast<int>(st->items.size()), 12);
  QPoint at = s.widget->canvas()->mapToGlobal(r.bottomLeft() + QPoint(0, 1));
  const int row_height = dropdown->count() > 0 ? dropdown->sizeHintForRow(0) : 18;
  dropdown->setGeometry(at.x(), at.y(), r.width(), rows * row_height + 2 * dropdown->frameWidth());
  dropdown->show();
  dropdown->setFocus();
}

// The model decides what a press reaches; a combo box's list is Qt's to open.
void FrontEnd::Impl::press(int w, QPoint point, QPoint global) {
  user::cursor(global.x(), global.y());
  ControlRef c = kv::control_at(w, to_point(point));
  bool combo = !c.is_window() && kind_of(c) == Kind::ComboBox;
  user::press_at(w, to_point(point), text_places());
  if (combo) {
    sync();
    if (is_loaded(c) && is_shown(c)) open_dropdown(c);
  }
  sync();
}

void FrontEnd::Impl::release(int w, QPoint point, QPoint global) {
  user::cursor(global.x(), global.y());
  // The control under the pointer now, wherever the press was: in the
  // pressed window while the pointer is still in it (the window on top
  // there), else in the window on top at the pointer.
  ControlRef target{w, -1};
  TopWindow* pressed_in = shown[static_cast<size_t>(w)].widget;
  QWidget* top = pressed_in;
  if (!pressed_in || !pressed_in->canvas()->rect().contains(point)) top = QApplication::topLevelAt(global);
  for (int other = 0; other < window_count; ++other) {
    Shown& s = shown[static_cast<size_t>(other)];
    if (!s.widget || s.widget != top || !s.widget->isVisible()) continue;
    QPoint local = s.widget->canvas()->mapFromGlobal(global);
    if (s.widget->canvas()->rect().contains(local)) target = kv::control_at(other, to_point(local));
  }
  user::release_over(target);
  sync();
}

// The pointer, grabbed by the window, may leave it while the button is down.
void FrontEnd::Impl::drag(int w, QPoint point) {
  const std::uint64_t before = model().revision;
  user::drag_to(w, to_point(point), text_places());
  if (model().revision != before) sync();
}

void FrontEnd::Impl::double_click(int w, QPoint point, QPoint global) {
  user::cursor(global.x(), global.y());
  user::double_click_at(w, to_point(point), text_places());
  sync();
}

void FrontEnd::Impl::wheel(int w, QPoint point, int steps) {
  user::wheel(kv::control_at(w, to_point(point)), steps);
  sync();
}

void FrontEnd::Impl::key(int vk, const QString& text, int modifiers) {
  QString printable = printable_text(text);
  if (vk != vk::none) {
    user::key(vk, modifiers, to_gbk(printable));  // the box gets what the keyboard typed, Shift included
  } else if (!printable.isEmpty()) {
    user::type(to_gbk(printable));
  }
  sync();
}

// The model opens a combo box's list by key; the list shows it.
void FrontEnd::Impl::sync_dropdown() {
  ControlRef f = model().focus;
  if (f.window < 0 || f.is_window() || !is_loaded(f) || kind_of(f) != Kind::ComboBox) return;
  bool open = dropdown && dropdown->isVisible() && dropdown_for == f;
  if (control_state(f)->dropped && !open && is_shown(f))
    QTimer::singleShot(0, &alive, [this, f] {
      if (is_loaded(f) && control_state(f)->dropped) open_dropdown(f);
    });
}

// The middle button pastes the primary selection where it falls in an edit box or a cell edit.
void FrontEnd::Impl::middle_click(int w, QPoint point) {
  ControlRef c = kv::control_at(w, to_point(point));
  if (!edits_text(c) || (kind_of(c) == Kind::Grid && !in_cell_edit(c, to_point(point)))) return;
  user::middle_click(c, caret_at(c, point.x()));
  sync();
}

// The edit box's own menu, built from what the model says it can do now; a cell edit's, inside its cell.
void FrontEnd::Impl::context_menu(int w, QPoint point, QPoint global) {
  ControlRef c = kv::control_at(w, to_point(point));
  // Elsewhere in a grid the button only brings the window forward, as over any control without a menu.
  user::context_menu(!c.is_window() && kind_of(c) == Kind::Grid && !in_cell_edit(c, to_point(point)) ? ControlRef{w, -1}
                                                                                                     : c);
  sync();
  if (!model().edit_menu) return;
  auto* menu = new QMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setFont(font_of(ElementSpec{}));
  auto picked = std::make_shared<std::optional<EditCommand>>();
  for (const EditMenuItem& item : edit_menu_items(*model().edit_menu)) {
    if (item.command == EditCommand::cut || item.command == EditCommand::select_all) menu->addSeparator();
    QString caption = from_gbk(item.caption);
    caption.insert(caption.indexOf('(') + 1, '&');
    QAction* a = menu->addAction(caption);
    a->setEnabled(item.enabled);
    QObject::connect(a, &QAction::triggered, menu, [picked, command = item.command] { *picked = command; });
  }
  // As with the tray menu: the menu hides before its item reports the choice.
  QObject::connect(menu, &QMenu::aboutToHide, [this, picked] {
    QTimer::singleShot(0, &alive, [this, picked] {
      if (*picked) {
        user::choose_edit_command(**picked);
      } else {
        user::dismiss_edit_menu();
      }
      sync();
    });
  });
  menu->popup(global);
}

void FrontEnd::Impl::type(const QString& text) {
  user::type(to_gbk(text));
  sync();
}

namespace {

// The window manager adds its frame after the window is shown: the client
// area shrinks so that the outer rectangle stays the model's.
bool frame_changed(Shown& s) { return frame_margins(s.widget) != s.margins; }

}  // namespace

void FrontEnd::Impl::moved(int w) {
  Shown& s = shown[static_cast<size_t>(w)];
  if (guard || !s.widget || !s.widget->isVisible() || s.widget->isMinimized()) return;
  if (frame_changed(s)) {
    QTimer::singleShot(0, &alive, [this] { sync(); });
    return;
  }
  QPoint at = s.widget->frameGeometry().topLeft();
  const WindowState& ws = window_state(w);
  if (at == s.outer.topLeft() || at == QPoint(ws.left, ws.top)) return;
  s.outer.moveTo(at);
  user::move({w, -1}, at.x(), at.y());
  sync();
}

void FrontEnd::Impl::show_tray_soon() {
  if (!tray_waits) return;
  tray_waits = false;
  QTimer::singleShot(0, &alive, [this] { sync(); });
}

// Shown at last: the window manager's frame is known now.
void FrontEnd::Impl::painted(int w) {
  show_tray_soon();
  Shown& s = shown[static_cast<size_t>(w)];
  if (!guard && s.widget && frame_changed(s)) QTimer::singleShot(0, &alive, [this] { sync(); });
}

void FrontEnd::Impl::resized(int w) {
  Shown& s = shown[static_cast<size_t>(w)];
  if (guard || !s.widget || s.widget->isMinimized()) return;
  if (frame_changed(s)) {
    QTimer::singleShot(0, &alive, [this] { sync(); });
    return;
  }
  if (!window_spec(w).sizable) {
    // Only maximising sizes a fixed border: a drag of it snaps back.
    const WindowState& ws = window_state(w);
    if (!s.widget->isMaximized() && ws.placement != placement::maximised &&
        s.widget->frameGeometry().size() != QSize(ws.width, ws.height))
      QTimer::singleShot(0, &alive, [this, w] {
        Shown& again = shown[static_cast<size_t>(w)];
        if (again.widget && !again.widget->isMaximized() && window_state(w).loaded) apply_geometry(w);
      });
    return;
  }
  QSize size = s.widget->frameGeometry().size();
  const WindowState& ws = window_state(w);
  if (size == s.outer.size() || size == QSize(ws.width, ws.height)) return;
  s.outer.setSize(size);
  user::resize({w, -1}, size.width(), size.height());
  sync();
}

// The window manager minimises owned windows together with their owner and
// brings them back with it, as Windows hides and shows them: no action of a person.
bool FrontEnd::Impl::owner_away(int w) const {
  int o = window_state(w).owner;
  if (o < 0) return false;
  const Shown& owner = shown[static_cast<size_t>(o)];
  return owner.widget && (owner.widget->isMinimized() || !owner.widget->isVisible());
}

void FrontEnd::Impl::state_changed(int w) {
  Shown& s = shown[static_cast<size_t>(w)];
  if (guard || !s.widget || owner_away(w)) return;
  const WindowState& ws = window_state(w);
  WindowRef ref{w, -1};
  if (s.widget->isMinimized()) {
    if (ws.placement != placement::minimised) user::minimise(ref);
  } else if (s.widget->isMaximized()) {
    if (ws.placement != placement::maximised) user::maximise(ref);
  } else if (ws.placement == placement::minimised) {
    // Back from the taskbar where the window stood in for the missing icon.
    if (!ws.visible && ws.tray.shown) {
      user::tray(ref, tray_code::left_click);
    } else {
      user::restore(ref);
    }
  } else if (ws.placement == placement::maximised) {
    user::restore(ref);
  }
  QTimer::singleShot(0, &alive, [this] { sync(); });
}

// The window manager activates what we have just shown; there the handler
// that showed it decides, as on Windows. Later activations are a person's.
void FrontEnd::Impl::activated(int w) {
  Shown& s = shown[static_cast<size_t>(w)];
  int active_now = model().active_window;
  if (guard || active_now == w) return;
  if (QDateTime::currentMSecsSinceEpoch() - s.shown_at < 500) {
    // Hand the activation back, so that a later click on this window's frame is news.
    if (active_now >= 0 && shown[static_cast<size_t>(active_now)].widget &&
        shown[static_cast<size_t>(active_now)].widget->isVisible())
      shown[static_cast<size_t>(active_now)].widget->activateWindow();
    return;
  }
  user::activate({w, -1});
  sync();
}

void FrontEnd::Impl::closing(int w) {
  user::close({w, -1});
  QTimer::singleShot(0, &alive, [this] { sync(); });
}

FrontEnd::FrontEnd() : impl_(std::make_unique<Impl>()) {
  // Also where no window is ever painted (all minimised): the icon may be the way back to them.
  QTimer::singleShot(1000, &impl_->alive, [impl = impl_.get()] { impl->show_tray_soon(); });
}
FrontEnd::~FrontEnd() = default;
void FrontEnd::sync() { impl_->sync(); }
void FrontEnd::make_windows() {
  for (int w = 0; w < window_count; ++w)
    if (window_state(w).loaded) impl_->ensure_widget(w);
}

int run_program(const std::function<void()>& start) {
  // Qt's accessibility bridge connects to the session bus when a window is first shown; without a
  // bus, D-Bus forks to start one, and the child allocates before it runs the starter. A lock that
  // another thread held at the fork stays held in the child, which then waits forever (the
  // sanitizers' allocator does not release its locks in a child): the bridge connects here, while
  // no thread of ours runs, before the pictures are decoded.
  QAccessible::isActive();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    model().screen_width = screen->geometry().width();
    model().screen_height = screen->geometry().height();
  }
  QApplication::setFont(font_of(ElementSpec{}));
  FrontEnd front;
  user::start(start);
  // The pictures are decoded while the windows are mapped, which mostly waits on the X server, not
  // while they are made, which the decoding slows.
  front.make_windows();
  decode_shown_pictures();
  front.sync();
  if (model().ended || !program_running()) {
    await_decoded_pictures();
    return model().exit_code;
  }
  QApplication::exec();
  front.sync();
  await_decoded_pictures();
  return model().exit_code;
}

namespace {

class MessageBoxes : public MessageService {
 public:
  void show(const Text& text, const Text& caption) override {
    QMessageBox box(QMessageBox::NoIcon, from_gbk(caption), from_gbk(text), QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);  // above the always-on-top main window
    box.exec();
  }
};

}  // namespace

std::shared_ptr<MessageService> make_message_box_service() { return std::make_shared<MessageBoxes>(); }

namespace {

// The desktop clipboard and the primary selection that QGuiApplication owns; the program serves
// them while it runs. A desktop without a primary selection keeps none.
class DesktopClipboard : public ClipboardService {
 public:
  void set_text(const std::string& utf8) override {
    QGuiApplication::clipboard()->setText(QString::fromStdString(utf8));
  }
  std::string text() override { return QGuiApplication::clipboard()->text().toStdString(); }
  void set_primary(const std::string& utf8) override {
    if (QGuiApplication::clipboard()->supportsSelection())
      QGuiApplication::clipboard()->setText(QString::fromStdString(utf8), QClipboard::Selection);
  }
  std::string primary() override { return QGuiApplication::clipboard()->text(QClipboard::Selection).toStdString(); }
};

}  // namespace

std::shared_ptr<ClipboardService> make_clipboard_service() { return std::make_shared<DesktopClipboard>(); }

}  // namespace kv::qt
