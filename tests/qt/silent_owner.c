/* Takes the clipboard and the primary selection and never answers a request for them, as a hung
 * program would: "owned" on standard output once it holds both, then it waits to be ended.
 *   silent_owner */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>

int main(void) {
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  XSetSelectionOwner(d, clipboard, w, CurrentTime);
  XSetSelectionOwner(d, XA_PRIMARY, w, CurrentTime);
  if (XGetSelectionOwner(d, clipboard) != w || XGetSelectionOwner(d, XA_PRIMARY) != w) return 1;
  printf("owned\n");
  fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e); /* requests are read and left unanswered */
  }
}
