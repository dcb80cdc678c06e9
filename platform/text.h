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

// Full-width ! to ~ (GBK A3A1..A3FE without A3A4/A3FE, plus A1E7 "$" and A1AB "~"),
// the ideographic space A1A1 and the stars A1EE/A1EF become ASCII; scanned by GBK characters.
Text fold_full_width(std::string_view text);
// Longest leading decimal number (exponent letter e, E, d or D); no number gives 0;
// locale-independent; overflow gives +-infinity, underflow 0.
double text_to_number(std::string_view text);
// Optional sign and leading digits, accumulated modulo 2^32.
std::int32_t text_to_int(std::string_view text);
// "%.13g" as the Windows C runtime writes it: 17 digits rounded half up to 13,
// exponent with sign and at least 3 digits; "1.#INF", "-1.#INF", every NaN "-1.#IND".
Text number_to_text(double value);
Text number_to_text(long long value);
inline Text number_to_text(int value) { return number_to_text(static_cast<long long>(value)); }
double round_half_away(double x, int decimals = 0);
// Both return the low 32 bits of the 64-bit floor / truncation; NaN, infinities and
// values beyond the 64-bit range give 0 (the low bits of the x87 integer indefinite).
std::int32_t floor_with_snap(double x);
std::int32_t truncate_to_int(double x);

bool decimal_equal(double a, double b);
bool decimal_greater(double a, double b);
bool decimal_less(double a, double b);

int byte_length(std::string_view text);
// Bytes of the character at text[i]: 2 for a GBK lead byte 0x81-0xFE with a
// byte after it, else 1.
std::size_t gbk_char_length(std::string_view text, std::size_t i);
// Caret steps by whole characters: the start of the character before `pos`, and the end of
// the one at `pos` (the end of the text stays).
int gbk_char_before(std::string_view text, int pos);
int gbk_char_after(std::string_view text, int pos);
// What a keyboard can type of `text`: a byte that starts no whole GBK character is dropped
// and the next byte is read again.
Text whole_gbk_chars(std::string_view text);
// Whole characters only: ASCII bytes, and lead bytes 0x81-0xFE each with a trail 0x40-0xFE other than 0x7F.
bool is_valid_gbk(std::string_view text);
Text left_bytes(std::string_view text, int n);
Text right_bytes(std::string_view text, int n);
Text mid_bytes(std::string_view text, int position, int n);
// Both scan by GBK characters (a lead byte 0x81-0xFE takes the next byte with it).
// An empty separator gives the whole text as one part; an empty `from` changes nothing.
std::vector<Text> split_by(std::string_view text, std::string_view separator);
Text replace_all(std::string_view text, std::string_view from, std::string_view to);
Text concat_texts(std::initializer_list<std::string_view> parts);
int compare_texts(std::string_view a, std::string_view b);
bool bytes_equal(const ByteBlock& a, const ByteBlock& b);

// Edges only: drawing, file names, the spreadsheet. Invalid bytes become U+FFFD / '?'.
std::string gbk_to_utf8(std::string_view gbk);
Text utf8_to_gbk(std::string_view utf8);

}  // namespace kv
