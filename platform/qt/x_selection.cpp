// Xlib only: no Qt here, whose connection's events are read on Qt's own thread.
#include "platform/qt/x_selection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/qt/x_property.h"

namespace kv::qt {

namespace {

using Clock = std::chrono::steady_clock;

// refused: the owner answered that it will not hand the target over.
enum class Answer { handed, refused, no_answer, stopped_midway, too_long };

}  // namespace

struct XSelectionReader::Impl {
  Display* display = nullptr;
  Window window = None;  // told of owner changes
  Ours ours;
  int fixes_event = -1;  // XFixes' first event, -1 without the extension
  std::array<Atom, 2> selections{};
  Atom targets = None, incr = None, property = None, stamp = None, compound_text = None;
  Atom utf8_plain = None, utf8_string = None, text = None;
  // The text targets in the order Qt asks for them.
  std::array<Atom, 5> text_targets{};
  std::array<Window, 2> silent{None, None};  // an owner that answered nothing to a request
  std::array<Clock::time_point, 2> silent_since{};
  std::array<unsigned, 2> changes{0, 0};  // owner changes told so far
  // The read under way has a window of its own, where the owner puts what it hands over: what an
  // owner left midway sends later goes with that window, never into the next read.
  Window requestor = None;
  Limits limits{};

  ~Impl() {
    if (display) XCloseDisplay(display);
  }

  void take(const XEvent& e) {
    if (fixes_event < 0 || e.type != fixes_event + XFixesSelectionNotify) return;
    const Atom selection = reinterpret_cast<const XFixesSelectionNotifyEvent&>(e).selection;
    for (std::size_t i = 0; i < selections.size(); ++i) {
      if (selection != selections[i]) continue;
      silent[i] = None;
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

  // Polls the connection, never Qt's, until an event `wanted` accepts comes or the silence the
  // limits allow has passed.
  template <class Wanted>
  bool await(Wanted wanted, XEvent& e) {
    const Clock::time_point deadline = Clock::now() + limits.silence;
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
  std::optional<Time> server_time() {
    static const unsigned char nothing = 0;
    XChangeProperty(display, requestor, stamp, XA_STRING, 8, PropModeAppend, &nothing, 0);
    XEvent e;
    auto stamped = [&](const XEvent& x) {
      return x.type == PropertyNotify && x.xproperty.window == requestor && x.xproperty.atom == stamp;
    };
    if (!await(stamped, e)) return std::nullopt;
    return e.xproperty.time;
  }

  // The property read in pieces into room for all of it: a long text is never held twice.
  PropertyRead read_property(std::size_t room, Property& p) {
    unsigned char* data = nullptr;
    auto call = [&](long offset, long length) {
      if (data) XFree(data);
      data = nullptr;
      PropertyAnswer a;
      Atom type = None;
      a.success = XGetWindowProperty(display, requestor, property, offset, length, False, AnyPropertyType, &type,
                                     &a.format, &a.items, &a.after, &data) == Success;
      a.type = type;
      a.data = data;
      return a;
    };
    const PropertyRead read = kv::qt::read_property(call, room, p);
    if (data) XFree(data);
    return read;
  }

  // Each property is deleted once read; for an owner handing over in pieces, that asks for the next.
  void let_go() { XDeleteProperty(display, requestor, property); }

  Answer ask(Atom selection, Atom target, Time time, Property& out) {
    XConvertSelection(display, selection, target, property, requestor, time);
    XEvent e;
    auto answered = [&](const XEvent& x) {
      const XSelectionEvent& s = x.xselection;
      return x.type == SelectionNotify && s.requestor == requestor && s.selection == selection && s.target == target &&
             (s.time == time || s.time == CurrentTime);
    };
    if (!await(answered, e)) return Answer::no_answer;
    if (e.xselection.property == None) return Answer::refused;
    if (const Answer a = answer_of(read_property(limits.most, out)); a != Answer::handed) return a;
    if (out.type != incr) {
      let_go();
      return Answer::handed;
    }
    // The owner may tell at least how long the whole is: room for that is made at once, and past
    // the bound no piece is asked for.
    long least = 0;
    if (out.format == 32 && out.bytes.size() >= sizeof(long))
      out.bytes.copy(reinterpret_cast<char*>(&least), sizeof least);
    if (least > 0 && static_cast<unsigned long>(least) > limits.most) return Answer::too_long;
    let_go();
    return take_pieces(std::max(least, 0L), out);
  }

  static Answer answer_of(PropertyRead read) {
    switch (read) {
      case PropertyRead::read: break;
      case PropertyRead::too_long: return Answer::too_long;
      case PropertyRead::changed: return Answer::stopped_midway;
    }
    return Answer::handed;
  }

  // In pieces: taking one asks for the next, and an empty one ends them. One whose whole length
  // is not told (xclip) has its pieces kept apart and joined once, not in room grown again and
  // again, which at its peak holds the text three times.
  Answer take_pieces(long least, Property& out) {
    std::string whole;
    whole.reserve(static_cast<std::size_t>(least));
    std::vector<std::string> pieces;
    std::size_t taken = 0;
    Property first;  // its type and format are those of every piece
    XEvent e;
    auto piece = [&](const XEvent& x) {
      return x.type == PropertyNotify && x.xproperty.window == requestor && x.xproperty.atom == property &&
             x.xproperty.state == PropertyNewValue;
    };
    for (;;) {
      if (!await(piece, e)) return Answer::stopped_midway;
      Property part;
      // Past the bound the piece stays where it is: not taken, no other is asked for.
      if (const Answer a = answer_of(read_property(limits.most - taken, part)); a != Answer::handed) return a;
      // Gone before it was read, or of another kind than the first: a part of the text is not the text.
      if (part.type == None) return Answer::stopped_midway;
      const bool other = taken > 0 && (part.type != first.type || part.format != first.format);
      if (other && part.sent > 0) return Answer::stopped_midway;
      let_go();
      if (part.bytes.empty()) {
        if (!pieces.empty()) {
          std::size_t size = whole.size();
          for (const std::string& p : pieces) size += p.size();
          whole.reserve(size);
          for (std::string& p : pieces) whole += p, std::string().swap(p);
        }
        out = taken > 0 ? std::move(first) : std::move(part);
        out.bytes = std::move(whole);
        out.sent = taken;
        return Answer::handed;
      }
      if (taken == 0) first = {part.type, part.format, {}, 0};
      taken += part.sent;
      if (pieces.empty() && whole.size() + part.bytes.size() <= whole.capacity())
        whole += part.bytes;
      else
        pieces.push_back(std::move(part.bytes));
    }
  }

  Atom text_target(const Property& offered) const {
    if (offered.format != 32) return None;
    const std::size_t count = offered.bytes.size() / sizeof(long);
    auto holds = [&](Atom a) {
      for (std::size_t i = 0; i < count; ++i) {
        long item = 0;
        offered.bytes.copy(reinterpret_cast<char*>(&item), sizeof item, i * sizeof item);
        if (static_cast<Atom>(item) == a) return true;
      }
      return false;
    };
    for (Atom a : text_targets)
      if (holds(a)) return a;
    return None;
  }

  // COMPOUND_TEXT made UTF-8 by Xlib, which converts its character sets in any locale, C's too.
  std::string from_compound_text(Property& p) const {
    if (p.format != 8) return {};
    XTextProperty t{reinterpret_cast<unsigned char*>(p.bytes.data()), p.type, 8, p.bytes.size()};
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(display, &t, &list, &count) < 0 || !list) return {};
    std::string().swap(p.bytes);
    std::size_t size = 0;
    for (int i = 0; i < count; ++i) size += std::strlen(list[i]);
    std::string utf8;
    utf8.reserve(size);
    for (int i = 0; i < count; ++i) utf8 += list[i];
    XFreeStringList(list);
    return utf8;
  }

  // By the type the owner sent; a type that tells nothing of its encoding, by the target asked for,
  // as Qt takes it: TEXT and STRING as Latin-1, the others as UTF-8.
  Text decode(Property p, Atom target) const {
    if (p.format != 8) return {};  // text comes in bytes: anything else holds none
    if (!p.bytes.empty() && p.bytes.back() == '\0') p.bytes.pop_back();
    if (p.type == compound_text) return {from_compound_text(p)};
    const bool told = p.type == XA_STRING || p.type == utf8_string || p.type == utf8_plain;
    const bool latin1 = told ? p.type == XA_STRING : target == XA_STRING || target == text;
    return {std::move(p.bytes), latin1};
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
  impl->window =
      XCreateWindow(d, DefaultRootWindow(d), -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, 0, nullptr);
  const char* const wanted[] = {
      "CLIPBOARD",   "TARGETS", "INCR",      "KV_SELECTION", "KV_STAMP", "COMPOUND_TEXT", "text/plain;charset=utf-8",
      "UTF8_STRING", "TEXT",    "text/plain"};
  constexpr std::size_t count = std::size(wanted);
  std::array<char*, count> names{};
  for (std::size_t i = 0; i < count; ++i) names[i] = const_cast<char*>(wanted[i]);
  std::array<Atom, count> atoms{};
  XInternAtoms(d, names.data(), static_cast<int>(count), False, atoms.data());
  impl->selections = {atoms[0], XA_PRIMARY};
  impl->targets = atoms[1];
  impl->incr = atoms[2];
  impl->property = atoms[3];
  impl->stamp = atoms[4];
  impl->compound_text = atoms[5];
  impl->utf8_plain = atoms[6];
  impl->utf8_string = atoms[7];
  impl->text = atoms[8];
  // text/plain itself is UTF-8 to Qt, but asked for after the Latin-1 ones.
  impl->text_targets = {impl->utf8_plain, impl->utf8_string, XA_STRING, impl->text, atoms[9]};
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

std::optional<XSelectionReader::Text> XSelectionReader::read(Selection selection, Limits limits) {
  Impl& x = *impl_;
  const std::size_t i = selection == Selection::clipboard ? 0 : 1;
  const Atom name = x.selections[i];
  x.take_pending();
  const unsigned changes = x.changes[i];
  const Window owner = XGetSelectionOwner(x.display, name);
  if (owner != x.silent[i] || Clock::now() - x.silent_since[i] >= limits.remembered) x.silent[i] = None;
  if (owner == None) return Text{};
  if (x.ours && x.ours(owner)) return std::nullopt;
  if (x.silent[i] != None) return Text{.failure = ClipboardText::no_answer};

  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  x.requestor = XCreateWindow(x.display, DefaultRootWindow(x.display), -1, -1, 1, 1, 0, CopyFromParent, InputOnly,
                              CopyFromParent, CWEventMask, &attributes);
  x.limits = limits;
  struct Done {
    Impl& x;
    ~Done() {
      XDestroyWindow(x.display, x.requestor);  // and with it what it holds on the server
      XFlush(x.display);
      x.requestor = None;
    }
  } done{x};

  // Only an owner that answered nothing at all is remembered, and only while no change of owner
  // came meanwhile: one that went silent midway, or had too much, is asked again next time.
  auto failed = [&](Answer answer) -> Text {
    switch (answer) {
      case Answer::no_answer:
        if (x.changes[i] == changes) {
          x.silent[i] = owner;
          x.silent_since[i] = Clock::now();
        }
        return {.failure = ClipboardText::no_answer};
      case Answer::stopped_midway: return {.failure = ClipboardText::stopped_midway};
      case Answer::too_long: return {.failure = ClipboardText::too_long};
      case Answer::handed:
      case Answer::refused: break;
    }
    return {};
  };
  const std::optional<Time> time = x.server_time();
  if (!time) return Text{};
  Atom target = None;
  {
    Property offered;  // let go before the text comes
    if (const Answer a = x.ask(name, x.targets, *time, offered); a != Answer::handed) return failed(a);
    target = x.text_target(offered);
  }
  if (target == None) return Text{};
  Property text;
  if (const Answer a = x.ask(name, target, *time, text); a != Answer::handed) return failed(a);
  return x.decode(std::move(text), target);
}

int XSelectionReader::descriptor() const { return ConnectionNumber(impl_->display); }

void XSelectionReader::take_notices() { impl_->take_pending(); }

}  // namespace kv::qt
