// Typing through an input method: the box that holds the keyboard tells the method where its caret
// stands, and what the method composes there is shown until it commits it, then typed as keys type.
// Boxes that take digits or keys only switch the method off, so that their keys reach them whatever
// mode it is in.
#include <QGuiApplication>
#include <QInputMethod>
#include <algorithm>

#include "platform/edit_box.h"
#include "platform/model.h"
#include "platform/qt/front_end_impl.h"

namespace kv::qt {

namespace {

// Where a composition begun now would stand: the focus, and in a grid its current cell.
Composition place_of_focus() {
  Composition at;
  at.box = model().focus;
  if (!at.box.is_window() && is_loaded(at.box) && kind_of(at.box) == Kind::Grid) {
    const GridState& g = control_state(at.box)->grid;
    at.row = g.current_row;
    at.column = g.current_column;
  }
  return at;
}

bool same_place(const Composition& a, const Composition& b) {
  return a.box == b.box && a.row == b.row && a.column == b.column;
}

}  // namespace

// The model's revision tells the windows to repaint what it holds; a composition is the front end's own.
void FrontEnd::Impl::repaint_composition() {
  const int w = composing.box.window;
  if (composing.text.isEmpty() || w < 0 || w >= window_count || !is_loaded(composing.box)) return;
  if (TopWindow* top = shown[static_cast<size_t>(w)].widget) top->canvas()->update(rect_of(composing.box));
}

void FrontEnd::Impl::compose(int w, const QInputMethodEvent& e) {
  if (resetting) return;
  Composition at = place_of_focus();
  // A box that takes no free text shows no composition; what is committed is typed wherever the keys go.
  if (at.box.window == w && takes_free_text(at.box)) {
    at.text = e.preeditString();
    at.cursor = static_cast<int>(at.text.size());
    for (const QInputMethodEvent::Attribute& a : e.attributes())
      if (a.type == QInputMethodEvent::Cursor) at.cursor = std::clamp(a.start, 0, static_cast<int>(at.text.size()));
  }
  repaint_composition();
  composing = at;
  repaint_composition();
  if (!e.commitString().isEmpty()) {
    type(e.commitString());
  } else {
    sync_input_method();
  }
}

QVariant FrontEnd::Impl::input_method_query(int w, Qt::InputMethodQuery q) const {
  const Composition at = place_of_focus();
  const bool here = at.box.window == w && takes_free_text(at.box);
  switch (q) {
    case Qt::ImEnabled: return here;
    case Qt::ImCursorRectangle: {
      if (!here) return QRect();
      std::optional<QRect> caret = caret_rect(same_place(composing, at) ? composing : at);
      return caret ? *caret : rect_of(at.box);
    }
    case Qt::ImFont: return here ? QVariant(font_at_caret(at.box)) : QVariant();
    default: return {};
  }
}

void FrontEnd::Impl::sync_input_method() {
  const Composition at = place_of_focus();
  const bool moved = !same_place(composing, at);
  const bool enabled = takes_free_text(at.box);
  if ((moved || !enabled) && !composing.text.isEmpty()) {
    // The keyboard went elsewhere mid-composition: the method starts afresh, and what it would
    // commit now belonged to the box left behind.
    repaint_composition();
    composing.text.clear();
    resetting = true;
    QGuiApplication::inputMethod()->reset();
    resetting = false;
  }
  if (moved) composing = at;
  const std::optional<QRect> caret = enabled ? caret_rect(composing) : std::nullopt;
  if (!moved && enabled == told_enabled && caret == told_caret) return;
  told_enabled = enabled;
  told_caret = caret;
  QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImCursorRectangle | Qt::ImFont);
}

}  // namespace kv::qt
