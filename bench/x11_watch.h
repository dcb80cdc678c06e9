/* What the programs that watch a window under X share: the clock, a window's title, the search for
 * it, a process's peak memory. Static inline, so a program that leaves one unused is not warned. */
#ifndef KV_BENCH_X11_WATCH_H
#define KV_BENCH_X11_WATCH_H

#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static inline long now_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000L + t.tv_nsec / 1000;
}

/* Whether the window's name (WM_NAME) is TITLE when EXACT, else whether it holds it. */
static inline int titled(Display* d, Window w, const char* title, int exact) {
  char* name = NULL;
  int found = XFetchName(d, w, &name) && name && (exact ? strcmp(name, title) == 0 : strstr(name, title) != NULL);
  if (name) XFree(name);
  return found;
}

/* The client window, wherever the window manager's frame puts it in the tree. */
static inline Window find(Display* d, Window under, const char* title, int exact) {
  if (titled(d, under, title, exact)) return under;
  Window root, parent, *children = NULL, found = 0;
  unsigned n = 0;
  if (!XQueryTree(d, under, &root, &parent, &children, &n)) return 0;
  for (unsigned i = 0; i < n && !found; ++i) found = find(d, children[i], title, exact);
  if (children) XFree(children);
  return found;
}

/* The process's peak resident memory so far (VmHWM) in KiB, or UNKNOWN when its status tells none. */
static inline long peak_kib(long pid, long unknown) {
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%ld/status", pid);
  long kib = unknown;
  FILE* status = fopen(path, "r");
  while (status && fgets(line, sizeof line, status))
    if (strncmp(line, "VmHWM:", 6) == 0) kib = atol(line + 6);
  if (status) fclose(status);
  return kib;
}

#endif
