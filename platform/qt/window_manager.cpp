// What the window manager did to the windows (moves, sizes, minimising, activation, closing),
// reconciled with the model: a person's doing reported as user actions, the window manager's own
// taken back.
#include "platform/qt/front_end_impl.h"

#include <QTimer>
#include <chrono>

#include "platform/model.h"
#include "platform/user.h"

namespace kv::qt {

namespace {

// The window manager adds its frame after the window is shown: the client
// area shrinks so that the outer rectangle stays the model's.
bool frame_changed(Shown& s) { return frame_margins(s.widget) != s.margins; }

// How long the window manager may take to act on a request of ours, where what it does meanwhile is
// its own and not a person's.
constexpr std::chrono::milliseconds settling_time(500);

}  // namespace

void FrontEnd::Impl::moved(int w) {
  Shown& s = shown[static_cast<size_t>(w)];
  if (guard || !s.widget || !s.widget->isVisible() || s.widget->isMinimized()) return;
  if (frame_changed(s)) {
    sync_soon();
    return;
  }
  QPoint at = s.widget->frameGeometry().topLeft();
  const WindowState& ws = window_state(w);
  if (at == s.outer.topLeft() || at == QPoint(ws.left, ws.top)) return;
  // A busy window manager answers our last placements one after another: an answer to an earlier
  // one is not a person's move, and the model keeps its place.
  if (std::chrono::steady_clock::now() - s.placed_at < settling_time) return;
  s.outer.moveTo(at);
  user::move({w, -1}, at.x(), at.y());
  sync();
}

// Shown at last: the window manager has mapped the window and its frame is known now.
void FrontEnd::Impl::painted(int w) {
  show_tray_soon();
  Shown& s = shown[static_cast<size_t>(w)];
  if (s.placing && s.widget) {
    s.placing = false;
    if (!s.widget->isMaximized() && !s.widget->isMinimized()) apply_geometry(w, true);
  }
  if (!guard && s.widget && frame_changed(s)) sync_soon();
}

void FrontEnd::Impl::resized(int w) {
  Shown& s = shown[static_cast<size_t>(w)];
  if (guard || !s.widget || s.widget->isMinimized()) return;
  if (frame_changed(s)) {
    sync_soon();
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

// A window manager may minimise owned windows together with their owner, which the model hides
// itself: no action of a person.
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
  sync_soon();
}

// The window manager activates what we have just shown; there the handler
// that showed it decides, as on Windows. Later activations are a person's.
void FrontEnd::Impl::activated(int w) {
  Shown& s = shown[static_cast<size_t>(w)];
  int active_now = model().active_window;
  if (guard || active_now == w) return;
  if (std::chrono::steady_clock::now() - s.shown_at < settling_time) {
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
  sync_soon();
}

}  // namespace kv::qt
