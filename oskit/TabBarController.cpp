// Tab bar controllers (stands in for UITabBarController); see TabBarController.h.
#include "oskit/TabBarController.h"

#include <algorithm>
#include <string>

#include "common/util/WhileAlive.h"
#include "oskit/ImageView.h"

namespace oskit {

// Shows one child page at a time above a bar of buttons, and rebuilds those buttons from the
// pages' tab bar items when the choice or the bar's look changes. The index m_nSelected ties the
// parts together: before the view loads, setSelectedIndex just stores it, and viewDidLoad applies
// it. Afterwards a button's touch runs setSelectedIndex, which swaps the page views, moves the
// appearance callbacks and has layOutBar draw the bar afresh. An index equal to the page count
// means that no page is chosen, and selectedViewController then answers null.
ViewController* TabBarController::selectedViewController() const {
    return m_nSelected < childViewControllers().size() ? childViewControllers()[m_nSelected].get() : nullptr;
}

std::vector<std::shared_ptr<ViewController>> TabBarController::appearanceChildren() const {
    if (m_nSelected >= childViewControllers().size()) return {};
    return {childViewControllers()[m_nSelected]};
}

// Made on first request, so the bar can be hidden before the view loads; later calls return the
// same object, whose hidden flag pageFrame reads.
const std::shared_ptr<View>& TabBarController::tabBar() {
    if (!m_pBar) {
        m_pBar = std::make_shared<View>();
        m_pBar->setBackgroundColor({0.97, 0.97, 0.97, 1});
    }
    return m_pBar;
}

void TabBarController::viewDidLoad() {
    view()->addSubview(tabBar());
    // The stored index is applied now that there is a view to hold the page. The old and new page
    // are the same here, but the page is not attached yet, so setSelectedIndex still adds it.
    setSelectedIndex(m_nSelected);
}

void TabBarController::viewDidLayoutSubviews() {
    const Rect b = view()->bounds();
    const Rect bar = tabBar()->frame();
    // Laying out the bar replaces its buttons, so it is done only when the bar no longer fits: in
    // a view grown from 480 to 568 high, the bar's y of 431 differs from 519.
    if (bar.width != b.width || bar.y != b.height - kBarHeight) layOutBar();
    layOutPage();
}

Rect TabBarController::pageFrame() {
    const Rect b = view()->bounds();
    // A view 480 high leaves the page 431 above a showing bar and 480 with a hidden one; a view
    // lower than the bar gives 0, not a negative height.
    return {0, 0, b.width, tabBar()->isHidden() ? b.height : std::max(0.0, b.height - kBarHeight)};
}

void TabBarController::layOutPage() {
    ViewController* page = selectedViewController();
    if (page == nullptr || !page->isViewLoaded() || page->view()->superview() != view().get()) return;
    page->view()->setFrame(pageFrame());
}

void TabBarController::setTabBarHidden(bool hidden) {
    tabBar()->setHidden(hidden);
    if (isViewLoaded()) layOutPage();
}

void TabBarController::setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers) {
    const bool onScreen = isOnScreen();
    // The chosen page hears that it disappears while it is still a child with its view in place;
    // the loop below takes both away.
    if (ViewController* old = selectedViewController(); old != nullptr && onScreen) {
        old->beginAppearanceTransition(false, false);
        old->endAppearanceTransition();
    }
    while (!childViewControllers().empty()) {
        // A copy, not a reference into the child list, keeps the page alive while its parent lets
        // go of it.
        const std::shared_ptr<ViewController> page = childViewControllers().back();
        if (page->isViewLoaded()) page->view()->removeFromSuperview();
        page->removeFromParentViewController();
    }
    for (const auto& page : controllers) addChildViewController(page);
    m_nSelected = childViewControllers().size();  // none shown yet: the first is chosen below
    if (isViewLoaded()) {
        setSelectedIndex(0);
    } else {
        m_nSelected = 0;
    }
}

void TabBarController::setSelectedIndex(size_t index) {
    if (index >= childViewControllers().size()) return;
    if (!isViewLoaded()) {
        m_nSelected = index;
        return;
    }
    const std::shared_ptr<ViewController> from =
        m_nSelected < childViewControllers().size() ? childViewControllers()[m_nSelected] : nullptr;
    const std::shared_ptr<ViewController> to = childViewControllers()[index];
    // Choosing the attached page again must not repeat its appearance callbacks; only the bar is
    // laid out then.
    const bool shownAlready = from == to && to->isViewLoaded() && to->view()->superview() == view().get();
    m_nSelected = index;
    if (!shownAlready) {
        const bool onScreen = isOnScreen();
        // Both pages hear the start of the change before the views are swapped and the end after
        // it. When the page before is also the new one, it gets no disappearance.
        if (onScreen && from && from != to) from->beginAppearanceTransition(false, false);
        if (onScreen) to->beginAppearanceTransition(true, false);
        if (from && from != to && from->isViewLoaded()) from->view()->removeFromSuperview();
        to->view()->setFrame(pageFrame());
        view()->addSubview(to->view());
        if (onScreen && from && from != to) from->endAppearanceTransition();
        if (onScreen) to->endAppearanceTransition();
    }
    // Needed after each choice: the page's view was added last and would cover the bar, and the
    // buttons' selected marks must follow the new index.
    layOutBar();
}

void TabBarController::setTintColor(const Color& color) {
    m_kTint = color;
    if (isViewLoaded()) layOutBar();
}

void TabBarController::setBarShadowImage(std::shared_ptr<const Image> image) {
    m_pBarShadow = std::move(image);
    if (isViewLoaded()) layOutBar();
}

void TabBarController::layOutBar() {
    const std::shared_ptr<View>& bar = tabBar();
    const Rect b = view()->bounds();
    bar->setFrame({0, b.height - kBarHeight, b.width, kBarHeight});
    view()->addSubview(bar);  // on top of the page
    while (!bar->subviews().empty()) bar->subviews().back()->removeFromSuperview();
    if (m_pBarShadow) {
        const double height = m_pBarShadow->size().height;
        auto line = std::make_shared<ImageView>(m_pBarShadow);
        line->setFrame({0, -height, b.width, height});
        line->setAccessibilityIdentifier("barShadow");
        bar->addSubview(line);
    }
    const size_t count = childViewControllers().size();
    // Without pages there are no buttons, and the width below would divide by zero.
    if (count == 0) return;
    const double width = b.width / double(count);
    for (size_t i = 0; i < count; ++i) {
        const TabBarItem& item = childViewControllers()[i]->tabBarItem();
        auto button = std::make_shared<Button>(Rect{width * double(i), 0, width, kBarHeight});
        button->setAccessibilityIdentifier("tab" + std::to_string(i));
        button->setTitle(item.title, ControlState::Normal);
        button->setImage(item.image, ControlState::Normal);
        button->setImage(item.selectedImage ? item.selectedImage : item.image, ControlState::Selected);
        button->setTitleColor({0.56, 0.56, 0.58, 1}, ControlState::Normal);
        button->setTitleColor(m_kTint, ControlState::Selected);
        // As a tab bar lays its items out: the picture in the upper part, the title of 10
        // points along the bottom.
        button->setTitleFont({10, false}, ControlState::Normal);
        // Of the 49 points, the picture keeps the upper 32 (17 are cut off below) and the title
        // the 15 from 32 to 47.
        button->setImageEdgeInsets({0, 0, kBarHeight - 32, 0});
        button->setTitleEdgeInsets({32, 0, 2, 0});
        button->setSelected(i == m_nSelected);
        // A strong pointer in the action would close a ring of owners (controller, bar, button,
        // action) that never frees itself.
        std::weak_ptr<ViewController> self = weak_from_this();
        button->addTouchUpInsideAction(
            omsa::whileAlive(self, [tabs = this, i](Button&) { tabs->setSelectedIndex(i); }));
        bar->addSubview(button);
    }
}

}  // namespace oskit
