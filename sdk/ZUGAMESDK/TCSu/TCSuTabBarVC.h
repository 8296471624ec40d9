#pragma once
// The user centre: five tabs, each a navigation of its own, in a fixed order: "我的"
// (account), "福利" (welfare pages), "任务" (the task web page), "攻略" (strategy pages)
// and "客服" (the customer-service web page). The floating helper button presents it
// full screen on a window of its own, with two callbacks: logoutBlock (the player logged
// out from the account tab) and backBlock (the player left it). Its own dismissal is
// guarded: a request goes through only while something is presented over it or a logout
// is under way, and is dropped otherwise. Leaving from any tab takes the account tab's
// way (backBlock, which takes the helper's window down). The two web tabs load their
// pages only from a platform server that is https (or http on loopback). Main thread.
#include <functional>
#include <memory>
#include <string>

#include "oskit/TabBarController.h"

class TCSuTabBarVC : public oskit::TabBarController {
public:
    // The user centre, made for the helper button with its two callbacks.
    static std::shared_ptr<oskit::ViewController> make(std::function<void()> logoutBlock,
                                                       std::function<void()> backBlock);

    const char* className() const override { return "TCSuTabBarVC"; }
    void viewDidLoad() override;
    bool shouldAutorotate() const override { return false; }
    int preferredInterfaceOrientationForPresentation() const override { return 1; }  // portrait

    void setLogoutBlock(std::function<void()> block) { m_fnLogout = std::move(block); }
    void setBackBlock(std::function<void()> block) { m_fnBack = std::move(block); }
    bool isShouldDismiss() const { return m_bShouldDismiss; }

    bool dismissViewController(bool animated, std::function<void()> completion = {}) override;

    // The account tab's logout and back paths.
    void logout();
    void leave();

    // The task page: SerVerURL "Agreement/rw" with the player, the device's advertising
    // identifier, the game, the time and a sign made with the settings' "pageSignKey".
    static std::string taskPageURL();
    // The customer-service page: SerVerURL "sdkservicesdk/sdk_kefu_index" with the
    // player, the channel and the app.
    static std::string servicePageURL();

private:
    void addChildVcs();

    std::function<void()> m_fnLogout;
    std::function<void()> m_fnBack;
    bool m_bShouldDismiss = false;
};
