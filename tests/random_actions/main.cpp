// kelvorin-random-actions: a person acting at random on every window, as scenario
// steps fed to the runner, with the model checked after every step and each step
// timed. A failing run is cut down to the shortest steps that still fail the same
// way, and written as a scenario file the runner replays.
//
//   kelvorin-random-actions [--seed N] [--actions N] [--seconds S] [--bound-ms M]
//                           [--shrink-seconds S] [--out FILE] [--every-window] [--paint N]
//                           [--most-memory RATIO] [--levelled PERCENT] [--painting-changes-nothing] [--window]
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "app/main_window.h"
#include "platform/edit_box.h"
#include "platform/geometry.h"
#include "platform/keys.h"
#include "platform/large_blocks.h"
#include "platform/model.h"
#include "tests/gbk_characters.h"
#include "tests/scenarios/runner.h"
#ifdef KV_PAINT
#include "tests/random_actions/paint_windows.h"
#include "tests/random_actions/real_window.h"
#endif

namespace kv {
namespace {

// <chrono> does not compile with the GBK execution character set.
double seconds_of(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}
double now_seconds() { return seconds_of(CLOCK_MONOTONIC); }
// The work this thread has done: a step is timed by it, so that a busy machine, which keeps the
// thread waiting, does not make a quick step slow.
double worked_seconds() { return seconds_of(CLOCK_THREAD_CPUTIME_ID); }

// Same numbers for a seed on every machine and library.
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  bool one_in(int n) { return below(n) == 0; }
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
};

// A GBK text as a quoted scenario word: readable where it converts both ways, \xHH elsewhere.
std::string quoted(const Text& gbk) {
  std::string out = "\"";
  auto hex = [&](unsigned char b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", b);
    out += buf;
  };
  for (size_t i = 0; i < gbk.size();) {
    std::string_view ch(gbk.data() + i, gbk_char_length(gbk, i));
    auto b = static_cast<unsigned char>(ch[0]);
    if (ch.size() == 1 && b >= 0x20 && b < 0x7F) {
      if (b == '"' || b == '\\') out += '\\';
      out += static_cast<char>(b);
    } else if (ch.size() == 2 && is_valid_gbk(ch) && utf8_to_gbk(gbk_to_utf8(ch)) == ch) {
      out += gbk_to_utf8(ch);
    } else {
      for (char c : ch) hex(static_cast<unsigned char>(c));
    }
    i += ch.size();
  }
  return out + "\"";
}

// Texts a hostile person types: empty, long, full-width, control characters, numbers
// at the edges of their range, and every GBK lead/trail pattern, broken ones too.
Text random_text(Random& r) {
  static const char* const samples[] = {
      "",     "0",    "-1",     "1e308", "-1e308", "1e-320", "2147483648", "-2147483649", "99999999999999999999",
      ".",    "-",    "1.#INF", "nan",   "0x10",   "１２３", "中文",       "角钢",        "∠50×5",
      "=1+2", "((((", "1/0",    "1e",    " ",      "\t",     "\r\n",
  };
  Text t;
  switch (r.below(6)) {
    case 0: return samples[r.below(static_cast<int>(std::size(samples)))];
    case 1: {  // long
      int n = r.one_in(4) ? r.between(1000, 4000) : r.between(20, 200);
      for (int i = 0; i < n; ++i) t += static_cast<char>(r.one_in(3) ? '0' + r.below(10) : 'a' + r.below(26));
      return t;
    }
    default: break;
  }
  int n = r.between(1, 12);
  for (int i = 0; i < n; ++i) {
    switch (r.below(7)) {
      case 0: t += static_cast<char>(r.below(0x20)); break;                                        // control characters
      case 1: t += static_cast<char>(0xA3), t += static_cast<char>(r.between(0xA1, 0xFE)); break;  // full-width
      case 2: t += static_cast<char>(r.between(0x81, 0xFE)), t += static_cast<char>(r.between(0x40, 0xFE)); break;
      case 3: t += static_cast<char>(r.between(0x80, 0xFF)); break;  // a lone high byte
      case 4:
        t += static_cast<char>(r.between(0x81, 0xFE)), t += static_cast<char>(r.below(0x40));
        break;  // broken trail
      default: t += "0123456789.-+eE*/xX ,;"[r.below(22)]; break;
    }
  }
  return t;
}

// A UTF-8 text as a quoted scenario word, for the desktop clipboard; control characters escaped.
std::string quoted_utf8(const std::string& utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    auto b = static_cast<unsigned char>(c);
    if (b == '"' || b == '\\') {
      out += '\\', out += c;
    } else if (b < 0x20 || b == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A UTF-8 text of any characters Unicode has, surrogates aside, up to a MiB long.
std::string random_utf8(Random& r) {
  std::string t;
  const std::size_t size = static_cast<std::size_t>(r.between(1 << 16, 1 << 20));
  while (t.size() < size) {
    int c = r.one_in(4) ? r.between(0x20, 0x7E) : r.one_in(2) ? r.between(0x80, 0xFFFF) : r.between(0x10000, 0x10FFFF);
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    if (c < 0x80) {
      t += static_cast<char>(c);
    } else if (c < 0x800) {
      t += static_cast<char>(0xC0 | (c >> 6)), t += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      t += static_cast<char>(0xE0 | (c >> 12)), t += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      t += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      t += static_cast<char>(0xF0 | (c >> 18)), t += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      t += static_cast<char>(0x80 | ((c >> 6) & 0x3F)), t += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return t;
}

// Bytes of no text at all, up to a MiB.
std::string random_bytes(Random& r) {
  std::string t(static_cast<std::size_t>(r.between(1 << 16, 1 << 20)), '\0');
  for (char& c : t) c = static_cast<char>(r.below(256));
  return t;
}

// What a hostile desktop leaves on the clipboard: a text up to a MiB long, every character GBK holds
// (and so every pair of neighbours a font may kern), or thousands of different characters.
Text hostile_text(Random& r) {
  const Text& all = test::every_gbk_character();
  Text t;
  switch (r.below(3)) {
    case 0: {
      const std::size_t size = static_cast<std::size_t>(r.between(1 << 16, 1 << 20));
      const Text piece = random_text(r) + "12.5 kg 钢材 T.X0 ";
      while (t.size() < size) t += piece;
      return t;
    }
    case 1: return all;
    default:
      for (int n = r.between(1000, 20000); n > 0; --n)
        t += all.substr(2 * static_cast<std::size_t>(r.below(static_cast<int>(all.size() / 2))), 2);
      return t;
  }
}

// What another program left on the clipboard: mostly what it converts to, now and then broken bytes,
// and rarely something hostile: a long text of GBK's characters, of any characters, or no text at all.
std::string clipboard_text(Random& r) {
  if (r.one_in(60)) {
    switch (r.below(5)) {
      case 0: return quoted_utf8(random_utf8(r));
      case 1: return quoted(random_bytes(r));
      default: return quoted_utf8(gbk_to_utf8(hostile_text(r)));
    }
  }
  Text t = random_text(r);
  return r.one_in(8) ? quoted(t) : quoted_utf8(gbk_to_utf8(t));
}

// Keys with modifiers held: mostly the chords the boxes and lists act on, now and then any code.
std::string random_chord(Random& r) {
  static const int codes[] = {vk::c,      vk::x,    vk::v,       vk::a,         vk::z,         vk::y,
                              vk::insert, vk::del,  vk::left,    vk::right,     vk::home,      vk::end,
                              vk::up,     vk::down, vk::page_up, vk::page_down, vk::backspace, vk::enter,
                              vk::escape, vk::tab,  vk::f4,      vk::apps,      vk::f10};
  static const char* const held[] = {"ctrl+",     "shift+",     "alt+",           "ctrl+shift+",
                                     "ctrl+alt+", "shift+alt+", "ctrl+shift+alt+"};
  std::string line = "key";
  for (int n = r.between(1, 3); n > 0; --n) {
    int code = r.one_in(4) ? r.below(256) : codes[r.below(static_cast<int>(std::size(codes)))];
    line += " ";
    if (!r.one_in(5)) line += held[r.below(static_cast<int>(std::size(held)))];
    line += std::to_string(code);
  }
  // A word without "+" alone is a plain key line: make one of them a chord.
  if (line.find('+') == std::string::npos) line.insert(4, "ctrl+");
  return line;
}

int random_number(Random& r) {
  switch (r.below(8)) {
    case 0: return r.one_in(2) ? 2147483647 : -2147483647 - 1;
    case 1: return r.between(-100000, 100000);
    case 2: return -r.between(1, 5);
    default: return r.between(0, 2000);
  }
}

// What a press at the point reaches, in a word.
std::string what_lies_at(int window, Point p) {
  const PointerTarget t = pointer_target(window, p);
  static const char* const parts[] = {
      "", "scroll bar arrow", "scroll bar track", "scroll bar thumb", "scroll bar track", "scroll bar arrow"};
  if (t.part != ScrollPart::none) return parts[static_cast<int>(t.part)];
  if (t.item) return "list item";
  if (t.divider) return "column divider";
  if (t.cell) return "grid cell";
  return t.control.is_window() ? "no control" : "control";
}

struct Coverage {
  std::set<int> windows_loaded;
  std::set<std::pair<int, int>> controls_reached;  // window, layout element
  std::set<int> kinds_reached;
  std::set<std::string> pointer_reached;  // what lay under the points pressed at
  long long composing = 0;                // steps after which a composition stood at the focus
  long long edit_menu_open = 0;           // steps after which an edit menu was open
};

// Chooses each step from what the model shows now: mostly controls a person can reach,
// sometimes any control of any window (hidden, disabled, not loaded).
class Person {
 public:
  explicit Person(std::uint64_t seed) : r_{seed} {}
  Random& random() { return r_; }
  Coverage& coverage() { return coverage_; }

  std::vector<int> loaded_windows() const {
    std::vector<int> out;
    for (int w = 0; w < window_count; ++w)
      if (window_state(w).loaded) out.push_back(w);
    return out;
  }

  std::string window() {
    auto loaded = loaded_windows();
    int w = loaded.empty() || r_.one_in(8) ? r_.below(window_count)
                                           : loaded[static_cast<size_t>(r_.below(static_cast<int>(loaded.size())))];
    return scenario::window_name(w);
  }

  // A control of one of `kinds` (any kind when empty), named as the runner reads it.
  std::string control(std::initializer_list<Kind> kinds = {}) {
    std::vector<ControlRef> reachable, all;
    auto loaded = loaded_windows();
    bool anywhere = loaded.empty() || r_.one_in(10);
    for (int w = 0; w < window_count; ++w) {
      if (!anywhere && !window_state(w).loaded) continue;
      for (int i = 0; i < control_count(w); ++i) {
        ControlRef c{w, i};
        Kind k = kind_of(c);
        if (kinds.size() && std::find(kinds.begin(), kinds.end(), k) == kinds.end()) continue;
        all.push_back(c);
        if (is_loaded(c) && is_shown(c) && is_enabled(c)) reachable.push_back(c);
      }
    }
    // Half the time a reachable control not acted on yet: the run gets everywhere sooner.
    std::vector<ControlRef> fresh;
    for (ControlRef c : reachable)
      if (!coverage_.controls_reached.count({c.window, control_state(c)->source})) fresh.push_back(c);
    auto& from = !fresh.empty() && r_.one_in(2) ? fresh : !reachable.empty() && !r_.one_in(6) ? reachable : all;
    if (from.empty()) return {};
    ControlRef c = from[static_cast<size_t>(r_.below(static_cast<int>(from.size())))];
    last_ = c;
    if (is_loaded(c) && is_shown(c)) {
      const ControlState* s = control_state(c);
      coverage_.controls_reached.insert({c.window, s->source});
      coverage_.kinds_reached.insert(static_cast<int>(kind_of(c)));
    }
    return name(c);
  }

  ControlRef last() const { return last_; }

  // A point of a window, named as the runner reads it: mostly on or about a control a person can
  // reach, now and then anywhere.
  std::string point() {
    std::string named = control();
    ControlRef c = last_;
    if (named.empty() || c.control < 0) return {};
    Rect r = is_loaded(c) ? client_rect(c) : Rect{};
    // A scroll bar is a small part of its control: it gets a share of its own.
    Orientation o = r_.one_in(3) ? Orientation::horizontal : Orientation::vertical;
    if (std::optional<ScrollBar> bar = is_loaded(c) ? scroll_bar(c, o) : std::nullopt; bar && r_.one_in(2))
      r = bar->bar;
    // So does a grid's header divider, a few pixels about the line right of a column.
    if (is_loaded(c) && kind_of(c) == Kind::Grid && r_.one_in(3)) {
      const std::vector<int> columns = grid_columns_from_left(c);
      const int col = columns.empty() ? 0 : columns[static_cast<size_t>(r_.below(static_cast<int>(columns.size())))];
      if (std::optional<Rect> cell = cell_rect(c, 0, col))
        r = {cell->left + cell->width - 4, cell->top, 7, cell->height};
    }
    Point p = r_.one_in(8) ? Point{r_.between(-50, 1000), r_.between(-50, 800)}
                           : Point{r.left + r_.between(-4, r.width + 4), r.top + r_.between(-4, r.height + 4)};
    if (window_state(c.window).loaded) coverage_.pointer_reached.insert(what_lies_at(c.window, p));
    return std::string(scenario::window_name(c.window)) + " " + std::to_string(p.x) + " " + std::to_string(p.y);
  }

  // Items, rows or pages of the control named last.
  int extent() const {
    if (last_.control < 0) return 0;
    switch (kind_of(last_)) {
      case Kind::Grid: return get_row_count(last_);
      case Kind::PageControl: return static_cast<int>(element_spec(last_).items.size());
      default: return get_item_count(last_);
    }
  }

  static std::string name(ControlRef c) {
    const ControlState* s = control_state(c);
    ControlRef element{c.window, s->source};
    std::string n = gbk_to_utf8(element_spec(c).name);
    if (c.window != 0) n = std::string(scenario::window_name(c.window)) + "/" + n;
    if (s->is_copy) {
      auto copies = copies_of(element);
      for (size_t k = 0; k < copies.size(); ++k)
        if (copies[k] == c) return n + "#" + std::to_string(k + 1);
    }
    // A hidden element with one copy shown would be read as that copy.
    if (is_loaded(c) && !is_shown(c) && !copies_of(c).empty()) n += "#0";
    return n;
  }

 private:
  Random r_;
  Coverage coverage_;
  ControlRef last_;
};

// One kind of action: its share of the steps and how it makes a step; an empty step is skipped.
struct Action {
  const char* name;
  int weight;
  std::string (*make)(Person&);
};

// Mostly an index inside the control named last, now and then anything.
std::string index_for(Person& p) {
  Random& r = p.random();
  return std::to_string(r.one_in(5) ? random_number(r) : r.below(p.extent() + 1));
}

const Action actions[] = {
    {"press", 8, [](Person& p) { return "press " + p.control(); }},
    {"release", 5, [](Person& p) { return "release " + p.control(); }},
    {"click", 40, [](Person& p) { return "click " + p.control(); }},
    {"click button", 25,
     [](Person& p) {
       return "click " + p.control({Kind::Button, Kind::PictureBox, Kind::Label, Kind::CheckBox, Kind::RadioBox});
     }},
    {"key", 20,
     [](Person& p) {
       std::string line = "key";
       for (int n = p.random().between(1, 4); n > 0; --n) line += " " + std::to_string(p.random().below(256));
       return line;
     }},
    {"key typing", 3,
     [](Person& p) { return "key " + std::to_string(p.random().below(256)) + " " + quoted(random_text(p.random())); }},
    {"type into", 20,
     [](Person& p) { return "type " + p.control({Kind::EditBox}) + " " + quoted(random_text(p.random())); }},
    {"type anywhere", 3, [](Person& p) { return "type " + p.control() + " " + quoted(random_text(p.random())); }},
    {"type where the focus is", 5, [](Person& p) { return "type " + quoted(random_text(p.random())); }},
    {"select all", 2,
     [](Person& p) {
       return "select-all " + p.control({Kind::EditBox, Kind::Grid, Kind::RichText});
     }},
    {"caret", 3,
     [](Person& p) {
       Random& r = p.random();
       return "caret " + p.control({Kind::EditBox, Kind::Grid, Kind::RichText}) + " " +
              std::to_string(random_number(r)) + " " + std::to_string(random_number(r));
     }},
    {"middle click", 4,
     [](Person& p) {
       Random& r = p.random();
       std::string c = r.one_in(5) ? p.control() : p.control({Kind::EditBox, Kind::Grid});
       return "middle-click " + c + " " + std::to_string(r.one_in(4) ? random_number(r) : r.below(20));
     }},
    {"primary", 2, [](Person& p) { return "primary " + clipboard_text(p.random()); }},
    {"pick", 20,
     [](Person& p) {
       std::string c = p.random().one_in(10) ? p.control() : p.control({Kind::ComboBox, Kind::ListBox});
       return "pick " + c + " " + index_for(p);
     }},
    {"tab", 12,
     [](Person& p) {
       std::string c = p.control({Kind::PageControl});
       return "tab " + c + " " + index_for(p);
     }},
    {"menu", 4, [](Person& p) { return "menu " + p.control({Kind::MenuItem}); }},
    {"dismiss menu", 1, [](Person&) { return std::string("dismiss-menu"); }},
    {"tray", 3,
     [](Person& p) {
       return "tray " + p.window() + " " +
              std::to_string(p.random().one_in(4) ? random_number(p.random()) : p.random().below(10));
     }},
    {"move", 3,
     [](Person& p) {
       Random& r = p.random();
       return "move " + p.window() + " " + std::to_string(r.between(-3000, 5000)) + " " +
              std::to_string(r.between(-3000, 5000));
     }},
    {"resize", 2,
     [](Person& p) {
       Random& r = p.random();
       return "resize " + p.window() + " " + std::to_string(r.between(-10, 3000)) + " " +
              std::to_string(r.between(-10, 3000));
     }},
    {"minimise", 1, [](Person& p) { return "minimise " + p.window(); }},
    {"restore", 2, [](Person& p) { return "restore " + p.window(); }},
    {"maximise", 1, [](Person& p) { return "maximise " + p.window(); }},
    {"close", 1,
     [](Person& p) {
       // Closing the main window ends the program: less often than the others.
       std::string w = p.window();
       return w == "main_window" && !p.random().one_in(4) ? std::string() : "close " + w;
     }},
    {"cursor", 1,
     [](Person& p) {
       return "cursor " + std::to_string(p.random().between(-100, 3000)) + " " +
              std::to_string(p.random().between(-100, 3000));
     }},
    {"scroll", 3,
     [](Person& p) {
       std::string c = p.control({Kind::ListBox, Kind::ComboBox, Kind::Grid, Kind::RichText});
       return "scroll " + c + " " + index_for(p);
     }},
    {"scroll sideways", 2,
     [](Person& p) {
       std::string grid = p.random().one_in(10) ? p.control() : p.control({Kind::Grid});
       return "scroll-sideways " + grid + " " + index_for(p);
     }},
    {"chord", 12, [](Person& p) { return random_chord(p.random()); }},
    {"paste", 6, [](Person& p) { return "paste " + clipboard_text(p.random()); }},
    {"clipboard", 2, [](Person& p) { return "clipboard " + clipboard_text(p.random()); }},
    {"input", 4, [](Person& p) { return "input " + quoted(random_text(p.random())); }},
    {"right-click", 6,
     [](Person& p) {
       return "right-click " + (p.random().one_in(5) ? p.control() : p.control({Kind::EditBox, Kind::Grid}));
     }},
    {"edit-menu", 8,
     [](Person& p) {
       auto items = edit_menu_items({});
       return "edit-menu " +
              quoted(items[static_cast<size_t>(p.random().below(static_cast<int>(items.size())))].caption);
     }},
    {"dismiss edit menu", 1, [](Person&) { return std::string("dismiss-edit-menu"); }},
    {"menu key", 3, [](Person& p) { return std::string(p.random().one_in(2) ? "key 93" : "key shift+121"); }},
    {"redo", 3, [](Person& p) { return std::string(p.random().one_in(2) ? "key ctrl+89" : "key ctrl+shift+90"); }},
    {"compose", 8,
     [](Person& p) {
       // Now and then a method gone wrong: a whole hostile clipboard's worth composed at once.
       Random& r = p.random();
       const Text text = r.one_in(40) ? hostile_text(r) : random_text(r);
       std::string line = "compose " + quoted(text);
       if (!r.one_in(3))
         line += " " + std::to_string(r.one_in(5) ? random_number(r) : r.below(static_cast<int>(text.size()) + 1));
       return line;
     }},
    {"commit", 3, [](Person& p) { return "commit " + quoted(random_text(p.random())); }},
    {"cancel composition", 2, [](Person&) { return std::string("cancel-composition"); }},
    {"close dropdown", 2,
     [](Person& p) { return "close-dropdown " + (p.random().one_in(5) ? p.control() : p.control({Kind::ComboBox})); }},
    {"activate", 3, [](Person& p) { return "activate " + p.window(); }},
    {"click cell", 10,
     [](Person& p) {
       Random& r = p.random();
       std::string grid = r.one_in(10) ? p.control() : p.control({Kind::Grid});
       std::string row = index_for(p);
       int columns = p.last().control < 0 || kind_of(p.last()) != Kind::Grid ? 0 : get_column_count(p.last());
       std::string column = std::to_string(r.one_in(5) ? random_number(r) : r.below(columns + 1));
       return (r.one_in(3) ? "double-click-cell " : "click-cell ") + grid + " " + row + " " + column;
     }},
    {"shift, right or middle click on a cell", 6,
     [](Person& p) {
       static const char* const verbs[] = {"shift-click-cell ", "right-click-cell ", "middle-click-cell "};
       Random& r = p.random();
       std::string grid = r.one_in(10) ? p.control() : p.control({Kind::Grid});
       std::string row = index_for(p);
       int columns = p.last().control < 0 || kind_of(p.last()) != Kind::Grid ? 0 : get_column_count(p.last());
       std::string column = std::to_string(r.one_in(5) ? random_number(r) : r.below(columns + 1));
       return verbs[r.below(static_cast<int>(std::size(verbs)))] + grid + " " + row + " " + column;
     }},
    {"wheel", 4,
     [](Person& p) {
       Random& r = p.random();
       std::string c = r.one_in(2) ? p.control() : p.control({Kind::ListBox, Kind::Grid, Kind::RichText});
       return "wheel " + c + " " + std::to_string(r.one_in(10) ? random_number(r) : r.between(-20, 20));
     }},
    {"scroll bar", 4,
     [](Person& p) {
       static const char* const parts[] = {"up",   "down",  "page-up",   "page-down",
                                           "left", "right", "page-left", "page-right"};
       std::string c = p.random().one_in(10) ? p.control() : p.control({Kind::ListBox, Kind::Grid, Kind::RichText});
       return "scroll-bar " + c + " " + parts[p.random().below(static_cast<int>(std::size(parts)))];
     }},
    {"thumb", 3,
     [](Person& p) {
       Random& r = p.random();
       bool sideways = r.one_in(3);
       std::string c = p.control({Kind::ListBox, Kind::Grid, Kind::RichText});
       if (c.empty()) return c;
       Rect box = is_loaded(p.last()) ? client_rect(p.last()) : Rect{};
       int at = r.one_in(6) ? random_number(r)
                : sideways  ? box.left + r.between(-20, box.width + 20)
                            : box.top + r.between(-20, box.height + 20);
       return (sideways ? "thumb-sideways " : "thumb ") + c + " " + std::to_string(at);
     }},
    {"page", 2,
     [](Person& p) {
       Random& r = p.random();
       std::string c = r.one_in(10) ? p.control() : p.control({Kind::ListBox, Kind::Grid, Kind::RichText});
       return (r.one_in(3) ? "page-sideways " : "page ") + c + " " +
              std::to_string(r.one_in(6) ? random_number(r) : r.between(-3, 3));
     }},
    {"select word", 3,
     [](Person& p) {
       Random& r = p.random();
       ControlRef focus = model().focus;
       bool focused_box = focus.window >= 0 && !focus.is_window() && is_loaded(focus);
       std::string c = focused_box && !r.one_in(4) ? Person::name(focus) : p.control({Kind::EditBox, Kind::Grid});
       const EditableText* s = focused_box ? edited_text(focus) : nullptr;
       int size = s ? static_cast<int>(s->text.size()) : 20;
       return "select-word " + c + " " + std::to_string(r.one_in(5) ? random_number(r) : r.below(size + 1));
     }},
    {"click at a point", 12, [](Person& p) { return "click-at " + p.point(); }},
    {"double click at a point", 4, [](Person& p) { return "double-click-at " + p.point(); }},
    {"press at a point", 4, [](Person& p) { return "press-at " + p.point(); }},
    {"right click at a point", 4, [](Person& p) { return "right-click-at " + p.point(); }},
    {"middle click at a point", 3, [](Person& p) { return "middle-click-at " + p.point(); }},
    {"drag to a point", 5, [](Person& p) { return "drag-to " + p.point(); }},
    {"release at a point", 3, [](Person& p) { return "release-at " + p.point(); }},
    {"menu by caption", 2,
     [](Person& p) {
       std::string item = p.control({Kind::MenuItem});
       if (item.empty() || p.last().control < 0) return std::string();
       // A caption no item has is a mistake of the scenario, not of the person.
       ControlRef c = p.last();
       return "menu " + std::string(scenario::window_name(c.window)) + " " + quoted(get_control_text(c));
     }},
    {"main window tray", 1, [](Person& p) { return "tray " + std::to_string(p.random().below(10)); }},
    {"restart", 1, [](Person&) { return std::string("start"); }},
};

// What comes before a restart now and then: an odd screen, an odd settings file.
std::vector<std::string> before_start(Random& r) {
  std::vector<std::string> lines;
  if (r.one_in(4))
    lines.push_back("screen " + std::to_string(r.between(0, 4000)) + " " + std::to_string(r.between(0, 3000)));
  if (r.one_in(4)) {
    Text settings = r.one_in(2) ? random_text(r) : "[skin]\r\nskin=" + random_text(r) + "\r\n";
    lines.push_back("settings " + quoted(settings));
  }
  return lines;
}

std::string next_step(Person& p) {
  static const int total = [] {
    int sum = 0;
    for (const Action& a : actions) sum += a.weight;
    return sum;
  }();
  for (;;) {
    int pick = p.random().below(total);
    for (const Action& a : actions) {
      if ((pick -= a.weight) >= 0) continue;
      std::string step = a.make(p);
      // An action whose control kind no layout has yet gives an empty name: choose again.
      std::string words = step.substr(0, step.find('"'));
      if (!step.empty() && step.back() != ' ' && words.find("  ") == std::string::npos) return step;
      break;
    }
  }
}

struct Options {
  std::uint64_t seed = 1;
  long long actions = 20000;
  double seconds = 0;  // a time budget instead of a count
  double bound_ms = 2000;
  double shrink_seconds = 120;
  std::string out;
  bool every_window = false;
  int paint_every = 0;           // actions between paints of the shown windows; 0: none
  double most_memory = 0;        // the resident memory at the end may be at most this many times that after the start
  double levelled = 0;           // a run by time: its last quarter's lowest at most this many percent above the third's
  bool compare_painted = false;  // the same actions with and without painting leave the same model
  bool window = false;           // on the real window, on $DISPLAY
};

const scenario::Program program{define_layouts, start_program};

// A failure, the same whenever it happens again: the sanitizer's summary without its
// byte counts, the broken rule, or how the process ended.
std::string signature_of(const std::string& report, int status) {
  std::istringstream in(report);
  std::string line, sig;
  while (std::getline(in, line)) {
    if (line.rfind("SUMMARY: ", 0) == 0) {
      if (line.find("leaked in") != std::string::npos) return "SUMMARY: leak";
      return line;
    }
    if (auto at = line.find(": model inconsistent: "); at != std::string::npos && sig.empty())
      sig = line.substr(at + 2);
    if (auto at = line.find("slower than the bound"); at != std::string::npos && sig.empty())
      sig = "a step slower than the bound";
  }
  if (!sig.empty()) return sig;
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "exit " + std::to_string(WEXITSTATUS(status));
}

// Feeds a step to a session; true when the model held and the step took no longer than the
// bound for each of its keystrokes (a typed text is as many keystrokes as it has bytes, about).
bool feed_timed(scenario::Session& session, const std::string& step, double bound_ms, std::ostream& err) {
  int failed = session.result().failed;
  size_t quote = step.find('"');
  double keystrokes = quote == std::string::npos ? 1 : std::max<double>(1, static_cast<double>(step.size() - quote));
  double t0 = worked_seconds();
  session.feed(step);
  double ms = (worked_seconds() - t0) * 1000;
  if (ms > bound_ms * keystrokes) {
    err << "step took " << static_cast<long long>(ms) << " ms, slower than the bound of " << bound_ms << " ms: " << step
        << "\n";
    return false;
  }
  return session.result().failed == failed;
}

// Runs `body` in a child process; its stderr is returned in `report`, its status as the result.
template <class F>
int in_child(F&& body, std::string& report) {
  char path[] = "/tmp/kelvorin-random-XXXXXX";
  int fd = mkstemp(path);
  std::cout.flush();
  std::cerr.flush();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fd, 2);
    std::exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(path, std::ios::binary);
  report.assign(std::istreambuf_iterator<char>(in), {});
  close(fd);
  unlink(path);
  return status;
}

// Replays steps in a child; the failure's signature, empty when all held.
std::string replay(const std::vector<std::string>& steps, double bound_ms) {
  std::string report;
  int status = in_child(
      [&] {
        std::ostringstream quiet;
        scenario::Session session("replay", program, quiet);
        for (const std::string& step : steps) {
          if (!feed_timed(session, step, bound_ms, std::cerr)) {
            std::cerr << quiet.str();
            return 3;
          }
        }
        return 0;
      },
      report);
  return status == 0 ? std::string() : signature_of(report, status);
}

// The shortest steps that still fail the same way: restarts cut away from the front
// first, then delta debugging (removing chunks, halving them) until no step can go.
std::vector<std::string> shrink(std::vector<std::string> steps, const std::string& signature, const Options& o) {
  double deadline = now_seconds() + o.shrink_seconds;
  auto fails = [&](const std::vector<std::string>& candidate) { return replay(candidate, o.bound_ms) == signature; };
  for (size_t i = steps.size(); i-- > 1;) {
    if (steps[i] != "start") continue;
    std::vector<std::string> tail(steps.begin() + static_cast<long>(i), steps.end());
    if (fails(tail)) {
      steps = std::move(tail);
      break;
    }
    if (now_seconds() > deadline) return steps;
  }
  size_t chunks = 2;
  while (steps.size() >= 2 && now_seconds() < deadline) {
    size_t size = (steps.size() + chunks - 1) / chunks;
    bool removed = false;
    for (size_t from = 0; from < steps.size() && now_seconds() < deadline; from += size) {
      std::vector<std::string> candidate(steps.begin(), steps.begin() + static_cast<long>(from));
      candidate.insert(candidate.end(), steps.begin() + static_cast<long>(std::min(steps.size(), from + size)),
                       steps.end());
      if (fails(candidate)) {
        steps = std::move(candidate);
        chunks = std::max<size_t>(chunks - 1, 2);
        removed = true;
        break;
      }
    }
    if (!removed) {
      if (chunks >= steps.size()) break;
      chunks = std::min(chunks * 2, steps.size());
    }
  }
  return steps;
}

// The ordinary build's driver paints the windows as it goes (--paint), the sanitized one has no Qt.
#ifdef KV_PAINT
constexpr bool painting = true;
#else
constexpr bool painting = false;
#endif

void paint([[maybe_unused]] const Options& o, [[maybe_unused]] long long done) {
#ifdef KV_PAINT
  if (o.paint_every > 0 && done % o.paint_every == 0) paint_shown_windows();
#endif
}

// The person's next action, with what a start needs before it.
std::vector<std::string> next_steps(Person& person) {
  std::vector<std::string> steps;
  if (!program_running()) {
    steps = before_start(person.random());
    steps.push_back("start");
  } else {
    steps.push_back(next_step(person));
    if (steps[0] == "start") {
      auto before = before_start(person.random());
      steps.insert(steps.begin(), before.begin(), before.end());
    }
  }
  return steps;
}

// On the real window (--window): the program as the Qt front end shows it, its clipboard the desktop's,
// which another program fills.
scenario::Program window_program() {
  scenario::Program p = program;
#ifdef KV_PAINT
  open_display();
  p.desktop_clipboard = desktop_clipboard();
  p.offer = offer_on_desktop;
#endif
  return p;
}

// The random run itself, in a child: each step is written to `log_fd` before it is taken.
int random_run(const Options& o, int log_fd) {
  Person person(o.seed);
  std::ostringstream messages;
  const scenario::Program driven = o.window ? window_program() : program;
  scenario::Session session("random", driven, messages);
  auto take = [&](const std::string& step) {
    std::string line = step + "\n";
    if (write(log_fd, line.data(), line.size()) < 0) std::_Exit(4);
#ifdef KV_PAINT
    if (o.window && step == "start") new_front_end();
#endif
    const bool held = feed_timed(session, step, o.bound_ms, std::cerr) && !session.result().unreadable;
#ifdef KV_PAINT
    if (o.window) show_on_display();
#endif
    if (held) return true;
    std::cerr << messages.str();
    return false;
  };
  if (!take("start")) return 3;
  paint(o, 0);
#ifdef KV_PAINT
  if (o.window) settle(2);  // the windows mapped under the window manager and painted
#endif
  const long start_kib = resident_kib();
  long most_kib = start_kib;
  const double began = now_seconds();
  double end = began + o.seconds;
  long long done = 0;
  int minutes = 0;
  long lowest_kib[4] = {};  // in each quarter of a run by time
  std::cout << "resident memory after the start: " << start_kib / 1024 << " MiB" << std::endl;
  for (; o.seconds > 0 ? now_seconds() < end : done < o.actions; ++done) {
    paint(o, done);
    if (done % 1000 == 0 || o.window) {
      const long kib = resident_kib();
      most_kib = std::max(most_kib, kib);
      // What stays, not what a paste held for a while: each quarter's lowest.
      if (o.seconds > 0) {
        long& lowest = lowest_kib[std::min(3, static_cast<int>(4 * (now_seconds() - began) / o.seconds))];
        if (!lowest || kib < lowest) lowest = kib;
      }
    }
    if (now_seconds() - began >= 60.0 * (minutes + 1))
      std::cout << "minute " << ++minutes << ": " << resident_kib() / 1024 << " MiB resident, " << done << " actions"
                << std::endl;
    for (int w = 0; w < window_count; ++w)
      if (window_state(w).loaded) person.coverage().windows_loaded.insert(w);
    for (const std::string& step : next_steps(person))
      if (!take(step)) return 3;
    if (interaction().composition) ++person.coverage().composing;
    if (interaction().edit_menu) ++person.coverage().edit_menu_open;
  }
  const Coverage& c = person.coverage();
  int elements = 0;
  std::set<int> kinds;
  for (int w = 0; w < window_count; ++w) {
    elements += static_cast<int>(window_spec(w).elements.size());
    for (const ElementSpec& e : window_spec(w).elements) kinds.insert(static_cast<int>(e.kind));
  }
  std::cout << done << " random actions, 0 crashes, 0 sanitizer reports (seed " << o.seed << ")\n"
            << "windows loaded " << c.windows_loaded.size() << " of " << window_count << ", layout elements reached "
            << c.controls_reached.size() << " of " << elements << ", control kinds reached " << c.kinds_reached.size()
            << " of " << kinds.size() << "\n"
            << "points pressed on:";
  for (const std::string& what : c.pointer_reached) std::cout << " " << what << ";";
  std::cout << "\nactions after which an input method's composition stood at the focus: " << c.composing
            << ", an edit menu was open: " << c.edit_menu_open;
  std::cout << "\nresident memory: " << start_kib / 1024 << " MiB after the start, ";
  if (lowest_kib[2] && lowest_kib[3])
    std::cout << lowest_kib[2] / 1024 << " and " << lowest_kib[3] / 1024 << " MiB at least in the last two quarters, ";
  std::cout << resident_kib() / 1024 << " MiB at the end, " << std::max(most_kib, resident_kib()) / 1024
            << " MiB at most\n";
#ifdef KV_PAINT
  if (o.window) close_display();
#endif
  if (o.most_memory > 0 && static_cast<double>(resident_kib()) > o.most_memory * static_cast<double>(start_kib)) {
    std::cerr << "resident memory grew more than " << o.most_memory << " times\n";
    return 6;
  }
  if (o.levelled > 0 && lowest_kib[2] &&
      static_cast<double>(lowest_kib[3]) > (1 + o.levelled / 100) * static_cast<double>(lowest_kib[2])) {
    std::cerr << "resident memory did not level: its lowest grew more than " << o.levelled
              << " % from the third quarter of the run to the last\n";
    return 6;
  }
  if (o.every_window && static_cast<int>(c.windows_loaded.size()) < window_count) {
    for (int w = 0; w < window_count; ++w)
      if (!c.windows_loaded.count(w)) std::cerr << "random actions never opened " << scenario::window_name(w) << "\n";
    return 5;
  }
  return 0;
}

// What the runner can see of the model after an action, a hash per window and one of the rest:
// texts, carets, selections, scrolls (an edited line's sideways too), places, focus and revisions.
class Digest {
 public:
  template <class T>
  Digest& operator<<(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    return bytes(&v, sizeof v);
  }
  Digest& operator<<(const Text& t) { return *this << t.size(), bytes(t.data(), t.size()); }
  Digest& operator<<(const EditableText& e) {
    return *this << e.text << e.caret << e.selection << e.caret_left << e.scrolled << e.undo_text << e.undo_caret;
  }
  Digest& operator<<(ControlRef c) { return *this << c.window << c.control; }
  std::uint64_t value() const { return hash_; }

 private:
  Digest& bytes(const void* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) hash_ = (hash_ ^ static_cast<const unsigned char*>(p)[i]) * 0x100000001B3ull;
    return *this;
  }
  std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

std::string model_digest() {
  const Model& m = model();
  Digest rest;
  rest << m.focus << m.active_window << m.revision << m.ended << m.exit_code << m.popup.has_value()
       << interaction().edit_menu.value_or(ControlRef{}) << interaction().pressed.value_or(ControlRef{})
       << interaction().selecting_from.value_or(-1) << interaction().edit_menu_at
       << interaction().composition.has_value();
  if (const std::optional<Composition>& c = interaction().composition)
    rest << c->box << c->row << c->column << c->text << c->cursor;
  std::ostringstream out;
  out << std::hex << rest.value();
  for (int w = 0; w < window_count; ++w) {
    const WindowState& ws = window_state(w);
    Digest d;
    d << ws.loaded << ws.visible << ws.left << ws.top << ws.width << ws.height << ws.placement << ws.revision
      << ws.focus;
    for (const ControlState& c : ws.controls) {
      d << static_cast<const EditableText&>(c) << c.left << c.top << c.width << c.height << c.visible << c.disabled
        << c.current << c.checked << c.first_visible_item << c.dropped << c.highlight << c.items.size();
      const GridState& g = c.grid;
      d << g.rows << g.columns << g.first_visible_row << g.first_visible_column << g.current_row << g.current_column
        << g.editing << g.edit << g.anchor_row << g.anchor_column << g.far_row << g.far_column;
      for (int col = 0; col < g.columns; ++col) d << g.width_of(col);
      for (const Text& t : g.cells) d << t;
    }
    out << " " << d.value();
  }
  return out.str();
}

// The seed's actions, in a child, with Qt's fonts measuring the texts, painting every shown window
// after each or not: a line per action, its step and the model's digest after it, to `log_fd`.
int traced_run(const Options& o, [[maybe_unused]] bool with_paint, int log_fd) {
#ifdef KV_PAINT
  measure_by_qt_fonts();
#endif
  Person person(o.seed);
  std::ostringstream messages;
  scenario::Session session("random", program, messages);
  auto take = [&](const std::string& step) {
    session.feed(step);
    if (session.result().unreadable) return false;
#ifdef KV_PAINT
    if (with_paint) paint_shown_windows();
#endif
    const std::string line = step.substr(0, 200) + "\t" + model_digest() + "\n";
    return write(log_fd, line.data(), line.size()) >= 0;
  };
  if (!take("start")) return 3;
  for (long long done = 0; done < o.actions; ++done)
    for (const std::string& step : next_steps(person))
      if (!take(step)) return 3;
  return 0;
}

std::vector<std::string> lines_of(int fd) {
  std::vector<std::string> lines;
  std::string all;
  char buf[1 << 16];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) all.append(buf, static_cast<std::size_t>(n));
  std::istringstream in(all);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Painting only reads the model: the same actions leave the same model, after each of them, whether
// or not every shown window was painted between them.
int compare_painted(const Options& o) {
  std::vector<std::string> runs[2];
  for (int painted = 0; painted < 2; ++painted) {
    char path[] = "/tmp/kelvorin-traced-XXXXXX";
    const int fd = mkstemp(path);
    unlink(path);
    std::string report;
    const int status = in_child([&] { return traced_run(o, painted == 1, fd); }, report);
    runs[painted] = lines_of(fd);
    close(fd);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::cerr << report << "the run " << (painted ? "with" : "without") << " painting failed (status " << status
                << ")\n";
      return 3;
    }
  }
  const std::vector<std::string>&plain = runs[0], &painted = runs[1];
  for (std::size_t i = 0; i < std::min(plain.size(), painted.size()); ++i) {
    if (plain[i] == painted[i]) continue;
    std::cerr << "after step " << i + 1
              << " the model differs when the windows were painted:\n  not painted: " << plain[i]
              << "\n  painted:     " << painted[i]
              << "\n  (digests: the rest, then each window)\n  the steps up to it:\n";
    for (std::size_t j = i > 5 ? i - 5 : 0; j <= i; ++j)
      std::cerr << "    " << plain[j].substr(0, plain[j].find('\t')) << "\n";
    return 1;
  }
  if (plain.size() != painted.size()) {
    std::cerr << "the runs took " << plain.size() << " and " << painted.size() << " steps\n";
    return 1;
  }
  std::cout << plain.size() << " steps of seed " << o.seed << ": the same model after each, painted or not\n";
  return 0;
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << a << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--seed")
      o.seed = std::stoull(value());
    else if (a == "--actions")
      o.actions = std::stoll(value());
    else if (a == "--seconds")
      o.seconds = std::stod(value());
    else if (a == "--bound-ms")
      o.bound_ms = std::stod(value());
    else if (a == "--shrink-seconds")
      o.shrink_seconds = std::stod(value());
    else if (a == "--out")
      o.out = value();
    else if (a == "--paint" && painting)
      o.paint_every = std::stoi(value());
    else if (a == "--painting-changes-nothing" && painting)
      o.compare_painted = true;
    else if (a == "--window" && painting)
      o.window = true;
    else if (a == "--most-memory")
      o.most_memory = std::stod(value());
    else if (a == "--levelled")
      o.levelled = std::stod(value());
    else if (a == "--every-window")
      o.every_window = true;
    else {
      std::cerr << "usage: kelvorin-random-actions [--seed N] [--actions N | --seconds S] [--bound-ms M]\n"
                   "                              [--shrink-seconds S] [--out FILE] [--every-window]\n"
                   "                              [--paint N]  (the ordinary build's: paints every N actions)\n"
                   "                              [--most-memory RATIO] [--levelled PERCENT]\n"
                   "                              [--window]  (the ordinary build's: on the real window, on\n"
                   "                               $DISPLAY, pastes from xclip)\n"
                   "                              [--painting-changes-nothing]  (the ordinary build's: the same\n"
                   "                               actions painted and not leave the same model)\n";
      std::exit(2);
    }
  }
  if (o.out.empty()) o.out = "random_actions_seed_" + std::to_string(o.seed) + ".scn";
  return o;
}

int run(int argc, char** argv) {
  give_large_blocks_back();  // as the program does
  Options o = parse(argc, argv);
  if (o.compare_painted) return compare_painted(o);
  char log_path[] = "/tmp/kelvorin-random-steps-XXXXXX";
  int log_fd = mkstemp(log_path);
  std::string report;
  int status = in_child([&] { return random_run(o, log_fd); }, report);
  std::cerr << report;
  std::vector<std::string> steps;
  {
    std::ifstream in(log_path);
    for (std::string line; std::getline(in, line);) steps.push_back(line);
  }
  close(log_fd);
  unlink(log_path);
  // Too few windows or too much memory is the whole run's, not its steps'.
  if (WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 5 || WEXITSTATUS(status) == 6))
    return WEXITSTATUS(status);

  std::string signature = signature_of(report, status);
  std::cout << "random actions, seed " << o.seed << ": failed after " << steps.size() << " steps: " << signature
            << "\n";
  // The replays leave the real window out: on it, the last steps as they were taken.
  if (o.window) steps.erase(steps.begin(), steps.end() - std::min<long>(static_cast<long>(steps.size()), 300));
  if (!o.window) std::cout << "shortening the steps (at most " << o.shrink_seconds << " s)...\n";
  std::cout.flush();
  std::vector<std::string> shortest = o.window ? steps : shrink(steps, signature, o);
  bool reproduced = !o.window && replay(shortest, o.bound_ms) == signature;
  std::ostringstream file;
  file << "# random actions, seed " << o.seed << ": " << signature << "\n";
  if (o.window)
    file << "# (the last steps on the real window, as they were taken, not shortened)\n";
  else if (!reproduced)
    file << "# (these steps did not fail again on their own: the failure depends on more than them)\n";
  for (const std::string& step : shortest) file << step << "\n";
  std::ofstream(o.out) << file.str();
  std::cout << "the shortest steps that fail (" << shortest.size() << "), written to " << o.out << ":\n"
            << file.str() << "replay them with: kelvorin-scenario " << o.out
            << " (the build with sanitizers: build/sanitized/kelvorin-scenario)\n";
  return 1;
}

}  // namespace
}  // namespace kv

int main(int argc, char** argv) { return kv::run(argc, argv); }
