/* Clicks at a point of the window named TITLE, or presses keys while it has the keyboard, and prints the
 * milliseconds (to a tenth) from the press until the window is next drawn into, as the X server reports
 * it (the DAMAGE extension): how long a person waits for the answer. The button or the keys go down and
 * up through the XTEST extension, as a pointer's or a keyboard's would.
 *   click_to_paint TITLE X Y   (X and Y in the window's client area)
 *   click_to_paint TITLE KEYS  (X keysym names joined by "+", modifiers first: ctrl+v, shift+Home, End) */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "bench/x11_watch.h"

/* Whether the window is drawn into within `ms`; each report is taken. */
static int drawn_within(Display* d, int damage_event, long ms) {
  const long until = now_us() + ms * 1000;
  for (;;) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == damage_event + XDamageNotify) {
        XDamageSubtract(d, ((XDamageNotifyEvent*)&e)->damage, None, None);
        return 1;
      }
    }
    const long left = (until - now_us()) / 1000;
    if (left <= 0) return 0;
    struct pollfd x = {ConnectionNumber(d), POLLIN, 0};
    poll(&x, 1, (int)left);
  }
}

/* A window that goes while the tree is searched (a closing list, a tooltip) is no fault of the click's. */
static int ignore_error(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

/* The keys of a chord down in their order, then up the other way round; 0 when a name is no key. */
static int press_keys(Display* d, const char* chord) {
  char names[256];
  KeyCode codes[8];
  int n = 0;
  snprintf(names, sizeof names, "%s", chord);
  for (char* name = strtok(names, "+"); name && n < 8; name = strtok(NULL, "+")) {
    const char* sym = strcmp(name, "ctrl") == 0 ? "Control_L" : strcmp(name, "shift") == 0 ? "Shift_L" : name;
    const KeySym k = XStringToKeysym(sym);
    if (k == NoSymbol || !(codes[n++] = XKeysymToKeycode(d, k))) return 0;
  }
  for (int i = 0; i < n; ++i) XTestFakeKeyEvent(d, codes[i], True, CurrentTime);
  for (int i = n; i-- > 0;) XTestFakeKeyEvent(d, codes[i], False, CurrentTime);
  return n > 0;
}

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    fprintf(stderr, "usage: click_to_paint TITLE X Y | click_to_paint TITLE KEYS\n");
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  int damage_event, damage_error, xtest_event, xtest_error, major, minor;
  if (!d || !XDamageQueryExtension(d, &damage_event, &damage_error) ||
      !XTestQueryExtension(d, &xtest_event, &xtest_error, &major, &minor))
    return 2;
  XSetErrorHandler(ignore_error);
  Window w = find(d, DefaultRootWindow(d), argv[1], 1);
  if (!w) {
    fprintf(stderr, "no window named %s\n", argv[1]);
    return 1;
  }
  XDamageCreate(d, w, XDamageReportNonEmpty);
  if (argc == 4) {
    int x, y;
    Window child;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), atoi(argv[2]), atoi(argv[3]), &x, &y, &child);
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
  }
  XSync(d, False);
  /* Whatever the pointer's arrival, or an earlier input, draws is over before the press. */
  while (drawn_within(d, damage_event, 300)) continue;
  const long start = now_us();
  if (argc == 4) {
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
  } else if (!press_keys(d, argv[2])) {
    fprintf(stderr, "no such key: %s\n", argv[2]);
    return 2;
  }
  XFlush(d);
  if (!drawn_within(d, damage_event, 60 * 1000)) {
    fprintf(stderr, "not drawn within 60 s\n");
    return 1;
  }
  printf("%.1f\n", (now_us() - start) / 1000.0);
  return 0;
}
