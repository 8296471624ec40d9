// Windows and the application's list of them (stands in for UIWindow); see Window.h.
#include "oskit/Window.h"

#include <algorithm>

#include "oskit/ViewController.h"

namespace oskit {

namespace {

// The application's windows, held weakly, in the order they were made; main thread only.
std::vector<std::weak_ptr<Window>>& windowList() {
    static std::vector<std::weak_ptr<Window>> list;
    return list;
}

// Held weakly, so once the key window is destroyed keyWindow() gives null; no other window takes
// its place.
std::weak_ptr<Window>& keyWindowRef() {
    static std::weak_ptr<Window> key;
    return key;
}

// Counts from 1, leaving 0 for a window never shown, which sorts behind the shown ones of its
// level.
uint64_t nextShownOrder() {
    static uint64_t order = 0;
    return ++order;
}

}  // namespace

std::shared_ptr<Window> Window::create(const Rect& frame) {
    std::shared_ptr<Window> window(new Window(frame));
    auto& list = windowList();
    // Expired entries are dropped only here; until the next create, windows() skips them.
    std::erase_if(list, [](const std::weak_ptr<Window>& w) { return w.expired(); });
    list.push_back(window);
    return window;
}

// The weak references have expired by now, so windows() no longer lists this window while its
// controller is told.
Window::~Window() {
    // A shown window that goes takes its screens with it.
    if (!isHidden() && m_pRoot) m_pRoot->setOnScreen(false, false);
}

void Window::setHidden(bool hidden) {
    // Showing a window already visible stops here and keeps its number, so it does not come
    // forward; hide it first for that.
    if (hidden == isHidden()) return;
    if (hidden) {
        if (m_pRoot) m_pRoot->setOnScreen(false, false);
        View::setHidden(true);
        return;
    }
    m_nShownOrder = nextShownOrder();
    View::setHidden(false);
    if (m_pRoot) m_pRoot->setOnScreen(true, false);
}

bool Window::isKeyWindow() const { return keyWindowRef().lock().get() == this; }

void Window::makeKeyWindow() {
    // shared_from_this needs a shared_ptr owner, which create() provides.
    keyWindowRef() = std::static_pointer_cast<Window>(shared_from_this());
}

void Window::makeKeyAndVisible() {
    makeKeyWindow();
    setHidden(false);
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == m_pRoot) return;
    // Read once, so the old controller's leaving and the new one's appearing go by the same state.
    const bool shown = !isHidden();
    if (m_pRoot) {
        if (shown) m_pRoot->setOnScreen(false, false);
        if (m_pRoot->isViewLoaded()) m_pRoot->view()->removeFromSuperview();
    }
    m_pRoot = std::move(controller);
    if (!m_pRoot) return;
    const std::shared_ptr<View> view = m_pRoot->view();
    view->setFrame(bounds());
    addSubview(view);
    if (shown) m_pRoot->setOnScreen(true, false);
}

std::vector<std::shared_ptr<Window>> Window::windows() {
    std::vector<std::shared_ptr<Window>> out;
    for (const auto& weak : windowList()) {
        if (auto w = weak.lock()) out.push_back(std::move(w));
    }
    // Level decides first: shown 1st at level 1000 still lands in front of shown 2nd at level 0.
    // Ties, such as windows never shown, keep creation order.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        if (a->m_dLevel != b->m_dLevel) return a->m_dLevel < b->m_dLevel;
        return a->m_nShownOrder < b->m_nShownOrder;
    });
    return out;
}

std::shared_ptr<Window> Window::keyWindow() { return keyWindowRef().lock(); }

Window* Window::windowOf(const View& view) {
    const View* root = &view;
    while (root->superview() != nullptr) root = root->superview();
    // Null when the topmost view is no Window, as for a detached tree; a window passed in gives
    // itself.
    return dynamic_cast<Window*>(const_cast<View*>(root));
}

}  // namespace oskit
