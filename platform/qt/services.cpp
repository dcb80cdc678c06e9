// The services the desktop gives through Qt: message boxes and the clipboard (see front_end.h).
#include "platform/qt/front_end.h"

#include <xcb/xcb.h>
#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QMessageBox>
#include <QMimeData>
#include <QSocketNotifier>
#include <algorithm>
#include <chrono>
#include <deque>
#include <utility>

#include "platform/qt/paint.h"
#include "platform/qt/x_selection.h"

namespace kv::qt {

using namespace Qt::StringLiterals;

namespace {

int markers_on_their_way = 0;  // one for each message whose keys may still be coming

// A box that waits for the input before it (show_after_input) is shown once Qt has handed that input
// to the windows: keys typed while a read of another program held the window up wait in the display's
// queue, and a modal box shown first would keep them from the main window. A marker sent to ourselves on
// Qt's own connection comes to Qt behind them. Qt reads the display's events in order and hands the
// input among them to the windows before it turns to calls queued meanwhile, so the box opens from a
// call queued when the marker came. Until then those keys bypass the input method
// (keys_before_message_due), which hands back what it was given only to the window that has the
// keyboard when it answers, and by then the box may have it.
class MessageBoxes : public MessageService, public QAbstractNativeEventFilter {
 public:
  MessageBoxes() = default;
  MessageBoxes(const MessageBoxes&) = delete;
  MessageBoxes& operator=(const MessageBoxes&) = delete;
  ~MessageBoxes() override {
    if (marker_ && QCoreApplication::instance()) {
      xcb_destroy_window(x_, marker_);
      xcb_flush(x_);
    }
  }

  void show(const Text& text, const Text& caption) override {
    QMessageBox box(QMessageBox::NoIcon, from_gbk(caption), from_gbk(text), QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);  // above the always-on-top main window
    box.exec();
  }

  void show_after_input(const Text& text, const Text& caption) override {
    if (!send_marker()) return show(text, caption);
    waiting_.emplace_back(text, caption);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    if ((e->response_type & 0x7F) != XCB_CLIENT_MESSAGE ||
        static_cast<const xcb_client_message_event_t*>(message)->window != marker_)
      return false;
    ++due_;
    QMetaObject::invokeMethod(
        &context_, [this] { show_due(); }, Qt::QueuedConnection);
    return true;
  }

 private:
  // At the first message that waits, not before: the service is made before the application.
  bool send_marker() {
    if (!opened_) open_marker();
    if (!marker_) return false;
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = marker_;
    xcb_send_event(x_, 0, marker_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    xcb_flush(x_);
    ++markers_on_their_way;
    return true;
  }

  void open_marker() {
    opened_ = true;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    x_ = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x_)).data;
    if (!screen) return;
    // Of Qt's connection, which alone reads what is sent to it; never mapped.
    marker_ = xcb_generate_id(x_);
    xcb_create_window(x_, XCB_COPY_FROM_PARENT, marker_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    QCoreApplication::instance()->installNativeEventFilter(this);
  }

  // One box at a time: those that come due while one is open follow once it is closed.
  void show_due() {
    if (markers_on_their_way > 0 && --markers_on_their_way == 0) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    if (showing_) return;
    showing_ = true;
    while (due_ > 0 && !waiting_.empty()) {
      --due_;
      const auto [text, caption] = std::move(waiting_.front());
      waiting_.pop_front();
      show(text, caption);
    }
    showing_ = false;
  }

  bool opened_ = false;
  xcb_connection_t* x_ = nullptr;
  xcb_window_t marker_ = 0;
  std::deque<std::pair<Text, Text>> waiting_;
  int due_ = 0;
  bool showing_ = false;
  QObject context_;  // of the queued calls: they go with the service
};

}  // namespace

std::shared_ptr<MessageService> make_message_box_service() { return std::make_shared<MessageBoxes>(); }

bool keys_before_message_due() { return markers_on_their_way > 0; }

namespace {

// Another program's text made UTF-8 where it lies, not through Qt's strings, which would hold a long
// text three times over at once.

// Bytes that begin no character, or a character cut short, left out, as the pasting leaves out the
// sign Qt would put for them.
void drop_broken_utf8(std::string& s) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : b < 0xC2 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF5 ? 4 : 0;
    // The second byte's range leaves out overlong forms, surrogates and what lies beyond U+10FFFF.
    const unsigned char low = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
    std::size_t whole = n > 0 ? 1 : 0;
    for (; whole > 0 && whole < n && i + whole < s.size(); ++whole) {
      const auto c = static_cast<unsigned char>(s[i + whole]);
      if (c < (whole == 1 ? low : 0x80) || c > (whole == 1 ? high : 0xBF)) break;
    }
    if (n > 0 && whole == n) {
      if (kept != i)
        std::copy(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(i + n),
                  s.begin() + static_cast<long>(kept));
      kept += n;
      i += n;
    } else {
      i += std::max<std::size_t>(whole, 1);
    }
  }
  s.resize(kept);
}

void widen_latin1(std::string& s) {
  const auto high = static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
  std::size_t from = s.size(), to = s.size() + high;
  s.resize(to);
  while (from > 0) {
    const auto c = static_cast<unsigned char>(s[--from]);
    if (c < 0x80) {
      s[--to] = static_cast<char>(c);
    } else {
      s[--to] = static_cast<char>(0x80 | (c & 0x3F));
      s[--to] = static_cast<char>(0xC0 | (c >> 6));
    }
  }
}

// The desktop clipboard and the primary selection that QGuiApplication owns; the program serves
// them while it runs. A desktop without a primary selection keeps none.
class DesktopClipboard : public ClipboardService {
 public:
  explicit DesktopClipboard(std::size_t most)
      : limits_{.silence = std::chrono::seconds{5}, .most = most, .remembered = std::chrono::seconds{30}} {}
  void set_text(const std::string& utf8) override {
    QGuiApplication::clipboard()->setText(QString::fromStdString(utf8));
  }
  ClipboardText text() override { return read(QClipboard::Clipboard); }
  void set_primary(const std::string& utf8) override {
    if (QGuiApplication::clipboard()->supportsSelection())
      QGuiApplication::clipboard()->setText(QString::fromStdString(utf8), QClipboard::Selection);
  }
  ClipboardText primary() override { return read(QClipboard::Selection); }
  std::size_t most() const override { return limits_.most; }

 private:
  // Qt waits up to 5 s for each answer of another owner, asks again at every read, and tells the
  // window nothing meanwhile: another owner is read on a connection of our own, given up only after
  // 5 s without a word from it or past the bound, and one that answered nothing is not asked again
  // for 30 s, or until the selection changes hands: a busy owner comes back, a hung one costs a
  // wait now and then.
  ClipboardText read(QClipboard::Mode mode) {
    if (!x_opened_) open_x();
    if (x_) {
      const auto which =
          mode == QClipboard::Clipboard ? XSelectionReader::Selection::clipboard : XSelectionReader::Selection::primary;
      if (std::optional<XSelectionReader::Text> t = x_->read(which, limits_)) {
        t->latin1 ? widen_latin1(t->bytes) : drop_broken_utf8(t->bytes);
        return {std::move(t->bytes), t->failure};
      }
    }
    return {read_from_qt(mode)};
  }

  // Our own selection, which Qt answers at once, or any without X: the owner is asked once what it
  // holds, and for the text only when it told.
  static std::string read_from_qt(QClipboard::Mode mode) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    const QStringList formats = data ? data->formats() : QStringList();
    if (!std::any_of(formats.begin(), formats.end(), [](const QString& f) { return f.startsWith("text/plain"_L1); }))
      return {};
    return data->text().toStdString();
  }

  // At the first read, not before: the service is made before the application.
  void open_x() {
    x_opened_ = true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    // What Qt's connection makes carries its resource base: the selection is then our own.
    const xcb_setup_t* setup = xcb_get_setup(x11->connection());
    const unsigned long base = setup->resource_id_base, mask = setup->resource_id_mask;
    x_ = XSelectionReader::open(x11->display(), [base, mask](unsigned long w) { return (w & ~mask) == base; });
    if (!x_) return;
    // Owner changes are taken in as they come, so that the connection's queue never grows.
    notices_ = std::make_unique<QSocketNotifier>(x_->descriptor(), QSocketNotifier::Read);
    QObject::connect(notices_.get(), &QSocketNotifier::activated, [this] { x_->take_notices(); });
  }

  XSelectionReader::Limits limits_;
  bool x_opened_ = false;
  std::unique_ptr<XSelectionReader> x_;
  std::unique_ptr<QSocketNotifier> notices_;
};

}  // namespace

std::shared_ptr<ClipboardService> make_clipboard_service(std::size_t most) {
  return std::make_shared<DesktopClipboard>(most);
}

}  // namespace kv::qt
