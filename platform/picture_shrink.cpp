// A picture decoded for what its place shows: clipped to the place, or shrunk to fit it, where it
// can as a PNG's rows come, without the whole picture in memory (see PictureView in services.h).
#include "platform/picture_decoders.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace kv {
namespace {

using detail::blank;
using detail::decode_any;
using detail::mark_opaque;
using detail::max_side;
using detail::png_size;
using detail::PngRows;
using detail::read_png_rows;
using detail::Size;

// Shrinks a picture fed to it row by row, top to bottom: each pixel of the result is the average
// of the pixels that fall on it, weighted by their alpha. The rows falling on one row of the result
// are summed column by column, then each run of columns once when that row is done.
class Shrinker {
 public:
  // Rows of blue, green, red and alpha bytes, or (channels 3) of blue, green and red alone, opaque.
  Shrinker(int from_width, int from_height, int width, int height, int channels)
      : from_height_(from_height),
        channels_(channels),
        out_(blank(width, height)),
        columns_(static_cast<std::size_t>(from_width) * channels),
        run_end_(width) {
    // The columns of the picture that fall on one pixel of the result follow each other: a run each.
    for (int x = 0; x < from_width; ++x)
      run_end_[static_cast<std::size_t>(std::int64_t{x} * width / from_width)] = static_cast<std::uint32_t>(x + 1);
    for (std::size_t i = 1; i < run_end_.size(); ++i) run_end_[i] = std::max(run_end_[i], run_end_[i - 1]);
  }

  void add_row(const std::uint8_t* row) {
    const int to = static_cast<int>(std::int64_t{next_row_++} * out_.height / from_height_);
    if (to != row_) flush();
    row_ = to;
    ++rows_;
    std::uint32_t* column = columns_.data();
    const std::size_t n = columns_.size();
    if (channels_ == 3) {
      // Plain sums, without alpha to weigh them. In blocks of eight read before they are added,
      // which the compiler turns into vector adds.
      std::size_t i = 0;
      for (; i + 8 <= n; i += 8) {
        std::uint8_t block[8];
        std::copy_n(row + i, 8, block);
        for (int k = 0; k < 8; ++k) column[i + k] += block[k];
      }
      for (; i < n; ++i) column[i] += row[i];
    } else {
      for (std::size_t i = 0; i < n; i += 4) {
        const std::uint32_t a = row[i + 3];
        column[i] += row[i] * a;
        column[i + 1] += row[i + 1] * a;
        column[i + 2] += row[i + 2] * a;
        column[i + 3] += a;
      }
    }
  }

  Image finish() {
    flush();
    out_.opaque = channels_ == 3;
    return std::move(out_);
  }

 private:
  // A column's sums stay below 2^32: at most max_side rows of 255 x 255.
  static_assert(max_side * 255 * 255 < std::uint64_t{1} << 32);

  void flush() {
    if (channels_ == 3)
      flush<3>();
    else
      flush<4>();
    std::fill(columns_.begin(), columns_.end(), 0);
    rows_ = 0;
  }

  // Each pixel of the result is rounded to the nearest, halves up.
  template <int channels>
  void flush() {
    std::uint8_t* out = &out_.bgra[static_cast<std::size_t>(row_) * out_.width * 4];
    const std::uint32_t* column = columns_.data();
    std::uint32_t x = 0;
    for (const std::uint32_t end : run_end_) {
      std::uint64_t sum[channels] = {};
      const std::uint64_t count = std::uint64_t{end - x} * rows_;
      for (; x < end; ++x, column += channels)
        for (int i = 0; i < channels; ++i) sum[i] += column[i];
      if (channels == 3) {
        // s / count to the nearest, halves up, in whole numbers: (2 s + count) / (2 count).
        for (int i = 0; i < 3; ++i) out[i] = static_cast<std::uint8_t>((2 * sum[i] + count) / (2 * count));
        out[3] = 255;
      } else if (const std::uint64_t alpha = sum[channels - 1]; alpha > 0) {
        for (int i = 0; i < 3; ++i) out[i] = static_cast<std::uint8_t>((sum[i] + alpha / 2) / alpha);
        out[3] = static_cast<std::uint8_t>((alpha + count / 2) / count);
      }
      out += 4;
    }
  }

  int from_height_, channels_, next_row_ = 0, row_ = 0;
  std::uint32_t rows_ = 0;  // added since the last flush
  Image out_;
  // Per column of the picture: blue, green, red times alpha, then alpha; opaque, the plain blue, green, red.
  std::vector<std::uint32_t> columns_;
  std::vector<std::uint32_t> run_end_;  // per column of the result: the end of its run of the picture's columns
};

Image shrink(const Image& image, int width, int height) {
  Shrinker shrinker(image.width, image.height, width, height, 4);
  for (int y = 0; y < image.height; ++y) shrinker.add_row(&image.bgra[static_cast<std::size_t>(y) * image.width * 4]);
  return shrinker.finish();
}

// The top-left width x height of a picture.
Image clip(const Image& image, int width, int height) {
  Image part = blank(width, height);
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::copy_n(&image.bgra[static_cast<std::size_t>(y) * image.width * 4], row, &part.bgra[y * row]);
  return part;
}

// The size a picture of width x height is decoded to for a view that shows less than all of it at
// its own size; none when the view shows it whole.
std::optional<Size> reduced(PictureView view, int width, int height) {
  const int w = view.width, h = view.height;
  switch (view.fit) {
    case PictureView::whole: return std::nullopt;
    case PictureView::clipped:
      if (width <= w && height <= h) return std::nullopt;
      return Size{std::min(width, w), std::min(height, h)};
    case PictureView::stretched:
      if (width <= w || height <= h) return std::nullopt;
      return Size{w, h};
    case PictureView::fitted: {
      if (width <= w && height <= h) return std::nullopt;
      // As QSize::scale keeps proportions, so that the painter draws it as it comes; a line of a
      // picture stays a line.
      const std::int64_t by_height = std::int64_t{h} * width / height;
      if (by_height <= w) return Size{std::max(1, static_cast<int>(by_height)), h};
      return Size{w, std::max(1, static_cast<int>(std::int64_t{w} * height / width))};
    }
  }
  return std::nullopt;
}

class ShrunkRows : public PngRows {
 public:
  explicit ShrunkRows(Size to) : to_(to) {}
  int begin(int width, int height, int channels) override {
    shrinker_.emplace(width, height, to_.width, to_.height, channels);
    return height;
  }
  void add_row(const std::uint8_t* row) override { shrinker_->add_row(row); }
  Image finish() { return shrinker_->finish(); }

 private:
  Size to_;
  std::optional<Shrinker> shrinker_;
};

class ClippedRows : public PngRows {
 public:
  explicit ClippedRows(Size to) : to_(to) {}
  int begin(int width, int height, int channels) override {
    channels_ = channels;
    part_ = blank(std::min(width, to_.width), std::min(height, to_.height));
    return part_.height;
  }
  void add_row(const std::uint8_t* row) override {
    std::uint8_t* out = &part_.bgra[static_cast<std::size_t>(y_++) * part_.width * 4];
    for (int x = 0; x < part_.width; ++x, out += 4, row += channels_) {
      out[0] = row[0], out[1] = row[1], out[2] = row[2];
      out[3] = channels_ == 4 ? row[3] : 255;
    }
  }
  Image finish() {
    part_.opaque = channels_ == 3;
    return std::move(part_);
  }

 private:
  Size to_;
  int channels_ = 4, y_ = 0;
  Image part_;
};

// A PNG clipped or shrunk to `to` as its rows are decoded.
Image decode_png_reduced(const std::uint8_t* p, std::size_t n, bool clipped, Size to) {
  if (clipped) {
    ClippedRows rows(to);
    return read_png_rows(p, n, rows) ? rows.finish() : Image{};
  }
  ShrunkRows rows(to);
  return read_png_rows(p, n, rows) ? rows.finish() : Image{};
}

}  // namespace

Image decode_picture(const ByteBlock& bytes, PictureView view) {
  if (view.fit == PictureView::whole || view.width <= 0 || view.height <= 0) return decode_picture(bytes);
  const bool clipped = view.fit == PictureView::clipped;
  Image image;
  if (const auto size = png_size(bytes.data(), bytes.size()))
    if (const auto to = reduced(view, size->width, size->height))
      image = decode_png_reduced(bytes.data(), bytes.size(), clipped, *to);
  if (image.empty()) {
    image = decode_any(bytes);
    if (const auto to = image.empty() ? std::nullopt : reduced(view, image.width, image.height))
      image = clipped ? clip(image, to->width, to->height) : shrink(image, to->width, to->height);
  }
  mark_opaque(image);
  return image;
}

Image decode_picture(const ByteBlock& bytes, int width, int height) {
  return decode_picture(bytes, {PictureView::stretched, width, height});
}

}  // namespace kv
