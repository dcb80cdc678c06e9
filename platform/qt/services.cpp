// The services the desktop gives through Qt: message boxes and the clipboard (see front_end.h).
#include "platform/qt/front_end.h"

#include <xcb/xcb.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QSocketNotifier>
#include <algorithm>
#include <chrono>

#include "platform/qt/paint.h"
#include "platform/qt/x_selection.h"

namespace kv::qt {

using namespace Qt::StringLiterals;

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
