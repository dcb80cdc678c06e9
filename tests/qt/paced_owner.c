/* Takes the clipboard and the primary selection and hands over their text as MODE says, for the paste
 * tests: "owned BYTES=n SUM=x" on standard output once it holds both (its text's length and FNV-1a
 * hash, for the long ones), then it serves until it is ended. A transfer in pieces (INCR) is one at a
 * time: a new request drops the one under way.
 *   slow        1 MiB in pieces of 16 KiB, one every 110 ms: about 7 s in all
 *   midway      8 pieces of 16 KiB, then nothing more of that transfer
 *   bound       64 MiB exactly in pieces of 256 KiB, as fast as they are taken, its size untold
 *   over        a piece more than that
 *   over-told   the same, its size told before the first piece
 *   plain BYTES  that many in one property (the X server builds a long one slowly: past 5 s, it
 *               is an owner that did not answer)
 *   compound, string, utf8  only TEXT offered, handed over as COMPOUND_TEXT (Chinese inside),
 *               STRING (Latin-1 past 0x7F) or UTF8_STRING
 * and, as a hostile or careless program would, UTF8_STRING offered and its text "Q235 钢材" handed over:
 *   flip        its formats told in a million atoms, that answer then rewritten again and again as
 *               4 MiB of bytes and back until the next request
 *   append      32 MiB in one property instead of the short text, and 40 MiB more added to it in pieces
 *               of 4 MiB once it answered; "prefix BYTES SUM" for each length up to 64 MiB it passes
 *   busy        the first request answered only after 6 s
 *   types       in pieces "ab", "\xe9t\xe9" and "cd", the second of them as STRING
 *   tidy        "TARGETS deleted" or "TARGETS kept" on standard output at the request that follows
 *               the formats, by whether the requestor deleted their answer, and "text deleted" or
 *               "text kept" by whether it deleted the text before its window went
 *   paced_owner MODE [BYTES] */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static const char* mode;
static int is(const char* m) { return strcmp(mode, m) == 0; }
static int slow, midway, told, plain, flip, append, busy, types, tidy, few, quick;
static size_t piece, total;

static Display* d;
static Atom targets, incr, utf8_string, text_target, short_type;
static const char* short_text;
static char* buffer;
enum { many = 1 << 20 };
static long* atoms; /* flip's formats: UTF8_STRING last, behind a million of another */

/* The transfer under way, or the answer flip rewrites or tidy watches. */
static Window to = None;
static Atom into = None;
static size_t sent;

/* Byte i of the long texts: pieces told apart, so that one lost, doubled or out of place shows. */
static char at(size_t i) { return (char)('a' + (i + i / 4099) % 26); }

/* A reader that gave up may have let its window go before a piece lands there. */
static int ignore(Display* display, XErrorEvent* e) {
  (void)display, (void)e;
  return 0;
}

static unsigned fnv(unsigned h, const char* s, size_t n) {
  for (size_t i = 0; i < n; ++i) h = (h ^ (unsigned char)s[i]) * 16777619u;
  return h;
}

/* Bytes from..from+n of the long text. */
static void fill(char* out, size_t from, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = at(from + i);
}

static void say(const char* what) {
  printf("%s\n", what);
  fflush(stdout);
}

/* Once the requestor deleted the last piece. */
static void next_piece(void) {
  if (types) {
    static const char* const typed[] = {"ab", "\xe9t\xe9", "cd", ""}; /* the empty one ends them */
    const Atom typed_as[] = {utf8_string, XA_STRING, utf8_string, utf8_string};
    const char* t = typed[sent];
    XChangeProperty(d, to, into, typed_as[sent], 8, PropModeReplace, (const unsigned char*)t, (int)strlen(t));
    if (!*t) to = None;
    ++sent;
    return;
  }
  if (midway && sent == total) return; /* silent from here on */
  if (slow) usleep(110000);
  const size_t n = total - sent < piece ? total - sent : piece;
  fill(buffer, sent, n);
  XChangeProperty(d, to, into, utf8_string, 8, PropModeReplace, (unsigned char*)buffer, (int)n);
  sent += n;
  if (n == 0) to = None; /* the empty piece ends it */
}

/* flip's answer the other way round. */
static void flip_once(void) {
  if (sent++ % 2 == 0) {
    XChangeProperty(d, to, into, XA_ATOM, 8, PropModeReplace, (unsigned char*)buffer, many * 4);
  } else {
    XChangeProperty(d, to, into, XA_ATOM, 32, PropModeReplace, (unsigned char*)atoms, many);
  }
}

/* The answer to a request put in place: the property it is in, None when refused. */
static Atom answer(const XSelectionRequestEvent* r) {
  const Atom property = r->property == None ? r->target : r->property;
  if (r->target == targets) {
    const Atom offered[] = {targets, text_target};
    if (!flip) {
      XChangeProperty(d, r->requestor, property, XA_ATOM, 32, PropModeReplace, (const unsigned char*)offered, 2);
      return property;
    }
    XChangeProperty(d, r->requestor, property, XA_ATOM, 32, PropModeReplace, (unsigned char*)atoms, many);
    to = r->requestor, into = property, sent = 0;
    XSelectInput(d, to, StructureNotifyMask);
    return property;
  }
  if (r->target != text_target) return None;
  if (types) {
    to = r->requestor, into = property, sent = 0;
    XSelectInput(d, to, PropertyChangeMask);
    XChangeProperty(d, to, into, incr, 32, PropModeReplace, (unsigned char*)&sent, 0);
  } else if (few || quick) {
    if (tidy) {
      to = r->requestor, into = property;
      XSelectInput(d, to, PropertyChangeMask | StructureNotifyMask);
    }
    XChangeProperty(d, r->requestor, property, short_type, 8, PropModeReplace, (const unsigned char*)short_text,
                    (int)strlen(short_text));
  } else if (plain || append) {
    for (size_t from = 0; from < total; from += piece) {
      const size_t n = total - from < piece ? total - from : piece;
      fill(buffer, from, n);
      XChangeProperty(d, r->requestor, property, utf8_string, 8, from ? PropModeAppend : PropModeReplace,
                      (unsigned char*)buffer, (int)n);
    }
  } else {
    long least = (long)total;
    to = r->requestor, into = property, sent = 0;
    XSelectInput(d, to, PropertyChangeMask);
    XChangeProperty(d, to, into, incr, 32, PropModeReplace, (unsigned char*)&least, told ? 1 : 0);
  }
  return property;
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  mode = argv[1];
  slow = is("slow"), midway = is("midway"), told = is("over-told"), plain = is("plain");
  flip = is("flip"), append = is("append"), busy = is("busy"), types = is("types"), tidy = is("tidy");
  if (plain != (argc == 3)) return 2;
  const int pieces = slow || midway || is("bound") || is("over") || told;
  few = is("compound") || is("string") || is("utf8");
  quick = flip || busy || tidy; /* the short text at once */
  if (!pieces && !plain && !few && !quick && !append && !types) return 2;
  piece = slow || midway ? 16 << 10 : plain || append ? 4 << 20 : 256 << 10;
  total = plain         ? strtoull(argv[2], NULL, 10)
          : append      ? 32 << 20
          : slow        ? 1 << 20
          : midway      ? 8 * piece
          : is("bound") ? 64 << 20
                        : (64 << 20) + piece;

  d = XOpenDisplay(NULL);
  if (!d) return 1;
  XSetErrorHandler(ignore);
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  targets = XInternAtom(d, "TARGETS", False);
  incr = XInternAtom(d, "INCR", False), utf8_string = XInternAtom(d, "UTF8_STRING", False);
  text_target = few ? XInternAtom(d, "TEXT", False) : utf8_string;
  /* 钢材 in GB2312 on the right half, then back to Latin-1 there for the é. */
  static const char compound[] = "Q235 \x1b$)A\xb8\xd6\xb2\xc4 \x1b-A\xe9";
  static const char latin1[] =
      "25\xb0"
      "C \xb1"
      "0.5 \xd7"
      "2 caf\xe9";
  static const char utf8[] = "Q235 \xe9\x92\xa2\xe6\x9d\x90";
  short_text = is("compound") ? compound : is("string") ? latin1 : utf8;
  short_type = is("compound") ? XInternAtom(d, "COMPOUND_TEXT", False) : is("string") ? XA_STRING : utf8_string;
  atoms = flip ? malloc(many * sizeof(long)) : NULL;
  if (flip && !atoms) return 1;
  for (size_t i = 0; flip && i < many; ++i) atoms[i] = (long)(i + 1 < many ? targets : utf8_string);

  buffer = malloc(flip ? many * 4 : piece);
  if (!buffer) return 1;
  if (flip) memset(buffer, 'x', many * 4);
  unsigned sum = 2166136261u;
  for (size_t from = 0; from < total; from += piece) {
    const size_t n = total - from < piece ? total - from : piece;
    fill(buffer, from, n);
    sum = fnv(sum, buffer, n);
  }
  XSetSelectionOwner(d, clipboard, w, CurrentTime);
  XSetSelectionOwner(d, XA_PRIMARY, w, CurrentTime);
  if (XGetSelectionOwner(d, clipboard) != w || XGetSelectionOwner(d, XA_PRIMARY) != w) return 1;
  const int untold = few || quick || types;
  printf("owned BYTES=%zu SUM=%08x\n", untold ? 0 : total, untold ? 0 : sum);
  for (size_t from = total; append && from < 64 << 20; from += piece) {
    fill(buffer, from, piece);
    sum = fnv(sum, buffer, piece);
    printf("prefix %zu %08x\n", from + piece, sum);
  }
  fflush(stdout);

  int requests = 0;
  for (;;) {
    if (flip && to != None && !XPending(d)) {
      flip_once();
      XFlush(d);
      continue;
    }
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == DestroyNotify && e.xdestroywindow.window == to) {
      if (tidy) say("text kept");
      to = None;
    } else if (e.type == PropertyNotify && e.xproperty.window == to && e.xproperty.atom == into &&
               e.xproperty.state == PropertyDelete) {
      if (tidy) {
        say("text deleted");
        to = None;
      } else {
        next_piece();
      }
    } else if (e.type == SelectionRequest) {
      const XSelectionRequestEvent* r = &e.xselectionrequest;
      if (busy && requests++ == 0) sleep(6);
      if (flip || tidy) to = None; /* a new request: the last one is left */
      if (tidy && r->target != targets) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = NULL;
        XGetWindowProperty(d, r->requestor, r->property == None ? r->target : r->property, 0, 0, False, AnyPropertyType,
                           &type, &format, &items, &after, &data);
        if (data) XFree(data);
        say(type == None ? "TARGETS deleted" : "TARGETS kept");
      }
      const Atom property = answer(r);
      XEvent told_of = {.xselection = {.type = SelectionNotify,
                                       .requestor = r->requestor,
                                       .selection = r->selection,
                                       .target = r->target,
                                       .property = property,
                                       .time = r->time}};
      XSendEvent(d, r->requestor, False, NoEventMask, &told_of);
      XFlush(d);
      for (size_t from = total; append && property != None && r->target != targets && from < total + (40 << 20);
           from += piece) {
        fill(buffer, from, piece);
        XChangeProperty(d, r->requestor, property, utf8_string, 8, PropModeAppend, (unsigned char*)buffer, (int)piece);
      }
    }
    XFlush(d);
  }
}
