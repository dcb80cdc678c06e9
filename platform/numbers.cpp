// Numbers as texts: reading and writing them, rounding and comparing (see text.h).
#include "platform/text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace kv {

namespace {

constexpr bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// An optional sign at text[i], i moved past it: whether it was "-".
bool read_sign(const Text& text, std::size_t& i) {
  if (i >= text.size() || (text[i] != '+' && text[i] != '-')) return false;
  return text[i++] == '-';
}

// The exponent after a number's digits at text[i]: taken, and i moved past it,
// only when digits follow the letter (and optional sign); otherwise 0.
long long read_exponent(const Text& text, std::size_t& i) {
  const std::size_t n = text.size();
  long long exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    std::size_t j = i + 1;
    const bool exp_negative = read_sign(text, j);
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
  const bool negative = read_sign(text, i);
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
  const bool negative = read_sign(text, i);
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

}  // namespace kv
