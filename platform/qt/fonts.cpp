// Texts as the screen shows them: model texts into Qt's strings and back, and the fonts they are
// drawn in (see paint.h).
#include "platform/qt/painting.h"

#include <fontconfig/fontconfig.h>

#include <QFontMetrics>
#include <algorithm>

#include "platform/large_blocks.h"

namespace kv::qt {

QString from_gbk(const Text& gbk) { return QString::fromStdString(gbk_to_utf8(gbk)); }

QString shown_text(const Text& gbk) {
  // Our CJK font holds these two signs as blank glyphs, so no other font stands in for them.
  return from_gbk(gbk)
      .replace(QChar(0x2103), QStringLiteral("\u00B0C"))
      .replace(QChar(0x2109), QStringLiteral("\u00B0F"));
}
Text to_gbk(const QString& text) { return utf8_to_gbk(text.toStdString()); }

namespace {

constexpr char font_family[] = "WenQuanYi Micro Hei";

// Qt takes fontconfig's hint style but not whether a font is hinted at all, which WenQuanYi's own
// configuration turns off: its glyphs are drawn as it says, and load without the auto-hinter.
bool font_hinted() {
  static const bool hinted = [] {
    FcBool hinting = FcTrue;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(font_family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
      FcPatternGetBool(match, FC_HINTING, 0, &hinting);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return hinting != FcFalse;
  }();
  return hinted;
}

}  // namespace

void load_font_configuration() {
  FcInit();
  font_hinted();
}

void keep_glyphs_once() {
  if (!qEnvironmentVariableIsSet("QT_NO_FT_CACHE")) qputenv("QT_NO_FT_CACHE", "1");
}

QFont font_of(const ElementSpec& e) {
  QFont f(QString::fromLatin1(font_family));
  f.setPixelSize(e.font_size > 0 ? e.font_size : 12);
  f.setBold((e.flags & bold) != 0);
  f.setStyleStrategy(QFont::PreferAntialias);
  if (!font_hinted()) f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

QFont fitted(QFont f, const QString& line, int width) {
  while (f.pixelSize() > smallest_pixels && QFontMetrics(f).horizontalAdvance(line) > width)
    f.setPixelSize(f.pixelSize() - 1);
  return f;
}

void let_fonts_go() {
  QFont::cleanup();  // this thread's cache: the one painting uses
  malloc_trim(0);
}

bool GlyphValve::check() {
  if (!due(resident_kib())) return false;
  let_fonts_go();
  went(resident_kib());
  return true;
}

void GlyphValve::check_now_and_then() {
  const auto now = std::chrono::steady_clock::now();
  if (now < next_) return;
  next_ = now + every;
  check();
}

GlyphValve& glyph_valve() {
  static GlyphValve valve;
  return valve;
}

void measure_texts(int window) {
  for (int i = 0; i < control_count(window); ++i) {
    ControlRef c{window, i};
    const ControlState* s = drawn(c) ? control_state(c) : nullptr;
    if (!s || s->text.empty()) continue;
    // No more of a long text than its room can show, in lines of the smallest size: a box draws only that.
    const QFont font = font_of(element_spec(c));
    const QRect r = rect_of(c);
    const int room = r.width() * std::max(1, r.height() / smallest_pixels);
    QFontMetrics(font).horizontalAdvance(shown_text(s->text.substr(0, bytes_to_draw(s->text, font, room))));
  }
}

}  // namespace kv::qt
