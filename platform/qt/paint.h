// Draws the model's windows with QPainter and finds what lies under a point.
// The live windows and the snapshots share this code, so what a test sees in
// a PNG is what a person sees on the screen.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "platform/model.h"

namespace kv::qt {

inline constexpr int tab_row_height = 22;  // page children are placed from the control's corner, below this row
inline constexpr int menu_bar_height = 20;
inline constexpr int list_item_height = 16;
inline constexpr int scroll_bar_width = 16;

QString from_gbk(const Text& gbk);
Text to_gbk(const QString& text);
// The byte offsets where the GBK text's characters start, and its end.
std::vector<int> char_starts(const Text& gbk);
// A model text as a person reads it on the screen.
QString shown_text(const Text& gbk);
QColor color_of(ColorValue value);
QFont font_of(const ElementSpec& e);
// Reads the desktop's font configuration, which the first text drawn needs; thread-safe, so it
// can be done on another thread before Qt asks for it.
void load_font_configuration();
// The decoded picture, or what of it the view shows; the QImage and its copies share it.
QImage image_of(const ByteBlock& bytes, PictureView view = {});

QRect rect_of(ControlRef c);  // in the window's client area
void paint_window(QPainter& p, int window);
// Decodes pictures on a thread of its own, ahead of their first paint, while
// the windows are mapped; painting waits for every batch asked for.
struct ShownPicture {
  ByteBlock bytes;
  PictureView view;
};
void decode_ahead(std::vector<ShownPicture> pictures);
// The pictures the shown windows' first paint will ask for.
void decode_shown_pictures();
void await_decoded_pictures();

// The control that takes a press at `point`: the topmost shown, enabled one.
ControlRef control_at(int window, QPoint point);
// Tabs of a page control in client coordinates, one per page.
std::vector<QRect> tab_rects(ControlRef pages);
int tab_at(ControlRef pages, QPoint point);
// Byte offset in an edit box's text nearest to x (client coordinates); for a grid, in its cell edit.
int caret_at(ControlRef edit_or_grid, int x);
// Byte offset in a rich text box's text nearest to the point.
int rich_text_caret_at(ControlRef rich, QPoint point);
// List box item under the point, -1 when none; scroll bar hits give -2 (up) or -3 (down).
int list_hit(ControlRef list, QPoint point);
int visible_list_items(ControlRef list);
// Row and column of the grid cell under the point, header cells included.
std::optional<std::pair<int, int>> cell_at(ControlRef grid, QPoint point);
// Where a cell is drawn, in client coordinates; none for a cell scrolled out of view.
std::optional<QRect> cell_rect(ControlRef grid, int row, int column);
// The vertical scroll bar of a list box or grid whose rows overflow it, and of a rich text box.
struct ScrollBar {
  QRect bar, thumb;          // client coordinates
  int shown = 0, total = 0;  // rows (columns) in view, rows (columns) that scroll
  bool horizontal = false;
};
std::optional<ScrollBar> scroll_bar_of(ControlRef list_or_grid);
// The horizontal scroll bar of a grid whose columns overflow it.
std::optional<ScrollBar> horizontal_bar_of(ControlRef grid);
// The first row (column) in view when the thumb's top (left) stands there, the thumb kept on its track.
int first_visible_for_thumb(const ScrollBar& bar, int thumb_top);
// Menus of a window shown on its menu bar (Menu elements without `hidden`).
std::vector<ControlRef> menu_bar_menus(int window);
std::vector<ControlRef> menu_items(ControlRef menu);

}  // namespace kv::qt
