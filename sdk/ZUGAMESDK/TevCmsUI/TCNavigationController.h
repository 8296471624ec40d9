#pragma once
// The navigation controller of the login window and of the user centre's tabs: black
// titles on a white bar; every controller pushed over the root gets a back button
// ("backBtnClick", 25 by 25, "TC_nav_back.png") that pops, and hides the tab bar. A
// push is always animated. The edge swipe pops too, back buttons and all. Main thread.
#include <memory>

#include "oskit/NavigationController.h"

class TCNavigationController : public oskit::NavigationController {
public:
    static constexpr double kBackSize = 25;

    TCNavigationController() = default;
    explicit TCNavigationController(const std::shared_ptr<oskit::ViewController>& root)
        : oskit::NavigationController(root) {}

    const char* className() const override { return "TCNavigationController"; }
    void viewDidLoad() override;
    void pushViewController(const std::shared_ptr<oskit::ViewController>& controller, bool animated) override;
    // The back button's action: pops, animated.
    void backBtnClick();
};
