/*
 * Keeps one program-wide Model and Interaction as function-local statics and implements the read
 * and write calls on windows and controls over them. Every access goes through win() and state(),
 * which turn out-of-range references into a throwaway window or a null control instead of failing.
 * A closed window's controls are read and written in its layout list `kept`; open_window copies
 * that list into the live `controls`, and destroy drops the live list, so live changes last only
 * while the window is open. Each write calls mark_changed to raise the model's revision, and
 * events reach the handlers named in the specs only for live, enabled controls.
 */
#include "platform/model.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/grids.h"
#include "platform/lists.h"

namespace kv {

namespace {

// Built on first use; install_model replaces it wholesale.
Model& the_model() {
  static Model m;
  return m;
}

Interaction& the_interaction() {
  static Interaction i;
  return i;
}

// Outside the model: they stay registered across resets.
std::vector<std::function<void()>>& reset_hooks() {
  // Kept in their own static so that install_model's replacement of the model leaves the
  // registrations in place.
  static std::vector<std::function<void()>> hooks;
  return hooks;
}

// A reference that names no window (a copy not made yet) reads as an unloaded
// window and takes writes without effect.
WindowState& win(int w) {
  if (w < 0 || w >= window_count) {
    static WindowState nowhere;
    nowhere = WindowState{};
    nowhere.kept_visible = false;
    return nowhere;
  }
  return the_model().windows[static_cast<size_t>(w)];
}

// The live control while its window is loaded, else its layout entry.
ControlState* state(ControlRef c) {
  // A negative control index is the window itself and yields null, as does an index past the list.
  // For a closed window, read_layout_pictures is called with the model first, before the layout
  // entry is handed out.
  if (c.window < 0 || c.window >= window_count || c.control < 0) return nullptr;
  WindowState& w = win(c.window);
  if (!w.loaded) read_layout_pictures(the_model(), static_cast<WindowId>(c.window));
  auto& list = w.loaded ? w.controls : w.kept;
  if (c.control >= static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<size_t>(c.control)];
}

// Only live controls raise events or can be copied; a closed window's layout entry yields null
// here.
ControlState* live(ControlRef c) { return win(c.window).loaded ? state(c) : nullptr; }

// `source` indexes the element spec a control was built from; a copy keeps its source's index, so
// it shares that spec's kind, flags and handlers.
const ElementSpec& spec_of(const ControlState& s, int w) {
  return the_model().specs[static_cast<size_t>(w)].elements[static_cast<size_t>(s.source)];
}

Kind kind(const ControlState& s, int w) { return spec_of(s, w).kind; }

// Halved toward zero, also where the screen is smaller than the window.
void centre_on_screen(WindowState& ws) {
  const Model& m = the_model();
  ws.left = (m.screen_width - ws.width) / 2;
  ws.top = (m.screen_height - ws.height) / 2;
}

bool edit_box(ControlRef c) {
  const ControlState* s = state(c);
  return s && kind(*s, c.window) == Kind::EditBox;
}

// A decimal-entry box rewrites its text as its leading number when it loses the focus.
void rewrite_decimal(ControlRef c) {
  // Only a live edit box with the decimal_entry flag is rewritten.
  ControlState* s = live(c);
  if (!s || kind(*s, c.window) != Kind::EditBox || !(spec_of(*s, c.window).flags & decimal_entry)) return;
  double v = text_to_number(s->text);
  // A value of zero empties the box; any other value is written back through number_to_text, and
  // only when that differs, so content_changed fires just for a real change.
  Text t = v == 0 ? Text() : number_to_text(v);
  if (t != s->text) set_control_text(c, t);
}

// The new focus is recorded before the old control is told, so handlers run by the rewrite, the
// grid edit or the list closing already see `to` as focused. Giving focus to the control that has
// it returns at once and raises nothing.
void give_focus(ControlRef to) {
  Model& m = the_model();
  if (m.focus == to) return;
  ControlRef from = m.focus;
  m.focus = to;
  // Focus given to a control of another window brings that window forward.
  if (to.window >= 0) win(to.window).focus = to.control, m.active_window = to.window;
  mark_changed(to.window);
  if (from.window >= 0) {
    mark_changed(from.window);
    rewrite_decimal(from);
    // A click elsewhere keeps a grid cell's edit and closes a combo box's list.
    detail::grid_end_edit(from, true);
    detail::close_dropdown(from);
  }
  // Only edit boxes raise focus_gained.
  if (edit_box(to)) raise_event(to, &Handlers::focus_gained);
}

// Windows owned by `w` are closed first, depth first, so an owner is always torn down after
// everything it owns.
void destroy(int w) {
  Model& m = the_model();
  for (int other = 0; other < window_count; ++other) {
    if (other != w && win(other).loaded && win(other).owner == w) destroy(other);
  }
  WindowState& ws = win(w);
  if (!ws.loaded) return;
  ws.loaded = false;
  ws.visible = false;
  // Only the live list goes; `kept` stays, so the next open_window starts again from the layout.
  ws.controls.clear();
  ws.tray = {};
  // Focus, popup menu, edit menu and active window are cleared only when they point into this
  // window.
  if (m.focus.window == w) m.focus = {};
  if (m.popup && m.popup->menu.window == w) m.popup.reset();
  Interaction& i = the_interaction();
  if (i.edit_menu && i.edit_menu->window == w) i.edit_menu.reset();
  if (m.active_window == w) m.active_window = -1;
  mark_changed(w);
}

}  // namespace

void detail::misuse(const char* what, std::string_view name) {
  // Reports the name after gbk_to_utf8 and aborts; it never returns to the caller.
  std::fprintf(stderr, "kelvorin: %s %s\n", what, gbk_to_utf8(name).c_str());
  std::abort();
}

Model& model() { return the_model(); }
Interaction& interaction() { return the_interaction(); }

// The model's revision rises on every call; a window's own revision is set only for a valid index,
// so mark_changed(-1) raises the global count alone.
void mark_changed(int w) {
  Model& m = the_model();
  ++m.revision;
  if (w >= 0 && w < window_count) win(w).revision = m.revision;
}

// Nothing is raised for a closed window, a missing control or one disabled directly or through any
// ancestor; the sender is always overwritten with `c`, and a null handler is skipped.
void raise_event(ControlRef c, Handler Handlers::*which, Event e) {
  const ControlState* s = live(c);
  if (!s || !is_enabled(c)) return;
  e.sender = c;
  if (Handler h = spec_of(*s, c.window).on.*which) h(e);
}

void raise_window_event(int w, Handler WindowHandlers::*which, Event e) {
  if (!win(w).loaded) return;
  // A window event's sender is the window itself, with control -1.
  e.sender = {w, -1};
  if (Handler h = the_model().specs[static_cast<size_t>(w)].on.*which) h(e);
}

ControlState* mutable_control_state(ControlRef c) { return state(c); }
WindowState& mutable_window_state(int window) { return win(window); }

// The interaction state is cleared with the model, and the hooks then run in the order they were
// registered.
void install_model(Model m) {
  the_model() = std::move(m);
  the_interaction() = {};
  for (const auto& reset : reset_hooks()) reset();
}

void on_model_reset(std::function<void()> reset) { reset_hooks().push_back(std::move(reset)); }

const WindowSpec& window_spec(int window) { return the_model().specs[static_cast<size_t>(window)]; }

std::optional<ControlRef> try_find_control(WindowId window, std::string_view name) {
  // Maps a control's name to its index in the window's list; the result refers to the live entry
  // while the window is open and to the layout entry otherwise.
  const auto& names = the_model().names[static_cast<size_t>(window)];
  auto it = names.find(std::string(name));
  if (it == names.end()) return std::nullopt;
  return ControlRef{static_cast<int>(window), it->second};
}

ControlRef find_control(WindowId window, std::string_view name) {
  auto c = try_find_control(window, name);
  if (!c) detail::misuse("unknown control", name);
  return *c;
}

// Looks the name up again on every conversion and aborts through misuse when it is unknown.
Ctl::operator ControlRef() const { return find_control(window, name); }

const ControlState* control_state(ControlRef c) { return state(c); }
const WindowState& window_state(int window) { return win(window); }
// Unlike the getters below, which fall back to defaults, this aborts when the reference names no
// control.
const ElementSpec& element_spec(ControlRef c) {
  const ControlState* s = state(c);
  if (!s) detail::misuse("no such control");
  return spec_of(*s, c.window);
}
Kind kind_of(ControlRef c) { return element_spec(c).kind; }

// Walks the parent chain: a control at index 5 under a disabled parent 2 reads as disabled even
// with its own flag clear. A reference with no control state reads as enabled.
bool is_enabled(ControlRef c) {
  for (const ControlState* s = state(c); s; s = s->parent >= 0 ? state({c.window, s->parent}) : nullptr)
    if (s->disabled) return false;
  return true;
}
// While the window is open the count includes copies appended by copy_control.
int control_count(int window) {
  WindowState& w = win(window);
  return static_cast<int>((w.loaded ? w.controls : w.kept).size());
}

// Copies exist only in the live list, so a closed window has none.
std::vector<ControlRef> copies_of(ControlRef source) {
  std::vector<ControlRef> out;
  WindowState& w = win(source.window);
  if (!w.loaded) return out;
  for (size_t i = 0; i < w.controls.size(); ++i)
    if (w.controls[i].is_copy && w.controls[i].source == source.control)
      out.push_back({source.window, static_cast<int>(i)});
  return out;
}

// The window must be open and visible; then each ancestor must be visible, and a child placed on a
// page of a page control is hidden unless that page is current. A broken parent chain ends the
// loop and reads as hidden.
bool is_shown(ControlRef c) {
  WindowState& w = win(c.window);
  if (!w.loaded || !w.visible) return false;
  if (c.is_window()) return true;
  const ControlState* s = state(c);
  while (s) {
    if (!s->visible) return false;
    if (s->parent < 0) return true;
    const ControlState* p = state({c.window, s->parent});
    if (p && s->page >= 0 && kind(*p, c.window) == Kind::PageControl && p->current != s->page) return false;
    s = p;
  }
  return false;
}

// Ancestor offsets are summed but not the window's, so the result is relative to the window's
// client area: a control at (10, 5) inside a frame at (100, 40) yields (110, 45). A missing
// control yields an empty rect.
Rect client_rect(ControlRef c) {
  const ControlState* s = state(c);
  if (!s) return {};
  Rect r{s->left, s->top, s->width, s->height};
  for (const ControlState* p = s->parent >= 0 ? state({c.window, s->parent}) : nullptr; p;
       p = p->parent >= 0 ? state({c.window, p->parent}) : nullptr) {
    r.left += p->left;
    r.top += p->top;
    // A page control's children are placed from its own corner, tab row included.
  }
  return r;
}

// Window and control geometry.

int get_left(ControlRef c) {
  // A closed window reports its kept values, those the next open_window will use.
  if (c.is_window()) return win(c.window).loaded ? win(c.window).left : win(c.window).kept_left;
  const ControlState* s = state(c);
  return s ? s->left : 0;
}
int get_top(ControlRef c) {
  if (c.is_window()) return win(c.window).loaded ? win(c.window).top : win(c.window).kept_top;
  const ControlState* s = state(c);
  return s ? s->top : 0;
}
int get_width(ControlRef c) {
  if (c.is_window()) return win(c.window).loaded ? win(c.window).width : win(c.window).kept_width;
  const ControlState* s = state(c);
  return s ? s->width : 0;
}
int get_height(ControlRef c) {
  if (c.is_window()) return win(c.window).loaded ? win(c.window).height : win(c.window).kept_height;
  const ControlState* s = state(c);
  return s ? s->height : 0;
}

void set_left(ControlRef c, int left) {
  // A window moves through place_window, which raises moved only when the position changes; a
  // control just takes the value, with no event.
  if (c.is_window()) return place_window(c, left, get_top(c));
  if (ControlState* s = state(c)) s->left = left, mark_changed(c.window);
}
void set_top(ControlRef c, int top) {
  if (c.is_window()) return place_window(c, get_left(c), top);
  if (ControlState* s = state(c)) s->top = top, mark_changed(c.window);
}
void set_height(ControlRef c, int height) {
  // A closed window stores the height for its next opening; an open one raises resized, and only
  // on a real change.
  if (c.is_window()) {
    WindowState& w = win(c.window);
    if (!w.loaded) {
      w.kept_height = height;
      return;
    }
    if (w.height == height) return;
    w.height = height;
    mark_changed(c.window);
    raise_window_event(c.window, &WindowHandlers::resized);
    return;
  }
  if (ControlState* s = state(c)) s->height = height, mark_changed(c.window);
}
void set_width(ControlRef c, int width) {
  if (c.is_window()) {
    WindowState& w = win(c.window);
    if (!w.loaded) {
      w.kept_width = width;
      return;
    }
    if (w.width == width) return;
    w.width = width;
    mark_changed(c.window);
    raise_window_event(c.window, &WindowHandlers::resized);  // never moved: docked windows stay
    return;
  }
  if (ControlState* s = state(c)) s->width = width, mark_changed(c.window);
}

bool is_visible(ControlRef c) {
  if (c.is_window()) return win(c.window).loaded ? win(c.window).visible : win(c.window).kept_visible;
  const ControlState* s = state(c);
  return s && s->visible;
}
// A closed window's flag is its kept one, which open_window copies; the change is marked even when
// the reference names no window.
void set_visible(ControlRef c, bool visible) {
  if (c.is_window()) {
    WindowState& w = win(c.window);
    (w.loaded ? w.visible : w.kept_visible) = visible;
    w.away_with_owner = false;  // the program's word now stands, not the owner's minimising
  } else if (ControlState* s = state(c)) {
    s->visible = visible;
  }
  mark_changed(c.window);
}
bool is_disabled(ControlRef c) {
  const ControlState* s = state(c);
  return s && s->disabled;
}
void set_disabled(ControlRef c, bool flag) {
  if (ControlState* s = state(c)) s->disabled = flag, mark_changed(c.window);
}

namespace {
// As on Windows, minimising a window hides the shown windows it owns, and bringing it back shows them again.
void owned_windows_follow(int owner, bool minimised) {
  // Only windows visible when the owner is minimised are flagged, so a window the program had
  // hidden stays hidden when the owner comes back.
  for (int w = 0; w < window_count; ++w) {
    WindowState& ws = win(w);
    if (!ws.loaded || ws.owner != owner) continue;
    if (minimised && ws.visible) {
      ws.visible = false;
      ws.away_with_owner = true;
      mark_changed(w);
    } else if (!minimised && ws.away_with_owner) {
      ws.visible = true;
      ws.away_with_owner = false;
      mark_changed(w);
    }
  }
}
}  // namespace

WindowPlacement get_window_placement(WindowRef w) {
  WindowState& ws = win(w.window);
  return ws.loaded ? ws.placement : placement::normal;
}

void set_window_placement(WindowRef w, WindowPlacement placement) {
  Model& m = the_model();
  WindowState& ws = win(w.window);
  if (!ws.loaded) return;
  // Centred is handled as normal followed by centring, which also restores the saved rectangle
  // first when leaving maximised.
  placement = std::clamp(placement, placement::normal, placement::maximised);
  int old_left = ws.left, old_top = ws.top, old_placement = ws.placement;
  int old_width = ws.width, old_height = ws.height;
  if (placement == placement::normal || placement == placement::centred) {
    if (ws.placement == placement::maximised) {
      ws.left = ws.normal_left, ws.top = ws.normal_top;
      ws.width = ws.normal_width, ws.height = ws.normal_height;
    }
    ws.placement = placement::normal;
    if (placement == placement::centred) centre_on_screen(ws);
  } else if (placement == placement::minimised) {
    ws.placement = placement::minimised;
  } else {
    // The normal rectangle is saved only when not already maximised, so maximising twice keeps the
    // first one: a 800x600 window at (50, 60) on a 1920x1080 screen saves those and becomes (0, 0,
    // 1920, 1080), raising moved and then resized.
    if (ws.placement != placement::maximised) {
      ws.normal_left = ws.left, ws.normal_top = ws.top;
      ws.normal_width = ws.width, ws.normal_height = ws.height;
    }
    ws.placement = placement::maximised;
    ws.left = 0, ws.top = 0, ws.width = m.screen_width, ws.height = m.screen_height;
  }
  mark_changed(w.window);
  // Owned windows follow only when the minimised state actually flips.
  if ((ws.placement == placement::minimised) != (old_placement == placement::minimised))
    owned_windows_follow(w.window, ws.placement == placement::minimised);
  if (ws.left != old_left || ws.top != old_top || ws.placement != old_placement)
    raise_window_event(w.window, &WindowHandlers::moved);
  // The window is checked again because a moved handler may have closed it.
  if (win(w.window).loaded && (ws.width != old_width || ws.height != old_height))
    raise_window_event(w.window, &WindowHandlers::resized);
}

// Texts.

Text get_control_text(ControlRef c) {
  // A window's text is its spec caption; writing one through set_control_text does nothing, since
  // state() yields null for it.
  if (c.window < 0 || c.window >= window_count) return {};
  if (c.is_window()) return the_model().specs[static_cast<size_t>(c.window)].caption;
  const ControlState* s = state(c);
  return s ? s->text : Text();
}

// Menu items are skipped, and only edit boxes raise content_changed, after the change is marked.
void set_control_text(ControlRef c, const Text& text) {
  ControlState* s = state(c);
  if (!s) return;
  Kind k = kind(*s, c.window);
  if (k == Kind::MenuItem) return;  // read only
  s->text = text;
  // A new text puts the caret at its start, as Windows does, and leaves nothing selected or to undo:
  // in a combo box's field and a rich text box as in an edit box.
  s->caret = 0;
  s->selection = 0;
  s->caret_left = false;
  s->undo_caret = -1;
  s->undo_typing = false;
  s->undone = false;
  mark_changed(c.window);
  if (k == Kind::EditBox) raise_event(c, &Handlers::content_changed);
}

void move_caret_to_end(ControlRef c) {
  if (ControlState* s = state(c)) {
    s->caret = static_cast<int>(s->text.size());
    s->selection = 0;
    mark_changed(c.window);
  }
}

void set_background_color(ControlRef c, ColorValue color) {
  if (ControlState* s = state(c)) s->back = color, mark_changed(c.window);
}
void set_background_picture(ControlRef c, const ByteBlock& picture) {
  if (ControlState* s = state(c)) s->back_picture = picture, mark_changed(c.window);
}
void set_text_color(ControlRef c, ColorValue color) {
  if (ControlState* s = state(c)) s->fore = color, mark_changed(c.window);
}

ByteBlock get_control_picture(ControlRef c) {
  const ControlState* s = state(c);
  return s ? s->picture : ByteBlock();
}

void set_control_picture(ControlRef c, const ByteBlock& picture) {
  ControlState* s = state(c);
  if (!s) return;
  s->picture = picture;
  mark_changed(c.window);
  Interaction& i = the_interaction();
  // A button rebuilt inside its own press neither clicks nor takes the focus.
  if (kind(*s, c.window) == Kind::Button && i.pressed && *i.pressed == c) i.pressed_rebuilt = true;
}

// Lists.

int get_selected_index(ControlRef c) {
  const ControlState* s = state(c);
  return s ? s->current : -1;
}
// Clamped to -1 to the last item: with three items, 7 becomes 2 and -5 becomes -1; an empty list
// always reads -1. No selection event is raised.
void set_selected_index(ControlRef c, int index) {
  ControlState* s = state(c);
  if (!s) return;
  int last = static_cast<int>(s->items.size()) - 1;
  s->current = std::max(-1, std::min(index, last));
  mark_changed(c.window);
}
// The item data argument is ignored; the result is the new item's index, its last.
int add_combo_item(ControlRef c, const Text& text, int) {
  ControlState* s = state(c);
  if (!s) return -1;
  s->items.push_back(text);
  mark_changed(c.window);
  return static_cast<int>(s->items.size()) - 1;
}
// Scrolling and the current item go back to their start with the items.
void clear_combo(ControlRef c) {
  if (ControlState* s = state(c)) {
    s->items.clear();
    s->current = -1;
    s->first_visible_item = 0;
    mark_changed(c.window);
  }
}
void set_combo_item_text(ControlRef c, int index, const Text& text) {
  ControlState* s = state(c);
  if (!s || index < 0 || index >= static_cast<int>(s->items.size())) return;
  s->items[static_cast<size_t>(index)] = text;
  mark_changed(c.window);
}
int add_list_item(ControlRef c, const Text& text, int data) { return add_combo_item(c, text, data); }
void clear_list(ControlRef c) { clear_combo(c); }
int get_item_count(ControlRef c) {
  const ControlState* s = state(c);
  return s ? static_cast<int>(s->items.size()) : 0;
}
Text get_item_text(ControlRef c, int index) {
  const ControlState* s = state(c);
  if (!s || index < 0 || index >= static_cast<int>(s->items.size())) return {};
  return s->items[static_cast<size_t>(index)];
}

bool is_checked(ControlRef c) {
  const ControlState* s = state(c);
  return s && s->checked;
}
void set_checked(ControlRef c, bool flag) {
  if (ControlState* s = state(c)) s->checked = flag, mark_changed(c.window);
}

int get_current_page(ControlRef c) {
  const ControlState* s = state(c);
  return s ? s->current : 0;
}
// The page count comes from the spec's items: with four pages, 9 becomes 3; with none, any page
// becomes 0.
void set_current_page(ControlRef c, int page) {
  ControlState* s = state(c);
  if (!s) return;
  int pages = static_cast<int>(spec_of(*s, c.window).items.size());
  s->current = std::clamp(page, 0, std::max(0, pages - 1));
  mark_changed(c.window);
}

// Windows.

bool open_window(WindowId id) { return open_window(id, id); }

// An undefined window fails; one already open succeeds without raising anything again. Size and
// visibility come from the kept values, position too unless the spec asks for centring, and each
// opening gets a fresh, highest z.
bool open_window(WindowId id, WindowId owner) {
  Model& m = the_model();
  int w = static_cast<int>(id);
  if (!m.defined[static_cast<size_t>(w)]) return false;
  WindowState& ws = win(w);
  if (ws.loaded) return true;
  const WindowSpec& spec = m.specs[static_cast<size_t>(w)];
  ws.controls = ws.kept;
  // Pictures not yet read for the layout are read for the open window alone: while it is open the
  // layout does not need them, and once it is closed they stay in the program until asked for.
  if (ws.pictures_due) detail::load_pictures(spec, ws.controls);
  ws.loaded = true;
  ws.visible = ws.kept_visible;
  ws.width = ws.kept_width;
  ws.height = ws.kept_height;
  if (spec.flags & centred) {
    centre_on_screen(ws);
  } else {
    ws.left = ws.kept_left;
    ws.top = ws.kept_top;
  }
  ws.placement = placement::normal;
  // The one-argument overload passes the window as its own owner, which here means no owner.
  ws.owner = owner == id ? -1 : static_cast<int>(owner);
  ws.away_with_owner = false;
  ws.z = ++m.z_counter;
  mark_changed(w);
  // Handlers see created, then moved, then resized; focus and the active window are left
  // unchanged.
  raise_window_event(w, &WindowHandlers::created);
  raise_window_event(w, &WindowHandlers::moved);
  raise_window_event(w, &WindowHandlers::resized);
  return true;
}

void destroy_window(WindowId window) {
  Model& m = the_model();
  int w = static_cast<int>(window);
  // Owner and active state are read before destroy clears them.
  int owner = win(w).owner;
  bool was_active = win(w).loaded && m.active_window == w;
  destroy(w);
  // Closing the active window hands the keyboard back to its owner.
  if (was_active && !m.ended && owner >= 0 && win(owner).loaded) switch_active_window(owner);
}

// A control is loaded only while its window is open and its index lies within the live list,
// copies included.
bool is_loaded(ControlRef c) {
  WindowState& w = win(c.window);
  if (c.is_window()) return w.loaded;
  return w.loaded && c.control < static_cast<int>(w.controls.size());
}

void place_window(WindowRef w, int left, int top) {
  WindowState& ws = win(w.window);
  if (!ws.loaded) {
    ws.kept_left = left, ws.kept_top = top;
    return;
  }
  if (ws.left == left && ws.top == top) return;
  ws.left = left, ws.top = top;
  mark_changed(w.window);
  raise_window_event(w.window, &WindowHandlers::moved);
}

// Window references and controls of closed windows are ignored.
void set_focus(ControlRef c) {
  if (c.is_window() || !is_loaded(c)) return;
  give_focus(c);
}

// Any reference stands for its window; that window becomes active and is raised above every other
// by a new z.
void activate_window(ControlRef c) {
  Model& m = the_model();
  if (!is_loaded(window_ref(static_cast<WindowId>(c.window)))) return;
  switch_active_window(c.window);
  win(c.window).z = ++m.z_counter;
  mark_changed(c.window);
}

// The window's remembered control gets the focus if it still exists in the live list, else the
// window itself does.
void switch_active_window(int w) {
  Model& m = the_model();
  if (!win(w).loaded || m.active_window == w) return;
  m.active_window = w;
  ControlRef to{w, win(w).focus};
  if (!is_loaded(to)) to = {w, -1};
  give_focus(to);
  mark_changed(w);
}

void set_z_order(WindowRef w, ZOrderMode mode) {
  Model& m = the_model();
  WindowState& ws = win(w.window);
  switch (mode) {
    // Topmost is a flag apart from z, so bottom and top only reorder windows within their topmost
    // group.
    case z_order::top: ws.z = ++m.z_counter; break;
    case z_order::bottom: ws.z = 0; break;
    case z_order::topmost: ws.topmost = true; break;
    case z_order::not_topmost: ws.topmost = false; break;
    default: break;
  }
  mark_changed(w.window);
}

// The copy is built by from_spec from the element spec and the layout parent, with pictures from
// the layout entry, so it starts from the layout, not from the source's current state.
ControlRef copy_control(ControlRef source) {
  WindowState& ws = win(source.window);
  const ControlState* s = live(source);
  // Only a control of a loaded window can be copied; otherwise the copy names nothing.
  if (!s || source.is_window()) return {};
  const ElementSpec& e = spec_of(*s, source.window);
  const ControlState& laid_out = ws.kept[static_cast<size_t>(s->source)];
  ControlState copy = detail::from_spec(e, s->source, laid_out.parent);
  copy.picture = laid_out.picture;
  copy.back_picture = laid_out.back_picture;
  if (ws.pictures_due)
    detail::load_picture(the_model().specs[static_cast<size_t>(source.window)], copy);  // not read for the layout
  copy.is_copy = true;
  ws.controls.push_back(std::move(copy));
  mark_changed(source.window);
  // The copy is appended, so its reference is the new last index of the live list.
  return {source.window, static_cast<int>(ws.controls.size()) - 1};
}

void set_exit_cleanup(std::function<void()> cleanup) { the_model().exit_cleanup = std::move(cleanup); }

// Runs at most once. The cleanup runs before the program is marked ended and before any window
// closes, so it still sees them open.
void finish_program(int code) {
  Model& m = the_model();
  if (m.ended) return;
  if (m.exit_cleanup) m.exit_cleanup();
  m.ended = true;
  m.exit_code = code;
  // destroy, not destroy_window, is used, so no focus or activation is handed over while closing.
  for (int w = 0; w < window_count; ++w) destroy(w);
}

// The exception unwinds the caller after the program has been finished with this code.
void exit_program(int code) {
  finish_program(code);
  throw ProgramExit{code};
}

bool program_running() {
  const Model& m = the_model();
  return m.started && !m.ended;
}

// Only a started, running program ends, with code 0, and only once no window is open.
void end_if_no_window() {
  Model& m = the_model();
  if (!m.started || m.ended) return;
  for (int w = 0; w < window_count; ++w)
    if (win(w).loaded) return;
  finish_program(0);
}

}  // namespace kv
