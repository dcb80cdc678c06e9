// Typing through an input method: the box that holds the keyboard tells the method where its caret
// stands, and what the method composes there is reported to the model, which shows it until the
// method commits it, then types it as keys type. Boxes that take digits or keys only switch the
// method off, so that their keys reach them whatever mode it is in; so does every box while keys typed
// before a message that waits for them are on their way (keys_before_message_due).
#include <QGuiApplication>
#include <QInputMethod>
#include <algorithm>

#include "platform/edit_box.h"
#include "platform/model.h"
#include "platform/qt/front_end_impl.h"

namespace kv::qt {

namespace {

bool same_place(const ShownComposition& a, const ShownComposition& b) {
  return a.box == b.box && a.row == b.row && a.column == b.column;
}

}  // namespace

void FrontEnd::Impl::compose(int w, const QInputMethodEvent& e) {
  if (resetting) return;
  // A window without the keyboard shows no composition; what is committed goes where the keys go.
  const QString preedit = model().focus.window == w ? e.preeditString() : QString();
  if (!e.commitString().isEmpty()) user::commit_composition(to_gbk(e.commitString()));
  if (!preedit.isEmpty() || e.commitString().isEmpty()) {
    int cursor = static_cast<int>(preedit.size());
    for (const QInputMethodEvent::Attribute& a : e.attributes())
      if (a.type == QInputMethodEvent::Cursor) cursor = std::clamp(a.start, 0, static_cast<int>(preedit.size()));
    user::compose(to_gbk(preedit), static_cast<int>(to_gbk(preedit.left(cursor)).size()));
  }
  // What the method itself ended needs no reset.
  method_composing = composition_at_focus() != nullptr;
  sync();
}

QVariant FrontEnd::Impl::input_method_query(int w, Qt::InputMethodQuery q) const {
  const ShownComposition at = shown_composition();
  const bool here = at.box.window == w && takes_free_text(at.box);
  switch (q) {
    case Qt::ImEnabled: return here && !keys_before_message_due();
    case Qt::ImCursorRectangle: {
      if (!here) return QRect();
      std::optional<QRect> caret = caret_rect(at);
      return caret ? *caret : rect_of(at.box);
    }
    case Qt::ImFont: return here ? QVariant(font_at_caret(at.box)) : QVariant();
    default: return {};
  }
}

void FrontEnd::Impl::sync_input_method() {
  const ShownComposition at = shown_composition();
  if (method_composing && at.text.isEmpty()) {
    // The keyboard went elsewhere mid-composition and the model dropped it: the method starts
    // afresh, and what it would commit now belonged to the box left behind.
    resetting = true;
    QGuiApplication::inputMethod()->reset();
    resetting = false;
  }
  method_composing = !at.text.isEmpty();
  const bool moved = !same_place(told, at);
  const bool enabled = takes_free_text(at.box) && !keys_before_message_due();
  const std::optional<QRect> caret = enabled ? caret_rect(at) : std::nullopt;
  if (!moved && enabled == told_enabled && caret == told_caret) return;
  told = at;
  told_enabled = enabled;
  told_caret = caret;
  QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImCursorRectangle | Qt::ImFont);
}

}  // namespace kv::qt
