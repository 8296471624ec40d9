#pragma once
// Chooses the window the SDK puts its overlays on (toasts, the helper button, the
// play-time notice): the key window when it covers the screen, is shown and opaque;
// else the frontmost window that does; else the key window (null when there is none).
// Main thread.
#include <functional>
#include <memory>

#include "oskit/Window.h"

class QDLWindowManager {
public:
    static std::shared_ptr<oskit::Window> topWindow();
    // Takes down a screen's own window: over 0.3 s its background fades to clear, then
    // its root controller leaves its parent, the window drops it and hides, and gone runs.
    static void destroyWindow(const std::shared_ptr<oskit::Window>& window, std::function<void()> gone);
};
