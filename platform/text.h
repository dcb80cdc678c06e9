// Text and number helpers shared by every subsystem. Texts are GBK bytes
// (string literals are compiled to GBK); lengths and positions count bytes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

using Text = std::string;
using ByteBlock = std::vector<std::uint8_t>;

// Every comparison between decimal numbers allows this much.
inline constexpr double decimal_tolerance = 1e-7;

Text fold_full_width(std::string_view text);
double text_to_number(std::string_view text);
std::int32_t text_to_int(std::string_view text);
Text number_to_text(double value);
Text number_to_text(long long value);
inline Text number_to_text(int value) { return number_to_text(static_cast<long long>(value)); }
double round_half_away(double x, int decimals = 0);
std::int32_t floor_with_snap(double x);
std::int32_t truncate_to_int(double x);

bool decimal_equal(double a, double b);
bool decimal_greater(double a, double b);
bool decimal_less(double a, double b);

int byte_length(std::string_view text);
Text left_bytes(std::string_view text, int n);
Text right_bytes(std::string_view text, int n);
Text mid_bytes(std::string_view text, int position, int n);
std::vector<Text> split_by(std::string_view text, std::string_view separator);
Text replace_all(std::string_view text, std::string_view from, std::string_view to);
Text concat_texts(std::initializer_list<std::string_view> parts);
int compare_texts(std::string_view a, std::string_view b);
bool bytes_equal(const ByteBlock& a, const ByteBlock& b);

// Edges only: drawing, file names, the spreadsheet. Invalid bytes become U+FFFD / '?'.
std::string gbk_to_utf8(std::string_view gbk);
Text utf8_to_gbk(std::string_view utf8);

}  // namespace kv
