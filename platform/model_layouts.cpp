// What the model is made of: layouts defined and checked, turned into controls, and their pictures
// read from the program when first needed.
#include "platform/model.h"

#include <stdexcept>
#include <string>
#include <unordered_map>

namespace kv {

namespace {

std::function<ByteBlock(const char*)>& resource_hook() {
  static std::function<ByteBlock(const char*)> hook;
  return hook;
}

// Drawing, clipping and visibility walk from a control up through its parents and expect each
// parent earlier in the layout, so a layout that breaks this is refused whole.
void check_parents(const WindowSpec& spec, const std::unordered_map<std::string, int>& names) {
  const auto n = static_cast<int>(spec.elements.size());
  auto parent_of = [&](int i) {
    const char* parent = spec.elements[static_cast<size_t>(i)].parent;
    auto it = parent ? names.find(parent) : names.end();
    return it == names.end() ? -1 : it->second;  // an unknown parent is told when the windows are made
  };
  auto name = [&](int i) { return "layout element " + gbk_to_utf8(spec.elements[static_cast<size_t>(i)].name); };
  for (int i = 0; i < n; ++i) {
    int p = parent_of(i);
    for (int steps = 0; p >= 0 && p != i && steps < n; ++steps) p = parent_of(p);
    if (p == i) throw std::invalid_argument(name(i) + ": its parents make a cycle");
  }
  for (int i = 0; i < n; ++i)
    if (parent_of(i) > i)
      throw std::invalid_argument(name(i) + " comes before its parent " +
                                  gbk_to_utf8(spec.elements[static_cast<size_t>(i)].parent));
}

void define_in(Model& m, WindowId id, WindowSpec spec) {
  auto w = static_cast<size_t>(id);
  std::unordered_map<std::string, int> names;
  for (size_t i = 0; i < spec.elements.size(); ++i) {
    if (!names.emplace(spec.elements[i].name, static_cast<int>(i)).second)
      detail::misuse("duplicate element", spec.elements[i].name);
  }
  check_parents(spec, names);
  m.names[w] = std::move(names);
  m.specs[w] = std::move(spec);
  m.defined[w] = true;
}

// Every defined window's controls as its layout has them, none loaded.
void make_windows(Model& m) {
  for (int w = 0; w < window_count; ++w) {
    if (!m.defined[static_cast<size_t>(w)]) continue;
    const WindowSpec& ws = m.specs[static_cast<size_t>(w)];
    WindowState& st = m.windows[static_cast<size_t>(w)];
    st.kept.clear();
    for (size_t i = 0; i < ws.elements.size(); ++i) {
      const ElementSpec& e = ws.elements[i];
      int parent = -1;
      if (e.parent) {
        auto it = m.names[static_cast<size_t>(w)].find(e.parent);
        if (it == m.names[static_cast<size_t>(w)].end()) detail::misuse("unknown parent", e.parent);
        parent = it->second;
      }
      st.kept.push_back(detail::from_spec(e, static_cast<int>(i), parent));
    }
    // Most windows are never opened in a session: their pictures stay in the program until used.
    st.pictures_due = true;
    st.kept_left = ws.left;
    st.kept_top = ws.top;
    st.kept_width = ws.width;
    st.kept_height = ws.height;
    st.kept_visible = true;
  }
}

}  // namespace

ControlState detail::from_spec(const ElementSpec& e, int index, int parent) {
  ControlState s;
  s.source = index;
  s.parent = parent;
  s.page = e.page;
  s.left = e.left;
  s.top = e.top;
  s.width = e.width;
  s.height = e.height;
  s.visible = !(e.flags & hidden);
  s.disabled = (e.flags & disabled) != 0;
  s.checked = (e.flags & checked) != 0;
  s.text = e.text ? e.text : "";
  s.back = e.back;
  s.fore = e.fore;
  if (e.kind == Kind::ComboBox || e.kind == Kind::ListBox) {
    for (const char* item : e.items) s.items.emplace_back(item);
  }
  if (e.kind == Kind::PageControl) s.current = 0;
  if (e.kind == Kind::Grid) {
    GridState& g = s.grid;
    g.row_height = e.grid.row_height;
    g.column_width = e.grid.column_width;
    g.fixed_rows = e.grid.fixed_rows;
    g.fixed_columns = e.grid.fixed_columns;
    g.editable = e.grid.editable;
    g.resize(e.grid.rows, e.grid.columns);
    for (size_t i = 0; i < e.grid.column_widths.size() && i < g.column_widths.size(); ++i)
      g.column_widths[i] = e.grid.column_widths[i];
  }
  if (e.kind == Kind::EditBox) s.caret = static_cast<int>(s.text.size());
  return s;
}

void detail::load_picture(const WindowSpec& spec, ControlState& s) {
  const ElementSpec& e = spec.elements[static_cast<size_t>(s.source)];
  if (e.picture && resource_hook()) {
    if (e.kind == Kind::Label) {
      s.back_picture = resource_hook()(e.picture);
    } else {
      s.picture = resource_hook()(e.picture);
    }
  }
}

void detail::load_pictures(const WindowSpec& spec, std::vector<ControlState>& controls) {
  for (ControlState& s : controls) load_picture(spec, s);
}

void set_resource_loader(std::function<ByteBlock(const char*)> loader) { resource_hook() = std::move(loader); }

void reset_model(Services services) {
  Model& m = model();
  Model fresh;
  fresh.specs = std::move(m.specs);
  fresh.names = std::move(m.names);
  fresh.defined = m.defined;
  fresh.services = std::move(services);
  make_windows(fresh);
  install_model(std::move(fresh));
}

Model new_model(Layouts layouts, Services services) {
  Model m;
  for (auto& layout : layouts) define_in(m, layout.first, std::move(layout.second));
  m.services = std::move(services);
  make_windows(m);
  return m;
}

void read_layout_pictures(WindowId window) { read_layout_pictures(model(), window); }
// A window's layout pictures are read from the program when first asked for.
void read_layout_pictures(Model& m, WindowId window) {
  WindowState& ws = m.windows[static_cast<size_t>(window)];
  if (!ws.pictures_due) return;
  ws.pictures_due = false;
  detail::load_pictures(m.specs[static_cast<size_t>(window)], ws.kept);
}

void define_window(WindowId id, WindowSpec spec) { define_in(model(), id, std::move(spec)); }

}  // namespace kv
