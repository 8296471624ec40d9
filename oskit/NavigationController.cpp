// Navigation controllers (stands in for UINavigationController); see NavigationController.h.
#include "oskit/NavigationController.h"

#include <algorithm>

#include "common/util/WhileAlive.h"
#include "oskit/Button.h"
#include "oskit/ImageView.h"
#include "oskit/Label.h"
#include "oskit/TabBarController.h"

namespace oskit {

// Shows the last of its child controllers as a full-size page under a navigation bar. Push and pop
// change the child list first and then call transition(), which swaps the pages, rebuilds the bar
// from the top controller's navigation item and sends the appearance calls. Until the view is
// loaded only the child list changes, and viewDidLoad() then lays out whatever is on top. The edge
// swipe drags the top page and ends in the same popViewController().
NavigationController::NavigationController(const std::shared_ptr<ViewController>& root) {
    if (root) addChildViewController(root);
}

void NavigationController::viewDidLoad() {
    if (ViewController* top = topViewController()) {
        const std::shared_ptr<View>& page = top->view();
        page->setFrame(view()->bounds());
        view()->addSubview(page);
    }
    // Added after the page so that the bar lies above it.
    view()->addSubview(navigationBar());
    updateNavigationBar();
    view()->addGestureRecognizer(interactivePopGestureRecognizer());
}

void NavigationController::viewDidLayoutSubviews() {
    const Rect bounds = view()->bounds();
    // The isViewLoaded() test keeps a layout pass from loading the page's view through view().
    if (ViewController* top = topViewController(); top != nullptr && top->isViewLoaded()) {
        const std::shared_ptr<View>& page = top->view();
        const Rect f = page->frame();
        // Its x stays: the edge swipe moves the page sideways.
        if (page->superview() == view().get() && (f.width != bounds.width || f.height != bounds.height)) {
            page->setFrame({f.x, bounds.y, bounds.width, bounds.height});
        }
    }
    // The bar's contents are placed from its width, so a new width needs a rebuild and not just a
    // new frame.
    if (m_pBar && m_pBar->frame().width != bounds.width) updateNavigationBar();
}

// Made on first use. It calls weak_from_this(), so a shared_ptr must already own the controller;
// for that reason this cannot run from the constructor.
const std::shared_ptr<ScreenEdgePanGestureRecognizer>& NavigationController::interactivePopGestureRecognizer() {
    if (!m_pPopGesture) {
        // The controller holds its view, which holds the gesture: the steps may not hold it.
        std::weak_ptr<ViewController> weak = weak_from_this();
        // The steps use the raw self pointer, which is valid only while the controller lives; the
        // weak pointer given to whileAlive is what guards it.
        m_pPopGesture = std::make_shared<ScreenEdgePanGestureRecognizer>(
            omsa::whileAlive(weak, [self = this](GestureRecognizer& g) { self->interactivePop(g); }));
        m_pPopGesture->setShouldBegin(omsa::whileAlive(weak, [self = this](GestureRecognizer&) {
            // The root page cannot be popped. This test also ensures that topViewController() is
            // not null below.
            if (self->viewControllers().size() < 2) return false;
            // A custom back button takes the swipe away, as in UIKit.
            return self->topViewController()->navigationItem().leftBarButtonItems.empty();
        }));
    }
    return m_pPopGesture;
}

void NavigationController::interactivePop(GestureRecognizer& g) {
    ViewController* top = topViewController();
    if (top == nullptr || viewControllers().size() < 2 || !top->isViewLoaded()) return;
    const std::shared_ptr<View>& page = top->view();
    const Rect bounds = view()->bounds();
    // A drag to the left counts as 0, so the page never moves past its resting place.
    const double moved = std::max(0.0, static_cast<ScreenEdgePanGestureRecognizer&>(g).translation().x);
    switch (g.state()) {
        case GestureRecognizer::State::Began:
        case GestureRecognizer::State::Changed:
            page->setFrame({moved, bounds.y, bounds.width, bounds.height});
            break;
        case GestureRecognizer::State::Ended:
            // Put back in place before a possible pop, so the page does not leave with a shifted
            // frame.
            page->setFrame(bounds);
            // Strictly more than half: with a width of 320, a drag of 161 pops and one of 160
            // springs back.
            if (moved > bounds.width / 2) popViewController(true);
            break;
        case GestureRecognizer::State::Cancelled:
        case GestureRecognizer::State::Possible:
            page->setFrame(bounds);
            break;
    }
}

ViewController* NavigationController::topViewController() const {
    // The child list owns the controller; the raw pointer must not be kept across a pop.
    return childViewControllers().empty() ? nullptr : childViewControllers().back().get();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren() const {
    if (childViewControllers().empty()) return {};
    return {childViewControllers().back()};
}

const std::shared_ptr<View>& NavigationController::navigationBar() {
    if (!m_pBar) {
        m_pBar = std::make_shared<View>();
        m_pBar->setBackgroundColor({0.97, 0.97, 0.97, 1});
        // Applies the remembered flag, as the bar may be made long after the flag was set.
        m_pBar->setHidden(m_bBarHidden);
    }
    return m_pBar;
}

// Rebuilds the bar's contents from nothing. It must run again when the top controller, the width
// or the shadow changes.
void NavigationController::updateNavigationBar() {
    const std::shared_ptr<View>& bar = navigationBar();
    // Uses 0 rather than calling view(), which would load the view; viewDidLoad() runs this again
    // with the real width.
    const double width = isViewLoaded() ? view()->bounds().width : 0;
    bar->setFrame({0, 0, width, kBarHeight});
    while (!bar->subviews().empty()) bar->subviews().back()->removeFromSuperview();
    if (m_pBarShadow) {
        auto line = std::make_shared<ImageView>(m_pBarShadow);
        // Starts at y = kBarHeight, directly below the bar's own area, although it is a subview of
        // the bar.
        line->setFrame({0, kBarHeight, width, m_pBarShadow->size().height});
        line->setAccessibilityIdentifier("barShadow");
        bar->addSubview(line);
    }
    ViewController* top = topViewController();
    if (top == nullptr) return;
    NavigationItem& item = top->navigationItem();
    if (item.titleView) {
        const Rect f = item.titleView->frame();
        // Centres the view and keeps its size: one 100 wide in a bar 320 wide gets x = 110.
        item.titleView->setFrame({(width - f.width) / 2, (kBarHeight - f.height) / 2, f.width, f.height});
        bar->addSubview(item.titleView);
    } else {
        // The label takes the middle half of the bar: for a width of 320, x = 80 and 160 wide.
        auto title = std::make_shared<Label>(Rect{width / 4, 0, width / 2, kBarHeight});
        title->setText(item.title.empty() ? top->title() : item.title);
        title->setTextAlignment(TextAlignment::Center);
        title->setFont({17, true});
        bar->addSubview(title);
    }
    // Bar buttons: the left ones from the left edge, the right ones from the right edge,
    // one beside the other, each in a slot as wide as the bar is high or as its custom
    // view, when that is wider.
    const double size = kBarHeight;
    // Walks inwards from a margin of 8. With a width of 320 and slots of 44, left items get x = 8
    // and 52, right items x = 268 and 224, so the first right item is the outermost.
    auto place = [&](const std::vector<BarButtonItem>& items, bool left) {
        double edge = left ? 8 : width - 8;
        for (const BarButtonItem& it : items) {
            const double slot = it.customView ? std::max(size, it.customView->frame().width) : size;
            const double x = left ? edge : edge - slot;
            edge = left ? edge + slot : edge - slot;
            if (it.customView) {
                const Rect f = it.customView->frame();
                // Centred in its slot, which matters when the view is narrower than the bar is
                // high.
                it.customView->setFrame({x + (slot - f.width) / 2, (kBarHeight - f.height) / 2, f.width, f.height});
                bar->addSubview(it.customView);
                continue;
            }
            auto button = std::make_shared<Button>(Rect{x, 0, size, size});
            button->setTitle(it.title, ControlState::Normal);
            button->setImage(it.image, ControlState::Normal);
            button->setAccessibilityIdentifier(it.identifier);
            // Captures a copy of the action, so the button does not depend on the item list after
            // this call.
            if (it.action) button->addTouchUpInsideAction([action = it.action](Button&) { action(); });
            bar->addSubview(button);
        }
    };
    place(item.leftBarButtonItems, true);
    place(item.rightBarButtonItems, false);
}

// A null image removes the line at the next rebuild. Before the view is loaded the image is just
// kept for viewDidLoad().
void NavigationController::setBarShadowImage(std::shared_ptr<const Image> image) {
    m_pBarShadow = std::move(image);
    if (isViewLoaded()) updateNavigationBar();
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    m_bBarHidden = hidden;
    navigationBar()->setHidden(hidden);
}

// Expects the child list to be changed already, because the bar and the tab bar check below read
// it. Either controller may be null.
void NavigationController::transition(const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to, bool animated) {
    if (!isViewLoaded()) return;  // viewDidLoad lays the top out
    // Read once, so that the begin calls and the end calls below always come in pairs.
    const bool onScreen = isOnScreen();
    if (onScreen) {
        if (from) from->beginAppearanceTransition(false, animated);
        if (to) to->beginAppearanceTransition(true, animated);
    }
    // A controller whose view was never loaded has nothing to remove, and calling view() would
    // load it.
    if (from && from->isViewLoaded()) from->view()->removeFromSuperview();
    if (to) {
        const std::shared_ptr<View>& page = to->view();
        page->setFrame(view()->bounds());
        view()->addSubview(page);
    }
    view()->addSubview(navigationBar());  // the bar stays on top
    updateNavigationBar();
    if (TabBarController* tabs = tabBarController()) {
        bool hides = false;
        // One such controller anywhere in the stack hides the tab bar, even when covered by
        // others; it comes back once none is left.
        for (const auto& child : childViewControllers()) hides = hides || child->hidesBottomBarWhenPushed();
        tabs->setTabBarHidden(hides);
    }
    if (!onScreen) return;
    // The one that left is kept until its did-disappear has come.
    afterTransition(animated, [from, to](ViewController&) {
        if (from) from->endAppearanceTransition();
        if (to) to->endAppearanceTransition();
    });
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
    // A controller can have one place at a time: null, one that already has a parent and one being
    // presented are ignored without a report.
    if (!controller || controller->parentViewController() != nullptr || controller->presentingViewController() != nullptr) {
        return;
    }
    // Taken before the new child is added, since back() is the new controller afterwards.
    std::shared_ptr<ViewController> from = childViewControllers().empty() ? nullptr : childViewControllers().back();
    addChildViewController(controller);
    transition(from, controller, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    if (childViewControllers().size() < 2) return nullptr;
    // This shared pointer keeps the controller alive after its parent lets go of it, through the
    // transition and on to the caller.
    std::shared_ptr<ViewController> from = childViewControllers().back();
    from->removeFromParentViewController();
    transition(from, childViewControllers().back(), animated);
    return from;
}

// Controllers between the top and the root are dropped without appearance calls from here; only
// the old top and the root go through transition().
void NavigationController::popToRootViewController(bool animated) {
    if (childViewControllers().size() < 2) return;
    std::shared_ptr<ViewController> from = childViewControllers().back();
    while (childViewControllers().size() > 1) childViewControllers().back()->removeFromParentViewController();
    transition(from, childViewControllers().back(), animated);
}

}  // namespace oskit
