/* Clicks at a point of the window named TITLE and prints the milliseconds (to a tenth) from the press
 * until the window is next drawn into, as the X server reports it (the DAMAGE extension): how long a
 * person waits for the answer to a click. The button goes down and up through the XTEST extension,
 * as a pointer's would.
 *   click_to_paint TITLE X Y   (X and Y in the window's client area) */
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

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: click_to_paint TITLE X Y\n");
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
  int x, y;
  Window child;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), atoi(argv[2]), atoi(argv[3]), &x, &y, &child);
  XDamageCreate(d, w, XDamageReportNonEmpty);
  XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
  XSync(d, False);
  /* Whatever the pointer's arrival draws is over before the press. */
  while (drawn_within(d, damage_event, 300)) continue;
  const long start = now_us();
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XFlush(d);
  if (!drawn_within(d, damage_event, 60 * 1000)) {
    fprintf(stderr, "not drawn within 60 s\n");
    return 1;
  }
  printf("%.1f\n", (now_us() - start) / 1000.0);
  return 0;
}
