#pragma once
// The X11 window behind a windowed GL view (GlView.h, Options::window): a top-level
// window of the drawable's size on the display $DISPLAY names, made with the visual the
// GL configuration asks for, which reports the left mouse button, the mouse's motion
// while it is held and the window manager's close. Only GlView uses it; main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace oskit {

struct WindowEvent {
    enum Kind { Press, Motion, Release, Close };
    Kind kind = Close;
    // Pixels from the window's top left corner (Press, Motion, Release).
    double x = 0;
    double y = 0;
};

class XWindow {
public:
    // A connection to the X display; null with the reason in error when there is none.
    static std::unique_ptr<XWindow> connect(std::string& error);
    ~XWindow();
    XWindow(const XWindow&) = delete;
    XWindow& operator=(const XWindow&) = delete;

    // The Display* (EGL's native display).
    void* nativeDisplay() const { return m_pDisplay; }
    // Creates and shows the window with the visual of that id (0: the default visual);
    // false with the reason in error.
    bool create(unsigned long visualId, int width, int height, const std::string& title, std::string& error);
    // The Window (EGL's native window).
    uintptr_t nativeWindow() const { return m_nWindow; }
    // Hands every event that is waiting to the handler, without blocking.
    void poll(const std::function<void(const WindowEvent&)>& handler);

private:
    XWindow() = default;

    void* m_pDisplay = nullptr;   // Display*
    uintptr_t m_nWindow = 0;      // Window
    unsigned long m_nColormap = 0;
    unsigned long m_nDeleteAtom = 0;
    bool m_bButtonDown = false;
};

}  // namespace oskit
