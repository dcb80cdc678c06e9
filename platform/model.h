// The state behind platform/controls.h, read by the front ends to draw and by
// tests to look inside. Only the platform writes it.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/controls.h"

namespace kv {

// A line of text as the front end's fonts lay it out (see set_text_measure in platform/geometry.h).
class TextLayout {
 public:
  virtual ~TextLayout() = default;
  // Pixels from the line's start to the character that holds the byte, or to the end after the last.
  virtual int x_of(int byte) const = 0;
  // The character boundary nearest to x, the first of equally near ones.
  virtual int nearest(int x) const = 0;
};

// A text's last measure, kept with its control and gone with it; a copied text is measured anew.
struct MeasureSlot {
  std::unique_ptr<TextLayout> layout;
  MeasureSlot() = default;
  MeasureSlot(const MeasureSlot&) {}
  MeasureSlot(MeasureSlot&&) = default;
  MeasureSlot& operator=(const MeasureSlot&) {
    layout.reset();
    return *this;
  }
  MeasureSlot& operator=(MeasureSlot&&) = default;
  ~MeasureSlot() = default;
};

// A text a person edits in place, with its caret, selection and undo record: an edit box's (rich
// text boxes select in it too) and a grid cell's while it is edited.
struct EditableText {
  Text text;
  int caret = 0;             // byte offset
  int selection = 0;         // bytes selected before the caret (caret - selection .. caret)
  bool caret_left = false;   // a selection extended leftward: the caret shows at its start
  Text undo_text;            // the text Ctrl+Z brings back
  int undo_caret = -1;       // -1: nothing to undo
  bool undo_typing = false;  // the undo record began with typing, which further typing joins
  bool undone = false;       // the undo record holds what an undo took away: Ctrl+Y gives it back
  // A left-aligned line's pixels out of view on its left: it scrolls only as far as the caret
  // leaving the view needs, so that a press into a scrolled text does not move it under the pointer.
  int scrolled = 0;
  mutable MeasureSlot measured;  // a cache, which readers fill
};

// A rectangle of a grid's cells, its corners included; empty when top is -1.
struct CellRange {
  int top = -1, left = -1, bottom = -1, right = -1;
  bool empty() const { return top < 0; }
  bool single() const { return top == bottom && left == right; }
  bool contains(int r, int c) const { return !empty() && r >= top && r <= bottom && c >= left && c <= right; }
};

struct GridState {
  int rows = 0, columns = 0;
  int fixed_rows = 0, fixed_columns = 0;
  int row_height = 24, column_width = 64;
  std::vector<int> column_widths;  // per column
  bool editable = false;
  std::vector<Text> cells;  // row-major
  std::vector<int> alignment;
  int first_visible_row = 0;     // rows and columns counted from the first one below or
  int first_visible_column = 0;  // right of the fixed ones, which always stay in view
  // The cell a person made current (-1: none) and the edit typed into it.
  int current_row = -1, current_column = -1;
  bool editing = false;
  EditableText edit;
  // Left, Right, Home and End move the edit's caret; in an edit begun by typing they move to another cell.
  bool caret_keys = false;
  // The selected range: from the anchor to the far corner (Shift and the pointer move it), the
  // current cell inside it; -1: the current cell alone.
  int anchor_row = -1, anchor_column = -1, far_row = -1, far_column = -1;
  // A person's changes to cells, newest last, each cell with what it held before and what the change
  // left; Ctrl+Z takes one back, and what it took back waits for Ctrl+Y until the next change. Both
  // act only on cells that still hold what they expect and still take typing: code may have written
  // them since. The oldest go first beyond so many changes or bytes.
  struct CellChange {
    int row = 0, column = 0;
    Text before, after;
  };
  using Change = std::vector<CellChange>;
  std::vector<Change> undo, redo;
  static constexpr std::size_t kept_changes = 100;
  static constexpr std::size_t kept_change_bytes = std::size_t{16} << 20;

  // The cell is one of the grid's, headers included.
  bool has(int r, int c) const { return r >= 0 && c >= 0 && r < rows && c < columns; }
  // A person may type into the cell: the grid allows editing and the cell is no header.
  bool takes_typing(int r, int c) const { return editable && has(r, c) && r >= fixed_rows && c >= fixed_columns; }
  Text& cell(int r, int c) { return cells[static_cast<size_t>(r) * columns + c]; }
  const Text& cell(int r, int c) const { return cells[static_cast<size_t>(r) * columns + c]; }
  int width_of(int c) const {
    return c < static_cast<int>(column_widths.size()) ? column_widths[static_cast<size_t>(c)] : column_width;
  }
  void resize(int new_rows, int new_columns);
  // The selected cells: the range, or the current cell alone; empty while no cell is current.
  CellRange selected() const;
  void drop_range() { anchor_row = anchor_column = far_row = far_column = -1; }
};

struct ControlState : EditableText {
  int source = -1;  // the layout element whose kind, handlers and defaults it has
  int parent = -1;  // control index, -1: the window
  int page = -1;
  bool is_copy = false;
  int left = 0, top = 0, width = 0, height = 0;
  bool visible = true;
  bool disabled = false;
  std::vector<Text> items;
  int current = -1;  // combo and list boxes: current item; page control: page
  bool checked = false;
  ByteBlock picture;       // picture box picture, button face
  ByteBlock back_picture;  // label background picture
  ColorValue back = no_color;
  ColorValue fore = no_color;
  int first_visible_item = 0;  // rich text: first line in view
  bool dropped = false;        // combo box: its drop-down list is open
  int highlight = -1;          // combo box: the item marked in the open list
  GridState grid;
};

struct TrayState {
  bool shown = false;
  ByteBlock icon;
  std::optional<Text> tip;
};

struct PopupMenu {
  ControlRef menu;
  int right = 0, top = 0;  // screen position of the menu's top-right corner
};

struct WindowState {
  bool loaded = false;
  bool visible = false;
  int left = 50, top = 50, width = 0, height = 0;
  WindowPlacement placement = placement::normal;  // never centred: that is only ever set
  int normal_left = 0, normal_top = 0, normal_width = 0, normal_height = 0;
  bool topmost = false;
  int owner = -1;
  bool away_with_owner = false;        // hidden because its owner was minimised: shown again when that comes back
  std::uint64_t z = 0;                 // larger is nearer the top among windows of the same band
  std::vector<ControlState> controls;  // layout elements, then copies
  std::vector<ControlState> kept;      // the layout, with what was written while unloaded
  bool pictures_due = false;           // the layout's pictures are copied in on first use
  int kept_left = 50, kept_top = 50, kept_width = 0, kept_height = 0;
  bool kept_visible = true;
  TrayState tray;
  std::uint64_t revision = 0;
  int focus = -1;  // the control that last held the focus here, given back when the window is active again
};

// Ends the program at once; the front end that started the action catches it.
struct ProgramExit {
  int code = 0;
};

// A point in a window's client area.
struct Point {
  int x = 0, y = 0;
};

// What an input method composes at the caret of a control that takes free text (edit_box.h:
// takes_free_text), until it commits it: shown there, never written into the text before then.
struct Composition {
  ControlRef box;             // the focus it was begun in
  int row = -1, column = -1;  // a grid's current cell then
  Text text;                  // not empty
  int cursor = 0;             // the method's cursor in the text, in bytes
};

// Which way a scroll bar lies: rows and lines scroll vertically, a grid's columns horizontally.
enum class Orientation { vertical, horizontal };

struct Model {
  std::array<WindowSpec, window_count> specs;
  std::array<std::unordered_map<std::string, int>, window_count> names;
  std::array<bool, window_count> defined{};
  std::array<WindowState, window_count> windows;
  Services services;
  ControlRef focus;
  int active_window = -1;
  int screen_width = 1920, screen_height = 1080;
  std::optional<PopupMenu> popup;
  std::function<void()> exit_cleanup;
  bool started = false;
  bool ended = false;
  int exit_code = 0;
  std::uint64_t z_counter = 0;
  std::uint64_t revision = 0;
  std::uint64_t carets_kept_at = 0;  // the revision at which edited lines were last scrolled to their carets
};

// What a person's pointer and keys are in the middle of: it lasts from one action to the next and
// belongs to no window, so it is kept apart from the windows' state and starts afresh with it.
struct Interaction {
  int cursor_x = 0, cursor_y = 0;  // on the screen
  // The press in progress: its control and whether its face was rebuilt.
  std::optional<ControlRef> pressed;
  bool pressed_rebuilt = false;
  // The focus as the press found it in the pressed control's window, before any handler ran.
  ControlRef focus_at_press;
  // Space or Enter on the focused control is clicking it: the focus stays there.
  bool clicking_by_key = false;
  // The edit box whose right-click menu is open, and where it opens in that box's window's client
  // area: at the pointer's press, or below the caret for the menu key.
  std::optional<ControlRef> edit_menu;
  Point edit_menu_at;
  std::optional<Composition> composition;
  // The wheel's turn not yet a whole row, in rows times wheel_notch (user.h).
  int wheel_rest = 0;
  // A press at a point (user::press_at) while its button stays down: the scroll bar thumb it took
  // hold of, `grab` pixels from the thumb's top (left); the byte where it put a caret, from which a
  // drag selects; whether it was a whole click of its own, which its release leaves alone.
  struct ThumbHold {
    ControlRef control;
    Orientation orientation = Orientation::vertical;
    int grab = 0;
  };
  std::optional<ThumbHold> thumb_held;
  // A grid column's header divider held: the column, its width and the pointer's x at the press.
  struct ColumnHold {
    ControlRef control;
    int column = 0, width = 0, x = 0;
  };
  std::optional<ColumnHold> column_held;
  std::optional<int> selecting_from;
  // The grid whose cell the press was on: a drag from there stretches its range of cells.
  std::optional<ControlRef> selecting_cells;
  bool press_was_click = false;
  // Actions under way, one inside another (Space clicking a button), and the messages that wait for the
  // outermost to end (show_message_after_input).
  int actions_under_way = 0;
  std::vector<std::pair<Text, Text>> messages_after_action;
};

Model& model();
Interaction& interaction();
// A fresh model with no windows loaded, and no interaction under way; layouts stay defined. Tests
// and the runner call it before each program start.
void reset_model(Services services = {});
// Program state kept outside the model resets with it: `reset` runs on every reset_model and
// install_model from now on.
void on_model_reset(std::function<void()> reset);
// Reads a window's layout pictures from the program now, not when the window first needs them.
void read_layout_pictures(WindowId window);

// The program's start built apart from the program's model, so that another thread can build it
// while the main thread starts the front end: a model of these layouts as define_window and
// reset_model would make it, and a window's layout pictures read into it (through the loader
// already set). Neither writes anything of the program's.
using Layouts = std::vector<std::pair<WindowId, WindowSpec>>;
Model new_model(Layouts layouts, Services services);
void read_layout_pictures(Model& m, WindowId window);
// Makes `m` the program's model, with no interaction under way, as reset_model does; on the thread
// that runs the program.
void install_model(Model m);

namespace detail {
// A layout or a name that the program's own code got wrong: said on stderr, and the program ends.
[[noreturn]] void misuse(const char* what, std::string_view name = {});
// A control as its layout entry `index` makes it, under the control `parent`, its pictures not read.
ControlState from_spec(const ElementSpec& e, int index, int parent);
// The layout's pictures read into controls made from it.
void load_picture(const WindowSpec& spec, ControlState& s);
void load_pictures(const WindowSpec& spec, std::vector<ControlState>& controls);
}  // namespace detail

// Read access for front ends.
const ControlState* control_state(ControlRef c);
const WindowState& window_state(int window);
const ElementSpec& element_spec(ControlRef c);  // the source's layout entry
Kind kind_of(ControlRef c);
bool is_shown(ControlRef c);    // its flag, its parents, its page and its window
bool is_enabled(ControlRef c);  // neither it nor a parent disabled
// Rectangle in the window's client area, parents' offsets applied.
struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};
Rect client_rect(ControlRef c);
int control_count(int window);
// What of a grid is in view, from its size, rows and column widths alone, so that the front ends
// agree on it: a scroll bar shows where the rows or the columns overflow the grid, and the first
// row and column in view stay within what can scroll.
inline constexpr int grid_scroll_bar_width = 16;
struct GridView {
  int width = 0, height = 0;  // the cells' room, inside the frame and the scroll bars
  bool vertical_bar = false, horizontal_bar = false;
  int rows_in_view = 1;     // whole rows below the fixed ones
  int columns_in_view = 1;  // whole columns right of the fixed ones, from the first in view
  int first_row = 0, last_first_row = 0;
  int first_column = 0, last_first_column = 0;
};
GridView grid_view(ControlRef grid);
// The composition an input method holds at the focus; none once the focus, or a grid's current cell,
// moved from where it was begun.
const Composition* composition_at_focus();
// Whether a cell, headers included, is wholly in view.
bool grid_cell_in_view(ControlRef grid, int row, int column);
// Controls whose source is `source`, copies only, in creation order.
std::vector<ControlRef> copies_of(ControlRef source);

// For a person's actions (platform/user.cpp): the state they change, the
// events they raise and the repaint mark they leave.
ControlState* mutable_control_state(ControlRef c);
WindowState& mutable_window_state(int window);
// Runs the handler that the control's layout entry (a copy's source's) names,
// with the control as the event's sender, unless the control is not loaded or
// takes no input.
void raise_event(ControlRef c, Handler Handlers::*which, Event e = {});
void raise_window_event(int window, Handler WindowHandlers::*which, Event e = {});
// Makes the window active and gives the focus back to the control that last
// held it there (the window itself when none did).
void switch_active_window(int window);
// Marks the window changed, so the front ends paint it again.
void mark_changed(int window);
// show_message once what a person typed before now has reached the model: keys typed while a read of
// another program held the window up may still be on their way, and a box shown before them would take
// them. Handed to the message service (MessageService::show_after_input) as the action under way ends.
void show_message_after_input(const Text& text, const Text& caption = "信息：");

// Layout pictures are built-in resources named in the layouts.
void set_resource_loader(std::function<ByteBlock(const char*)> loader);

// Start and end of the program.
void set_exit_cleanup(std::function<void()> cleanup);
bool open_window(WindowId window);  // without owner: main_window at start-up
bool program_running();
// Runs the message loop's ending rule after each action: no window loaded means exit 0.
void end_if_no_window();
void finish_program(int code);

}  // namespace kv
