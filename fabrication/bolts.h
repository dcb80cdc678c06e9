// Bolt length for a stack of plates: the theoretical length from pitch, nut,
// washers and plates, and the ordering length rounded up to a multiple of 5 mm.
// Pure: values in, result texts out.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "platform/text.h"

namespace kv {

enum class BoltKind { ordinary, high_strength };  // "普通螺栓", "高强螺栓"

// One size as the page writes it into its boxes, texts kept as they stand ("2", not "2.0").
struct BoltSize {
  std::string_view size, pitch, nut, washer;
};

inline constexpr std::string_view bolt_size_prompt = "请选择螺栓规格";

inline constexpr std::array<BoltSize, 9> ordinary_bolt_sizes{{
    {"M10", "1.5", "8.4", "2.2"},
    {"M12", "1.8", "10.8", "2.7"},
    {"M14", "2", "12.8", "2.7"},
    {"M16", "2", "14.8", "3.3"},
    {"M18", "2.5", "15.8", "3.3"},
    {"M20", "2.5", "18", "3.3"},
    {"M22", "2.5", "19.4", "4.3"},
    {"M24", "3", "21.5", "4.3"},
    {"M27", "3", "23.8", "4.3"},
}};

inline constexpr std::array<BoltSize, 6> high_strength_bolt_sizes{{
    {"M12", "1.8", "12.3", "3.3"},
    {"M16", "2", "17.1", "3.3"},
    {"M20", "2.5", "20.7", "4.3"},
    {"M22", "2.5", "23.6", "5.3"},
    {"M24", "3", "24.2", "5.3"},
    {"M27", "3", "27.6", "6.3"},
}};

std::span<const BoltSize> bolt_sizes(BoltKind kind);

// The texts of the pitch, nut, washer and plate boxes once list item `item` is chosen.
struct BoltInputTexts {
  Text pitch, nut, washer, plates;
};
// Item 0 (the prompt) empties the four boxes; an item past the table gives none.
std::optional<BoltInputTexts> bolt_input_texts(BoltKind kind, int item);

// Ordinary bolts take one washer. High-strength ones take two under "大六角" and one
// under "扭剪型", tested in that order so that the later stands; with neither, one.
int bolt_washer_count(BoltKind kind, bool hex_head_checked, bool torshear_checked);

double bolt_theoretical_length(double pitch, double nut, double washer, double plates, int washers);
Text bolt_order_length_text(std::string_view theoretical);

struct BoltLengthTexts {
  Text theoretical, order;  // 编辑框17 "理论长", 编辑框18 "实际长"
};
// None while the plate box is empty: the button then changes nothing.
std::optional<BoltLengthTexts> bolt_length_texts(const BoltInputTexts& inputs, int washers);

}  // namespace kv
