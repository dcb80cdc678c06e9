// Brings Qt's windows, menus, notification icons and pop-ups in line with the model (see
// front_end.h).
#include "platform/qt/front_end.h"

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <optional>

#include "platform/model.h"
#include "platform/qt/front_end_impl.h"
#include "platform/qt/paint.h"
#include "platform/user.h"

namespace kv::qt {

namespace {

bool tray_available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

// A menu item as the model holds it; `chosen` runs when a person picks it.
template <class Chosen>
void add_menu_item(QMenu* menu, ControlRef item, QObject* context, Chosen chosen) {
  QAction* a = menu->addAction(from_gbk(get_control_text(item)));
  a->setCheckable(is_checked(item));
  a->setChecked(is_checked(item));
  a->setEnabled(!is_disabled(item));
  QObject::connect(a, &QAction::triggered, context, chosen);
}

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
  // Menus still open are no window's: they go with the front end that answers them.
  delete popup_menu.data();
  delete edit_menu.data();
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

// Positions include the frame: move() places the frame, also once the window manager has framed
// the window (setGeometry would place the client there). A window shown again, though, may be mapped
// where it stood before it was hidden, or with our frame position read as its client's: the manager
// reads the gravity Qt gave last, which showing and moving change back and forth. Once it is mapped,
// `by_client` puts the client by its own corner, which every manager reads alike.
void FrontEnd::Impl::apply_geometry(int w, bool by_client) {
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
  s.widget->resize(client);
  if (QWindow* handle = s.widget->windowHandle(); by_client && handle) {
    handle->setGeometry(QRect(QPoint(ws.left + m.left(), ws.top + m.top()), client));
  } else {
    s.widget->move(ws.left, ws.top);
  }
  s.outer = QRect(ws.left, ws.top, ws.width, ws.height);
  s.margins = m;
  s.placed_at = std::chrono::steady_clock::now();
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
    s.shown_at = std::chrono::steady_clock::now();
    s.placing = true;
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
  if (interaction().pressed != pressed) {
    for (const std::optional<ControlRef>& c : {pressed, interaction().pressed})
      if (c && c->window >= 0 && c->window < window_count && shown[static_cast<size_t>(c->window)].widget)
        shown[static_cast<size_t>(c->window)].widget->canvas()->update(rect_of(*c));
    pressed = interaction().pressed;
  }
  active = model().active_window;
  sync_dropdown();
  sync_input_method();

  if (interaction().edit_menu && !edit_menu_open) show_edit_menu();
  if (!interaction().edit_menu && edit_menu) edit_menu->close();
  if (model().popup && !popup_open) {
    popup_open = true;
    QTimer::singleShot(0, &alive, [this] { show_popup(); });
  }
  if (model().ended && QCoreApplication::instance()) QCoreApplication::exit(model().exit_code);
  glyph_valve().check_now_and_then();
}

void FrontEnd::Impl::show_popup() {
  if (!model().popup) {
    popup_open = false;
    return;
  }
  PopupMenu popup = *model().popup;
  auto* menu = new QMenu();
  popup_menu = menu;
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setFont(font_of(ElementSpec{}));
  auto picked = std::make_shared<ControlRef>(ControlRef{-1, -1});
  for (ControlRef item : menu_items(popup.menu)) add_menu_item(menu, item, menu, [picked, item] { *picked = item; });
  // The menu hides before its item reports the choice: decide once both are in.
  QObject::connect(menu, &QMenu::aboutToHide, &alive, [this, picked] {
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

// The edit menu the model opened, where it says, its items as the model says they can act now.
void FrontEnd::Impl::show_edit_menu() {
  edit_menu_open = true;
  auto* menu = new QMenu();
  edit_menu = menu;
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setFont(font_of(ElementSpec{}));
  auto picked = std::make_shared<std::optional<EditCommand>>();
  for (const EditMenuItem& item : edit_menu_items(*interaction().edit_menu)) {
    if (item.command == EditCommand::cut || item.command == EditCommand::select_all) menu->addSeparator();
    QString caption = from_gbk(item.caption);
    caption.insert(caption.indexOf('(') + 1, '&');
    QAction* a = menu->addAction(caption);
    a->setEnabled(item.enabled);
    QObject::connect(a, &QAction::triggered, menu, [picked, command = item.command] { *picked = command; });
  }
  // As with the tray menu: the menu hides before its item reports the choice.
  QObject::connect(menu, &QMenu::aboutToHide, &alive, [this, picked] {
    QTimer::singleShot(0, &alive, [this, picked] {
      edit_menu_open = false;
      if (*picked) {
        user::choose_edit_command(**picked);
      } else {
        user::dismiss_edit_menu();
      }
      sync();
    });
  });
  const Point at = interaction().edit_menu_at;
  TopWindow* top = shown[static_cast<size_t>(interaction().edit_menu->window)].widget;
  menu->popup(top ? top->canvas()->mapToGlobal(QPoint(at.x, at.y))
                  : QPoint(interaction().cursor_x, interaction().cursor_y));
}

// Once the event being handled is done: Qt may not yet show what the model asked of it.
void FrontEnd::Impl::sync_soon() {
  QTimer::singleShot(0, &alive, [this] { sync(); });
}

void FrontEnd::Impl::show_tray_soon() {
  if (!tray_waits) return;
  tray_waits = false;
  // The spreadsheet's look-up waits for the same moment, not to slow the first paint.
  if (SpreadsheetService* sheet = model().services.spreadsheet.get()) sheet->prepare();
  sync_soon();
}

// A combo box's open list is the model's: the pop-up shows it where the model puts it, or hides.
void FrontEnd::Impl::sync_dropdown() {
  std::optional<ControlRef> combo = dropped_combo();
  TopWindow* top = combo ? shown[static_cast<size_t>(combo->window)].widget.data() : nullptr;
  Guard g(guard);
  if (!top || !top->isVisible() || !is_shown(*combo)) {
    if (dropdown) dropdown->hide();
    return;
  }
  if (!dropdown) dropdown = new DropList(*this);
  dropdown->combo = *combo;
  const Rect r = dropdown_rect(*combo);
  dropdown->setGeometry(QRect(top->canvas()->mapToGlobal(QPoint(r.left, r.top)), QSize(r.width, r.height)));
  if (!dropdown->isVisible()) dropdown->show();
  dropdown->update();
}

FrontEnd::FrontEnd() : impl_(std::make_unique<Impl>()) {
  set_text_measure(font_measure());
  // Also where no window is ever painted (all minimised): the icon may be the way back to them.
  QTimer::singleShot(1000, &impl_->alive, [impl = impl_.get()] { impl->show_tray_soon(); });
}
FrontEnd::~FrontEnd() { set_text_measure({}); }
void FrontEnd::sync() { impl_->sync(); }
void FrontEnd::make_windows() {
  for (int w = 0; w < window_count; ++w)
    if (window_state(w).loaded) impl_->ensure_widget(w);
}

}  // namespace kv::qt
