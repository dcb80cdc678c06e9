// What the tests ask of the painted windows and the program never does: where a point falls among a
// control's parts in Qt's terms, and a control painted alone.
#pragma once

#include <QPainter>
#include <QPoint>
#include <QRect>
#include <optional>
#include <utility>

#include "platform/qt/paint.h"

namespace kv::qt {

// One control alone, as paint_window draws it in its place (inside its parents).
void paint_control(QPainter& p, ControlRef c);
// The tab under the point, as a press finds it; -1 when none.
int tab_at(ControlRef pages, QPoint point);
// Byte offset in an edit box's text nearest to x (client coordinates); for a grid, in its cell edit.
int caret_at(ControlRef edit_or_grid, int x);
// List box item under the point, -1 when none (its scroll bar holds none).
int list_hit(ControlRef list, QPoint point);
// Row and column of the grid cell under the point, header cells included.
std::optional<std::pair<int, int>> cell_at(ControlRef grid, QPoint point);
// The vertical scroll bar of a list box or grid whose rows overflow it, and of a rich text box.
struct ScrollBar {
  QRect bar, thumb;  // client coordinates
};
std::optional<ScrollBar> scroll_bar_of(ControlRef list_or_grid);
// The horizontal scroll bar of a grid whose columns overflow it.
std::optional<ScrollBar> horizontal_bar_of(ControlRef grid);

}  // namespace kv::qt
