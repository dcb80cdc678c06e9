/* Takes the clipboard and the primary selection and never hands over their text, as a hung program
 * would: "owned" on standard output once it holds both, then it waits to be ended. Plainly it answers
 * nothing; with "targets" it lists the text formats it holds when asked, and sends none of them.
 *   silent_owner [targets] */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
  int lists = argc > 1 && strcmp(argv[1], "targets") == 0;
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  Atom targets = XInternAtom(d, "TARGETS", False);
  Atom offered[] = {targets,
                    XInternAtom(d, "UTF8_STRING", False),
                    XA_STRING,
                    XInternAtom(d, "TEXT", False),
                    XInternAtom(d, "text/plain;charset=utf-8", False),
                    XInternAtom(d, "text/plain", False)};
  XSetSelectionOwner(d, clipboard, w, CurrentTime);
  XSetSelectionOwner(d, XA_PRIMARY, w, CurrentTime);
  if (XGetSelectionOwner(d, clipboard) != w || XGetSelectionOwner(d, XA_PRIMARY) != w) return 1;
  printf("owned\n");
  fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e); /* other requests are read and left unanswered */
    if (!lists || e.type != SelectionRequest || e.xselectionrequest.target != targets) continue;
    XSelectionRequestEvent* r = &e.xselectionrequest;
    XChangeProperty(d, r->requestor, r->property, XA_ATOM, 32, PropModeReplace, (unsigned char*)offered,
                    (int)(sizeof offered / sizeof offered[0]));
    XEvent told = {.xselection = {.type = SelectionNotify,
                                  .requestor = r->requestor,
                                  .selection = r->selection,
                                  .target = r->target,
                                  .property = r->property,
                                  .time = r->time}};
    XSendEvent(d, r->requestor, False, NoEventMask, &told);
    XFlush(d);
  }
}
