#pragma once
// Stands in for UIWindow and UIApplication's list of windows. On Linux a window is a
// view whose frame is in screen points; nothing of it reaches a display by itself: the
// painter and the touch dispatcher walk the list. A window has a level (normal 0, status
// bar 1000, alert 2000), a hidden flag (a new window is hidden until made visible), may
// be the key window, and may hold a root view controller whose view fills it.
//
// Walking the windows back to front (how they are drawn):
//     for (const auto& w : Window::windows()) if (!w->isHidden()) draw(*w);
// windows() orders them by level, then within a level by the time each was last made
// visible, the latest in front; the game's window (the GL view's) is made visible first,
// so it is drawn first and takes touches last. The list holds windows weakly: a window
// whoever made it lets go of leaves it. Main thread only.
#include <memory>
#include <vector>

#include "oskit/View.h"

namespace oskit {

class ViewController;

class Window : public View {
public:
    static constexpr double kLevelNormal = 0;
    static constexpr double kLevelStatusBar = 1000;
    static constexpr double kLevelAlert = 2000;

    // A hidden window at the frame, added to the application's list.
    static std::shared_ptr<Window> create(const Rect& frame);
    ~Window() override;

    double windowLevel() const { return m_dLevel; }
    void setWindowLevel(double level) { m_dLevel = level; }
    // Showing brings the window in front of the others of its level; the root view
    // controller appears and disappears with the window.
    void setHidden(bool hidden) override;
    bool isKeyWindow() const;
    // The key window before it stops being one.
    void makeKeyWindow();
    void makeKeyAndVisible();

    // The window holds its root view controller; its view fills the window. A new one
    // replaces the one before (which disappears while the window is shown).
    const std::shared_ptr<ViewController>& rootViewController() const { return m_pRoot; }
    void setRootViewController(std::shared_ptr<ViewController> controller);

    const char* className() const override { return "Window"; }

    // The windows there are, back to front (see above).
    static std::vector<std::shared_ptr<Window>> windows();
    // The key window, or null.
    static std::shared_ptr<Window> keyWindow();
    // The window a view is in (its tree's root, when that is a window), or null.
    static Window* windowOf(const View& view);

private:
    explicit Window(const Rect& frame) : View(frame) { View::setHidden(true); }

    double m_dLevel = kLevelNormal;
    uint64_t m_nShownOrder = 0;  // when the window was last made visible
    std::shared_ptr<ViewController> m_pRoot;
};

}  // namespace oskit
