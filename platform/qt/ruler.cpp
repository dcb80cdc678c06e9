#include "platform/qt/ruler.h"

#include <QFontMetricsF>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <utility>

#include "platform/qt/paint.h"

namespace kv::qt {

namespace {

// What the characters of one font measure, in 64ths of a pixel, each measured when first met.
// A character is known by its bytes, a double-byte one as lead * 256 + trail; the tables fill
// by rows of one lead byte (single bytes on row 0), so a font takes room for what it has shown.
class Measures {
 public:
  explicit Measures(const QFont& f) : font(f), metrics_(f) {}

  const QFont font;

  std::int32_t advance(std::string_view ch, unsigned code) {
    Char& c = char_of(code);
    if (c.advance == unmeasured) {
      QString shown = shown_text(Text(ch));
      c.advance = width64(shown);
      // Ideographs stand on a square, and our font kerns none of them: texts of many different
      // ideographs would otherwise measure each of their pairs.
      c.kerns = !(shown.size() == 1 && shown[0].script() == QChar::Script_Han);
    }
    return c.advance;
  }

  // What the pair's kerning adds to the first one's advance; both advances are measured.
  std::int32_t kerning(std::string_view first, unsigned first_code, std::string_view second, unsigned second_code) {
    if (first_code < 128 && second_code < 128) {  // the most common pairs, looked up quickest
      if (!ascii_kerning_) {
        ascii_kerning_ = std::make_unique<std::array<std::int16_t, 128 * 128>>();
        ascii_kerning_->fill(unmeasured_kerning);
      }
      std::int16_t& k = (*ascii_kerning_)[first_code << 7 | second_code];
      if (k == unmeasured_kerning)
        k = static_cast<std::int16_t>(measure_kerning(first, first_code, second, second_code));
      return k;
    }
    if (!char_of(first_code).kerns || !char_of(second_code).kerns) return 0;
    const unsigned key = first_code << 16 | second_code;
    if (auto pair = recent_pairs_.find(key); pair != recent_pairs_.end()) return pair->second;
    std::int32_t k = 0;
    if (auto pair = older_pairs_.find(key); pair != older_pairs_.end())
      k = pair->second;
    else
      k = measure_kerning(first, first_code, second, second_code);
    if (recent_pairs_.size() >= kept_pairs) older_pairs_ = std::exchange(recent_pairs_, {});
    recent_pairs_.emplace(key, k);
    return k;
  }

  std::size_t pairs_kept() const { return recent_pairs_.size() + older_pairs_.size(); }

 private:
  static constexpr std::int32_t unmeasured = INT32_MIN;
  static constexpr std::int16_t unmeasured_kerning = INT16_MIN;
  struct Char {
    std::int32_t advance = unmeasured;
    bool kerns = false;  // whether it may kern at all
  };

  Char& char_of(unsigned code) {
    std::unique_ptr<std::array<Char, 256>>& row = chars_[code >> 8];
    if (!row) row = std::make_unique<std::array<Char, 256>>();
    return (*row)[code & 0xFF];
  }
  std::int32_t width64(const QString& s) const {
    return static_cast<std::int32_t>(std::lround(metrics_.horizontalAdvance(s) * 64));
  }
  std::int32_t measure_kerning(std::string_view first, unsigned first_code, std::string_view second,
                               unsigned second_code) {
    return width64(shown_text(Text(first) + Text(second))) - char_of(first_code).advance - char_of(second_code).advance;
  }

  QFontMetricsF metrics_;
  std::array<std::unique_ptr<std::array<Char, 256>>, 256> chars_;
  std::unique_ptr<std::array<std::int16_t, 128 * 128>> ascii_kerning_;
  // Other pairs, by the two generations of their last use: once the newer holds kept_pairs, the
  // older is let go and the newer takes its place, so the pairs of the texts in use stay and a paste
  // of every pair there is leaves at most twice kept_pairs (about 3 MB) behind.
  static constexpr std::size_t kept_pairs = 32768;
  std::unordered_map<unsigned, std::int32_t> recent_pairs_, older_pairs_;
};

Measures& measures_in(const QFont& font) {
  // The fonts of the edit and rich text boxes and the cells, the most recently used first; those
  // unused the longest go. Kept to the end, as Qt's fonts go with the application.
  static auto& fonts = *new std::vector<std::unique_ptr<Measures>>;
  constexpr std::size_t kept_fonts = 16;
  auto m =
      std::find_if(fonts.begin(), fonts.end(), [&](const std::unique_ptr<Measures>& f) { return f->font == font; });
  if (m == fonts.end()) {
    if (fonts.size() >= kept_fonts) fonts.pop_back();
    fonts.push_back(std::make_unique<Measures>(font));
    m = fonts.end() - 1;
  }
  std::rotate(fonts.begin(), m, m + 1);
  return *fonts.front();
}

int rounded(std::int64_t x64) { return static_cast<int>((x64 + 32) >> 6); }

}  // namespace

std::size_t kerning_pairs_kept(const QFont& font) { return measures_in(font).pairs_kept(); }

std::size_t bytes_wider_than(const Text& t, const QFont& font, int width) {
  Measures& m = measures_in(font);
  // Beyond the width, room for what shaping the whole line would move.
  const std::int64_t past = (static_cast<std::int64_t>(std::max(width, 0)) + 8) * 64;
  std::string_view text = t, before;
  unsigned before_code = 0;
  std::int64_t end = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = gbk_char_length(text, i);
    const std::string_view ch = text.substr(i, n);
    const auto lead = static_cast<unsigned char>(ch[0]);
    const unsigned code = n == 1 ? lead : lead << 8 | static_cast<unsigned char>(ch[1]);
    end += m.advance(ch, code) + (before.empty() ? 0 : m.kerning(before, before_code, ch, code));
    before = ch, before_code = code;
    i += n;
    if (end > past) return i;
  }
  return text.size();
}

void Ruler::measure(const Text& t, const QFont& font) {
  Measures& m = measures_in(font);
  // Room for the most characters the text may hold, and for some typing; given back once a long text has gone.
  const std::size_t most = t.size() + 1;
  if (starts_.capacity() > 4 * most) starts_ = {}, left64_ = {}, kern64_ = {};
  starts_.clear(), left64_.clear(), kern64_.clear();
  if (starts_.capacity() < most) {
    starts_.reserve(most + most / 4), left64_.reserve(most + most / 4), kern64_.reserve(most + most / 4);
  }
  std::string_view text = t, before;
  unsigned before_code = 0;
  std::int64_t end = 0;  // where the advance of the character before ends
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = gbk_char_length(text, i);
    const std::string_view ch = text.substr(i, n);
    const auto lead = static_cast<unsigned char>(ch[0]);
    const unsigned code = n == 1 ? lead : lead << 8 | static_cast<unsigned char>(ch[1]);
    const std::int32_t advance = m.advance(ch, code);
    const std::int32_t kern = before.empty() ? 0 : m.kerning(before, before_code, ch, code);
    starts_.push_back(static_cast<int>(i));
    left64_.push_back(end);
    kern64_.push_back(kern);
    end += kern + advance;
    before = ch, before_code = code;
    i += n;
  }
  starts_.push_back(static_cast<int>(text.size()));
  left64_.push_back(end);
  kern64_.push_back(0);
}

std::size_t Ruler::char_of(int byte) const {
  auto after = std::upper_bound(starts_.begin(), starts_.end(), byte);
  return after == starts_.begin() ? 0 : static_cast<std::size_t>(after - starts_.begin()) - 1;
}

int Ruler::pixel(int byte) const { return rounded(left64_[char_of(byte)]); }

double Ruler::glyph_x(int byte) const {
  std::size_t c = char_of(byte);
  return static_cast<double>(left64_[c] + kern64_[c]) / 64;
}

int Ruler::nearest(int x) const {
  auto first_at_or_after = [&](int px) {
    return static_cast<std::size_t>(
        std::partition_point(left64_.begin(), left64_.end(), [px](std::int64_t v) { return rounded(v) < px; }) -
        left64_.begin());
  };
  std::size_t after = first_at_or_after(x);
  if (after == 0) return starts_.front();
  std::size_t before = after - 1;
  if (after < left64_.size() && rounded(left64_[after]) - x < x - rounded(left64_[before])) return starts_[after];
  return starts_[first_at_or_after(rounded(left64_[before]))];
}

std::pair<int, int> Ruler::bytes_between(double left, double right) const {
  const std::size_t chars = starts_.size() - 1;
  auto upper = std::upper_bound(left64_.begin(), left64_.end(), static_cast<std::int64_t>(std::floor(left * 64)));
  std::size_t first = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, upper - left64_.begin() - 2));
  auto lower = std::lower_bound(left64_.begin(), left64_.end(), static_cast<std::int64_t>(std::ceil(right * 64)));
  std::size_t last = std::min(chars, static_cast<std::size_t>(lower - left64_.begin()) + 1);
  return {starts_[first], starts_[std::max(first, last)]};
}

}  // namespace kv::qt
