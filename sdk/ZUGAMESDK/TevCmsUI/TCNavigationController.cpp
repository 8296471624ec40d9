// The SDK's navigation controller; see TCNavigationController.h.
#include "common/util/WhileAlive.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCNavigationController.h"

#include "oskit/Button.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"

void TCNavigationController::viewDidLoad() {
    oskit::NavigationController::viewDidLoad();
    navigationBar()->setBackgroundColor({1, 1, 1, 1});
    // A light grey line under the bar.
    setBarShadowImage(UIImageTCColor::imageWithColor(UIColorXTExtention::colorWithHexString("#f0f0f0")));
    // The controller decides whether the edge swipe begins, so that it keeps working
    // under the custom back buttons: whenever a screen is over the root.
    interactivePopGestureRecognizer()->setShouldBegin(
        omsa::whileAlive(weak_from_this(), [this](oskit::GestureRecognizer&) { return viewControllers().size() > 1; }));
}

void TCNavigationController::pushViewController(const std::shared_ptr<oskit::ViewController>& controller, bool) {
    if (controller && !viewControllers().empty()) {
        auto back = std::make_shared<oskit::Button>(oskit::Rect{0, 0, kBackSize, kBackSize});
        back->setImage(UIImageTCColor::sdkImageNamed("TC_nav_back.png"), oskit::ControlState::Normal);
        back->setAccessibilityIdentifier("backBtnClick");
        // The button lives in the pushed controller's item: it must not keep this one.
        std::weak_ptr<oskit::ViewController> weak = weak_from_this();
        back->addTouchUpInsideAction(omsa::whileAlive(weak, [self = this](oskit::Button&) { self->backBtnClick(); }));
        oskit::BarButtonItem item;
        item.customView = back;
        item.identifier = "backBtnClick";
        controller->navigationItem().leftBarButtonItems = {item};
        controller->setHidesBottomBarWhenPushed(true);
    }
    oskit::NavigationController::pushViewController(controller, true);
}

void TCNavigationController::backBtnClick() { popViewController(true); }
