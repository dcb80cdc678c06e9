// Where the wheel, the scroll bars and user::scroll move a list box, grid or rich text box.
#pragma once

#include "platform/controls.h"

namespace kv {
struct ScrollRange;
enum class Orientation;
}  // namespace kv

namespace kv::detail {

// A list box, grid or rich text box scrolled to that first row (line, column) in view, as far as it
// goes. A caller that measured the range passes it on, so that a rich text box's lines are broken
// once.
void scroll_to(ControlRef c, Orientation o, long long first);
void scroll_to(ControlRef c, Orientation o, long long first, const ScrollRange& range);

}  // namespace kv::detail
