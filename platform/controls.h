// The window platform every handler is written against: windows built from
// fixed layouts, controls addressed by ControlRef, properties, events that run
// the handlers the layouts name, control copies, lists, grids, menus and the
// notification icon. The model here is the single truth; front ends only
// report a person's actions (see platform/user.h) and show what is here.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/services.h"
#include "platform/text.h"

namespace kv {

using ColorValue = std::int32_t;  // 0x00BBGGRR
inline constexpr ColorValue no_color = -1;
// The colours the layouts and handlers use.
namespace color {
inline constexpr ColorValue black = 0x000000;
inline constexpr ColorValue white = 0xFFFFFF;
inline constexpr ColorValue dark_red = 0x000080;
inline constexpr ColorValue orange = 0x0060C0;
inline constexpr ColorValue olive = 0x008080;
inline constexpr ColorValue blue = 0xFF0000;
inline constexpr ColorValue light_blue = 0xFF9C40;
}  // namespace color

enum class WindowId : int {
  main_window,
  help_window,
  tools_window,
  theme_window,
  rail_detail_window,
  seismic_grade_window,
  aspect_ratio_window,
  size_formula_window,
};
inline constexpr int window_count = 8;

struct ControlRef {
  int window = -1;
  int control = -1;  // -1: the window itself
  bool operator==(const ControlRef&) const = default;
  bool is_window() const { return control < 0; }
};
using WindowRef = ControlRef;

inline WindowRef window_ref(WindowId id) { return {static_cast<int>(id), -1}; }

enum class Kind {
  EditBox,
  Label,
  TransparentLabel,
  PictureBox,
  Button,
  CheckBox,
  RadioBox,
  ComboBox,
  ListBox,
  PageControl,
  Grid,
  Menu,      // a top-level menu; flag `hidden` makes it a pop-up menu
  MenuItem,  // parent is its menu
  Frame,     // placed only: an etched frame, or a rule where it is 2 pixels thin or less
  GroupBox,
  RichText,
  ListView,
  Invisible,  // components without a face (the spreadsheet objects)
};

// Element flags.
enum : unsigned {
  hidden = 1u << 0,
  disabled = 1u << 1,
  read_only = 1u << 2,
  decimal_entry = 1u << 3,
  checked = 1u << 4,
  word_wrap = 1u << 5,
  bold = 1u << 6,
  centred = 1u << 7,  // text centred (labels); window: opened centred on the screen
  right_aligned = 1u << 8,
  no_border = 1u << 9,
  vertical_text = 1u << 10,  // one character per line (the side tabs)
  editable_text = 1u << 11,  // combo box: a text field the user can type into
  tab_stop = 1u << 12,       // label: Tab reaches it and Space or Enter presses it; the mouse gives it no focus
};

// A person's mouse action on a notification icon; a double click gives 1, 2, 1.
using TrayCode = int;
namespace tray_code {
inline constexpr TrayCode left_click = 1;
inline constexpr TrayCode double_click = 2;
inline constexpr TrayCode right_click = 3;  // or the context-menu key
}  // namespace tray_code

// The modifier keys held with a key: key_down's shift state.
namespace held {
inline constexpr int shift = 1, ctrl = 2, alt = 4;
}  // namespace held

struct Event {
  int x = 0, y = 0, shift = 0;  // mouse events; key_down: the `held` keys
  int key = 0;                  // key_down: Windows virtual-key code (platform/keys.h)
  int code = 0;                 // tray_notify: TrayCode
  ControlRef sender = {};       // set by the platform: the control or window the event was raised on
};
using Handler = void (*)(const Event&);

// Adapts a handler with the system's own signature to the platform's.
template <auto F>
void handler(const Event& e) {
  if constexpr (std::is_invocable_v<decltype(F)>) {
    F();
  } else if constexpr (std::is_invocable_v<decltype(F), ControlRef>) {
    F(e.sender);  // one handler serves a table of controls
  } else if constexpr (std::is_invocable_v<decltype(F), int, int, int>) {
    F(e.x, e.y, e.shift);
  } else {
    static_assert(std::is_invocable_v<decltype(F), int, int>);
    F(e.key ? e.key : e.code, e.shift);
  }
}

struct Handlers {
  Handler click = nullptr;
  Handler left_button_down = nullptr;
  Handler left_button_up = nullptr;
  Handler selection_changed = nullptr;
  Handler content_changed = nullptr;
  Handler focus_gained = nullptr;
  Handler key_down = nullptr;
  Handler menu_command = nullptr;
  Handler page_changing = nullptr;
};

struct GridSpec {
  int rows = 0, columns = 0;
  int fixed_rows = 0, fixed_columns = 0;
  int row_height = 24, column_width = 64;
  std::vector<int> column_widths = {};  // overrides column_width where given
  bool editable = false;
};

// How a picture box shows its picture.
namespace picture_mode {
inline constexpr int top_left = 0;
inline constexpr int stretch = 1;
inline constexpr int fit_centred = 2;
}  // namespace picture_mode

struct ElementSpec {
  Kind kind = Kind::Frame;
  const char* name = "";
  const char* parent = nullptr;  // element name; nullptr: the window's client area
  int page = -1;                 // page of a page-control parent
  int left = 0, top = 0, width = 0, height = 0;
  const char* text = "";                // caption or content (GBK)
  std::vector<const char*> items = {};  // list items, page captions, list-view cells
  const char* picture = nullptr;        // built-in resource name
  unsigned flags = 0;
  ColorValue back = no_color;  // background colour
  ColorValue fore = no_color;  // text colour
  int font_size = 0;           // pixels; 0: the default
  int display_mode = 0;        // picture box: a picture_mode
  GridSpec grid = {};
  Handlers on = {};
};

struct WindowHandlers {
  Handler created = nullptr;
  Handler moved = nullptr;
  Handler resized = nullptr;
  Handler tray_notify = nullptr;
};

struct WindowSpec {
  const char* caption = "";
  int left = 50, top = 50, width = 400, height = 300;
  unsigned flags = 0;  // `centred`: placed at the centre of the screen when opened
  bool sizable = false;
  bool minimise_box = true;
  bool maximise_box = false;
  ColorValue back = color::white;
  std::vector<ElementSpec> elements = {};
  WindowHandlers on = {};
  // Where the keys go after a mouse click on a button, check box, radio box or picture box, none of which
  // takes text, once its handlers have left the focus where the click put it. None: the focus stays there.
  ControlRef (*keys_after_click)() = nullptr;
};

// Layouts are registered once, before the program starts. A layout with an element before its
// parent, or whose parents make a cycle, is refused: std::invalid_argument names the element.
void define_window(WindowId id, WindowSpec spec);
const WindowSpec& window_spec(int window);

// A control named in a layout, resolved when used.
struct Ctl {
  WindowId window;
  const char* name;
  operator ControlRef() const;  // NOLINT: stands for its ControlRef
};
#define KV_CONTROL(window, name) \
  constexpr ::kv::Ctl name { ::kv::WindowId::window, #name }

ControlRef find_control(WindowId window, std::string_view name);
std::optional<ControlRef> try_find_control(WindowId window, std::string_view name);

// get_window_placement gives normal, minimised or maximised; centred is only set.
using WindowPlacement = int;
namespace placement {
inline constexpr WindowPlacement normal = 0;
inline constexpr WindowPlacement centred = 1;  // restored and centred on the screen
inline constexpr WindowPlacement minimised = 2;
inline constexpr WindowPlacement maximised = 3;
}  // namespace placement

using ZOrderMode = int;
namespace z_order {
inline constexpr ZOrderMode top = 1;
inline constexpr ZOrderMode bottom = 2;
inline constexpr ZOrderMode topmost = 3;  // always on top
inline constexpr ZOrderMode not_topmost = 4;
}  // namespace z_order

// Any other value aligns left.
using CellAlignment = int;
namespace cell_align {
inline constexpr CellAlignment left = 1;
inline constexpr CellAlignment centre = 2;
inline constexpr CellAlignment right = 3;
}  // namespace cell_align

// Property operations.
int get_left(ControlRef c);
int get_top(ControlRef c);
int get_width(ControlRef c);
int get_height(ControlRef c);
void set_left(ControlRef c, int left);
void set_top(ControlRef c, int top);
void set_width(ControlRef c, int width);
void set_height(ControlRef c, int height);
bool is_visible(ControlRef c);
void set_visible(ControlRef c, bool visible);
bool is_disabled(ControlRef c);
void set_disabled(ControlRef c, bool disabled);
WindowPlacement get_window_placement(WindowRef w);
void set_window_placement(WindowRef w, WindowPlacement placement);
Text get_control_text(ControlRef c);
void set_control_text(ControlRef c, const Text& text);
void move_caret_to_end(ControlRef c);
void set_background_color(ControlRef c, ColorValue color);
void set_background_picture(ControlRef c, const ByteBlock& picture);
void set_text_color(ControlRef c, ColorValue color);
ByteBlock get_control_picture(ControlRef c);
void set_control_picture(ControlRef c, const ByteBlock& picture);
int get_selected_index(ControlRef c);
void set_selected_index(ControlRef c, int index);
bool is_checked(ControlRef c);
void set_checked(ControlRef c, bool checked);
int get_current_page(ControlRef c);
void set_current_page(ControlRef c, int page);

// Commands.
bool open_window(WindowId window, WindowId owner);
void destroy_window(WindowId window);
bool is_loaded(ControlRef c);
inline bool is_loaded(WindowId w) { return is_loaded(window_ref(w)); }
void place_window(WindowRef w, int left, int top);
void set_focus(ControlRef c);
void activate_window(ControlRef c);
void set_z_order(WindowRef w, ZOrderMode mode);
ControlRef copy_control(ControlRef source);
[[noreturn]] void exit_program(int code);
int add_combo_item(ControlRef c, const Text& text, int data = 0);
void clear_combo(ControlRef c);
void set_combo_item_text(ControlRef c, int index, const Text& text);
int add_list_item(ControlRef c, const Text& text, int data = 0);
void clear_list(ControlRef c);
int get_item_count(ControlRef c);
Text get_item_text(ControlRef c, int index);
void show_tray_icon(WindowRef w, const ByteBlock& icon, std::optional<Text> tip = std::nullopt);
void show_tray_menu(WindowRef w, ControlRef menu);
void play_sound(const ByteBlock& wav);
void stop_sound();
void show_message(const Text& text, const Text& caption = "信息：");
bool launch_program(const Text& command_line);
// Puts the text on the desktop clipboard, as a box's Ctrl+C does.
void copy_to_clipboard(const Text& text);

// Grids.
bool set_cell_text(ControlRef grid, int row, int column, const Text& value);
bool set_cell_text(ControlRef grid, int row, int column, double value);
Text get_cell_text(ControlRef grid, int row, int column);
bool align_cells(ControlRef grid, int first_row, int first_column, int last_row, int last_column,
                 CellAlignment alignment);
void insert_row(ControlRef grid, int row);
void clear_grid(ControlRef grid);
int get_row_count(ControlRef grid);
int get_column_count(ControlRef grid);
void set_row_count(ControlRef grid, int rows);
void set_column_count(ControlRef grid, int columns);
void set_default_row_height(ControlRef grid, int pixels);
void set_default_column_width(ControlRef grid, int pixels);
void set_column_width(ControlRef grid, int column, int pixels);
void set_fixed_row_count(ControlRef grid, int n);
void set_fixed_column_count(ControlRef grid, int n);
void set_grid_editable(ControlRef grid, bool editable);

// Spreadsheet automation.
bool excel_start(ControlRef application);
void excel_set_caption(ControlRef application, const Text& caption);
void excel_set_visible(ControlRef application, bool visible);
void excel_new_workbook(ControlRef workbook, ControlRef application);
void excel_set_sheet(ControlRef workbook, int sheet);
void excel_select_range(ControlRef workbook, const Text& from, const Text& to);
void excel_set_value(ControlRef workbook, const Text& value);
void excel_release_workbook(ControlRef workbook);
void excel_release(ControlRef application);

}  // namespace kv
