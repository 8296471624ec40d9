// The games to reserve; see TCSuOrderVC.h.
#include "common/util/WhileAlive.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuOrderVC.h"

#include "oskit/NavigationController.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuMyOrderVC.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"

// Adds to the inherited game list a navigation bar button that opens the player's own
// reservations. The button is made and put into the navigation item first, then the base class's
// viewDidLoad runs.
void TCSuOrderVC::viewDidLoad() {
    oskit::BarButtonItem right;
    right.customView = std::make_shared<oskit::View>(navBtn()->bounds());
    right.customView->addSubview(navBtn());
    right.identifier = "goToMyOrderVc";
    navigationItem().rightBarButtonItems = {right};
    TCSuGameListVC::viewDidLoad();
}

const std::shared_ptr<oskit::Button>& TCSuOrderVC::navBtn() {
    if (!m_pNavBtn) {
        m_pNavBtn = std::make_shared<oskit::Button>(oskit::Rect{0, 0, 80, 25});
        m_pNavBtn->setTitle("我的预约", oskit::ControlState::Normal);
        m_pNavBtn->setTitleFont({14, false}, oskit::ControlState::Normal);
        m_pNavBtn->setTitleColor(UIColorXTExtention::colorWithHexString("#333333"), oskit::ControlState::Normal);
        m_pNavBtn->setAccessibilityIdentifier("navBtn");
        // The controller owns the button, so the button's action gets only a weak pointer to it; a
        // strong one would keep both alive.
        std::weak_ptr<oskit::ViewController> weak = weak_from_this();
        m_pNavBtn->addTouchUpInsideAction(
            omsa::whileAlive(weak, [self = this](oskit::Button&) { self->goToMyOrderVc(); }));
    }
    return m_pNavBtn;
}

void TCSuOrderVC::goToMyOrderVc() {
    // Outside a navigation controller there is nothing to push onto, and the tap does nothing.
    if (oskit::NavigationController* nav = navigationController()) {
        nav->pushViewController(std::make_shared<TCSuMyOrderVC>(), true);
    }
}
