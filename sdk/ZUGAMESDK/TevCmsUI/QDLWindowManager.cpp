// The overlays' window; see QDLWindowManager.h.
#include "sdk/ZUGAMESDK/TevCmsUI/QDLWindowManager.h"

#include "oskit/Device.h"

std::shared_ptr<oskit::Window> QDLWindowManager::topWindow() {
    const oskit::Screen& screen = oskit::Screen::main();
    const oskit::Rect screenBounds{0, 0, screen.width(), screen.height()};
    const auto covers = [&screenBounds](const oskit::Window& window) {
        return window.bounds() == screenBounds && !window.isHidden() && window.isOpaque();
    };
    std::shared_ptr<oskit::Window> key = oskit::Window::keyWindow();
    if (key && covers(*key)) return key;
    const std::vector<std::shared_ptr<oskit::Window>> windows = oskit::Window::windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (covers(**it)) return *it;
    }
    return key;
}
