// What the files that paint share among themselves: paint.cpp draws, fonts.cpp gives the fonts,
// geometry.cpp says where parts and characters stand, picture_painting.cpp holds the pictures.
// Callers include platform/qt/paint.h.
#pragma once

#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "platform/qt/paint.h"
#include "platform/qt/ruler.h"

namespace kv::qt {

inline const ControlState& st(ControlRef c) { return *control_state(c); }
inline const ElementSpec& spec(ControlRef c) { return element_spec(c); }

// Our CJK font runs wider than the layouts' fonts: a line that would lose its
// end ("mm" in a 16-pixel label, "HB" in an 18-pixel box) is drawn a little smaller, down to
// smallest_pixels.
inline constexpr int smallest_pixels = 9;
QFont fitted(QFont f, const QString& line, int width);
// Loads the fonts, and the glyphs' measures, that painting the window's texts asks for.
void measure_texts(int window);

// A line of text measured as it is drawn, kept with its control (the model's MeasureSlot); measured
// again only when its text, font or room changes, not for each paint, press or key.
struct MeasuredLine : TextLayout {
  int x_of(int byte) const override { return ruler.pixel(byte); }
  int nearest(int x) const override { return ruler.nearest(x); }

  QString font_key;  // of the control's font; no QFont is kept, as the model may outlive Qt
  int room = -1;
  bool fit = false;  // a centred text (a rich text line) that would not fit is drawn smaller, as captions are
  int pixels = 0;    // the size it is drawn in
  Ruler ruler;
};

// Where an edit box's line, or a grid's cell edit, is drawn and in which font (kv::edit_line).
struct EditLine {
  QRect inner;
  int x0;
  const MeasuredLine& text;
  QFont fitted;
};
std::optional<EditLine> painted_line(ControlRef edit_or_grid);

// An edited line with text composed at its caret: the composition stands in place of the selection
// and the text after it moves right to make room; the whole line moves left as far as keeps the
// composition's end, or at least its cursor, in view.
struct ComposedLine {
  int shift = 0;   // added to every x of the line
  int start = 0;   // where the composition begins, the shift included
  int width = 0;   // of the composition
  int cursor = 0;  // where the input method's cursor stands, the shift included
  int after = 0;   // how far the text after the selection moves beyond the shift
};
ComposedLine composed_line(const EditableText& s, const EditLine& line, const ShownComposition& composing);
// The line typing at the box's caret goes into: an edit box's, a grid's cell edit, or before typing
// has begun the edit, the empty line of the grid's current cell.
std::optional<EditLine> line_at_caret(ControlRef box);
// The text of a cell whose edit typing has not begun.
const EditableText& no_text();
// Where a combo box draws the text of its field.
QRect combo_text_rect(ControlRef combo);

// What paint_window draws; the pictures decoded and the texts measured ahead of it follow it.
bool drawn(ControlRef c);
// One control in its place, clipped to its parents, with the composition drawn in it if any.
void in_place(QPainter& p, ControlRef c, const ShownComposition* composing);

// Draws the picture for its place; the paint under way holds it (PicturesDrawn).
void draw_picture(QPainter& p, QRect r, const ByteBlock& bytes, int mode);
// Whether pictures are still being decoded ahead of the first paint.
bool decoding_pictures_ahead();
// Lets go of the pictures of windows hidden or closed.
void let_go_of_hidden_windows();
// The pictures a window's paint draws, noted while it lasts: then they are what the window holds,
// in place of what its last paint drew, and what was decoded ahead for it is let go.
class PicturesDrawn {
 public:
  explicit PicturesDrawn(int window);
  ~PicturesDrawn();
  PicturesDrawn(const PicturesDrawn&) = delete;
  PicturesDrawn& operator=(const PicturesDrawn&) = delete;

 private:
  int window_;
  std::vector<std::shared_ptr<const Image>> drawn_;
};

}  // namespace kv::qt
