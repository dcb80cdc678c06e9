#include "platform/rich_text.h"

#include <algorithm>

#include "platform/edit_box.h"
#include "platform/geometry.h"
#include "platform/keys.h"
#include "platform/model.h"
#include "platform/scrolling.h"
#include "platform/text.h"

namespace kv::detail {

namespace {

int font_pixels(ControlRef c) { return element_spec(c).font_size > 0 ? element_spec(c).font_size : 12; }

// Advance of a character: a double-byte one is square, a single-byte one a little over half of it.
int advance(int px, size_t bytes) { return bytes > 1 ? px : (px + 1) / 2 + 1; }

}  // namespace

int estimated_char_width(ControlRef c, std::size_t bytes) { return advance(font_pixels(c), bytes); }

int rich_text_line_height(ControlRef c) { return font_pixels(c) + 5; }

int rich_text_rows_in_view(ControlRef c) { return std::max(1, (get_height(c) - 4) / rich_text_line_height(c)); }

std::vector<TextLine> rich_text_lines(ControlRef c) {
  std::vector<TextLine> lines;
  const ControlState* s = control_state(c);
  if (!s) return lines;
  const Text& t = s->text;
  int room = std::max(1, rich_text_lines_rect(c).width), px = font_pixels(c);
  // `soft`: the last place after which a line may break before a run of single-byte letters.
  int begin = 0, width = 0, soft = -1;
  for (size_t i = 0; i < t.size();) {
    if (t[i] == '\r' || t[i] == '\n') {
      lines.push_back({begin, static_cast<int>(i)});
      i += (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ? 2 : 1;
      begin = static_cast<int>(i), width = 0, soft = -1;
      continue;
    }
    size_t n = gbk_char_length(t, i);
    int w = advance(px, n);
    if (width + w > room && static_cast<int>(i) > begin) {
      // Words of single-byte letters wrap whole; other characters wrap anywhere.
      int cut = (n == 1 && t[i] != ' ' && soft > begin) ? soft : static_cast<int>(i);
      lines.push_back({begin, cut});
      begin = cut, width = 0, soft = -1;
      for (size_t k = static_cast<size_t>(cut); k < i; k += gbk_char_length(t, k))
        width += advance(px, gbk_char_length(t, k));
    }
    width += w;
    i += n;
    if (n > 1 || t[i - 1] == ' ') soft = static_cast<int>(i);
  }
  lines.push_back({begin, static_cast<int>(t.size())});
  return lines;
}

void rich_text_scroll(ControlRef c, int first_line) {
  ControlState* s = mutable_control_state(c);
  if (!s || s->first_visible_item == first_line) return;
  s->first_visible_item = first_line;
  mark_changed(c.window);
}

bool rich_text_key(ControlRef c, int vk) {
  if (c.is_window() || kind_of(c) != Kind::RichText) return false;
  const bool moves =
      vk == vk::up || vk == vk::down || vk == vk::page_up || vk == vk::page_down || vk == vk::home || vk == vk::end;
  // The page keys move as far as a press on the scroll bar's track.
  std::optional<ScrollRange> r = moves ? scroll_range(c, Orientation::vertical) : std::nullopt;
  if (!r) return true;
  const long long first = r->first;
  const long long to = vk == vk::up          ? first - 1
                       : vk == vk::down      ? first + 1
                       : vk == vk::page_up   ? first - r->page
                       : vk == vk::page_down ? first + r->page
                       : vk == vk::home      ? 0
                                             : r->last_first;  // End
  scroll_to(c, Orientation::vertical, to, *r);
  return true;
}

// Ctrl+A selects the whole text and Ctrl+C (Ctrl+Insert) copies it, as in an edit box.
bool rich_text_chord(ControlRef c, int vk) {
  if (c.is_window() || kind_of(c) != Kind::RichText) return false;
  if (vk == vk::a) {
    const int size = static_cast<int>(control_state(c)->text.size());
    place_caret(c, size, size);
    return true;
  }
  if (vk != vk::c && vk != vk::insert) return false;
  copy_selection(c);
  return true;
}

void copy_selection(ControlRef c) {
  if (kind_of(c) == Kind::EditBox) {
    run_edit_command(c, EditCommand::copy);
    return;
  }
  const ControlState* s = control_state(c);
  ClipboardService* clipboard = model().services.clipboard.get();
  if (kind_of(c) != Kind::RichText || s->selection <= 0 || !clipboard) return;
  clipboard->set_text(gbk_to_clipboard(selected_text(*s)));
}

}  // namespace kv::detail
