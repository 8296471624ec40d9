#pragma once
// The user centre's account tab, "我的". For now it carries the way out of the user
// centre (back, "goBack"), the logout ("doLogout"), the unread-message badge and the
// shortcut buttons tagged 11 (the message centre) and 13 (game reservations), and the
// entry to the sub-account screen ("goToSubNameVC"), whose logout is this tab's; the
// account's own data is not shown yet. The navigation bar hides while this tab shows.
// Main thread.
#include <functional>
#include <memory>

#include "oskit/Button.h"
#include "oskit/Label.h"
#include "oskit/ViewController.h"

class TCSuUserVC : public oskit::ViewController {
public:
    const char* className() const override { return "TCSuUserVC"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void setLogoutBlock(std::function<void()> block) { m_fnLogout = std::move(block); }
    void setBackBlock(std::function<void()> block) { m_fnBack = std::move(block); }

    // Run the callbacks, when set.
    void doLogout();
    void goBack();
    // The shortcut buttons' action, by the sender's tag: 11 the message centre, any
    // other the game reservations.
    void goToOtherVC(const oskit::Button& sender);
    // Pushes the sub-account screen; its logout runs this tab's logoutBlock.
    void goToSubNameVC();

    // The unread-message count; hidden while there is none.
    const std::shared_ptr<oskit::Label>& msgNumL() const { return m_pMsgNumL; }
    // One message became read: the count goes down by one, and the badge hides at 0.
    void countUnreadDown();
    const std::shared_ptr<oskit::View>& btnsView() const { return m_pBtnsView; }

private:
    std::shared_ptr<oskit::Button> button(const oskit::Rect& frame, const std::string& title,
                                          std::function<void(TCSuUserVC&, const oskit::Button&)> action);

    std::function<void()> m_fnLogout;
    std::function<void()> m_fnBack;
    std::shared_ptr<oskit::Label> m_pMsgNumL;
    std::shared_ptr<oskit::View> m_pBtnsView;
};
