// The overlays' window; see QDLWindowManager.h.
#include "sdk/ZUGAMESDK/TevCmsUI/QDLWindowManager.h"

#include "oskit/Device.h"
#include "oskit/ViewController.h"

std::shared_ptr<oskit::Window> QDLWindowManager::topWindow() {
    const oskit::Screen& screen = oskit::Screen::main();
    const oskit::Rect screenBounds{0, 0, screen.width(), screen.height()};
    // The match is exact: a window that is offset from the screen's origin, or larger or smaller
    // than the screen, does not count as covering it.
    const auto covers = [&screenBounds](const oskit::Window& window) {
        return window.bounds() == screenBounds && !window.isHidden() && window.isOpaque();
    };
    std::shared_ptr<oskit::Window> key = oskit::Window::keyWindow();
    if (key && covers(*key)) return key;
    const std::vector<std::shared_ptr<oskit::Window>> windows = oskit::Window::windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (covers(**it)) return *it;
    }
    // No window covers the screen: the key window is the fallback, and it may be null, so callers
    // check the result before using it.
    return key;
}

// Both closures hold the window, so it outlives the caller's own pointer until the fade's end. A
// null window returns at once and gone is not called. When gone does run, the window is already
// hidden and without its root, so it may show other screens.
void QDLWindowManager::destroyWindow(const std::shared_ptr<oskit::Window>& window, std::function<void()> gone) {
    if (!window) return;
    oskit::View::animate(
        0.3, [window] { window->setBackgroundColor({0, 0, 0, 0}); },
        [window, gone = std::move(gone)](bool) {
            if (std::shared_ptr<oskit::ViewController> root = window->rootViewController()) {
                root->removeFromParentViewController();
            }
            window->setRootViewController(nullptr);
            window->setHidden(true);
            if (gone) gone();
        });
}
