/*
 * Checks the whole platform model for states that no run of actions should reach, returning the
 * first broken rule as a readable message, or std::nullopt when every rule holds.
 * model_inconsistency checks focus, the active window, the pop-up menu, the input method
 * composition and the edit menu, then passes every control of every loaded window to
 * control_inconsistency. Each message comes from broken, which appends where(): the window name,
 * plus the control's spec name in UTF-8 marked when the control is a copy. Checks run in a fixed
 * order and stop at the first failure, so only one rule is reported per call.
 */
#include "tests/scenarios/invariants.h"

#include <algorithm>

#include "platform/edit_box.h"
#include "platform/geometry.h"
#include "platform/model.h"
#include "platform/rich_text.h"
#include "tests/scenarios/runner.h"

namespace kv {

namespace {

// A control index below 0 names the window itself; a control without state shows its number
// instead of its name.
std::string where(ControlRef c) {
  std::string name = scenario::window_name(c.window);
  if (c.control >= 0) {
    const ControlState* s = control_state(c);
    name += "/" + (s ? gbk_to_utf8(element_spec(c).name) + (s->is_copy ? " (a copy)" : "") : std::to_string(c.control));
  }
  return name;
}

// Always returns a message, so a caller can return it directly as its result.
std::optional<std::string> broken(const char* rule, ControlRef c) { return std::string(rule) + " (" + where(c) + ")"; }

std::optional<std::string> control_inconsistency(ControlRef c) {
  // The state is dereferenced without a check, so this may only be called for an index below
  // control_count.
  const ControlState& s = *control_state(c);
  // Copies are made after their source's parent, as layouts put a parent before its children.
  if (s.parent >= c.control) return broken("parent not before the control", c);
  const Kind kind = kind_of(c);
  const int items = static_cast<int>(s.items.size());
  // -1 means nothing is chosen; with 3 items, -1 to 2 are allowed.
  if ((kind == Kind::ComboBox || kind == Kind::ListBox) && (s.current < -1 || s.current >= items))
    return broken("current item out of range", c);
  if (kind == Kind::PageControl) {
    const int pages = static_cast<int>(element_spec(c).items.size());
    // A page control with no pages still allows page 0, through max(pages, 1).
    if (s.current < 0 || s.current >= std::max(pages, 1)) return broken("current page out of range", c);
  }
  // A rich text box scrolls by its lines, any other control by its items.
  const int rows = kind == Kind::RichText ? static_cast<int>(detail::rich_text_lines(c).size()) : items;
  // The first visible row must lie from 0 to rows - 1, or be 0 when there are no rows.
  if (s.first_visible_item < 0 || s.first_visible_item > std::max(0, rows - 1))
    return broken("list scrolled outside its items", c);
  if (kind == Kind::EditBox &&
      (s.caret < 0 || s.caret > static_cast<int>(s.text.size()) || s.selection < 0 || s.selection > s.caret))
    return broken("caret or selection outside the text", c);
  if (!is_valid_gbk(s.text)) return broken("text not valid GBK", c);
  for (const Text& item : s.items)
    if (!is_valid_gbk(item)) return broken("item not valid GBK", c);
  if (kind == Kind::Grid) {
    const GridState& g = s.grid;
    // The product is taken in size_t so large rows times columns cannot overflow int.
    const auto cells = static_cast<size_t>(g.rows) * static_cast<size_t>(g.columns);
    if (g.rows < 0 || g.columns < 0 || g.cells.size() != cells || g.alignment.size() != cells ||
        g.column_widths.size() != static_cast<size_t>(g.columns))
      return broken("grid cells do not match its size", c);
    if (g.first_visible_row < 0 || g.first_visible_row > std::max(0, g.rows - 1))
      return broken("grid scrolled outside its rows", c);
    if (g.first_visible_column < 0 || g.first_visible_column > std::max(0, g.columns - 1))
      return broken("grid scrolled outside its columns", c);
    for (const Text& cell : g.cells)
      if (!is_valid_gbk(cell)) return broken("cell not valid GBK", c);
    // A data cell is inside the grid and past its fixed header rows and columns.
    auto data_cell = [&](int r, int col) { return g.has(r, col) && r >= g.fixed_rows && col >= g.fixed_columns; };
    // anchor_row of -1 means no range. Otherwise both corners must be data cells, and the current
    // cell must lie inside the selection.
    if (g.anchor_row != -1 && (!data_cell(g.anchor_row, g.anchor_column) || !data_cell(g.far_row, g.far_column) ||
                               !g.selected().contains(g.current_row, g.current_column)))
      return broken("grid's range of cells outside its cells or its current cell", c);
    const EditableText& e = g.edit;
    if (g.editing && (e.caret < 0 || e.caret > static_cast<int>(e.text.size()) || e.selection < 0 ||
                      e.selection > e.caret || !is_valid_gbk(e.text)))
      return broken("cell edit's caret, selection or text broken", c);
  }
  // Every action leaves an edited line scrolled as its caret needs, which painting only reads.
  const bool aligned = kind == Kind::EditBox && (element_spec(c).flags & (right_aligned | centred));
  if (const EditableText* e = edits_text(c) ? edited_text(c) : nullptr; e && !aligned)
    if (std::optional<EditLine> line = edit_line(c); line && line->x0 != line->inner.left - e->scrolled)
      return broken("edited line not scrolled to its caret", c);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> model_inconsistency() {
  const Model& m = model();
  // A window below 0 means nothing has focus, and then the focus checks are skipped.
  if (m.focus.window >= 0) {
    // A window whose controls take no focus holds it itself.
    if (!is_loaded(m.focus)) return broken("focus on a control not loaded", m.focus);
    // Only a control must be enabled to hold focus; a window holding focus is exempt.
    if (!m.focus.is_window() && !is_enabled(m.focus)) return broken("focus on a disabled control", m.focus);
  }
  // An active_window below 0 means none is active.
  if (m.active_window >= 0 && !is_loaded(window_ref(static_cast<WindowId>(m.active_window))))
    return broken("active window not loaded", {m.active_window, -1});
  if (m.popup && !is_loaded(m.popup->menu)) return broken("pop-up menu not loaded", m.popup->menu);
  // An input method composes only where the keys go and free text is let in, and never nothing.
  if (const std::optional<Composition>& c = interaction().composition) {
    if (!composition_at_focus()) return broken("composition away from the focus or where no free text goes", c->box);
    if (c->text.empty() || !is_valid_gbk(c->text)) return broken("composition's text empty or not valid GBK", c->box);
    if (c->cursor < 0 || c->cursor > static_cast<int>(c->text.size()))
      return broken("composition's cursor outside its text", c->box);
  }
  if (const std::optional<ControlRef>& menu = interaction().edit_menu; menu && (!is_loaded(*menu) || !is_shown(*menu)))
    return broken("edit menu open on a control not shown", *menu);
  for (int w = 0; w < window_count; ++w) {
    const WindowState& ws = window_state(w);
    if (!ws.loaded) {
      if (ws.visible) return broken("window shown while not loaded", {w, -1});
      continue;
    }
    // Placement must be one of the values 0 to 3.
    if (ws.placement < 0 || ws.placement > 3) return broken("window placement out of range", {w, -1});
    if (ws.tray.tip && !is_valid_gbk(*ws.tray.tip)) return broken("tray tip not valid GBK", {w, -1});
    // Controls are checked only in loaded windows; the first failing control ends the walk.
    for (int i = 0; i < control_count(w); ++i)
      if (auto b = control_inconsistency({w, i})) return b;
  }
  return std::nullopt;
}

}  // namespace kv
