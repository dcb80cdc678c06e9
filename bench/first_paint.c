/* Starts a program and reports, as "MS KIB", the milliseconds (to a tenth) from launch until its
 * window named TITLE shows painted pixels, and its peak resident memory SETTLE milliseconds later.
 * Told by the X server, not by looking: it reports each window mapped and each drawing into the
 * window (the DAMAGE extension), so the server does no work for us while the program starts, and
 * the time is that of the drawing itself.
 *   first_paint TITLE SETTLE PROGRAM [ARGS...] */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "x11_watch.h"

/* Whether WM_NAME or _NET_WM_NAME holds TITLE. */
static int named(Display* d, Window w, const char* title) {
  int found = titled(d, w, title, 0);
  if (!found) {
    XTextProperty text;
    Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
    if (XGetTextProperty(d, w, &text, net_name) && text.value) {
      found = strstr((const char*)text.value, title) != NULL;
      XFree(text.value);
    }
  }
  return found;
}

/* Painted: more than half of a grid of points is no longer black. Only the rows of the grid are
 * fetched. */
static int painted(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable || a.width < 40 || a.height < 80) return 0;
  int points = 0, lit = 0;
  for (int y = 40; y < a.height; y += 40) {
    XImage* row = XGetImage(d, w, 0, y, a.width, 1, AllPlanes, ZPixmap);
    if (!row) return 0;
    for (int x = 20; x < a.width; x += 40, ++points) lit += (XGetPixel(row, x, 0) & 0xFFFFFF) != 0;
    XDestroyImage(row);
  }
  return lit > points / 2;
}

static int ignore_errors(Display* d, XErrorEvent* e) {
  (void)d, (void)e;
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: first_paint TITLE SETTLE_MS PROGRAM [ARGS...]\n");
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  int damage_event, damage_error;
  if (!d || !XDamageQueryExtension(d, &damage_event, &damage_error)) return 2;
  XSetErrorHandler(ignore_errors); /* windows come and go while we look */
  /* Top-level windows made and mapped; on each one made, its title set and, under a window manager
   * that frames the program's window, the window mapped inside it. */
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
  const long start = now_us();
  const pid_t child = fork();
  if (child == 0) {
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  long elapsed = -1;
  Window watched = 0;
  for (;;) {
    while (XPending(d) && elapsed < 0) {
      XEvent e;
      XNextEvent(d, &e);
      const long seen = now_us() - start; /* before the look at the pixels, which takes round trips */
      Window w = 0;
      if (e.type == CreateNotify)
        XSelectInput(d, e.xcreatewindow.window, PropertyChangeMask | SubstructureNotifyMask);
      else if (e.type == MapNotify)
        w = e.xmap.window;
      else if (e.type == PropertyNotify)
        w = e.xproperty.window;
      else if (e.type == damage_event + XDamageNotify) {
        XDamageSubtract(d, ((XDamageNotifyEvent*)&e)->damage, None, None);
        if (painted(d, watched)) elapsed = seen;
      }
      if (w && !watched && named(d, w, argv[1])) {
        watched = w;
        XDamageCreate(d, w, XDamageReportNonEmpty);
        if (painted(d, w)) elapsed = seen;
      }
    }
    if (elapsed >= 0) break;
    if (waitpid(child, NULL, WNOHANG) == child) return 1;
    if (now_us() - start > 60 * 1000000L) break;
    struct pollfd x = {ConnectionNumber(d), POLLIN, 0};
    poll(&x, 1, 10); /* wakes for the server's events; now and then for the program's end */
  }
  usleep(atoi(argv[2]) * 1000L);
  const long kib = peak_kib(child, 0);
  kill(child, SIGKILL);
  waitpid(child, NULL, 0);
  if (elapsed < 0) return 1;
  printf("%.1f %ld\n", elapsed / 1000.0, kib);
  return 0;
}
