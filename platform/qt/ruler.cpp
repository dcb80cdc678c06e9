#include "platform/qt/ruler.h"

#include <QCoreApplication>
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

namespace {

// A font's measures go with the last ruler of its texts, but never after the application: Qt's
// fonts end with it, so those still held then are kept to the end.
void let_go(Measures* m) {
  static auto& ended = *new std::vector<Measures*>;
  if (QCoreApplication::instance())
    delete m;
  else
    ended.push_back(m);
}

const std::shared_ptr<Measures>& measures_in(const QFont& font) {
  // The fonts of the edit and rich text boxes and the cells, the most recently used first; those
  // unused the longest go, once no ruler measures with them.
  static auto& fonts = *new std::vector<std::shared_ptr<Measures>>;
  constexpr std::size_t kept_fonts = 16;
  auto m =
      std::find_if(fonts.begin(), fonts.end(), [&](const std::shared_ptr<Measures>& f) { return f->font == font; });
  if (m == fonts.end()) {
    if (fonts.size() >= kept_fonts) fonts.pop_back();
    fonts.push_back(std::shared_ptr<Measures>(new Measures(font), let_go));
    m = fonts.end() - 1;
  }
  std::rotate(fonts.begin(), m, m + 1);
  return fonts.front();
}

// A character of a GBK text: its bytes and its code, a double-byte one as lead * 256 + trail.
struct Char {
  std::string_view bytes;
  unsigned code = 0;
};
Char char_at(std::string_view text, std::size_t i) {
  const std::string_view ch = text.substr(i, gbk_char_length(text, i));
  const unsigned lead = static_cast<unsigned char>(ch[0]);
  return {ch, ch.size() == 1 ? lead : lead << 8 | static_cast<unsigned char>(ch[1])};
}

int rounded(std::int64_t x64) { return static_cast<int>((x64 + 32) >> 6); }

}  // namespace

std::size_t kerning_pairs_kept(const QFont& font) { return measures_in(font)->pairs_kept(); }

std::size_t bytes_wider_than(const Text& t, const QFont& font, int width) {
  Measures& m = *measures_in(font);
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

std::size_t bytes_to_draw(const Text& t, const QFont& font, int width) {
  constexpr std::size_t short_text = 1024;
  return t.size() <= short_text ? t.size() : bytes_wider_than(t, font, width);
}

// From one boundary of the ruler's text to the next, measuring the characters as the ruler did.
class Ruler::Walk {
 public:
  Walk(const Ruler& r, std::size_t mark)
      : text_(r.text_), m_(r.measures_.get()), at_(r.marks_[mark]), index_(mark * mark_every) {}
  const Place& at() const { return at_; }
  std::size_t index() const { return index_; }  // among the boundaries
  int next_byte() const {
    return at_end() ? at_.byte
                    : at_.byte + static_cast<int>(gbk_char_length(text_, static_cast<std::size_t>(at_.byte)));
  }
  // On to the next boundary; false at the end.
  bool next() {
    if (at_end()) return false;
    const Char ch = char_at(text_, static_cast<std::size_t>(at_.byte));
    at_.left64 += at_.kern64 + m_->advance(ch.bytes, ch.code);
    at_.byte += static_cast<int>(ch.bytes.size());
    ++index_;
    at_.kern64 = 0;
    if (!at_end()) {
      const Char after = char_at(text_, static_cast<std::size_t>(at_.byte));
      m_->advance(after.bytes, after.code);
      at_.kern64 = m_->kerning(ch.bytes, ch.code, after.bytes, after.code);
    }
    return true;
  }

 private:
  bool at_end() const { return static_cast<std::size_t>(at_.byte) >= text_.size(); }

  std::string_view text_;
  Measures* m_;  // none before the first measure, of no text
  Place at_;
  std::size_t index_;
};

void Ruler::measure(const Text& t, const QFont& font) {
  measures_ = measures_in(font);
  text_ = t;
  digest_ = std::hash<std::string_view>{}(text_);
  const std::size_t most_marks = t.size() / mark_every + 2;
  if (marks_.capacity() > 4 * most_marks) marks_ = {};
  marks_.reserve(most_marks);
  marks_.assign(1, Place{});
  Walk w(*this, 0);
  while (w.next())
    if (w.index() % mark_every == 0) marks_.push_back(w.at());
  end_ = w.at();
  places_ = w.index() + 1;
}

bool Ruler::reads(const Text& t) {
  if (t.size() != text_.size() || std::hash<std::string_view>{}(t) != digest_) return false;
  text_ = t;
  return true;
}

Ruler::Place Ruler::place(std::size_t index) const {
  Walk w(*this, std::min(index / mark_every, marks_.size() - 1));
  while (w.index() < index && w.next()) {}
  return w.at();
}

Ruler::Place Ruler::place_of_byte(int byte) const {
  auto after = std::upper_bound(marks_.begin(), marks_.end(), byte, [](int b, const Place& p) { return b < p.byte; });
  Walk w(*this, after == marks_.begin() ? 0 : static_cast<std::size_t>(after - marks_.begin()) - 1);
  while (w.next_byte() <= byte && w.next()) {}
  return w.at();
}

template <class Reached>
std::size_t Ruler::first_reaching(Reached reached) const {
  auto mark = std::partition_point(marks_.begin(), marks_.end(), [&](const Place& p) { return !reached(p.left64); });
  if (mark == marks_.begin()) return 0;
  Walk w(*this, static_cast<std::size_t>(mark - marks_.begin()) - 1);
  while (!reached(w.at().left64))
    if (!w.next()) return places_;
  return w.index();
}

int Ruler::width() const { return rounded(end_.left64); }

int Ruler::pixel(int byte) const { return rounded(place_of_byte(byte).left64); }

double Ruler::glyph_x(int byte) const {
  const Place p = place_of_byte(byte);
  return static_cast<double>(p.left64 + p.kern64) / 64;
}

int Ruler::nearest(int x) const {
  auto reaching = [](int px) { return [px](std::int64_t v) { return rounded(v) >= px; }; };
  const std::size_t after = first_reaching(reaching(x));
  if (after == 0) return 0;
  const Place before = place(after - 1);
  if (after < places_) {
    const Place a = place(after);
    if (rounded(a.left64) - x < x - rounded(before.left64)) return a.byte;
  }
  return place(first_reaching(reaching(rounded(before.left64)))).byte;
}

std::pair<int, int> Ruler::bytes_between(double left, double right) const {
  const auto l = static_cast<std::int64_t>(std::floor(left * 64));
  const std::size_t upper = first_reaching([l](std::int64_t v) { return v > l; });
  const std::size_t first = upper >= 2 ? upper - 2 : 0;
  const auto r = static_cast<std::int64_t>(std::ceil(right * 64));
  const std::size_t last = std::min(places_ - 1, first_reaching([r](std::int64_t v) { return v >= r; }) + 1);
  return {place(first).byte, place(std::max(first, last)).byte};
}

}  // namespace kv::qt
