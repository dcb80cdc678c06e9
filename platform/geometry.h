// Where the parts of lists, grids and rich text boxes lie and what is under a point, from the
// model's sizes alone. The Qt front end draws by these numbers and finds what a press reaches by
// them, as the headless runner does, so the picture and the hit-test cannot disagree.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/model.h"
#include "platform/rich_text.h"

namespace kv {

inline constexpr int scroll_bar_width = grid_scroll_bar_width;
inline constexpr int list_item_height = 16;
inline constexpr int dropdown_rows = 12;   // a combo box's open list shows at most these
inline constexpr int tab_row_height = 22;  // page children are placed from the control's corner, below this row

// A rectangle without width or height holds no point.
bool contains(const Rect& r, Point p);
Rect intersection(const Rect& a, const Rect& b);

// How the front end's fonts lay out a control's line of text in `room` pixels (a centred line or a
// rich text line that would not fit is drawn smaller): into `slot`, which holds the line's last
// measure and is measured anew only when the text, its font or the room changed.
using TextMeasure = std::function<const TextLayout&(ControlRef c, const Text& line, int room, MeasureSlot& slot)>;
// The front end hands its measure over once, and every width the model needs comes from it (tabs,
// fitted columns, edited lines); without one (empty), characters are as wide as the model estimates
// them (detail::estimated_char_width). A painter may pass its own fonts' measure to the readers below.
void set_text_measure(TextMeasure measure);
const TextMeasure& text_measure();
// A text's width on one line in the control's font.
int text_width(ControlRef c, const Text& text, const TextMeasure& measure = text_measure());

// Tabs of a page control, one per page, each as wide as its caption measures with room around it;
// and the tab a press at the point reaches, a little beyond its edges too, or -1.
std::vector<Rect> tab_rects(ControlRef pages, const TextMeasure& measure = text_measure());
int tab_at(ControlRef pages, Point p, const TextMeasure& measure = text_measure());

// The control's rectangle cut by its parents'.
Rect clip_rect(ControlRef c);
// The window's controls from the bottom up, as they are drawn: in layout order (copies after), but
// a group box's frame lies beneath every other control on its parent. A transparent label keeps its
// place in that order: over the boxes laid out before it, where its layout puts a hint to be read.
std::vector<int> drawing_order(int window);
// The control that takes a press at the point: the topmost shown, enabled one (frames and group
// boxes only decorate, a press goes through them); the window itself where there is none.
ControlRef control_at(int window, Point p);

// How far a list box, grid or rich text box scrolls one way: the first row (line, column) in view,
// the last that can be first, how many a scroll bar's thumb stands for and how many a page moves.
struct ScrollRange {
  int first = 0, last_first = 0, shown = 1, page = 1;
};
std::optional<ScrollRange> scroll_range(ControlRef c, Orientation o);

// A scroll bar's parts, from its up (left) arrow to its down (right) one.
enum class ScrollPart { none, back_arrow, back_page, thumb, forward_page, forward_arrow };
struct ScrollBar {
  Rect bar, thumb, back_arrow, forward_arrow;
  int shown = 0, total = 0;  // rows (lines, columns) the thumb stands for, and of the track
  Orientation orientation = Orientation::vertical;
};
// A list box's bar while its items overflow it, a rich text box's always, a grid's each way its
// rows or columns overflow it; none for other controls.
std::optional<ScrollBar> scroll_bar(ControlRef c, Orientation o = Orientation::vertical);
// The same from the range scroll_range gave, for a caller that has it: a rich text box's lines are
// not broken again.
std::optional<ScrollBar> scroll_bar(ControlRef c, Orientation o, const ScrollRange& range);
ScrollPart scroll_part_at(const ScrollBar& bar, Point p);
// The first row (column) in view when the thumb's top (left) stands at `thumb_start`, the thumb
// kept on its track.
int first_visible_for_thumb(const ScrollBar& bar, int thumb_start);

// Where a list box draws its items, beside its scroll bar.
Rect list_items_rect(ControlRef list);
std::optional<int> list_item_at(ControlRef list, Point p);

// A combo box's open list: right below the box and as wide, a row an item up to dropdown_rows, a
// scroll bar where there are more (scroll_bar and scroll_range give it while the list is open). In
// the window's client coordinates, though it may reach past the window's edge.
bool is_dropped(ControlRef c);
// The combo box whose list is open: the focused one, if it is.
std::optional<ControlRef> dropped_combo();
Rect dropdown_rect(ControlRef combo);
Rect dropdown_items_rect(ControlRef combo);
std::optional<int> dropdown_item_at(ControlRef combo, Point p);

struct Cell {
  int row = 0, column = 0;
  bool operator==(const Cell&) const = default;
};
// The room for a grid's cells, inside its frame and scroll bars.
Rect grid_cells_rect(ControlRef grid);
// The columns as drawn from the left: the fixed ones, then the others from the first in view.
std::vector<int> grid_columns_from_left(ControlRef grid);
// Where a cell is drawn, headers included; none for one scrolled out of view.
std::optional<Rect> cell_rect(ControlRef grid, int row, int column);
std::optional<Cell> cell_at(ControlRef grid, Point p);
// The point falls in the cell being edited.
bool in_cell_edit(ControlRef grid, Point p);

// A column's width as a person sets it by its header divider, never narrower than this.
inline constexpr int min_column_width = 8;
inline constexpr int max_column_width = 4000;
// Room a fitted column leaves beside its widest text.
inline constexpr int fitted_column_margin = 6;
// The column whose right divider lies within 3 px of the point in the header rows, the nearest
// (the right one of two at one place, so that a column dragged to nothing can be pulled open again).
std::optional<int> column_divider_at(ControlRef grid, Point p);

// An edit box's line of text, or a grid's cell edit: the room inside its frame (or cell), where the
// text starts, scrolled sideways as the text's state says (kept so by keep_carets_in_view), and its
// measure. None for other controls and a grid editing no cell in view. Only reads the model.
struct EditLine {
  Rect inner;
  int x0 = 0;
  const TextLayout* layout = nullptr;
};
std::optional<EditLine> edit_line(ControlRef c, const TextMeasure& measure = text_measure());
// The room of a grid's current cell for its edit line, whether or not it is edited; none for a cell
// out of view.
std::optional<Rect> cell_edit_rect(ControlRef grid);
// How far right of its cell's edge a cell's text stands, shown or edited: it stays put as an edit begins.
inline constexpr int cell_text_inset = 2;
// The byte nearest the point in an edit box's line, a grid's cell edit or a rich text box's lines.
int text_byte_at(ControlRef c, Point p, const TextMeasure& measure = text_measure());
// Where the caret of an edit box or a grid's cell edit stands, one pixel wide, the line's height.
std::optional<Rect> caret_rect(ControlRef c);
// Scrolls each left-aligned edited line of the windows changed since the last call sideways only
// as far as keeps its caret in view, by the handed-over measure; a line that moves marks its window
// changed. Run at the end of every action, so that the scroll follows the text, the caret and the
// room, and never whether or when the windows were painted.
void keep_carets_in_view();

// Where a rich text box draws its lines, beside its scroll bar.
Rect rich_text_lines_rect(ControlRef rich);
// The line shown at height y, kept within the text's lines.
detail::TextLine rich_text_line_at(ControlRef rich, int y);

// What a press at a point of a window reaches: the control, and on it a scroll bar's part, a list
// box's item or a grid's cell.
struct PointerTarget {
  ControlRef control;  // the window itself where no control takes the press
  ScrollPart part = ScrollPart::none;
  Orientation orientation = Orientation::vertical;  // of the bar whose part it is
  std::optional<int> item;
  std::optional<Cell> cell;
  std::optional<int> divider;  // a grid column whose width a drag from here sets
};
PointerTarget pointer_target(int window, Point p);

// The pointer's shape over a point: the resize arrows over a column divider and while one is dragged.
enum class PointerShape { arrow, column_resize };
PointerShape pointer_shape(int window, Point p);

}  // namespace kv
