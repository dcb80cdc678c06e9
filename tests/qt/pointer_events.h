#pragma once
// Keys and mouse events sent straight to a widget of the off-screen application, as Qt delivers a person's.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace kv::test {

// The shown top-level window with this title, or nullptr.
inline QWidget* window_titled(const char* title) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowTitle() == QString::fromUtf8(title) && w->isWindow() && !w->isHidden()) return w;
  return nullptr;
}

inline void press_key(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
  QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(w, &down);
}

// `button` is the one that changes (none for a move), `held` those down after the event.
inline void send_mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

inline void left_press(QWidget* w, QPoint at) {
  send_mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}

inline void left_release(QWidget* w, QPoint at) {
  send_mouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

inline void left_drag(QWidget* w, QPoint to) { send_mouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton); }

// What Qt sends for a double click: press, release, double click, release.
inline void left_double_click(QWidget* w, QPoint at) {
  left_press(w, at);
  left_release(w, at);
  send_mouse(w, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
  left_release(w, at);
}

inline void middle_click(QWidget* w, QPoint at) {
  send_mouse(w, QEvent::MouseButtonPress, at, Qt::MiddleButton, Qt::MiddleButton);
  send_mouse(w, QEvent::MouseButtonRelease, at, Qt::MiddleButton, Qt::NoButton);
}

}  // namespace kv::test
