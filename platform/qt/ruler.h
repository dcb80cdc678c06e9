// Where the characters of a line of GBK text stand when Qt draws it in a font, measured in one
// pass: each character's advance and the kerning of each pair are measured once per font and
// added up, to the 64th of a pixel Qt itself works in. The caret before a character stands at the
// width of the text before it, as QFontMetrics measures that text; a piece of the line drawn on
// its own at `glyph_x` lands where the whole line would, so a long line is drawn by the piece in view.
#pragma once

#include <QFont>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/model.h"

namespace kv::qt {

// The bytes of the text's first characters that the font draws wider than `width` pixels, with a few
// pixels to spare: all that a line cut off at that width can show. The whole text when it is narrower.
std::size_t bytes_wider_than(const Text& gbk, const QFont& font, int width);

// The bytes of the text worth drawing in `width` pixels: the whole of a short one, which Qt clips as cheaply
// as it would be cut (measuring it would take the font's tables of character widths for nothing), else
// bytes_wider_than.
std::size_t bytes_to_draw(const Text& gbk, const QFont& font, int width);

// How many pairs of characters' kerning the font keeps measured, ASCII pairs aside: within a ceiling
// whatever texts it measured, the pairs used the longest ago let go.
std::size_t kerning_pairs_kept(const QFont& font);

class Measures;

class Ruler {
 public:
  Ruler() = default;
  Ruler(const Text& gbk, const QFont& font) { measure(gbk, font); }
  // Measures anew, in the memory of the last measure: a long text is measured on every change.
  // The ruler keeps no copy of the text but reads it where it lies, which must stay as it is while
  // the ruler is asked.
  void measure(const Text& gbk, const QFont& font);
  // Whether `gbk` holds the text last measured, by its length and a digest of its bytes; when it does,
  // the ruler reads it there from now on.
  bool reads(const Text& gbk);

  // The width of the text before the character that holds the byte, or of the whole at its end,
  // in whole pixels as QFontMetrics rounds a width.
  int pixel(int byte) const;
  int width() const;
  // Where that character's glyph stands in the whole line: kerned towards the one before it.
  double glyph_x(int byte) const;
  // The character boundary nearest to x, the first of equally near ones.
  int nearest(int x) const;
  // Bytes of the characters that reach into [left, right), one more at each side for glyphs
  // that overhang their advance.
  std::pair<int, int> bytes_between(double left, double right) const;

 private:
  // A character boundary: its byte, the width before it and the kerning of the character before it
  // with the one there. Only every `mark_every`th is kept (the `mark_every` * i-th as the i-th); those between are
  // measured again from the one before them, in the font's table of measures, so that a long line costs little more
  // than its text.
  struct Place {
    int byte = 0;
    std::int32_t kern64 = 0;
    std::int64_t left64 = 0;
  };
  static constexpr std::size_t mark_every = 64;
  class Walk;

  Place place(std::size_t index) const;
  Place place_of_byte(int byte) const;
  // The first boundary whose width before it `reached` takes, `places_` (the end's index + 1) when none.
  template <class Reached>
  std::size_t first_reaching(Reached reached) const;

  std::string_view text_;
  std::size_t digest_ = 0;
  std::shared_ptr<Measures> measures_;
  Place end_;
  std::size_t places_ = 1;  // the characters and the end
  std::vector<Place> marks_{Place{}};
};

}  // namespace kv::qt
