// The X11 window of a windowed GL view; see XWindow.h.
#include "oskit/XWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace oskit {

namespace {
Display* dpy(void* p) { return static_cast<Display*>(p); }
}  // namespace

std::unique_ptr<XWindow> XWindow::connect(std::string& error) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        const char* name = std::getenv("DISPLAY");
        error = std::string("cannot open the X display ") + (name != nullptr && *name != '\0' ? name : "(DISPLAY is not set)");
        return nullptr;
    }
    std::unique_ptr<XWindow> window(new XWindow());
    window->m_pDisplay = display;
    return window;
}

XWindow::~XWindow() {
    Display* display = dpy(m_pDisplay);
    if (m_nWindow != 0) XDestroyWindow(display, static_cast<Window>(m_nWindow));
    if (m_nColormap != 0) XFreeColormap(display, m_nColormap);
    XCloseDisplay(display);
}

bool XWindow::create(unsigned long visualId, int width, int height, const std::string& title, std::string& error) {
    Display* display = dpy(m_pDisplay);
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    int depth = DefaultDepth(display, screen);
    if (visualId != 0) {
        XVisualInfo want{};
        want.visualid = visualId;
        int count = 0;
        XVisualInfo* found = XGetVisualInfo(display, VisualIDMask, &want, &count);
        if (found == nullptr || count < 1) {
            error = "the X display has no visual for the GL configuration";
            return false;
        }
        visual = found->visual;
        depth = found->depth;
        XFree(found);
    }
    const Window root = RootWindow(display, screen);
    m_nColormap = XCreateColormap(display, root, visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.colormap = m_nColormap;
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask | Button1MotionMask | StructureNotifyMask | ExposureMask;
    const Window window = XCreateWindow(display, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                        0, depth, InputOutput, visual,
                                        CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    if (window == 0) {
        error = "the X display made no window";
        return false;
    }
    m_nWindow = window;
    XStoreName(display, window, title.c_str());
    // The window manager may neither grow nor shrink it: the drawable has a fixed size.
    XSizeHints hints{};
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    XSetWMNormalHints(display, window, &hints);
    Atom deleteAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteAtom, 1);
    m_nDeleteAtom = deleteAtom;
    XMapWindow(display, window);
    XFlush(display);
    return true;
}

void XWindow::poll(const std::function<void(const WindowEvent&)>& handler) {
    Display* display = dpy(m_pDisplay);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
            case ButtonPress:
                if (event.xbutton.button == Button1 && !m_bButtonDown) {
                    m_bButtonDown = true;
                    handler({WindowEvent::Press, double(event.xbutton.x), double(event.xbutton.y)});
                }
                break;
            case MotionNotify:
                if (m_bButtonDown) handler({WindowEvent::Motion, double(event.xmotion.x), double(event.xmotion.y)});
                break;
            case ButtonRelease:
                if (event.xbutton.button == Button1 && m_bButtonDown) {
                    m_bButtonDown = false;
                    handler({WindowEvent::Release, double(event.xbutton.x), double(event.xbutton.y)});
                }
                break;
            case ClientMessage:
                if (static_cast<unsigned long>(event.xclient.data.l[0]) == m_nDeleteAtom) {
                    handler({WindowEvent::Close, 0, 0});
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace oskit
