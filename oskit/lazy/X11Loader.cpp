// Xlib, loaded when the GL view first opens a window (tarkoBT --window) rather than with
// the program: a headless run never maps it nor the X protocol libraries it brings.
// Without the library no display opens, and the window reports it as it reports a
// display that cannot be reached.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "oskit/LazyLibrary.h"

// Defines the Xlib functions the window needs under their own names and with C linkage, so callers
// use them as plain Xlib. Each one passes its arguments unchanged to the function of the same name
// in the library behind x11Library(), and gives a fixed failure value when there is none.
// XOpenDisplay decides the rest: the other calls need the display it returns, so a caller that
// stops at null never reaches them.
OSKIT_LAZY_LIBRARY(x11Library, "libX11.so.6", "Xlib")

extern "C" {

// Null is also Xlib's own answer for a display that cannot be opened, so one check in the caller
// covers both cases.
Display* XOpenDisplay(const char* name) { OSKIT_LAZY_CALL(x11Library(), XOpenDisplay, nullptr, name); }

int XCloseDisplay(Display* display) { OSKIT_LAZY_CALL(x11Library(), XCloseDisplay, 0, display); }

Window XCreateWindow(Display* display, Window parent, int x, int y, unsigned int width, unsigned int height,
                     unsigned int borderWidth, int depth, unsigned int windowClass, Visual* visual,
                     unsigned long valueMask, XSetWindowAttributes* attributes) {
    OSKIT_LAZY_CALL(x11Library(), XCreateWindow, 0, display, parent, x, y, width, height, borderWidth, depth,
                    windowClass, visual, valueMask, attributes);
}

int XDestroyWindow(Display* display, Window window) {
    OSKIT_LAZY_CALL(x11Library(), XDestroyWindow, 0, display, window);
}

int XMapWindow(Display* display, Window window) { OSKIT_LAZY_CALL(x11Library(), XMapWindow, 0, display, window); }

int XStoreName(Display* display, Window window, const char* name) {
    OSKIT_LAZY_CALL(x11Library(), XStoreName, 0, display, window, name);
}

Atom XInternAtom(Display* display, const char* name, Bool onlyIfExists) {
    // None is also what Xlib returns when onlyIfExists is set and no such atom exists.
    OSKIT_LAZY_CALL(x11Library(), XInternAtom, None, display, name, onlyIfExists);
}

Status XSetWMProtocols(Display* display, Window window, Atom* protocols, int count) {
    // A Status of zero means failure in Xlib.
    OSKIT_LAZY_CALL(x11Library(), XSetWMProtocols, 0, display, window, protocols, count);
}

void XSetWMNormalHints(Display* display, Window window, XSizeHints* hints) {
    OSKIT_LAZY_CALL_VOID(x11Library(), XSetWMNormalHints, display, window, hints);
}

GC XCreateGC(Display* display, Drawable drawable, unsigned long valueMask, XGCValues* values) {
    OSKIT_LAZY_CALL(x11Library(), XCreateGC, nullptr, display, drawable, valueMask, values);
}

int XFreeGC(Display* display, GC gc) { OSKIT_LAZY_CALL(x11Library(), XFreeGC, 0, display, gc); }

XImage* XCreateImage(Display* display, Visual* visual, unsigned int depth, int format, int offset, char* data,
                     unsigned int width, unsigned int height, int bitmapPad, int bytesPerLine) {
    // The image keeps the data pointer rather than a copy, so the pixels must outlive it.
    // XDestroyImage needs no forwarder here: it is a macro that calls through the image's own
    // function table, and so must not be given null.
    OSKIT_LAZY_CALL(x11Library(), XCreateImage, nullptr, display, visual, depth, format, offset, data, width, height,
                    bitmapPad, bytesPerLine);
}

int XPutImage(Display* display, Drawable drawable, GC gc, XImage* image, int srcX, int srcY, int destX, int destY,
              unsigned int width, unsigned int height) {
    OSKIT_LAZY_CALL(x11Library(), XPutImage, 0, display, drawable, gc, image, srcX, srcY, destX, destY, width,
                    height);
}

int XFlush(Display* display) { OSKIT_LAZY_CALL(x11Library(), XFlush, 0, display); }

// With 0 pending, a loop that drains events while some are waiting ends at once.
int XPending(Display* display) { OSKIT_LAZY_CALL(x11Library(), XPending, 0, display); }

int XNextEvent(Display* display, XEvent* event) { OSKIT_LAZY_CALL(x11Library(), XNextEvent, 0, display, event); }

int XLookupString(XKeyEvent* event, char* buffer, int size, KeySym* keysym, XComposeStatus* status) {
    // The result counts the characters put in buffer, which Xlib does not zero-terminate; 0 means
    // the key gave no text.
    OSKIT_LAZY_CALL(x11Library(), XLookupString, 0, event, buffer, size, keysym, status);
}

}  // extern "C"
