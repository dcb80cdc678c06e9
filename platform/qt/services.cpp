// The services the desktop gives through Qt: message boxes and the clipboard (see front_end.h).
#include "platform/qt/front_end.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <algorithm>

#include "platform/qt/paint.h"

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
  // Qt waits up to 5 s for each answer of the owner, and asks it again for every format it looks
  // for while it knows none: the owner is asked once what it holds, and for the text only when it
  // told, so an owner that never answers costs one wait.
  static std::string read(QClipboard::Mode mode) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    const QStringList formats = data ? data->formats() : QStringList();
    if (!std::any_of(formats.begin(), formats.end(), [](const QString& f) { return f.startsWith("text/plain"_L1); }))
      return {};
    return data->text().toStdString();
  }
};

}  // namespace

std::shared_ptr<ClipboardService> make_clipboard_service() { return std::make_shared<DesktopClipboard>(); }

}  // namespace kv::qt
