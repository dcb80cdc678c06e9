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

// The desktop clipboard and the primary selection that QGuiApplication owns; the program serves
// them while it runs. A desktop without a primary selection keeps none.
class DesktopClipboard : public ClipboardService {
 public:
  void set_text(const std::string& utf8) override {
    QGuiApplication::clipboard()->setText(QString::fromStdString(utf8));
  }
  std::string text() override { return read(QClipboard::Clipboard); }
  void set_primary(const std::string& utf8) override {
    if (QGuiApplication::clipboard()->supportsSelection())
      QGuiApplication::clipboard()->setText(QString::fromStdString(utf8), QClipboard::Selection);
  }
  std::string primary() override { return read(QClipboard::Selection); }

 private:
  // Qt waits up to 5 s for each answer of another owner, asks again at every read, and tells the
  // window nothing meanwhile: another owner is read on a connection of our own, the whole read in
  // one such wait, and one that let it run out is not asked again until the selection changes hands.
  std::string read(QClipboard::Mode mode) {
    constexpr std::chrono::seconds bound{5};
    if (!x_opened_) open_x();
    if (x_) {
      const auto which =
          mode == QClipboard::Clipboard ? XSelectionReader::Selection::clipboard : XSelectionReader::Selection::primary;
      if (std::optional<XSelectionReader::Text> t = x_->read(which, bound)) {
        const QByteArray bytes = QByteArray::fromStdString(t->bytes);
        return (t->latin1 ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes)).toStdString();
      }
    }
    return read_from_qt(mode);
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

  bool x_opened_ = false;
  std::unique_ptr<XSelectionReader> x_;
  std::unique_ptr<QSocketNotifier> notices_;
};

}  // namespace

std::shared_ptr<ClipboardService> make_clipboard_service() { return std::make_shared<DesktopClipboard>(); }

}  // namespace kv::qt
