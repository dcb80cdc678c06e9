// GBK texts: their characters and bytes, which of them are valid, and the conversion to and from
// UTF-8 at the edges (see text.h).
#include "platform/text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace kv {

namespace {

constexpr bool is_gbk_lead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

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
