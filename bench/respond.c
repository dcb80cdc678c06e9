/* Acts as a person on a program's window and reports how long the window takes to answer: from
 * the input (XTest) to the window's next drawing, which the X server reports (DAMAGE). Commands
 * come one a line on standard input, answers one a line on standard output:
 *   click X Y     a left click at X, Y in the window: the milliseconds to its next drawing
 *   key NAME      a key (an X keysym name: 1, BackSpace) pressed and released: the same
 *   wait MS       the window left alone for MS milliseconds, or longer until it stops drawing: "ok"
 *   close         the window mapped last, not TITLE's, closed as its close button would: "ok"
 *   hwm           the program's peak resident memory so far (VmHWM), in KiB
 * Before each input the pointer is moved there and the window left to finish any drawing, so a
 * figure is the answer to that input alone. "-1" when nothing is drawn within a second.
 *   respond TITLE PID */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "x11_watch.h"

static Display* d;
static Window target, newest;
static int damage_event;

/* Waits up to TIMEOUT_US for the window's next drawing; its time, or -1. Every drawing already
 * reported is taken off first when QUIET_US is given: then it returns once nothing has been drawn
 * for that long. */
static long next_drawing(long timeout_us, long quiet_us) {
  const long start = now_us();
  long last = start;
  for (;;) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == MapNotify && !e.xmap.override_redirect && e.xmap.window != target) newest = e.xmap.window;
      if (e.type != damage_event + XDamageNotify) continue;
      XDamageSubtract(d, ((XDamageNotifyEvent*)&e)->damage, None, None);
      if (!quiet_us) return now_us();
      last = now_us();
    }
    const long now = now_us();
    if (quiet_us && now - last >= quiet_us) return now;
    if (now - start >= timeout_us) return -1;
    struct pollfd x = {ConnectionNumber(d), POLLIN, 0};
    poll(&x, 1, 1);
  }
}

static void settle(void) {
  XSync(d, False);
  next_drawing(5 * 1000000L, 60 * 1000L);
}

static void move_to(int x, int y) {
  int rx, ry;
  Window child;
  XTranslateCoordinates(d, target, DefaultRootWindow(d), x, y, &rx, &ry, &child);
  XTestFakeMotionEvent(d, DefaultScreen(d), rx, ry, CurrentTime);
}

static void answer(long since) {
  const long at = next_drawing(1000000L, 0);
  if (at < 0)
    printf("-1\n");
  else
    printf("%.2f\n", (at - since) / 1000.0);
  fflush(stdout);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: respond TITLE PID\n");
    return 2;
  }
  d = XOpenDisplay(NULL);
  int damage_error, xtest_event, xtest_error, major, minor;
  if (!d || !XDamageQueryExtension(d, &damage_event, &damage_error) ||
      !XTestQueryExtension(d, &xtest_event, &xtest_error, &major, &minor))
    return 2;
  for (int tries = 0; !target && tries < 500; ++tries) {
    target = find(d, DefaultRootWindow(d), argv[1], 0);
    if (!target) usleep(10000);
  }
  if (!target) return 1;
  XDamageCreate(d, target, XDamageReportNonEmpty);
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask); /* the other windows as they are mapped */
  char line[256];
  while (fgets(line, sizeof line, stdin)) {
    int x, y;
    char name[64];
    if (sscanf(line, "click %d %d", &x, &y) == 2) {
      move_to(x, y);
      settle();
      const long since = now_us();
      XTestFakeButtonEvent(d, 1, True, CurrentTime);
      XTestFakeButtonEvent(d, 1, False, CurrentTime);
      XFlush(d);
      answer(since);
    } else if (sscanf(line, "key %63s", name) == 1) {
      const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(name));
      settle();
      const long since = now_us();
      XTestFakeKeyEvent(d, code, True, CurrentTime);
      XTestFakeKeyEvent(d, code, False, CurrentTime);
      XFlush(d);
      answer(since);
    } else if (sscanf(line, "wait %d", &x) == 1) {
      usleep(x * 1000L);
      settle();
      printf("ok\n");
      fflush(stdout);
    } else if (strncmp(line, "close", 5) == 0) {
      settle();
      if (newest) {
        XEvent e = {0};
        e.xclient.type = ClientMessage;
        e.xclient.window = newest;
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, newest, False, NoEventMask, &e);
        newest = 0;
      }
      settle();
      printf("ok\n");
      fflush(stdout);
    } else if (strncmp(line, "hwm", 3) == 0) {
      printf("%ld\n", peak_kib(atol(argv[2]), -1));
      fflush(stdout);
    }
  }
  return 0;
}
