#pragma once
// The X11 window of a windowed GL view (GlView.h, Options::window): a top-level window of
// the drawable's size on the display $DISPLAY names, in the display's default visual,
// which shows the frames it is handed and reports the left mouse button, the mouse's
// motion while it is held, the keys typed and the window manager's close. Only GlView
// uses it; main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace oskit {

struct WindowEvent {
    enum Kind { Press, Motion, Release, Close };
    Kind kind = Close;
    // Pixels from the window's top left corner (Press, Motion, Release).
    double x = 0;
    double y = 0;
};

// A key typed into the window: printable text (UTF-8, as the keyboard map and Shift give
// it), Backspace or Return (also the keypad's Enter). Keys held with Control or Alt, and
// every other key, type nothing; there is no input method.
struct KeyEvent {
    enum Kind { Text, Backspace, Return };
    Kind kind = Text;
    std::string text;  // Text
};

class XWindow {
public:
    // A connection to the X display; null with the reason in error when there is none.
    static std::unique_ptr<XWindow> connect(std::string& error);
    ~XWindow();
    XWindow(const XWindow&) = delete;
    XWindow& operator=(const XWindow&) = delete;

    // Creates and shows the window; false with the reason in error (a display whose
    // default visual is not true colour of 24 or 32 bits cannot show the frames).
    bool create(int width, int height, const std::string& title, std::string& error);
    // Shows a frame: RGBA pixels, rows from the top, of the window's size.
    void present(const std::vector<uint8_t>& rgba, int width, int height);
    // Hands every event that is waiting to the handler, without blocking; keys go to
    // the key handler.
    void poll(const std::function<void(const WindowEvent&)>& handler);
    // Where poll hands the keys typed (none at first: they are dropped).
    void setKeyHandler(std::function<void(const KeyEvent&)> handler) { m_fnKeyHandler = std::move(handler); }

private:
    XWindow() = default;

    void* m_pDisplay = nullptr;  // Display*
    unsigned long m_nWindow = 0;  // Window
    void* m_pGC = nullptr;       // GC
    void* m_pImage = nullptr;    // XImage* over m_vPixels
    std::vector<uint32_t> m_vPixels;
    unsigned long m_nDeleteAtom = 0;
    bool m_bButtonDown = false;
    std::function<void(const KeyEvent&)> m_fnKeyHandler;
};

}  // namespace oskit
