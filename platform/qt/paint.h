// Draws the model's windows with QPainter, where platform/geometry.h puts their parts, and finds
// where a point falls in their texts, which only the fonts tell. The live windows and the snapshots
// share this code, so what a test sees in a PNG is what a person sees on the screen.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/geometry.h"
#include "platform/model.h"
#include "platform/user.h"

namespace kv::qt {

inline constexpr int tab_row_height = kv::tab_row_height;
inline constexpr int menu_bar_height = 20;
inline constexpr int scroll_bar_width = kv::scroll_bar_width;

QString from_gbk(const Text& gbk);
Text to_gbk(const QString& text);
// A model text as a person reads it on the screen.
QString shown_text(const Text& gbk);
QColor color_of(ColorValue value);
QFont font_of(const ElementSpec& e);
// Reads the desktop's font configuration, which the first text drawn needs; thread-safe, so it
// can be done on another thread before Qt asks for it.
void load_font_configuration();
// Before Qt starts: a glyph is kept once, in the painter's cache, and not a second time by its font
// as FreeType loaded it, where a text of thousands of different characters would leave it for good.
void keep_glyphs_once();
// The decoded picture, or what of it the view shows; the QImage and its copies share it.
QImage image_of(const ByteBlock& bytes, PictureView view = {});

QRect rect_of(ControlRef c);  // in the window's client area
inline QRect to_qrect(const Rect& r) { return QRect(r.left, r.top, r.width, r.height); }
inline Point to_point(QPoint p) { return {p.x(), p.y()}; }
// The model's composition at the focus in Qt's terms (its text, its cursor in QChars); with none, the
// place where one would begin, with no text.
struct ShownComposition {
  ControlRef box;             // the focus it is composed in
  int row = -1, column = -1;  // a grid's current cell
  QString text;
  int cursor = 0;  // the input method's cursor in the text, in QChars
};
ShownComposition shown_composition();
// Draws the window, with the model's composition at the caret of its box while that box is the focus.
void paint_window(QPainter& p, int window);
// The caret of a box that takes free text, after what is composed at it, in its window's client
// area; none where no caret shows (a grid's current cell scrolled out of view).
std::optional<QRect> caret_rect(const ShownComposition& at);
// The font that text typed at the box's caret is drawn in.
QFont font_at_caret(ControlRef box);
// A combo box's open list where platform/geometry.h puts it, in its window's client coordinates.
void paint_dropdown(QPainter& p, ControlRef combo);
// Decodes the pictures the shown windows' first paint will ask for, on a thread of its own while
// the windows are mapped; painting waits for it. The front end holds the one there is, which waits
// for its thread when it goes; where no thread can be made, the pictures are decoded at once.
class DecodingAhead {
 public:
  DecodingAhead();
  ~DecodingAhead();
  DecodingAhead(const DecodingAhead&) = delete;
  DecodingAhead& operator=(const DecodingAhead&) = delete;

  struct State;

 private:
  std::unique_ptr<State> state_;
};
// Through the front end's DecodingAhead; without one, the first paint decodes its pictures itself.
void decode_shown_pictures();
void await_decoded_pictures();

// What lies under a point, as platform/geometry.h finds it, in Qt's terms.
ControlRef control_at(int window, QPoint point);
// Tabs of a page control in client coordinates, one per page: their widths are the font's.
std::vector<QRect> tab_rects(ControlRef pages);
// How Qt's fonts lay out a control's line of text, which the front end hands to the model.
const TextMeasure& font_measure();
// Qt keeps every glyph it drew, in a texture for each font engine, and keeps the engines while their
// fonts live: texts of thousands of different characters leave megabytes behind in each size they were
// drawn in. Asked now and then, the valve lets Qt's fonts go when the resident memory stands more than
// `grown_kib` above its lowest since they last went: Qt's font cache is emptied (each font finds its
// engine again when next drawn, and draws the same) and the heap's free pages go back to the system.
class GlyphValve {
 public:
  static constexpr long grown_kib = 4 * 1024;
  static constexpr std::chrono::seconds every{10};
  // Whether the fonts are to go, `kib` being resident now.
  // A reading of 0 is none (Linux did not say): never the lowest, or the fonts would go at every check.
  bool due(long kib) {
    if (kib <= 0) return false;
    low_ = std::min(low_, kib);
    return kib > low_ + grown_kib;
  }
  // They went, and `kib` stayed resident: the lowest from now on.
  void went(long kib) { low_ = kib > 0 ? kib : std::numeric_limits<long>::max(); }
  // Lets them go when due; whether they went. Only between paints.
  bool check();
  // The same at most once `every`: the front end asks after each change it shows.
  void check_now_and_then();

 private:
  long low_ = std::numeric_limits<long>::max();
  std::chrono::steady_clock::time_point next_{};
};
// The process's one: front ends come and go with the program's starts, Qt's fonts stay.
GlyphValve& glyph_valve();
// What the valve does when due.
void let_fonts_go();

// Menus of a window shown on its menu bar (Menu elements without `hidden`).
std::vector<ControlRef> menu_bar_menus(int window);
std::vector<ControlRef> menu_items(ControlRef menu);

}  // namespace kv::qt
