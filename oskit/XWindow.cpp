// The X11 window of a windowed GL view; see XWindow.h.
#include "oskit/XWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <bit>
#include <cstdlib>

namespace oskit {

namespace {
// Turns RGBA frames into X pixels, and X events into window and key events, over a single Xlib
// connection. connect opens that connection, create must succeed before a frame can show, and
// present and poll then work on the window it made. m_vPixels is the shared frame store: create
// sizes it and wraps it in an XImage, present overwrites it in place, and the destructor detaches
// it before the image goes. The class holds its Xlib handles as void* and unsigned long, and they
// are cast back here.
Display* dpy(void* p) { return static_cast<Display*>(p); }

// The lead byte carries the length mark and the top bits, and each byte after it six more bits;
// shifts bind tighter than | here. U+1E9E takes the three-byte branch: 0xE0 | 1, 0x80 | 0x3A, 0x80
// | 0x1E, giving E1 BA 9E. Surrogates and values above 0x10FFFF are not checked, so the caller
// must keep them out.
void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// What a key press types; false for a key that types nothing.
bool keyEventOf(XKeyEvent& press, KeyEvent& out) {
    // Shift is left out of the mask, since XLookupString needs it in the state to pick the shifted
    // symbol.
    if (press.state & (ControlMask | Mod1Mask)) return false;
    KeySym sym = NoSymbol;
    char ignored[8];
    XLookupString(&press, ignored, sizeof ignored, &sym, nullptr);
    if (sym == XK_BackSpace) {
        out.kind = KeyEvent::Backspace;
        return true;
    }
    if (sym == XK_Return || sym == XK_KP_Enter) {
        out.kind = KeyEvent::Return;
        return true;
    }
    // Latin-1 key symbols are their code points; others name theirs above 0x01000000.
    uint32_t c = 0;
    // The gap from 0x7F to 0x9F leaves out the delete and C1 control codes.
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) {
        c = static_cast<uint32_t>(sym);
    } else if ((sym & 0xFF000000) == 0x01000000) {
        // The low 24 bits are the code point: 0x01001E9E gives 0x1E9E. Control codes and
        // surrogates are refused, as UTF-8 text must not hold a lone surrogate.
        c = static_cast<uint32_t>(sym & 0x00FFFFFF);
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) return false;
    } else {
        return false;
    }
    out.kind = KeyEvent::Text;
    appendUtf8(out.text, c);
    return true;
}
}  // namespace

std::unique_ptr<XWindow> XWindow::connect(std::string& error) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        const char* name = std::getenv("DISPLAY");
        // A DISPLAY that is set but empty is reported like one that is not set.
        error = std::string("cannot open the X display ") + (name != nullptr && *name != '\0' ? name : "(DISPLAY is not set)");
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it. An object exists only with
    // an open display, which is why the destructor closes it without a check.
    std::unique_ptr<XWindow> window(new XWindow());
    window->m_pDisplay = display;
    return window;
}

// The connection closes last because the other resources are released through it. Handles still
// null or 0 are skipped, so an object whose create failed halfway, or never ran, is torn down the
// same way.
XWindow::~XWindow() {
    Display* display = dpy(m_pDisplay);
    if (m_pImage != nullptr) {
        XImage* image = static_cast<XImage*>(m_pImage);
        // XDestroyImage frees the data pointer along with the image, and the vector would then
        // free the same memory again.
        image->data = nullptr;  // the pixels are the vector's
        XDestroyImage(image);
    }
    if (m_pGC != nullptr) XFreeGC(display, static_cast<GC>(m_pGC));
    if (m_nWindow != 0) XDestroyWindow(display, m_nWindow);
    XCloseDisplay(display);
}

// Meant to run once per object, as it sets the handles without releasing earlier ones. After a
// false return, whatever was already made stays in the members for the destructor.
bool XWindow::create(int width, int height, const std::string& title, std::string& error) {
    Display* display = dpy(m_pDisplay);
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    // Frames go out as 32-bit pixels with 8 bits a colour.
    if ((depth != 24 && depth != 32) || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
        visual->blue_mask != 0xFF) {
        error = "the X display's default visual is not 24-bit true colour";
        return false;
    }
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, screen);
    // Button1MotionMask asks for motion only while the left button is held. The window manager's
    // close message needs no mask bit.
    attributes.event_mask =
        ButtonPressMask | ButtonReleaseMask | Button1MotionMask | StructureNotifyMask | KeyPressMask;
    const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, depth, InputOutput, visual,
                                        CWBackPixel | CWEventMask, &attributes);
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
    // With this protocol set, the window manager asks for a close by a ClientMessage instead of
    // cutting the connection. poll recognises the message by the atom kept here.
    Atom deleteAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteAtom, 1);
    m_nDeleteAtom = deleteAtom;
    m_pGC = XCreateGC(display, window, 0, nullptr);
    // The vector must have its final size before XCreateImage, which keeps the raw pointer;
    // resizing it later would leave the image pointing at freed memory. A row is width * 4 bytes
    // with no padding, so 640 pixels take 2560.
    m_vPixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    m_pImage = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                            reinterpret_cast<char*>(m_vPixels.data()), static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 32, width * 4);
    if (m_pImage == nullptr) {
        error = "the X display gives no image for the frames";
        return false;
    }
    // The image's words are this machine's; the server converts them as it needs.
    static_cast<XImage*>(m_pImage)->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    XMapWindow(display, window);
    XFlush(display);
    return true;
}

void XWindow::present(const std::vector<uint8_t>& rgba, int width, int height) {
    // A frame that comes before create has made the image, or whose byte count is not four per
    // window pixel, is dropped silently.
    if (m_pImage == nullptr || rgba.size() != m_vPixels.size() * 4) return;
    for (size_t i = 0; i < m_vPixels.size(); ++i) {
        const uint8_t* p = &rgba[i * 4];
        // Packs to the masks create insisted on and drops alpha: bytes 12 34 56 FF become
        // 0x00123456.
        m_vPixels[i] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | uint32_t{p[2]};
    }
    Display* display = dpy(m_pDisplay);
    XPutImage(display, m_nWindow, static_cast<GC>(m_pGC), static_cast<XImage*>(m_pImage), 0, 0, 0, 0,
              static_cast<unsigned>(width), static_cast<unsigned>(height));
    // XPutImage has already copied the pixels into the request, so the next frame may overwrite
    // the vector. The flush sends the request now instead of leaving it in Xlib's buffer.
    XFlush(display);
}

void XWindow::poll(const std::function<void(const WindowEvent&)>& handler) {
    Display* display = dpy(m_pDisplay);
    // XNextEvent blocks on an empty queue, so it is called only when XPending has counted an
    // event. The handlers run inside this loop, one event at a time.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
            case ButtonPress:
                // m_bButtonDown keeps the events paired: a Release or Motion is reported only
                // after a Press. X grabs the pointer while a button is down, so coordinates can be
                // negative or beyond the window's size.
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
            case KeyPress: {
                KeyEvent key;
                // Without a key handler the event is not even decoded. The KeyEvent is new for
                // each press, so appendUtf8 starts from empty text.
                if (m_fnKeyHandler && keyEventOf(event.xkey, key)) m_fnKeyHandler(key);
                break;
            }
            case ClientMessage:
                // Only the request is reported; the window stays open until its owner destroys the
                // object.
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
