#pragma once
// Stands in for UINavigationController: a stack of controllers whose top one shows,
// under a navigation bar that shows the top's navigation item (its title, or its title
// view, and its bar button items as buttons). Pushing and popping move the appearance
// callbacks between the old top and the new one; animated, the did-callbacks come after
// kTransitionSeconds on the main run loop. A swipe from the screen's left edge pops the
// top: its page follows the finger and, let go past half the width, leaves as a pop
// does (animated); let go before, it goes back. As in UIKit the swipe works over a
// top that keeps the system's back button (no left bar items) unless the swipe's
// should-begin is set otherwise. Main thread only.
#include <memory>
#include <vector>

#include "oskit/GestureRecognizer.h"
#include "oskit/Image.h"
#include "oskit/ViewController.h"

namespace oskit {

class NavigationController : public ViewController {
public:
    static constexpr double kBarHeight = 44;

    NavigationController() = default;
    explicit NavigationController(const std::shared_ptr<ViewController>& root);

    const char* className() const override { return "NavigationController"; }
    bool isScreen() const override { return false; }
    void viewDidLoad() override;
    // The top's page fills the controller's view at every size; the bar spans it.
    void viewDidLayoutSubviews() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return childViewControllers(); }
    ViewController* topViewController() const;
    // A controller already in a container or presented is refused.
    virtual void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    // The top one leaves (the root stays); null when only the root is there.
    std::shared_ptr<ViewController> popViewController(bool animated);
    void popToRootViewController(bool animated);

    bool isNavigationBarHidden() const { return m_bBarHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // The bar: a view along the top holding the title and the bar buttons.
    const std::shared_ptr<View>& navigationBar();
    // The bar's shadow line (its shadowImage): the image stretched along the bar's lower
    // edge, just under it, at the image's height; none unless set.
    void setBarShadowImage(std::shared_ptr<const Image> image);
    // Builds the bar again from the top's navigation item (after it changed).
    void updateNavigationBar();
    // The edge swipe (interactivePopGestureRecognizer), on the controller's view.
    const std::shared_ptr<ScreenEdgePanGestureRecognizer>& interactivePopGestureRecognizer();

protected:
    std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

private:
    // The top changes from the old one to the new one (each may be null).
    void transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                    bool animated);

    // The edge swipe's steps: the top's page follows the finger, then leaves or goes back.
    void interactivePop(GestureRecognizer& g);

    std::shared_ptr<View> m_pBar;
    std::shared_ptr<const Image> m_pBarShadow;
    std::shared_ptr<ScreenEdgePanGestureRecognizer> m_pPopGesture;
    bool m_bBarHidden = false;
};

}  // namespace oskit
