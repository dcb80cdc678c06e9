// Xlib only: no Qt here, whose connection's events are read on Qt's own thread.
#include "platform/qt/x_selection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <utility>
#include <vector>

namespace kv::qt {

namespace {

using Clock = std::chrono::steady_clock;

struct Property {
  Atom type = None;
  int format = 0;
  std::string bytes;  // 32-bit items as the longs Xlib hands out
};

enum class Answer { handed, refused, none_in_time };

}  // namespace

struct XSelectionReader::Impl {
  Display* display = nullptr;
  Window window = None;
  Ours ours;
  int fixes_event = -1;  // XFixes' first event, -1 without the extension
  std::array<Atom, 2> selections{};
  Atom targets = None, incr = None, property = None, stamp = None;
  // The text targets in the order Qt asks for them; the last two are Latin-1.
  std::array<Atom, 5> text_targets{};
  std::array<Window, 2> refused{None, None};  // an owner that let a read's bound run out
  std::array<unsigned, 2> changes{0, 0};      // owner changes told so far

  ~Impl() {
    if (display) XCloseDisplay(display);
  }

  void take(const XEvent& e) {
    if (fixes_event < 0 || e.type != fixes_event + XFixesSelectionNotify) return;
    const Atom selection = reinterpret_cast<const XFixesSelectionNotifyEvent&>(e).selection;
    for (std::size_t i = 0; i < selections.size(); ++i) {
      if (selection != selections[i]) continue;
      refused[i] = None;
      ++changes[i];
    }
  }

  void take_pending() {
    XEvent e;
    while (XPending(display) > 0) {
      XNextEvent(display, &e);
      take(e);
    }
  }

  // Polls the connection, never Qt's, until an event `wanted` accepts comes or `deadline` passes.
  template <class Wanted>
  bool await(Wanted wanted, Clock::time_point deadline, XEvent& e) {
    for (;;) {
      while (XPending(display) > 0) {
        XNextEvent(display, &e);
        if (wanted(e)) return true;
        take(e);
      }
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{ConnectionNumber(display), POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(std::min<long long>(left, INT_MAX))) < 0 && errno != EINTR) return false;
    }
  }

  // The server's time, for requests whose late answers can be told from the awaited one.
  std::optional<Time> server_time(Clock::time_point deadline) {
    static const unsigned char nothing = 0;
    XChangeProperty(display, window, stamp, XA_STRING, 8, PropModeAppend, &nothing, 0);
    XEvent e;
    auto stamped = [&](const XEvent& x) {
      return x.type == PropertyNotify && x.xproperty.window == window && x.xproperty.atom == stamp;
    };
    if (!await(stamped, deadline, e)) return std::nullopt;
    return e.xproperty.time;
  }

  // The property read in pieces into room for all of it, and deleted: a long text is never held twice.
  Property take_property() {
    Property p;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &p.type, &p.format, &items, &after,
                           &data) != Success)
      return p;
    if (data) XFree(data);
    const std::size_t unit = p.format == 32 ? sizeof(long) : p.format == 16 ? 2 : 1;
    p.bytes.reserve(p.format == 32 ? after / 4 * sizeof(long) : after);
    constexpr long piece = 1 << 18;  // in 32-bit units: a MiB
    for (long offset = 0;; offset += piece) {
      Atom type = None;
      int format = 0;
      if (XGetWindowProperty(display, window, property, offset, piece, False, AnyPropertyType, &type, &format, &items,
                             &after, &data) != Success)
        break;
      if (data) {
        p.bytes.append(reinterpret_cast<const char*>(data), items * unit);
        XFree(data);
      }
      if (after == 0 || items == 0) break;
    }
    XDeleteProperty(display, window, property);
    return p;
  }

  Answer convert(Atom selection, Atom target, Time time, Clock::time_point deadline, Property& out) {
    XDeleteProperty(display, window, property);
    XConvertSelection(display, selection, target, property, window, time);
    XEvent e;
    auto answered = [&](const XEvent& x) {
      const XSelectionEvent& s = x.xselection;
      return x.type == SelectionNotify && s.requestor == window && s.selection == selection && s.target == target &&
             (s.time == time || s.time == CurrentTime);
    };
    if (!await(answered, deadline, e)) return Answer::none_in_time;
    if (e.xselection.property == None) return Answer::refused;
    out = take_property();
    if (out.type != incr) return Answer::handed;
    // In pieces: taking one asks for the next, and an empty one ends them. The owner may tell at
    // least how long the whole is (believed as far as a quarter of a GiB); one that does not (xclip)
    // has its pieces kept apart and joined once, not in room grown again and again, which at its
    // peak holds the text three times.
    std::string whole;
    std::vector<std::string> pieces;
    if (out.format == 32 && out.bytes.size() >= sizeof(long)) {
      long least = 0;
      out.bytes.copy(reinterpret_cast<char*>(&least), sizeof least);
      whole.reserve(static_cast<std::size_t>(std::clamp(least, 0L, 1L << 28)));
    }
    auto piece = [&](const XEvent& x) {
      return x.type == PropertyNotify && x.xproperty.window == window && x.xproperty.atom == property &&
             x.xproperty.state == PropertyNewValue;
    };
    for (;;) {
      if (!await(piece, deadline, e)) return Answer::none_in_time;
      Property part = take_property();
      if (part.bytes.empty()) {
        if (!pieces.empty()) {
          std::size_t size = whole.size();
          for (const std::string& p : pieces) size += p.size();
          whole.reserve(size);
          for (std::string& p : pieces) whole += p, std::string().swap(p);
        }
        out = {part.type, part.format, std::move(whole)};
        return Answer::handed;
      }
      if (pieces.empty() && whole.size() + part.bytes.size() <= whole.capacity())
        whole += part.bytes;
      else
        pieces.push_back(std::move(part.bytes));
    }
  }

  Atom text_target(const Property& offered) const {
    if (offered.format != 32) return None;
    std::vector<Atom> atoms(offered.bytes.size() / sizeof(long));
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      long item = 0;
      offered.bytes.copy(reinterpret_cast<char*>(&item), sizeof item, i * sizeof item);
      atoms[i] = static_cast<Atom>(item);
    }
    for (Atom a : text_targets)
      if (std::find(atoms.begin(), atoms.end(), a) != atoms.end()) return a;
    return None;
  }
};

XSelectionReader::XSelectionReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
XSelectionReader::~XSelectionReader() = default;

std::unique_ptr<XSelectionReader> XSelectionReader::open(_XDisplay* beside, Ours ours) {
  auto impl = std::make_unique<Impl>();
  impl->display = XOpenDisplay(beside ? DisplayString(beside) : nullptr);
  if (!impl->display) return nullptr;
  Display* d = impl->display;
  impl->ours = std::move(ours);
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  impl->window = XCreateWindow(d, DefaultRootWindow(d), -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                               CWEventMask, &attributes);
  std::array<char*, 10> names{};
  const char* const wanted[] = {
      "CLIPBOARD",   "TARGETS", "INCR", "KV_SELECTION", "KV_STAMP", "text/plain;charset=utf-8",
      "UTF8_STRING", "STRING",  "TEXT", "text/plain"};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = const_cast<char*>(wanted[i]);
  std::array<Atom, 10> atoms{};
  XInternAtoms(d, names.data(), static_cast<int>(names.size()), False, atoms.data());
  impl->selections = {atoms[0], XA_PRIMARY};
  impl->targets = atoms[1];
  impl->incr = atoms[2];
  impl->property = atoms[3];
  impl->stamp = atoms[4];
  // text/plain itself is UTF-8 to Qt, but asked for after the Latin-1 ones.
  impl->text_targets = {atoms[5], atoms[6], XA_STRING, atoms[8], atoms[9]};
  int fixes_error = 0, major = 5, minor = 0;
  if (XFixesQueryExtension(d, &impl->fixes_event, &fixes_error) && XFixesQueryVersion(d, &major, &minor)) {
    for (Atom selection : impl->selections)
      XFixesSelectSelectionInput(d, impl->window, selection,
                                 XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                     XFixesSelectionClientCloseNotifyMask);
  } else {
    impl->fixes_event = -1;
  }
  XFlush(d);
  return std::unique_ptr<XSelectionReader>(new XSelectionReader(std::move(impl)));
}

std::optional<XSelectionReader::Text> XSelectionReader::read(Selection selection, std::chrono::milliseconds bound) {
  Impl& x = *impl_;
  const Clock::time_point deadline = Clock::now() + bound;
  const std::size_t i = selection == Selection::clipboard ? 0 : 1;
  const Atom name = x.selections[i];
  x.take_pending();
  const unsigned changes = x.changes[i];
  const Window owner = XGetSelectionOwner(x.display, name);
  if (owner != x.refused[i]) x.refused[i] = None;
  if (owner == None) return Text{};
  if (x.ours && x.ours(owner)) return std::nullopt;
  if (x.refused[i] != None) return Text{};
  // Remembered only while no change of owner came meanwhile.
  auto silent = [&] {
    if (x.changes[i] == changes) x.refused[i] = owner;
    return Text{};
  };
  const std::optional<Time> time = x.server_time(deadline);
  if (!time) return Text{};
  Property offered;
  switch (x.convert(name, x.targets, *time, deadline, offered)) {
    case Answer::none_in_time: return silent();
    case Answer::refused: return Text{};
    case Answer::handed: break;
  }
  const Atom target = x.text_target(offered);
  if (target == None) return Text{};
  Property text;
  switch (x.convert(name, target, *time, deadline, text)) {
    case Answer::none_in_time: return silent();
    case Answer::refused: return Text{};
    case Answer::handed: break;
  }
  if (!text.bytes.empty() && text.bytes.back() == '\0') text.bytes.pop_back();
  return Text{std::move(text.bytes), target == XA_STRING || target == x.text_targets[3]};
}

int XSelectionReader::descriptor() const { return ConnectionNumber(impl_->display); }

void XSelectionReader::take_notices() { impl_->take_pending(); }

}  // namespace kv::qt
