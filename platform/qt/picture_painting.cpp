// The pictures a paint draws: decoded for their place through the picture cache, held while
// their window shows them, and decoded ahead of the first paint (see paint.h).
#include "platform/qt/painting.h"

#include <malloc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace kv::qt {

namespace {

// The pictures each window's last paint drew: a picture on show stays decoded however often its
// window paints. One no longer drawn, its page left or its window hidden or closed, is let go.
std::array<std::vector<std::shared_ptr<const Image>>, window_count> shown_pictures;
std::vector<std::shared_ptr<const Image>>* drawing = nullptr;  // what the paint under way draws

// Replaces what a window shows; the size of the pictures let go that nobody else holds.
std::size_t show_pictures(int window, std::vector<std::shared_ptr<const Image>> now) {
  auto& shown = shown_pictures[static_cast<size_t>(window)];
  std::size_t let_go = 0;
  for (const auto& image : shown)
    if (image.use_count() == 1 && std::find(now.begin(), now.end(), image) == now.end()) let_go += image->bgra.size();
  shown = std::move(now);
  return let_go;
}

// The decoded picture as a QImage that shares it: a painter drawing it keeps it alive.
QImage shared_image(std::shared_ptr<const Image> image) {
  if (!image || image->empty()) return {};
  const Image& img = *image;
  auto* share = new std::shared_ptr<const Image>(std::move(image));
  return QImage(
      img.bgra.data(), img.width, img.height, img.width * 4, img.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32,
      [](void* p) { delete static_cast<std::shared_ptr<const Image>*>(p); }, share);
}

// The picture control() paints, and how, by the same rules.
std::pair<const ByteBlock*, int> painted_picture(ControlRef c) {
  const ControlState& s = st(c);
  switch (kind_of(c)) {
    case Kind::Label: return {&s.back_picture, picture_mode::top_left};
    case Kind::Button: return {&s.picture, picture_mode::stretch};
    case Kind::PictureBox:
    case Kind::Frame: return {&s.picture, element_spec(c).display_mode};
    default: return {nullptr, 0};
  }
}

struct ShownPicture {
  ByteBlock bytes;
  PictureView view;
};

// What a place shows of its picture, by its display mode: 0 own size at the top-left, clipped to the
// place; 1 stretched; 2 centred and shrunk to fit.
PictureView view_of(QRect r, int mode) {
  const auto fit = mode == picture_mode::stretch       ? PictureView::stretched
                   : mode == picture_mode::fit_centred ? PictureView::fitted
                                                       : PictureView::clipped;
  return {fit, r.width(), r.height()};
}

}  // namespace

struct DecodingAhead::State {
  std::thread thread;
  std::atomic<bool> busy = false;
  // What it has decoded, held until the paint that asked for it has taken its share.
  std::mutex lock;
  std::vector<std::shared_ptr<const Image>> decoded;

  void decode(const std::vector<ShownPicture>& pictures) {
    for (const ShownPicture& shown : pictures) {
      auto image = cached_picture(shown.bytes, shown.view);
      std::lock_guard guard(lock);
      decoded.push_back(std::move(image));
    }
    busy = false;
  }
};

namespace {
DecodingAhead::State* ahead = nullptr;  // the front end's, while it lasts
}  // namespace

DecodingAhead::DecodingAhead() : state_(std::make_unique<State>()) { ahead = state_.get(); }

DecodingAhead::~DecodingAhead() {
  if (state_->thread.joinable()) state_->thread.join();
  if (ahead == state_.get()) ahead = nullptr;
}

void draw_picture(QPainter& p, QRect r, const ByteBlock& bytes, int mode) {
  if (bytes.empty()) return;
  std::shared_ptr<const Image> decoded = cached_picture(bytes, view_of(r, mode));
  if (drawing) drawing->push_back(decoded);
  QImage img = shared_image(std::move(decoded));
  if (img.isNull()) return;
  p.save();
  p.setClipRect(r, Qt::IntersectClip);
  if (mode == picture_mode::stretch) {
    p.drawImage(r, img);
  } else if (mode == picture_mode::fit_centred) {
    QSize size = img.size();
    if (size.width() > r.width() || size.height() > r.height()) size.scale(r.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveLeft(r.left() + (r.width() - size.width()) / 2);
    target.moveTop(r.top() + (r.height() - size.height()) / 2);
    p.drawImage(target, img);
  } else {
    p.drawImage(r.topLeft(), img);
  }
  p.restore();
}

QImage image_of(const ByteBlock& bytes, PictureView view) {
  if (bytes.empty()) return {};
  return shared_image(cached_picture(bytes, view));
}

void decode_shown_pictures() {
  if (!ahead) return;
  auto pictures = std::make_shared<std::vector<ShownPicture>>();
  for (int w = 0; w < window_count; ++w) {
    const WindowState& ws = window_state(w);
    if (!ws.loaded || !ws.visible) continue;
    for (int i = 0; i < control_count(w); ++i) {
      ControlRef c{w, i};
      if (!drawn(c)) continue;
      auto [bytes, mode] = painted_picture(c);
      if (bytes && !bytes->empty()) pictures->push_back({*bytes, view_of(rect_of(c), mode)});
    }
  }
  if (pictures->empty()) return;
  await_decoded_pictures();  // one batch at a time
  DecodingAhead::State& state = *ahead;
  state.busy = true;
  try {
    state.thread = std::thread([&state, pictures] { state.decode(*pictures); });
  } catch (const std::system_error&) {
    state.decode(*pictures);  // no thread to be had: here and now, as the first paint would
  }
}

void await_decoded_pictures() {
  if (ahead && ahead->thread.joinable()) ahead->thread.join();
}

bool decoding_pictures_ahead() { return ahead && ahead->busy; }

void let_go_of_hidden_windows() {
  std::size_t let_go = 0;
  for (int w = 0; w < window_count; ++w)
    if (!window_state(w).loaded || !window_state(w).visible) let_go += show_pictures(w, {});
  // A window that goes with a large picture hands its memory, and what else its going freed, back
  // to the system: kept by the allocator, it would wait for pieces that fit while the next window's
  // picture took more. Not for a page left: that costs a few milliseconds, and its pictures are
  // smaller.
  if (let_go >= 256 * 1024) malloc_trim(0);
}

PicturesDrawn::PicturesDrawn(int window) : window_(window) { drawing = &drawn_; }

PicturesDrawn::~PicturesDrawn() {
  drawing = nullptr;
  show_pictures(window_, std::move(drawn_));
  if (!ahead) return;
  std::lock_guard guard(ahead->lock);
  ahead->decoded.clear();
}

}  // namespace kv::qt
