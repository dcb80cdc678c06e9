/* Starts a program and reports, as "MS KIB", the milliseconds from launch
 * until its window named TITLE shows painted pixels, and its peak resident
 * memory SETTLE milliseconds later. Looks at the screen every 2 ms.
 *   first_paint TITLE SETTLE PROGRAM [ARGS...] */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long now_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000L + t.tv_nsec / 1000;
}

static int titled(Display* d, Window w, const char* title) {
  int found = 0;
  char* name = NULL;
  if (XFetchName(d, w, &name) && name) found = strstr(name, title) != NULL;
  if (name) XFree(name);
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

/* A mapped window of that title among the top levels (or their children, under a window manager). */
static Window find(Display* d, Window parent, const char* title, int depth) {
  Window root, up, *children = NULL, hit = 0;
  unsigned n = 0;
  if (!XQueryTree(d, parent, &root, &up, &children, &n)) return 0;
  for (unsigned i = n; i-- > 0 && !hit;) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    if (titled(d, children[i], title))
      hit = children[i];
    else if (depth > 0)
      hit = find(d, children[i], title, depth - 1);
  }
  if (children) XFree(children);
  return hit;
}

/* Painted: more than half of a grid of points is no longer black. Only the rows of the grid are
 * fetched: a whole window's image would keep the X server busy for longer than a poll. */
static int painted(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.width < 40 || a.height < 80) return 0;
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
  if (!d) return 2;
  XSetErrorHandler(ignore_errors); /* windows come and go while we look */
  const long start = now_us();
  const pid_t child = fork();
  if (child == 0) {
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  long elapsed = -1;
  for (;;) {
    Window w = find(d, DefaultRootWindow(d), argv[1], 1);
    if (w && painted(d, w)) {
      elapsed = now_us() - start;
      break;
    }
    if (waitpid(child, NULL, WNOHANG) == child) return 1;
    if (now_us() - start > 60 * 1000000L) break;
    usleep(2000);
  }
  usleep(atoi(argv[2]) * 1000L);
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%d/status", (int)child);
  long kib = 0;
  FILE* status = fopen(path, "r");
  while (status && fgets(line, sizeof line, status))
    if (strncmp(line, "VmHWM:", 6) == 0) kib = atol(line + 6);
  if (status) fclose(status);
  kill(child, SIGKILL);
  waitpid(child, NULL, 0);
  if (elapsed < 0) return 1;
  printf("%ld %ld\n", (elapsed + 500) / 1000, kib);
  return 0;
}
