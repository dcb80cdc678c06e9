/*
 * Reads a scenario text line by line, splits each line into words, and sends the first word
 * through tables of verbs to one of three kinds of handler: set-up steps, simulated user actions
 * through the user:: functions, or `expect` checks that count passes and failures. A `start` line
 * builds fresh recorders for processes, sound, messages, the spreadsheet and the clipboard, resets
 * the model with them and starts the program. Later `expect` lines read what those recorders
 * captured since the last action began. Every line other than `expect` is followed by a model
 * consistency check, and a temporary folder tree is made when first needed and removed when the
 * run ends.
 */
#include "tests/scenarios/runner.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <vector>

#include "platform/geometry.h"
#include "platform/keys.h"
#include "platform/lists.h"
#include "platform/model.h"
#include "platform/rich_text.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "tests/scenarios/invariants.h"

#ifdef KV_HAVE_SNAPSHOT
#include "platform/qt/snapshot.h"
#endif

namespace kv::scenario {

namespace fs = std::filesystem;

namespace {

// The settings file that `settings` writes and the settings checks read; every disk access to it
// goes through native_path.
const char* const settings_path = "C:\\ProgramData\\.qzvset.ini";

// Cell names compare without case, as the spreadsheet takes them.
std::string cell_key(const std::string& cell) {
  // Example: "B3" and "b3" both give "b3", so set_value and expect_spreadsheet meet on the same
  // map entry whatever case each side used.
  std::string key;
  for (char ch : cell) key += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return key;
}

// A spreadsheet program that keeps what the export wrote, cell by cell.
struct RecordingSpreadsheet : SpreadsheetService {
  // Copied from the runner's spreadsheet flag at each start; when false, start() reports failure,
  // which is what `no-spreadsheet` asks for.
  bool available = true;
  bool started = false;
  // Counts every start() call, whether or not it succeeded; `expect exports` compares against this
  // count.
  int starts = 0;
  // Set by release_workbook. Together with a non-empty cell map, it tells
  // expect_no_spreadsheet_file that a workbook was written.
  bool released = false;
  std::map<std::string, std::string> cells;  // lower-case cell name -> GBK text
  std::string from, to;
  // The comma expression counts the attempt first, then stores and returns availability.
  bool start() override { return ++starts, started = available; }
  void set_caption(const Text&) override {}
  void set_visible(bool) override {}
  void new_workbook() override {}
  void set_sheet(int) override {}
  void select_range(const Text& a, const Text& b) override { from = a, to = b; }
  // A written value lands under the lower-cased name of the first corner of the last selected
  // range.
  void set_value(const Text& value) override { cells[cell_key(from)] = value; }
  void release_workbook() override { released = true; }
  void release() override {}
};

// One scenario line split into words. The three vectors run in parallel, with one entry per word.
struct Line {
  std::vector<std::string> words;  // quoted words keep their text, unquoted their spelling
  std::vector<bool> quoted;
  std::vector<Text> gbk;  // each word in GBK; \xHH in quotes is that byte as it is
  // False when a quoted word has no closing quote; feed then reports the whole line as unreadable.
  bool ok = true;
};

// Blanks separate words, and '#' outside quotes ends the line. A quoted word runs to the next
// unescaped quote, and backslash escapes n, r and t, with any other character taken literally.
// Example: "x\x41y" holds x, the byte 0x41 and y in `words`, while `gbk` holds utf8_to_gbk("x"),
// the raw byte and utf8_to_gbk("y").
Line split(const std::string& text) {
  Line line;
  size_t i = 0;
  while (i < text.size()) {
    char ch = text[i];
    if (ch == ' ' || ch == '\t' || ch == '\r') {
      ++i;
      continue;
    }
    if (ch == '#') break;
    if (ch == '"') {
      std::string word, pending;
      Text gbk;
      ++i;
      bool closed = false;
      while (i < text.size()) {
        char c = text[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // The escape needs an 'x' and two hex digits after the backslash. Otherwise the plain
        // escape rule below applies, so "\x4" followed by the quote keeps a literal x.
        if (c == '\\' && i + 2 < text.size() && text[i] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
          char byte = static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
          // Text gathered so far is converted before the raw byte is appended, so the byte reaches
          // the GBK form without being converted itself.
          gbk += utf8_to_gbk(pending) + byte;
          pending.clear();
          word += byte;
          i += 3;
          continue;
        }
        // A backslash that is the last character of the line stays in the word as a backslash.
        if (c == '\\' && i < text.size()) {
          char e = text[i++];
          c = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        }
        word += c;
        pending += c;
      }
      // The unclosed word is still kept, so the vectors stay parallel, but the line is marked
      // unreadable.
      if (!closed) line.ok = false;
      line.words.push_back(word);
      line.quoted.push_back(true);
      line.gbk.push_back(gbk + utf8_to_gbk(pending));
      continue;
    }
    // Unquoted words end only at a blank, so a '#' or '"' inside one stays part of the word.
    size_t end = text.find_first_of(" \t\r", i);
    if (end == std::string::npos) end = text.size();
    line.words.push_back(text.substr(i, end - i));
    line.quoted.push_back(false);
    line.gbk.push_back(utf8_to_gbk(line.words.back()));
    i = end;
  }
  return line;
}

// window_name indexes this array by window number, so the entries must follow the numeric order of
// the WindowId values.
const std::pair<const char*, WindowId> window_names[] = {
    {"main_window", WindowId::main_window},
    {"help_window", WindowId::help_window},
    {"tools_window", WindowId::tools_window},
    {"theme_window", WindowId::theme_window},
    {"rail_detail_window", WindowId::rail_detail_window},
    {"seismic_grade_window", WindowId::seismic_grade_window},
    {"aspect_ratio_window", WindowId::aspect_ratio_window},
    {"size_formula_window", WindowId::size_formula_window},
};
// This ties the count of names to window_count; it does not check the order.
static_assert(std::size(window_names) == window_count);

// The whole word must be an integer: "12" gives 12, "12x" stops after two characters and gives
// nothing, and an empty or overflowing word throws and gives nothing.
std::optional<int> number(const std::string& word) {
  try {
    size_t used = 0;
    int v = std::stoi(word, &used);
    if (used == word.size()) return v;
  } catch (...) {}
  return std::nullopt;
}

// Where a person points to reach c: a grid's current cell where it shows, else the middle of c.
Point point_on(ControlRef c) {
  // An unloaded control has an empty rectangle.
  Rect r = is_loaded(c) ? client_rect(c) : Rect{};
  if (is_loaded(c) && kind_of(c) == Kind::Grid) {
    const GridState& g = control_state(c)->grid;
    // The current cell is clipped to the client area. Example: a cell with left 100 and width 80
    // in a client area whose right edge is 150 gives right 150 and width 50, so x becomes 125. If
    // nothing of the cell shows, the middle of the whole control is used.
    if (std::optional<Rect> cell = cell_rect(c, g.current_row, g.current_column)) {
      const int right = std::min(cell->left + cell->width, r.left + r.width);
      const int bottom = std::min(cell->top + cell->height, r.top + r.height);
      if (right > cell->left && bottom > cell->top) r = {cell->left, cell->top, right - cell->left, bottom - cell->top};
    }
  }
  return {r.left + r.width / 2, r.top + r.height / 2};
}

// The point of c's text, on the line through point_on, that the estimate puts nearest byte `at`.
Point point_at_byte(ControlRef c, int at) {
  Point p = point_on(c);
  if (!edited_text(c)) return p;
  const Rect r = client_rect(c);
  int lo = r.left, hi = r.left + std::max(r.width - 1, 0);
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (text_byte_at(c, {mid, p.y}) >= at)
      hi = mid;
    else
      lo = mid + 1;
  }
  return {lo, p.y};
}

// "up", "page-down", "left", ...: a part of a scroll bar and the bar it lies on.
std::optional<std::pair<Orientation, ScrollPart>> scroll_bar_part(const std::string& word) {
  // The first four parts lie on the vertical bar and the last four on the horizontal one, each
  // ordered from the back arrow to the forward arrow.
  const std::pair<const char*, std::pair<Orientation, ScrollPart>> parts[] = {
      {"up", {Orientation::vertical, ScrollPart::back_arrow}},
      {"page-up", {Orientation::vertical, ScrollPart::back_page}},
      {"page-down", {Orientation::vertical, ScrollPart::forward_page}},
      {"down", {Orientation::vertical, ScrollPart::forward_arrow}},
      {"left", {Orientation::horizontal, ScrollPart::back_arrow}},
      {"page-left", {Orientation::horizontal, ScrollPart::back_page}},
      {"page-right", {Orientation::horizontal, ScrollPart::forward_page}},
      {"right", {Orientation::horizontal, ScrollPart::forward_arrow}},
  };
  for (const auto& [name, part] : parts)
    if (word == name) return part;
  return std::nullopt;
}

}  // namespace

// State of one scenario run. It holds the line counter and the result, the temporary root, set-up
// flags that apply at the next start, the recorders of the current start, and the marks that limit
// checks to the last action.
class Runner {
 public:
  Runner(const std::string& name, const Program& program, std::ostream& out)
      : name_(name), program_(program), out_(out) {}
  // The destructor cleans up as well, so a Session dropped in the middle of a file still removes
  // its folders.
  ~Runner() { cleanup(); }

  // Unreadable lines do not stop the run. The summary is printed before the folders are removed.
  Result run(std::istream& in) {
    std::string text;
    while (std::getline(in, text)) feed(text);
    out_ << result_.passed << " passed, " << result_.failed << " failed\n";
    cleanup();
    return result_;
  }

  bool feed(const std::string& text) {
    // Blank and comment-only lines are counted too, so reported numbers match the file's own line
    // numbers.
    ++line_no_;
    Line line = split(text);
    if (line.words.empty()) return true;
    // The failure count is noted so the consistency check can be skipped when the step itself
    // already recorded a failure, as a failed snapshot does.
    int failed = result_.failed;
    // A line is unreadable if split failed or step returned false: an unknown verb, a wrong word
    // count, a bad number, or an unknown window or control.
    if (!line.ok || !step(line)) {
      out_ << name_ << ":" << line_no_ << ": cannot read: " << text << "\n";
      result_.unreadable = true;
      return false;
    }
    // Every step that acts must leave the model consistent, whatever the file expects.
    if (line.words[0] != "expect" && failed == result_.failed) {
      if (auto broken = model_inconsistency()) {
        ++result_.failed;
        out_ << name_ << ":" << line_no_ << ": model inconsistent: " << *broken << "\n";
      }
    }
    return true;
  }

  const Result& result() const { return result_; }

 private:
  void cleanup() {
    if (!root_.empty()) {
      std::error_code ec;
      // The error_code overload keeps a failed removal from throwing, which matters because
      // cleanup also runs from the destructor.
      fs::remove_all(root_, ec);
    }
  }

  void make_folders() {
    // The tree is made once per runner, so files written under it stay there for later starts
    // within the same scenario.
    if (!root_.empty()) return;
    // The pattern must be a writable array, because mkdtemp replaces the XXXXXX in place.
    char pattern[] = "/tmp/kelvorin-scenario-XXXXXX";
    root_ = mkdtemp(pattern);
    fs::create_directories(root_ / "program");
    fs::create_directories(root_ / "data");
    // From here on, the program's paths are rooted under "program" and "data" inside the temporary
    // folder.
    set_path_roots({(root_ / "program").string(), (root_ / "data").string()});
  }

  // A true check adds a pass. A false one adds a failure and prints "name:line: expected WHAT,
  // actual ACTUAL".
  void check(bool ok, const std::string& what, const std::string& actual) {
    if (ok) {
      ++result_.passed;
      return;
    }
    ++result_.failed;
    out_ << name_ << ":" << line_no_ << ": expected " << what << ", actual " << actual << "\n";
  }

  // The spec has the form "[window/]name[#n]" and names the main window when there is no slash.
  // Examples: "help_window/Ok#2" is the second copy of Ok, "Ok#0" is the element itself, and a bad
  // window, copy number or name gives nothing, so the line is unreadable.
  std::optional<ControlRef> control(const std::string& spec) {
    WindowId window = WindowId::main_window;
    std::string name = spec;
    if (auto slash = spec.find('/'); slash != std::string::npos) {
      auto w = window_named(spec.substr(0, slash));
      if (!w) return std::nullopt;
      window = *w;
      name = spec.substr(slash + 1);
    }
    std::optional<int> copy;
    // rfind takes the last '#', so a name may contain '#' earlier on.
    if (auto hash = name.rfind('#'); hash != std::string::npos) {
      copy = number(name.substr(hash + 1));
      if (!copy) return std::nullopt;
      name = name.substr(0, hash);
    }
    // Control names are looked up in GBK, converted from the UTF-8 of the file.
    auto c = try_find_control(window, utf8_to_gbk(name));
    if (!c) return std::nullopt;
    if (copy == 0) return c;
    if (copy) {
      auto copies = copies_of(*c);
      // Copy numbers count from 1 and must not exceed the number of copies.
      if (*copy < 1 || *copy > static_cast<int>(copies.size())) return std::nullopt;
      return copies[static_cast<size_t>(*copy - 1)];
    }
    // A hidden element with exactly one shown copy means that copy: what a person sees there.
    if (is_loaded(*c) && !is_shown(*c)) {
      std::vector<ControlRef> shown;
      for (ControlRef k : copies_of(*c))
        if (is_shown(k)) shown.push_back(k);
      if (shown.size() == 1) return shown[0];
    }
    return c;
  }

  // Shows model text in quotes as UTF-8 for the pass and failure messages.
  static std::string show(const Text& gbk) { return "\"" + gbk_to_utf8(gbk) + "\""; }

  // Records how much each recorder already holds, so message, sound and launch checks see only
  // what came after this point. Before any start, the recorders are absent and every mark is 0.
  void before_action() {
    sounds_before_ = sound_ ? sound_->played.size() : 0;
    messages_before_ = messages_ ? messages_->shown.size() : 0;
    launched_before_ = processes_ ? processes_->launched.size() : 0;
  }

  // A verb of a line, or of an `expect` line's subject: its word, how many words the
  // line has (0: any) and the member that runs or checks it, false when the line cannot be read.
  template <class Handler>
  struct Verb {
    const char* word;
    // The word count includes the verb itself.
    size_t words;
    Handler handler;
  };
  using LineHandler = bool (Runner::*)(const Line&);
  using WindowChecker = bool (Runner::*)(WindowId, const Line&);
  using ControlChecker = bool (Runner::*)(ControlRef, const Line&);

  // The first entry matching both word and count wins, so one word can lead to different handlers
  // by count, such as "type" with 2 or 3 words.
  template <class Handler, size_t N>
  static const Verb<Handler>* verb_of(const Verb<Handler> (&verbs)[N], const std::string& word, size_t words) {
    for (const Verb<Handler>& v : verbs)
      if (word == v.word && (v.words == 0 || v.words == words)) return &v;
    return nullptr;
  }

  bool step(const Line& l) {
    const std::string& verb = l.words[0];
    // Set-up and checks leave what the last action did (sound, message, launch) to be checked; start marks its own.
    static const Verb<LineHandler> quiet[] = {
        {"settings", 2, &Runner::on_settings},
        {"no-tools-folder", 0, &Runner::on_no_tools_folder},
        {"no-spreadsheet", 0, &Runner::on_no_spreadsheet},
        {"screen", 3, &Runner::on_screen},
        {"start", 0, &Runner::start},
        {"expect", 0, &Runner::expect},
        {"snapshot", 3, &Runner::snapshot},
    };
    // Quiet steps return here without moving the marks.
    if (const auto* v = verb_of(quiet, verb, l.words.size())) return (this->*v->handler)(l);

    // The marks move before every action, even one that then turns out unreadable.
    before_action();
    static const Verb<LineHandler> actions[] = {
        {"press", 2, &Runner::on_press},
        {"release", 2, &Runner::on_release},
        {"click", 2, &Runner::on_click},
        {"key", 0, &Runner::on_key},
        {"paste", 2, &Runner::on_paste},
        {"clipboard", 2, &Runner::on_paste},
        {"primary", 2, &Runner::on_primary},
        {"middle-click", 3, &Runner::on_middle_click},
        {"right-click", 2, &Runner::on_right_click},
        {"middle-click-at", 4, &Runner::on_point},
        {"right-click-at", 4, &Runner::on_point},
        {"edit-menu", 2, &Runner::on_edit_menu},
        {"dismiss-edit-menu", 1, &Runner::on_dismiss_edit_menu},
        {"compose", 2, &Runner::on_compose},
        {"compose", 3, &Runner::on_compose},
        {"commit", 2, &Runner::on_commit},
        {"cancel-composition", 1, &Runner::on_cancel_composition},
        {"close-dropdown", 2, &Runner::on_close_dropdown},
        {"activate", 2, &Runner::on_activate},
        {"type", 2, &Runner::on_type},
        {"input", 2, &Runner::on_type},
        {"type", 3, &Runner::on_type_into},
        {"select-all", 2, &Runner::on_select_all},
        {"caret", 3, &Runner::on_caret},
        {"caret", 4, &Runner::on_caret},
        {"scroll", 3, &Runner::on_scroll},
        {"scroll-sideways", 3, &Runner::on_scroll_sideways},
        {"wheel", 3, &Runner::on_wheel},
        {"scroll-bar", 3, &Runner::on_scroll_bar},
        {"thumb", 3, &Runner::on_thumb},
        {"thumb-sideways", 3, &Runner::on_thumb_sideways},
        {"page", 3, &Runner::on_page},
        {"page-sideways", 3, &Runner::on_page_sideways},
        {"select-word", 3, &Runner::on_select_word},
        {"press-at", 4, &Runner::on_point},
        {"drag-to", 4, &Runner::on_point},
        {"release-at", 4, &Runner::on_point},
        {"click-at", 4, &Runner::on_point},
        {"double-click-at", 4, &Runner::on_point},
        {"pick", 3, &Runner::on_pick},
        {"tab", 3, &Runner::on_tab},
        {"click-cell", 4, &Runner::on_click_cell},
        {"double-click-cell", 4, &Runner::on_click_cell},
        {"shift-click-cell", 4, &Runner::on_cell_button},
        {"right-click-cell", 4, &Runner::on_cell_button},
        {"middle-click-cell", 4, &Runner::on_cell_button},
        {"menu", 2, &Runner::on_menu},
        {"menu", 3, &Runner::on_menu_caption},
        {"dismiss-menu", 1, &Runner::on_dismiss_menu},
        {"cursor", 3, &Runner::on_cursor},
        {"tray", 2, &Runner::on_tray},
        {"tray", 3, &Runner::on_tray},
        {"move", 4, &Runner::on_move},
        {"resize", 4, &Runner::on_resize},
        {"minimise", 2, &Runner::on_minimise},
        {"restore", 2, &Runner::on_restore},
        {"maximise", 2, &Runner::on_maximise},
        {"close", 2, &Runner::on_close},
    };
    const auto* v = verb_of(actions, verb, l.words.size());
    // An unknown verb, or a known verb with a word count no entry lists, makes the line
    // unreadable.
    return v && (this->*v->handler)(l);
  }

  bool on_settings(const Line& l) {
    // The folders are made here as well, so settings can be written before the first start.
    make_folders();
    // The second word's GBK bytes become the whole file. Binary mode keeps bytes given as \xHH and
    // line ends exactly as written.
    std::ofstream(native_path(settings_path), std::ios::binary) << l.gbk[1];
    return true;
  }

  // Both flags act at the next start and stay off for later starts, since nothing turns them back
  // on.
  bool on_no_tools_folder(const Line&) { return tools_folder_ = false, true; }
  bool on_no_spreadsheet(const Line&) { return spreadsheet_ = false, true; }

  // The size reaches the model only at the next start; until then the defaults of 1920 by 1080
  // stand.
  bool on_screen(const Line& l) {
    auto a = number(l.words[1]), b = number(l.words[2]);
    if (!a || !b) return false;
    screen_w_ = *a, screen_h_ = *b;
    return true;
  }

  bool start(const Line&) {
    make_folders();
    // Each start either removes the Tools folder under the program root or makes sure it exists,
    // whatever the previous start left.
    if (!tools_folder_)
      fs::remove_all(root_ / "program" / "Tools");
    else
      fs::create_directories(root_ / "program" / "Tools");
    // Layouts are defined once per runner, however many starts the file has.
    if (!defined_) {
      program_.define_layouts();
      defined_ = true;
    }
    // New recorders each start, so captured messages, sounds, launches, cells and export counts
    // begin empty again.
    processes_ = std::make_shared<RecordingProcesses>();
    sound_ = std::make_shared<RecordingSound>();
    messages_ = std::make_shared<RecordingMessages>();
    sheet_ = std::make_shared<RecordingSpreadsheet>();
    sheet_->available = spreadsheet_;
    clipboard_ = std::make_shared<RecordingClipboard>();
    std::shared_ptr<ClipboardService> clipboard = clipboard_;
    // When the program brings its own desktop clipboard, the model gets that instead of the
    // recorder.
    if (program_.desktop_clipboard) clipboard = program_.desktop_clipboard;
    reset_model({processes_, sound_, messages_, sheet_, clipboard});
    // Set after reset_model, so these are the values the program sees when it starts below.
    model().screen_width = screen_w_;
    model().screen_height = screen_h_;
    // Marking here lets `expect` lines right after `start` see what starting itself did.
    before_action();
    user::start(program_.start);
    return true;
  }

  bool snapshot(const Line& l) {
    auto win = window_named(l.words[1]);
    // The window name is checked even when snapshots are not built in. In that case the line is
    // accepted and nothing is counted.
    if (!win) return false;
#ifdef KV_HAVE_SNAPSHOT
    const std::string& file = l.words[2];
    std::error_code ignored;
    // The folder for the file is created first, and errors are ignored; a snapshot that is not
    // written counts as a failure.
    if (fs::path(file).has_parent_path()) fs::create_directories(fs::path(file).parent_path(), ignored);
    check(snapshot_window(static_cast<int>(*win), file), "a snapshot in " + file, "none");
#endif
    return true;
  }

  // The control or window a line names and the person's action on it.
  bool on_control(const Line& l, void (*act)(ControlRef)) {
    auto c = control(l.words[1]);
    if (!c) return false;
    act(*c);
    return true;
  }

  static bool on_window(const Line& l, void (*act)(WindowRef)) {
    auto win = window_named(l.words[1]);
    if (!win) return false;
    act(window_ref(*win));
    return true;
  }

  // A control and a number: an item, a page, a first row or column, a byte of its text.
  bool on_control_at(const Line& l, void (*act)(ControlRef, int)) {
    auto c = control(l.words[1]);
    auto n = number(l.words[2]);
    if (!c || !n) return false;
    act(*c, *n);
    return true;
  }

  bool on_press(const Line& l) { return on_control(l, user::press); }
  bool on_release(const Line& l) { return on_control(l, user::release); }
  bool on_click(const Line& l) { return on_control(l, user::click); }
  // The right button at the middle of the control, or of a grid's current cell.
  bool on_right_click(const Line& l) {
    auto c = control(l.words[1]);
    if (!c) return false;
    click_with(user::Button::right, c->window, point_on(*c));
    return true;
  }

  // The middle button where the estimate puts that byte of the control's text.
  bool on_middle_click(const Line& l) {
    auto c = control(l.words[1]);
    auto at = number(l.words[2]);
    if (!c || !at) return false;
    click_with(user::Button::middle, c->window, point_at_byte(*c, *at));
    return true;
  }

  // Presses at the point, then releases over whatever control lies under that same point.
  static void click_with(user::Button button, int window, Point p) {
    user::press_at(window, p, button);
    user::release_over(control_at(window, p), button);
  }
  bool on_close_dropdown(const Line& l) { return on_control(l, user::close_dropdown); }
  bool on_select_all(const Line& l) { return on_control(l, user::select_all); }
  bool on_scroll(const Line& l) { return on_control_at(l, user::scroll); }
  bool on_scroll_sideways(const Line& l) { return on_control_at(l, user::scroll_sideways); }
  bool on_pick(const Line& l) { return on_control_at(l, user::pick); }
  bool on_tab(const Line& l) { return on_control_at(l, user::choose_tab); }

  // "ctrl+67", "shift+36", "ctrl+shift+37": a key with modifier keys held.
  static std::optional<std::pair<int, int>> chord(const std::string& word) {
    int held = 0;
    std::string rest = word;
    const std::pair<std::string, int> modifiers[] = {
        {"ctrl+", user::ctrl_held}, {"shift+", user::shift_held}, {"alt+", user::alt_held}};
    for (bool found = true; found;) {
      found = false;
      for (const auto& [name, bit] : modifiers)
        if (rest.rfind(name, 0) == 0) held |= bit, rest = rest.substr(name.size()), found = true;
    }
    auto k = number(rest);
    if (!k) return std::nullopt;
    return std::pair{*k, held};
  }

  // Key codes, one key where the keyboard types a text, or chords (a "+" in a key's word, not in a typed text).
  bool on_key(const Line& l) {
    const auto& w = l.words;
    bool chords = false;
    // One unquoted '+' anywhere switches the whole line to chords. Every word must then parse as a
    // chord, and a plain number does, with nothing held.
    for (size_t i = 1; i < w.size(); ++i) chords = chords || (!l.quoted[i] && w[i].find('+') != std::string::npos);
    if (chords) {
      std::vector<std::pair<int, int>> keys;
      for (size_t i = 1; i < w.size(); ++i) {
        auto k = chord(w[i]);
        if (!k) return false;
        keys.push_back(*k);
      }
      // A chord with nothing held uses the one-argument key call.
      for (auto [k, held] : keys) held ? user::key(k, held) : user::key(k);
      return true;
    }
    // Form "key CODE \"TEXT\"": one key that types the given text.
    if (w.size() == 3 && l.quoted[2]) {
      auto k = number(w[1]);
      if (!k) return false;
      user::key(*k, l.gbk[2]);
      return true;
    }
    // "key" with no codes is unreadable.
    if (w.size() < 2) return false;
    std::vector<int> codes;
    for (size_t i = 1; i < w.size(); ++i) {
      auto k = number(w[i]);
      if (!k) return false;
      codes.push_back(*k);
    }
    for (int k : codes) user::key(k);
    return true;
  }

  // "paste" also presses Ctrl+V where the focus is; "clipboard" only fills the clipboard.
  bool on_paste(const Line& l) {
    // Clipboard text must be quoted.
    if (!l.quoted[1]) return false;
    // The program's own offer hook, when present, receives the text, with false for the clipboard
    // and true for the primary selection; otherwise the recorder keeps it.
    if (program_.offer)
      program_.offer(false, l.words[1]);
    else
      clipboard_->content = l.words[1];
    // Only "paste" goes on to press Ctrl+V.
    if (l.words[0] == "paste") user::key(vk::v, user::ctrl_held);
    return true;
  }

  // Fills the primary selection and presses nothing.
  bool on_primary(const Line& l) {
    if (!l.quoted[1]) return false;
    if (program_.offer)
      program_.offer(true, l.words[1]);
    else
      clipboard_->selected = l.words[1];
    return true;
  }

  // Captions are compared exactly, in UTF-8, against the item list made for an empty box.
  static std::optional<EditCommand> edit_command_named(const std::string& caption) {
    for (const EditMenuItem& item : edit_menu_items({}))
      if (gbk_to_utf8(item.caption) == caption) return item.command;
    return std::nullopt;
  }

  bool on_edit_menu(const Line& l) {
    auto command = edit_command_named(l.words[1]);
    if (!command) return false;
    user::choose_edit_command(*command);
    return true;
  }

  bool on_dismiss_edit_menu(const Line&) { return user::dismiss_edit_menu(), true; }

  // An input method's composition at the focus, its cursor at the end unless given (bytes).
  bool on_compose(const Line& l) {
    if (!l.quoted[1]) return false;
    // The default cursor is the GBK length of the text. Example: "ab" gives 2, and one Chinese
    // character also gives 2.
    auto cursor = l.words.size() == 3 ? number(l.words[2]) : std::optional<int>(static_cast<int>(l.gbk[1].size()));
    if (!cursor) return false;
    user::compose(l.gbk[1], *cursor);
    return true;
  }
  bool on_commit(const Line& l) {
    if (!l.quoted[1]) return false;
    user::commit_composition(l.gbk[1]);
    return true;
  }
  bool on_cancel_composition(const Line&) { return user::cancel_composition(), true; }
  bool on_activate(const Line& l) { return on_window(l, user::activate); }

  // The input method hands over whole texts, Chinese included, as typing does.
  bool on_type(const Line& l) {
    if (!l.quoted[1]) return false;
    user::type(l.gbk[1]);
    return true;
  }

  bool on_type_into(const Line& l) {
    // Clicks to give the control the focus, then selects all, so the typed text replaces the old
    // text.
    auto c = control(l.words[1]);
    if (!c) return false;
    user::click(*c);
    user::select_all(*c);
    user::type(l.gbk[2]);
    return true;
  }

  bool on_caret(const Line& l) {
    const auto& w = l.words;
    auto c = control(w[1]);
    if (!c) return false;
    // Without a fourth word, the selection length is 0, which leaves a bare caret.
    auto at = number(w[2]), selected = number(w.size() == 4 ? w[3] : "0");
    if (!at || !selected) return false;
    user::set_caret(*c, *at, *selected);
    return true;
  }

  bool on_wheel(const Line& l) { return on_control_at(l, user::wheel); }
  bool on_select_word(const Line& l) { return on_control_at(l, user::select_word); }

  bool on_scroll_bar(const Line& l) {
    auto c = control(l.words[1]);
    auto part = scroll_bar_part(l.words[2]);
    if (!c || !part) return false;
    user::press_scroll_bar(*c, part->first, part->second);
    return true;
  }

  bool on_thumb(const Line& l) {
    return on_control_at(l, [](ControlRef c, int top) { user::drag_thumb(c, Orientation::vertical, top); });
  }
  bool on_thumb_sideways(const Line& l) {
    return on_control_at(l, [](ControlRef c, int left) { user::drag_thumb(c, Orientation::horizontal, left); });
  }
  bool on_page(const Line& l) {
    return on_control_at(l, [](ControlRef c, int pages) { user::page(c, pages, Orientation::vertical); });
  }
  bool on_page_sideways(const Line& l) {
    return on_control_at(l, [](ControlRef c, int pages) { user::page(c, pages, Orientation::horizontal); });
  }

  // The left button at a point of a window, its texts' bytes estimated without fonts.
  bool on_point(const Line& l) {
    const auto& w = l.words;
    auto win = window_named(w[1]);
    auto x = number(w[2]), y = number(w[3]);
    if (!win || !x || !y) return false;
    const int window = static_cast<int>(*win);
    const Point p{*x, *y};
    auto release = [&] { user::release_at(window, p); };
    const std::string& verb = w[0];
    // These three verbs and release-at act without a press of their own.
    if (verb == "middle-click-at") return click_with(user::Button::middle, window, p), true;
    if (verb == "right-click-at") return click_with(user::Button::right, window, p), true;
    if (verb == "drag-to") return user::drag_to(window, p), true;
    if (verb == "release-at") return release(), true;
    // press-at stops after the press. click-at adds a release, and double-click-at then adds
    // double_click_at and a second release.
    user::press_at(window, p);
    if (verb == "press-at") return true;
    release();
    if (verb == "double-click-at") {
      user::double_click_at(window, p);
      release();
    }
    return true;
  }

  bool on_click_cell(const Line& l) {
    const auto& w = l.words;
    auto c = control(w[1]);
    auto r = number(w[2]), col = number(w[3]);
    if (!c || !r || !col) return false;
    // One handler serves both verbs; the flag picks the double click.
    user::click_cell(*c, *r, *col, w[0] == "double-click-cell");
    return true;
  }

  // A click with Shift held on a grid cell, or of the right or middle button at the middle of the
  // cell, where it shows.
  bool on_cell_button(const Line& l) {
    const auto& w = l.words;
    auto c = control(w[1]);
    auto r = number(w[2]), col = number(w[3]);
    if (!c || !r || !col) return false;
    if (w[0] == "shift-click-cell") return user::shift_click_cell(*c, *r, *col), true;
    // An unloaded control or a cell that does not exist is accepted but clicks nothing.
    std::optional<Rect> cell = is_loaded(*c) ? cell_rect(*c, *r, *col) : std::nullopt;
    if (!cell) return true;
    const Point p{cell->left + cell->width / 2, cell->top + cell->height / 2};
    // The click happens only when the cell's middle lies inside the grid's cell area. A partly
    // scrolled cell whose middle is hidden gets no click.
    if (contains(grid_cells_rect(*c), p))
      click_with(w[0] == "right-click-cell" ? user::Button::right : user::Button::middle, c->window, p);
    return true;
  }

  bool on_menu(const Line& l) { return on_control(l, user::choose_menu); }

  bool on_menu_caption(const Line& l) {
    auto win = window_named(l.words[1]);
    if (!win) return false;
    // The caption is matched in GBK against the named window's menu items.
    auto item = menu_item(*win, l.gbk[2]);
    if (!item) return false;
    user::choose_menu(*item);
    return true;
  }

  bool on_dismiss_menu(const Line&) { return user::dismiss_menu(), true; }

  bool on_cursor(const Line& l) {
    auto x = number(l.words[1]), y = number(l.words[2]);
    if (!x || !y) return false;
    user::cursor(*x, *y);
    return true;
  }

  // The main window's icon unless a window is named.
  bool on_tray(const Line& l) {
    const auto& w = l.words;
    auto win = w.size() == 3 ? window_named(w[1]) : std::optional(WindowId::main_window);
    // In both forms, the code is the last word.
    auto code = number(w.back());
    if (!win || !code) return false;
    user::tray(window_ref(*win), *code);
    return true;
  }

  // A window and two numbers: where it goes or how large it becomes.
  static bool on_window_at(const Line& l, void (*act)(WindowRef, int, int)) {
    const auto& w = l.words;
    auto win = window_named(w[1]);
    auto a = number(w[2]), b = number(w[3]);
    if (!win || !a || !b) return false;
    act(window_ref(*win), *a, *b);
    return true;
  }

  bool on_move(const Line& l) { return on_window_at(l, user::move); }
  bool on_resize(const Line& l) { return on_window_at(l, user::resize); }
  bool on_minimise(const Line& l) { return on_window(l, user::minimise); }
  bool on_restore(const Line& l) { return on_window(l, user::restore); }
  bool on_maximise(const Line& l) { return on_window(l, user::maximise); }
  bool on_close(const Line& l) { return on_window(l, user::close); }

  // Returns the first MenuItem, in control order, whose text equals the caption, so duplicate
  // captions resolve to the earliest one.
  std::optional<ControlRef> menu_item(WindowId win, const Text& caption) {
    int w = static_cast<int>(win);
    for (int i = 0; i < control_count(w); ++i) {
      ControlRef c{w, i};
      if (kind_of(c) == Kind::MenuItem && get_control_text(c) == caption) return c;
    }
    return std::nullopt;
  }

  bool expect(const Line& l) {
    const auto& w = l.words;
    if (w.size() < 2) return false;
    const std::string& subject = w[1];
    static const Verb<LineHandler> verbs[] = {
        {"clipboard", 3, &Runner::expect_clipboard},
        {"primary", 3, &Runner::expect_clipboard},
        {"edit-menu", 4, &Runner::expect_edit_menu},
        {"edit-menu", 5, &Runner::expect_edit_menu_place},
        {"no-edit-menu", 2, &Runner::expect_no_edit_menu},
        {"composition", 4, &Runner::expect_composition},
        {"no-composition", 2, &Runner::expect_no_composition},
        {"selection", 4, &Runner::expect_selection},
        {"active", 3, &Runner::expect_active},
        {"focus", 3, &Runner::expect_focus},
        {"page", 4, &Runner::expect_page},
        {"menu", 5, &Runner::expect_menu},
        {"tray", 0, &Runner::expect_tray},
        {"message", 3, &Runner::expect_message},
        {"no-message", 2, &Runner::expect_no_message},
        {"sound", 2, &Runner::expect_sound},
        {"silence", 2, &Runner::expect_sound},
        {"settings", 5, &Runner::expect_settings},
        {"no-settings-file", 2, &Runner::expect_no_settings_file},
        {"file", 3, &Runner::expect_file},
        {"no-file", 3, &Runner::expect_file},
        {"launched", 3, &Runner::expect_launched},
        {"not-launched", 2, &Runner::expect_not_launched},
        {"spreadsheet", 4, &Runner::expect_spreadsheet},
        {"no-spreadsheet-file", 2, &Runner::expect_no_spreadsheet_file},
        {"exports", 3, &Runner::expect_exports},
        {"exit", 3, &Runner::expect_exit},
    };
    // Subject words are tried first, then window names, then controls. A subject word therefore
    // shadows a window or control with the same name whenever the word count fits.
    if (const auto* v = verb_of(verbs, subject, w.size())) return (this->*v->handler)(l);

    if (auto win = window_named(subject)) return expect_window(*win, l);
    auto c = control(subject);
    // A control check needs at least a third word.
    if (!c || w.size() < 3) return false;
    return expect_control(*c, l);
  }

  bool expect_clipboard(const Line& l) {
    const auto& w = l.words;
    // Compares the UTF-8 words against the recorder. Without any recorder the result is "none".
    const std::string* got = !clipboard_ ? nullptr : w[1] == "primary" ? &clipboard_->selected : &clipboard_->content;
    check(got && *got == w[2], w[1] + " \"" + w[2] + "\"", got ? "\"" + *got + "\"" : "none");
    return true;
  }

  // Where the open edit menu's top left corner stands, in its box's window's client coordinates.
  bool expect_edit_menu_place(const Line& l) {
    const auto& w = l.words;
    auto x = number(w[3]), y = number(w[4]);
    if (w[2] != "at" || !x || !y) return false;
    // No open menu is a failed check, not an unreadable line.
    if (!interaction().edit_menu) return check(false, "an open edit-box menu", "none"), true;
    const Point at = interaction().edit_menu_at;
    check(at.x == *x && at.y == *y, "at " + w[3] + " " + w[4],
          "at " + std::to_string(at.x) + " " + std::to_string(at.y));
    return true;
  }

  bool expect_no_edit_menu(const Line&) {
    return check(!interaction().edit_menu, "no open edit-box menu", "one open"), true;
  }

  // What an input method composes, shown at the caret of the control that holds the keyboard.
  bool expect_composition(const Line& l) {
    auto c = control(l.words[2]);
    if (!c || !l.quoted[3]) return false;
    const Composition* shown = composition_at_focus();
    // Three outcomes: no composition, one in another box, or one in this box with its text.
    const std::string got = !shown                ? "none"
                            : !(shown->box == *c) ? "one elsewhere"
                                                  : "\"" + gbk_to_utf8(shown->text) + "\"";
    check(got == "\"" + l.words[3] + "\"", "\"" + l.words[3] + "\"", got);
    return true;
  }

  bool expect_no_composition(const Line&) {
    const Composition* shown = composition_at_focus();
    check(!shown, "no composition", shown ? "\"" + gbk_to_utf8(shown->text) + "\"" : "none");
    return true;
  }

  bool expect_edit_menu(const Line& l) {
    const auto& w = l.words;
    auto command = edit_command_named(w[2]);
    // The state word must be "enabled" or "disabled"; anything else makes the line unreadable.
    if (!command || (w[3] != "enabled" && w[3] != "disabled")) return false;
    std::optional<ControlRef> box = interaction().edit_menu;
    if (!box) {
      check(false, "an open edit-box menu", "none");
      return true;
    }
    bool enabled = false;
    // A command missing from the box's list counts as disabled.
    for (const EditMenuItem& item : edit_menu_items(*box))
      if (item.command == *command) enabled = item.enabled;
    check(enabled == (w[3] == "enabled"), w[2] + " " + w[3], enabled ? "enabled" : "disabled");
    return true;
  }

  bool expect_selection(const Line& l) {
    const auto& w = l.words;
    auto c = control(w[2]);
    // Naming a control that is not loaded makes the line unreadable, not failed.
    if (!c || !is_loaded(*c)) return false;
    // A grid's: the selection in the cell being edited.
    const EditableText* s = edited_text(*c);
    // A control without editable text has an empty selection.
    Text got = s ? selected_text(*s) : Text();
    check(got == l.gbk[3], "selection \"" + w[3] + "\"", show(got));
    return true;
  }

  bool expect_active(const Line& l) {
    const auto& w = l.words;
    auto win = window_named(w[2]);
    if (!win) return false;
    int active = model().active_window;
    // The actual value is reported as the active window's number.
    check(active == static_cast<int>(*win), "active " + w[2], std::to_string(active));
    return true;
  }

  bool expect_focus(const Line& l) {
    const auto& w = l.words;
    auto c = control(w[2]);
    if (!c) return false;
    ControlRef f = model().focus;
    check(f == *c, "focus on " + w[2], describe(f));
    return true;
  }

  bool expect_page(const Line& l) {
    const auto& w = l.words;
    auto n = [&](size_t i) { return number(i < w.size() ? w[i] : std::string()); };
    auto c = control(w[2]);
    auto i = n(3);
    if (!c || !i) return false;
    check(get_current_page(*c) == *i, "page " + w[3], std::to_string(get_current_page(*c)));
    return true;
  }

  bool expect_menu(const Line& l) {
    const auto& w = l.words;
    auto win = window_named(w[2]);
    if (!win) return false;
    auto item = menu_item(*win, l.gbk[3]);
    if (!item) return false;
    // The fourth word must be "checked" or "unchecked", and the item must exist.
    bool want = w[4] == "checked";
    if (!want && w[4] != "unchecked") return false;
    check(is_checked(*item) == want, w[3] + " " + w[4], is_checked(*item) ? "checked" : "unchecked");
    return true;
  }

  bool expect_tray(const Line& l) {
    const auto& w = l.words;
    auto arg = [&](size_t i) -> std::string { return i < w.size() ? w[i] : std::string(); };
    // Only the main window's tray is checked. Both forms also require that the icon is shown.
    const TrayState& t = window_state(static_cast<int>(WindowId::main_window)).tray;
    if (arg(2) == "tip" && w.size() == 4) {
      Text want = l.gbk[3];
      check(t.shown && t.tip && *t.tip == want, "tray tip " + show(want), t.tip ? show(*t.tip) : "no tip");
      return true;
    }
    if (arg(2) == "no-tip" && w.size() == 3) {
      check(t.shown && !t.tip, "a tray icon without tip", t.shown ? show(t.tip.value_or("")) : "no icon");
      return true;
    }
    return false;
  }

  bool expect_message(const Line& l) {
    Text want = l.gbk[2];
    // Only the newest message since the mark is compared; earlier ones in the same action are not
    // looked at.
    bool shown = messages_ && messages_->shown.size() > messages_before_;
    Text got = shown ? messages_->shown.back().first : Text();
    check(shown && got == want, "message " + show(want), shown ? show(got) : "no message");
    return true;
  }

  bool expect_no_message(const Line&) {
    bool shown = messages_ && messages_->shown.size() > messages_before_;
    check(!shown, "no message", shown ? show(messages_->shown.back().first) : "");
    return true;
  }

  bool expect_sound(const Line& l) {
    const auto& w = l.words;
    const std::string& subject = w[1];
    // "sound" passes when at least one sound started since the mark, and "silence" passes when
    // none did.
    bool started = sound_ && sound_->played.size() > sounds_before_;
    check(started == (subject == "sound"), subject, started ? "a sound started" : "no sound started");
    return true;
  }

  bool expect_settings(const Line& l) {
    const auto& w = l.words;
    // The entry named by words 2 and 3 is read with "\x01" as the default, so a missing entry is
    // reported as none rather than as empty text.
    Text got = ini_read(settings_path, l.gbk[2], l.gbk[3], "\x01");
    check(got == l.gbk[4], "setting " + w[4], got == "\x01" ? "none" : show(got));
    return true;
  }

  bool expect_no_settings_file(const Line&) {
    bool exists = fs::exists(native_path(settings_path));
    check(!exists, "no settings file", "a settings file");
    return true;
  }

  bool expect_file(const Line& l) {
    const auto& w = l.words;
    const std::string& subject = w[1];
    // The path is taken relative to the program folder. "file" expects it to exist and "no-file"
    // expects it not to.
    fs::path p = root_ / "program" / w[2];
    bool exists = fs::exists(p);
    check(exists == (subject == "file"), subject + " " + w[2], exists ? "present" : "absent");
    return true;
  }

  bool expect_launched(const Line& l) {
    const auto& w = l.words;
    // The full path under the program root must equal the newest launch since the mark.
    std::string want = (root_ / "program" / w[2]).string();
    bool any = processes_ && processes_->launched.size() > launched_before_;
    check(any && processes_->launched.back() == want, "launched " + want, any ? processes_->launched.back() : "none");
    return true;
  }

  bool expect_not_launched(const Line&) {
    bool any = processes_ && processes_->launched.size() > launched_before_;
    check(!any, "nothing launched", any ? processes_->launched.back() : "");
    return true;
  }

  bool expect_spreadsheet(const Line& l) {
    const auto& w = l.words;
    // The cell name is lowered, so "A1" finds what was written to "a1".
    auto it = sheet_ ? sheet_->cells.find(cell_key(w[2])) : decltype(sheet_->cells.end()){};
    bool found = sheet_ && it != sheet_->cells.end();
    Text want = l.gbk[3];
    check(found && it->second == want, w[2] + " " + show(want), found ? show(it->second) : "no cell");
    return true;
  }

  bool expect_no_spreadsheet_file(const Line&) {
    // Either a released workbook or any written cell counts as a file written.
    bool written = sheet_ && (sheet_->released || !sheet_->cells.empty());
    check(!written, "no spreadsheet file", "a workbook was written");
    return true;
  }

  bool expect_exports(const Line& l) {
    const int starts = sheet_ ? sheet_->starts : 0;
    // The comparison is made as text, so "3" matches three starts but "03" does not.
    check(std::to_string(starts) == l.words[2], "exports " + l.words[2], std::to_string(starts));
    return true;
  }

  bool expect_exit(const Line& l) {
    const auto& w = l.words;
    auto n = [&](size_t i) { return number(i < w.size() ? w[i] : std::string()); };
    auto code = n(2);
    if (!code) return false;
    // The program must have ended, and with the given code.
    bool ended = model().ended;
    check(ended && model().exit_code == *code, "exit " + w[2],
          ended ? "exit " + std::to_string(model().exit_code) : "still running");
    return true;
  }

  bool expect_window(WindowId id, const Line& l) {
    const auto& w = l.words;
    if (w.size() < 3) return false;
    static const Verb<WindowChecker> verbs[] = {
        {"loaded", 3, &Runner::expect_window_loaded},   {"unloaded", 3, &Runner::expect_window_loaded},
        {"shown", 3, &Runner::expect_window_shown},     {"hidden", 3, &Runner::expect_window_shown},
        {"topmost", 3, &Runner::expect_window_topmost}, {"not-topmost", 3, &Runner::expect_window_topmost},
        {"rect", 7, &Runner::expect_window_rect},       {"text", 4, &Runner::expect_window_text},
    };
    if (const auto* v = verb_of(verbs, w[2], w.size())) return (this->*v->handler)(id, l);
    return false;
  }

  bool expect_window_loaded(WindowId id, const Line& l) {
    const auto& w = l.words;
    const std::string& what = w[2];
    const WindowState& ws = window_state(static_cast<int>(id));
    check(ws.loaded == (what == "loaded"), what, ws.loaded ? "loaded" : "unloaded");
    return true;
  }

  bool expect_window_shown(WindowId id, const Line& l) {
    const auto& w = l.words;
    const std::string& what = w[2];
    const WindowState& ws = window_state(static_cast<int>(id));
    // A window counts as shown only when it is both loaded and visible.
    bool shown = ws.loaded && ws.visible;
    check(shown == (what == "shown"), what, shown ? "shown" : "hidden");
    return true;
  }

  bool expect_window_topmost(WindowId id, const Line& l) {
    const auto& w = l.words;
    const std::string& what = w[2];
    const WindowState& ws = window_state(static_cast<int>(id));
    check(ws.topmost == (what == "topmost"), what, ws.topmost ? "topmost" : "not topmost");
    return true;
  }

  bool expect_window_rect(WindowId id, const Line& l) {
    const auto& w = l.words;
    WindowRef ref = window_ref(id);
    int v[4];
    for (int i = 0; i < 4; ++i) {
      // The four numbers are left, top, width and height, all required to match.
      auto x = number(w[3 + static_cast<size_t>(i)]);
      if (!x) return false;
      v[i] = *x;
    }
    int a[4] = {get_left(ref), get_top(ref), get_width(ref), get_height(ref)};
    std::ostringstream got;
    got << a[0] << " " << a[1] << " " << a[2] << " " << a[3];
    check(a[0] == v[0] && a[1] == v[1] && a[2] == v[2] && a[3] == v[3],
          "rect " + w[3] + " " + w[4] + " " + w[5] + " " + w[6], got.str());
    return true;
  }

  bool expect_window_text(WindowId id, const Line& l) {
    const auto& w = l.words;
    WindowRef ref = window_ref(id);
    Text got = get_control_text(ref);
    check(got == l.gbk[3], "caption " + w[3], show(got));
    return true;
  }

  bool expect_control(ControlRef c, const Line& l) {
    const auto& w = l.words;
    const std::string& what = w[2];
    // An unloaded control is a failed check whatever the check word, even an unknown one.
    if (!is_loaded(c)) {
      check(false, what, "a control that does not exist");
      return true;
    }
    static const Verb<ControlChecker> verbs[] = {
        {"text", 4, &Runner::expect_control_text},
        {"shown", 3, &Runner::expect_control_shown},
        {"hidden", 3, &Runner::expect_control_shown},
        {"checked", 3, &Runner::expect_checked},
        {"unchecked", 3, &Runner::expect_checked},
        {"enabled", 3, &Runner::expect_enabled},
        {"disabled", 3, &Runner::expect_enabled},
        {"selected", 4, &Runner::expect_number},
        {"items", 4, &Runner::expect_number},
        {"color", 4, &Runner::expect_number},
        {"textcolor", 4, &Runner::expect_number},
        {"rows", 4, &Runner::expect_number},
        {"columns", 4, &Runner::expect_number},
        {"size", 5, &Runner::expect_size},
        {"current-cell", 5, &Runner::expect_current_cell},
        {"column-width", 5, &Runner::expect_column_width},
        {"range", 7, &Runner::expect_range},
        {"in-view", 5, &Runner::expect_in_view},
        {"not-in-view", 5, &Runner::expect_in_view},
        {"editing", 3, &Runner::expect_editing},
        {"editing", 4, &Runner::expect_editing},
        {"not-editing", 3, &Runner::expect_editing},
        {"dropped", 3, &Runner::expect_dropped},
        {"closed", 3, &Runner::expect_dropped},
        {"shows", 4, &Runner::expect_shows},
        {"not-shows", 4, &Runner::expect_shows},
        {"item", 5, &Runner::expect_item},
        {"picture", 4, &Runner::expect_picture},
        {"cell", 6, &Runner::expect_cell},
    };
    if (const auto* v = verb_of(verbs, what, w.size())) return (this->*v->handler)(c, l);
    return false;
  }

  bool expect_control_text(ControlRef c, const Line& l) {
    const auto& w = l.words;
    Text got = get_control_text(c);
    check(got == l.gbk[3], "text \"" + w[3] + "\"", show(got));
    return true;
  }

  bool expect_control_shown(ControlRef c, const Line& l) {
    const auto& w = l.words;
    const std::string& what = w[2];
    bool shown = is_shown(c);
    check(shown == (what == "shown"), what, shown ? "shown" : "hidden");
    return true;
  }

  bool expect_checked(ControlRef c, const Line& l) {
    const auto& w = l.words;
    const std::string& what = w[2];
    check(is_checked(c) == (what == "checked"), what, is_checked(c) ? "checked" : "unchecked");
    return true;
  }

  bool expect_enabled(ControlRef c, const Line& l) {
    const auto& w = l.words;
    const std::string& what = w[2];
    check(is_disabled(c) == (what == "disabled"), what, is_disabled(c) ? "disabled" : "enabled");
    return true;
  }

  bool expect_number(ControlRef c, const Line& l) {
    const auto& w = l.words;
    const std::string& what = w[2];
    auto n = [&](size_t i) { return number(i < w.size() ? w[i] : std::string()); };
    auto v = n(3);
    if (!v) return false;
    const ControlState* s = control_state(c);
    // One handler serves six words, and any other word falls through to the column count. "color"
    // reads the back colour and "textcolor" the fore colour.
    int got = what == "selected"    ? get_selected_index(c)
              : what == "items"     ? get_item_count(c)
              : what == "color"     ? s->back
              : what == "textcolor" ? s->fore
              : what == "rows"      ? get_row_count(c)
                                    : get_column_count(c);
    check(got == *v, what + " " + w[3], std::to_string(got));
    return true;
  }

  bool expect_size(ControlRef c, const Line& l) {
    const auto& w = l.words;
    auto n = [&](size_t i) { return number(i < w.size() ? w[i] : std::string()); };
    auto width = n(3), height = n(4);
    if (!width || !height) return false;
    check(get_width(c) == *width && get_height(c) == *height, "size " + w[3] + " " + w[4],
          std::to_string(get_width(c)) + " " + std::to_string(get_height(c)));
    return true;
  }

  bool expect_current_cell(ControlRef c, const Line& l) {
    const auto& w = l.words;
    auto n = [&](size_t i) { return number(i < w.size() ? w[i] : std::string()); };
    auto r = n(3), col = n(4);
    if (!r || !col) return false;
    const GridState& g = control_state(c)->grid;
    check(g.current_row == *r && g.current_column == *col, "current cell " + w[3] + "," + w[4],
          std::to_string(g.current_row) + "," + std::to_string(g.current_column));
    return true;
  }

  bool expect_column_width(ControlRef c, const Line& l) {
    const auto& w = l.words;
    auto col = number(w[3]), width = number(w[4]);
    const GridState& g = control_state(c)->grid;
    // The column must exist in row 0, or the line is unreadable.
    if (!col || !width || !g.has(0, *col)) return false;
    check(g.width_of(*col) == *width, "column " + w[3] + " " + w[4] + " wide", std::to_string(g.width_of(*col)));
    return true;
  }

  bool expect_range(ControlRef c, const Line& l) {
    const auto& w = l.words;
    auto n = [&](size_t i) { return number(w[i]); };
    auto top = n(3), left = n(4), bottom = n(5), right = n(6);
    if (!top || !left || !bottom || !right) return false;
    // The grid's selected range is compared corner by corner, as top,left to bottom,right.
    const CellRange r = control_state(c)->grid.selected();
    auto text = [](int a, int b, int c2, int d) {
      return std::to_string(a) + "," + std::to_string(b) + " to " + std::to_string(c2) + "," + std::to_string(d);
    };
    check(r.top == *top && r.left == *left && r.bottom == *bottom && r.right == *right,
          "range " + text(*top, *left, *bottom, *right), text(r.top, r.left, r.bottom, r.right));
    return true;
  }

  bool expect_in_view(ControlRef c, const Line& l) {
    const auto& w = l.words;
    auto r = number(w[3]), col = number(w[4]);
    if (!r || !col) return false;
    bool seen = grid_cell_in_view(c, *r, *col);
    check(seen == (w[2] == "in-view"), w[2] + " " + w[3] + "," + w[4], seen ? "in view" : "not in view");
    return true;
  }

  bool expect_editing(ControlRef c, const Line& l) {
    const auto& w = l.words;
    const std::string& what = w[2];
    const GridState& g = control_state(c)->grid;
    // "editing" may name the text the edit holds now.
    bool as_expected = g.editing == (what == "editing") && (w.size() == 3 || g.edit.text == l.gbk[3]);
    check(as_expected, w.size() == 3 ? what : what + " \"" + w[3] + "\"",
          g.editing ? "editing " + show(g.edit.text) : "not editing");
    return true;
  }

  bool expect_dropped(ControlRef c, const Line& l) {
    const auto& w = l.words;
    const std::string& what = w[2];
    bool dropped = control_state(c)->dropped;
    check(dropped == (what == "dropped"), what, dropped ? "dropped" : "closed");
    return true;
  }

  bool expect_shows(ControlRef c, const Line& l) {
    const auto& w = l.words;
    const std::string& what = w[2];
    // Rich text: the lines in view; list box: the items in view.
    const ControlState* s = control_state(c);
    std::string seen;
    if (kind_of(c) == Kind::RichText) {
      auto lines = detail::rich_text_lines(c);
      int rows = detail::rich_text_rows_in_view(c);
      for (int i = s->first_visible_item; i < static_cast<int>(lines.size()) && i < s->first_visible_item + rows; ++i)
        seen += s->text.substr(
                    static_cast<size_t>(lines[static_cast<size_t>(i)].begin),
                    static_cast<size_t>(lines[static_cast<size_t>(i)].end - lines[static_cast<size_t>(i)].begin)) +
                "\n";
    } else {
      int rows = detail::list_rows_in_view(c);
      for (int i = s->first_visible_item; i < static_cast<int>(s->items.size()) && i < s->first_visible_item + rows;
           ++i)
        seen += s->items[static_cast<size_t>(i)] + "\n";
    }
    // A substring search, so a quoted text containing "\n" can match across two rows in view.
    bool found = seen.find(l.gbk[3]) != std::string::npos;
    check(found == (what == "shows"), what + " \"" + w[3] + "\"", found ? "in view" : "not in view");
    return true;
  }

  bool expect_item(ControlRef c, const Line& l) {
    const auto& w = l.words;
    auto n = [&](size_t i) { return number(i < w.size() ? w[i] : std::string()); };
    auto i = n(3);
    if (!i) return false;
    Text got = get_item_text(c, *i);
    // The index must lie between 0 and the item count.
    bool exists = *i >= 0 && *i < get_item_count(c);
    check(exists && got == l.gbk[4], "item " + w[3] + " \"" + w[4] + "\"", exists ? show(got) : "no item");
    return true;
  }

  bool expect_picture(ControlRef c, const Line& l) {
    const auto& w = l.words;
    if (!has_resource(w[3])) return false;
    const ByteBlock& want = resource(w[3]);
    const ControlState* s = control_state(c);
    // Labels are compared by their background picture, and other controls by their picture.
    const ByteBlock& got = kind_of(c) == Kind::Label ? s->back_picture : s->picture;
    check(bytes_equal(got, want), "picture " + w[3], picture_name(got));
    return true;
  }

  bool expect_cell(ControlRef c, const Line& l) {
    const auto& w = l.words;
    auto n = [&](size_t i) { return number(i < w.size() ? w[i] : std::string()); };
    auto r = n(3), col = n(4);
    if (!r || !col) return false;
    // The row and column must lie inside the grid's current row and column counts.
    bool inside = *r >= 0 && *col >= 0 && *r < get_row_count(c) && *col < get_column_count(c);
    Text got = get_cell_text(c, *r, *col);
    check(inside && got == l.gbk[5], "cell " + w[3] + "," + w[4] + " \"" + w[5] + "\"",
          inside ? show(got) : "no such cell");
    return true;
  }

  static std::string picture_name(const ByteBlock& bytes) {
    // Names the first resource whose bytes are equal. Otherwise it gives the size, so a failure
    // still says something.
    if (bytes.empty()) return "no picture";
    for (const std::string& name : resource_names())
      if (bytes_equal(resource(name), bytes)) return name;
    return "an unnamed picture of " + std::to_string(bytes.size()) + " bytes";
  }

  static std::string describe(ControlRef c) {
    // A negative window means nothing holds the focus.
    if (c.window < 0 || !is_loaded(c)) return "nothing";
    std::string name = gbk_to_utf8(element_spec(c).name);
    const ControlState* s = control_state(c);
    return s && s->is_copy ? "a copy of " + name : name;
  }

  std::string name_;
  const Program& program_;
  std::ostream& out_;
  Result result_;
  // Counts every line fed, for messages.
  int line_no_ = 0;
  // Empty until make_folders runs; cleanup does nothing while it is empty.
  fs::path root_;
  bool defined_ = false;
  // Set-up choices read at each start.
  bool tools_folder_ = true;
  bool spreadsheet_ = true;
  int screen_w_ = 1920, screen_h_ = 1080;
  std::shared_ptr<RecordingProcesses> processes_;
  std::shared_ptr<RecordingSound> sound_;
  std::shared_ptr<RecordingMessages> messages_;
  std::shared_ptr<RecordingSpreadsheet> sheet_;
  // Made up front, so paste, clipboard and primary lines before any start still have a recorder to
  // fill.
  std::shared_ptr<RecordingClipboard> clipboard_ = std::make_shared<RecordingClipboard>();  // a new one each start
  // Recorder sizes taken when the last action began.
  size_t sounds_before_ = 0;
  size_t messages_before_ = 0;
  size_t launched_before_ = 0;
};

Result run(std::istream& in, const std::string& name, const Program& program, std::ostream& out) {
  // A fresh runner for each file, so set-up flags, folders and counts never carry from one file to
  // the next.
  return Runner(name, program, out).run(in);
}

// The same runner as run, but fed one line at a time. No summary is printed, and the folders go
// when the session is destroyed.
Session::Session(const std::string& name, const Program& program, std::ostream& out)
    : runner_(std::make_unique<Runner>(name, program, out)) {}
Session::~Session() = default;
bool Session::feed(const std::string& line) { return runner_->feed(line); }
const Result& Session::result() const { return runner_->result(); }

// A number outside the table gives an empty name.
const char* window_name(int window) { return window >= 0 && window < window_count ? window_names[window].first : ""; }

// Window names match exactly, including case.
std::optional<WindowId> window_named(const std::string& name) {
  for (const auto& [n, id] : window_names)
    if (name == n) return id;
  return std::nullopt;
}

}  // namespace kv::scenario
