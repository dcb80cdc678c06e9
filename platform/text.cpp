// Text and number helpers shared by every subsystem (see text.h).
#include "platform/text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace kv {

namespace {

constexpr bool is_gbk_lead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

constexpr bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The full-width forms U+FF01..U+FF5E of ! to ~ are GBK A3A1..A3FE with the
// trail byte = ASCII + 0x80, except two: U+FF04 (full-width $) is A1E7 and
// U+FF5E (full-width ~) is A1AB. A3A4 is U+FFE5 (fullwidth yen) and A3FE is
// U+FFE3 (fullwidth macron); they are no full-width forms of ASCII characters
// and are kept. The ideographic space A1A1 becomes a space, and the stars
// A1EE (white) and A1EF (black) become '*'.
Text fold_full_width(std::string_view text) {
  Text out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t len = gbk_char_length(text, i);
    if (len == 1) {
      out.push_back(text[i]);
      ++i;
      continue;
    }
    const auto lead = static_cast<unsigned char>(text[i]);
    const auto trail = static_cast<unsigned char>(text[i + 1]);
    char folded = 0;
    if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE && trail != 0xA4 && trail != 0xFE) {
      folded = static_cast<char>(trail - 0x80);
    } else if (lead == 0xA1) {
      switch (trail) {
        case 0xA1: folded = ' '; break;
        case 0xE7: folded = '$'; break;
        case 0xAB: folded = '~'; break;
        case 0xEE:
        case 0xEF: folded = '*'; break;
        default: break;
      }
    }
    if (folded != 0) {
      out.push_back(folded);
    } else {
      out.append(text.substr(i, 2));
    }
    i += 2;
  }
  return out;
}

namespace {

// The exponent after a number's digits at text[i]: taken, and i moved past it,
// only when digits follow the letter (and optional sign); otherwise 0.
long long read_exponent(const Text& text, std::size_t& i) {
  const std::size_t n = text.size();
  long long exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    std::size_t j = i + 1;
    bool exp_negative = false;
    if (j < n && (text[j] == '+' || text[j] == '-')) {
      exp_negative = text[j] == '-';
      ++j;
    }
    if (j < n && is_digit(text[j])) {
      while (j < n && is_digit(text[j])) {
        // Clamp: anything this large already over- or underflows.
        if (exponent < 100000000) exponent = exponent * 10 + (text[j] - '0');
        ++j;
      }
      if (exp_negative) exponent = -exponent;
      i = j;
    }
  }
  return exponent;
}

// A number too large or too small for a double: infinity on overflow (as
// strtod gives HUGE_VAL), zero on underflow, decided from the decimal exponent
// of the first nonzero digit.
double out_of_range_value(std::string_view int_digits, std::string_view frac_digits, long long exponent) {
  long long first = 0;  // position exponent of the leading significant digit
  bool found = false;
  for (std::size_t k = 0; k < int_digits.size(); ++k) {
    if (int_digits[k] != '0') {
      first = static_cast<long long>(int_digits.size() - k - 1);
      found = true;
      break;
    }
  }
  if (!found) {
    for (std::size_t k = 0; k < frac_digits.size(); ++k) {
      if (frac_digits[k] != '0') {
        first = -static_cast<long long>(k + 1);
        found = true;
        break;
      }
    }
  }
  if (!found) return 0.0;
  return (first + exponent > 0) ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

double text_to_number(std::string_view input) {
  const Text text = fold_full_width(input);
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && is_space(text[i])) ++i;

  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t int_begin = i;
  while (i < n && is_digit(text[i])) ++i;
  const std::string_view int_digits(text.data() + int_begin, i - int_begin);
  std::string_view frac_digits;
  if (i < n && text[i] == '.') {
    const std::size_t frac_begin = i + 1;
    std::size_t j = frac_begin;
    while (j < n && is_digit(text[j])) ++j;
    frac_digits = std::string_view(text.data() + frac_begin, j - frac_begin);
    // A lone point without digits on either side is no number; with digits
    // before it, "5." reads as 5.
    if (!int_digits.empty() || !frac_digits.empty()) i = j;
  }
  if (int_digits.empty() && frac_digits.empty()) return 0.0;
  const long long exponent = read_exponent(text, i);

  // Build a plain number text and convert it independently of the locale.
  std::string number;
  number.reserve(int_digits.size() + frac_digits.size() + 16);
  if (int_digits.empty())
    number += '0';
  else
    number += int_digits;
  number += '.';
  if (frac_digits.empty())
    number += '0';
  else
    number += frac_digits;
  number += 'e';
  number += std::to_string(exponent);

  double value = 0.0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    value = out_of_range_value(int_digits, frac_digits, exponent);
  } else if (result.ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

std::int32_t text_to_int(std::string_view input) {
  const Text text = fold_full_width(input);
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && is_space(text[i])) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::uint32_t acc = 0;  // accumulated modulo 2^32
  while (i < n && is_digit(text[i])) {
    acc = acc * 10u + static_cast<std::uint32_t>(text[i] - '0');
    ++i;
  }
  if (negative) acc = 0u - acc;
  return static_cast<std::int32_t>(acc);
}

// "%.13g" as the Windows C runtime writes it: the digits are first formed to 17
// significant digits and then rounded half up to 13; trailing zeros and a
// trailing point are dropped; the exponent form (sign, at least three digits)
// is used when the decimal exponent is below -4 or 13 or more.
Text number_to_text(double value) {
  if (std::isnan(value)) return "-1.#IND";
  if (std::isinf(value)) return value > 0 ? "1.#INF" : "-1.#INF";
  if (value == 0.0) return "0";

  const bool negative = std::signbit(value);
  // 17 significant digits: d.dddddddddddddddde[+-]x
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.16e", std::fabs(value));
  char digits[18];
  int k = 0;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (is_digit(*p)) digits[k++] = *p;
  }
  int exponent = std::atoi(p + 1);

  // Round half up to 13 significant digits.
  int sig[14];
  for (int j = 0; j < 13; ++j) sig[j] = digits[j] - '0';
  if (digits[13] >= '5') {
    int j = 12;
    while (j >= 0) {
      if (sig[j] == 9) {
        sig[j] = 0;
        --j;
      } else {
        ++sig[j];
        break;
      }
    }
    if (j < 0) {  // 9.999... rounded up to 10.000...
      for (int m = 12; m > 0; --m) sig[m] = sig[m - 1];
      sig[0] = 1;
      ++exponent;
    }
  }
  int count = 13;
  while (count > 1 && sig[count - 1] == 0) --count;  // drop trailing zeros

  Text out;
  if (negative) out += '-';
  if (exponent < -4 || exponent >= 13) {
    out += static_cast<char>('0' + sig[0]);
    if (count > 1) {
      out += '.';
      for (int j = 1; j < count; ++j) out += static_cast<char>('0' + sig[j]);
    }
    out += 'e';
    out += exponent < 0 ? '-' : '+';
    char exp_text[16];
    std::snprintf(exp_text, sizeof exp_text, "%03d", exponent < 0 ? -exponent : exponent);
    out += exp_text;
  } else if (exponent < 0) {
    out += "0.";
    for (int j = -1; j > exponent; --j) out += '0';
    for (int j = 0; j < count; ++j) out += static_cast<char>('0' + sig[j]);
  } else {
    // exponent 0..12: integer part has exponent + 1 digits (<= 13).
    for (int j = 0; j <= exponent; ++j) out += static_cast<char>('0' + (j < count ? sig[j] : 0));
    if (count > exponent + 1) {
      out += '.';
      for (int j = exponent + 1; j < count; ++j) out += static_cast<char>('0' + sig[j]);
    }
  }
  return out;
}

Text number_to_text(long long value) { return std::to_string(value); }

double round_half_away(double x, int decimals) {
  if (x == 0.0) return x;
  const double scale = std::pow(10.0, decimals);
  double m = std::fabs(x) * scale;
  m = m + 1e-12;
  const double whole = std::floor(m);
  const double rounded = (m - whole >= 0.5) ? whole + 1.0 : whole;
  const double result = rounded / scale;
  return x < 0 ? -result : result;
}

namespace {

// The integer indefinite of the x87 64-bit conversion: NaN and values outside
// the 64-bit range become INT64_MIN, whose low 32 bits are 0.
std::int64_t to_int64_or_indefinite(double whole) {
  if (std::isnan(whole) || whole >= 9223372036854775808.0 || whole < -9223372036854775808.0) {
    return std::numeric_limits<std::int64_t>::min();
  }
  return static_cast<std::int64_t>(whole);
}

std::int32_t low_32_bits(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

}  // namespace

// NaN, infinities and floors beyond the 64-bit range give 0 (the low 32 bits of
// the x87 "integer indefinite" INT64_MIN); otherwise the low 32 bits of the floor.
std::int32_t floor_with_snap(double x) {
  if (std::isfinite(x)) {
    const double whole = std::trunc(x);
    const double fraction = x - whole;
    if (std::fabs(fraction) > 0.999999999999) x = whole + (x > 0 ? 1.0 : -1.0);
  }
  return low_32_bits(to_int64_or_indefinite(std::floor(x)));
}

// Toward zero; NaN, infinities and values beyond the 64-bit range give 0,
// others the low 32 bits of the truncated 64-bit value.
std::int32_t truncate_to_int(double x) { return low_32_bits(to_int64_or_indefinite(std::trunc(x))); }

bool decimal_equal(double a, double b) { return std::fabs(a - b) <= decimal_tolerance; }
bool decimal_greater(double a, double b) { return a - b > decimal_tolerance; }
bool decimal_less(double a, double b) { return b - a > decimal_tolerance; }

int byte_length(std::string_view text) { return static_cast<int>(text.size()); }

std::size_t gbk_char_length(std::string_view text, std::size_t i) {
  return is_gbk_lead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

int gbk_char_before(std::string_view text, int pos) {
  int i = 0, last = 0;
  while (i < pos) {
    last = i;
    i += static_cast<int>(gbk_char_length(text, static_cast<std::size_t>(i)));
  }
  return last;
}

int gbk_char_after(std::string_view text, int pos) {
  if (pos >= static_cast<int>(text.size())) return pos;
  return pos + static_cast<int>(gbk_char_length(text, static_cast<std::size_t>(pos)));
}

Text whole_gbk_chars(std::string_view text) {
  Text out;
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view ch = text.substr(i, gbk_char_length(text, i));
    if (!is_valid_gbk(ch)) {
      ++i;
      continue;
    }
    out += ch;
    i += ch.size();
  }
  return out;
}

bool is_valid_gbk(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) continue;
    if (!is_gbk_lead(c) || i + 1 >= text.size()) return false;
    const auto trail = static_cast<unsigned char>(text[++i]);
    if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
  }
  return true;
}

Text left_bytes(std::string_view text, int n) {
  if (n <= 0) return Text();
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(n), text.size());
  return Text(text.substr(0, count));
}

Text right_bytes(std::string_view text, int n) {
  if (n <= 0) return Text();
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(n), text.size());
  return Text(text.substr(text.size() - count));
}

Text mid_bytes(std::string_view text, int position, int n) {
  if (n <= 0 || position < 1 || static_cast<std::size_t>(position) > text.size()) return Text();
  return Text(text.substr(static_cast<std::size_t>(position) - 1, static_cast<std::size_t>(n)));
}

std::vector<Text> split_by(std::string_view text, std::string_view separator) {
  std::vector<Text> parts;
  if (text.empty()) return parts;
  if (separator.empty()) {
    parts.emplace_back(text);
    return parts;
  }
  std::size_t part_begin = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, separator.size(), separator) == 0) {
      parts.emplace_back(text.substr(part_begin, i - part_begin));
      i += separator.size();
      part_begin = i;
    } else {
      i += gbk_char_length(text, i);
    }
  }
  if (part_begin < text.size()) parts.emplace_back(text.substr(part_begin));
  return parts;
}

Text replace_all(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return Text(text);
  Text out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, from.size(), from) == 0) {
      out.append(to);
      i += from.size();
    } else {
      const std::size_t len = gbk_char_length(text, i);
      out.append(text.substr(i, len));
      i += len;
    }
  }
  return out;
}

Text concat_texts(std::initializer_list<std::string_view> parts) {
  std::size_t total = 0;
  for (auto part : parts) total += part.size();
  Text out;
  out.reserve(total);
  for (auto part : parts) out.append(part);
  return out;
}

int compare_texts(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool bytes_equal(const ByteBlock& a, const ByteBlock& b) { return a == b; }

namespace {

// One iconv converter, opened once per thread and direction: opening finds and loads the
// converter's tables, which costs more than most conversions.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (opened()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool opened() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() { return cd_; }

 private:
  iconv_t cd_;
};

bool is_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Converts one whole input with iconv; on a sequence that cannot be converted
// the replacement is written and `skip` input bytes are passed over.
std::string convert(std::string_view input, Converter& converter, std::string_view replacement, bool from_gbk) {
  // Both encodings write ASCII as ASCII.
  if (is_ascii(input)) return std::string(input);
  std::string out;
  iconv_t cd = converter.get();
  if (!converter.opened()) {
    // No converter: keep ASCII bytes, replace the rest.
    for (char c : input) {
      if (static_cast<unsigned char>(c) < 0x80)
        out += c;
      else
        out.append(replacement);
    }
    return out;
  }
  out.reserve(input.size() * 2 + 8);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
  std::size_t pos = 0;
  char buffer[256];
  while (pos < input.size()) {
    char* in_ptr = const_cast<char*>(input.data() + pos);
    std::size_t in_left = input.size() - pos;
    char* out_ptr = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t r = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    const int err = errno;
    out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
    pos = static_cast<std::size_t>(in_ptr - input.data());
    if (r != static_cast<std::size_t>(-1)) break;
    if (err == E2BIG) continue;
    // EILSEQ or EINVAL: a bad or unconvertible (or truncated) sequence.
    out.append(replacement);
    std::size_t skip = 1;
    if (from_gbk) {
      const auto lead = static_cast<unsigned char>(input[pos]);
      if (is_gbk_lead(lead) && pos + 1 < input.size()) {
        const auto trail = static_cast<unsigned char>(input[pos + 1]);
        // A valid-looking pair without a mapping is one character; a broken
        // pair replaces only its lead byte so the next byte is read again.
        if (trail >= 0x40 && trail != 0x7F && trail != 0xFF) skip = 2;
      }
    } else {
      // Skip one whole UTF-8 character when its form is well made.
      const auto lead = static_cast<unsigned char>(input[pos]);
      std::size_t len = 1;
      if (lead >= 0xC2 && lead <= 0xDF)
        len = 2;
      else if (lead >= 0xE0 && lead <= 0xEF)
        len = 3;
      else if (lead >= 0xF0 && lead <= 0xF4)
        len = 4;
      bool ok = pos + len <= input.size();
      for (std::size_t j = 1; ok && j < len; ++j) { ok = (static_cast<unsigned char>(input[pos + j]) & 0xC0) == 0x80; }
      skip = ok ? len : 1;
    }
    pos += skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset the shift state
  }
  return out;
}

}  // namespace

std::string gbk_to_utf8(std::string_view gbk) {
  thread_local Converter from_gbk("UTF-8", "GBK");
  return convert(gbk, from_gbk, "\xEF\xBF\xBD", true);
}

Text utf8_to_gbk(std::string_view utf8) {
  thread_local Converter to_gbk("GBK", "UTF-8");
  return convert(utf8, to_gbk, "?", false);
}

}  // namespace kv
