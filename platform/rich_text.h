// A rich text box's keys, its lines as shown and its scrolling. platform/user.cpp hands the keys
// over; the model holds what they change.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/controls.h"

namespace kv::detail {

// Each takes the key when `c` is a rich text box and says whether it did.
bool rich_text_key(ControlRef c, int virtual_key);
bool rich_text_chord(ControlRef c, int virtual_key);  // a key with Ctrl held
// The selection of an edit box or rich text box goes to the desktop clipboard.
void copy_selection(ControlRef c);
// The first line in view, which scroll_to has kept within the text; marked changed only when it moves.
void rich_text_scroll(ControlRef c, int first_line);

// How wide a character of `bytes` bytes is drawn in the control's font, as the model reckons
// without fonts (it breaks rich text lines so).
int estimated_char_width(ControlRef c, std::size_t bytes);

// A rich text box's lines as shown: byte ranges of its text, wrapped at the
// box's width inside its scroll bar, measured as the front ends' font is.
struct TextLine {
  int begin = 0, end = 0;
};
std::vector<TextLine> rich_text_lines(ControlRef rich);
int rich_text_line_height(ControlRef rich);
int rich_text_rows_in_view(ControlRef rich);

}  // namespace kv::detail
