#pragma once
// "游戏预约": the games the player can reserve (Sdkhome/bookinglist), with a button
// "我的预约" on the right of the navigation bar that opens the player's own
// reservations. Main thread.
#include <memory>

#include "oskit/Button.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuGameListVC.h"

class TCSuOrderVC : public TCSuGameListVC {
public:
    const char* className() const override { return "TCSuOrderVC"; }
    void viewDidLoad() override;

    // Made on first use.
    const std::shared_ptr<oskit::Button>& navBtn();
    // Pushes a new TCSuMyOrderVC.
    void goToMyOrderVc();

protected:
    std::string listTitle() const override { return "游戏预约"; }
    const char* listPath() const override { return SuUserOrderURL; }

private:
    std::shared_ptr<oskit::Button> m_pNavBtn;
};
