#pragma once
// The user centre's account tab, "我的": the player's account from one coded request
// (sdkhomexiaov2/index with the player, the app, the game, the sub-account and the
// channel), sent when the screen is set up and again each time it comes back into view.
// It shows the avatar, the nickname ("昵称" when empty), the account name, the chosen
// sub-account's nickname, the VIP and paid-title badges, the balances, the vouchers, the
// unread messages, the phone and real-name rows and the version. A refused reply shows
// its "b", a failed one "服务器错误"; both keep what is shown. From here the player copies
// the account name, binds a phone or unbinds it ("绑定成功", "解绑成功"), resets the
// password (only with a bound phone) and passes the real-name check ("认证成功"), each in
// a panel over a dimming cover; switches auto-login and the helper button; reaches the
// wallet top-up (with the account's "uinfo"), the coin top-up, the records of platform
// coins, cash coupons and star coins, the vouchers, the sub-accounts, the game box (10),
// the messages (11), the chat service (12) and the reservations (13); logs out or
// leaves. Values the reply lacks show as ""; dictionaries of another type count as
// empty. The navigation bar hides while this tab shows. Main thread.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "oskit/Button.h"
#include "oskit/ImageView.h"
#include "oskit/Label.h"
#include "oskit/ScrollView.h"
#include "oskit/ViewController.h"
#include "sdk/ZUGAMESDK/TCLogin/TCLoginRzView.h"
#include "sdk/ZUGAMESDK/TCLogin/TCLoginWebView.h"
#include "sdk/ZUGAMESDK/TCLogin/TCSuForgetView.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuBangView.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuJieView.h"

class TCSuUserVC : public oskit::ViewController {
public:
    static constexpr const char* kChatPageName = "智能客服";
    static constexpr const char* kNoPhone = "去绑定";

    const char* className() const override { return "TCSuUserVC"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void setLogoutBlock(std::function<void()> block) { m_fnLogout = std::move(block); }
    void setBackBlock(std::function<void()> block) { m_fnBack = std::move(block); }

    // The "c" object of the last accepted reply.
    const nlohmann::json& dic() const { return m_kDic; }
    bool isBang() const { return m_bBang; }
    void setIsBang(bool bound);
    bool isRz() const { return m_bRz; }
    void setIsRz(bool done);

    // Asks for the account again.
    void loadData();
    // Run the callbacks, when set.
    void doLogout();
    void goBack();
    void doCopy();
    void doAutoLoginBtnClick(oskit::Button& sender);
    void doShowOrHideSuspenBtn(oskit::Button& sender);
    // The shortcut buttons' action, by the sender's tag.
    void goToOtherVC(const oskit::Button& sender);
    void goToWebVc();
    // The sub-accounts: their logout is this tab's.
    void goToSubNameVC();
    // The wallet top-up, handed the account's "uinfo".
    void doShowWalletVC();
    // The coin top-up, opened as it is: nothing is handed to it.
    void showPtbTopUp();
    // The vouchers to claim.
    void goToCouponVc();
    // The records of platform coins, cash coupons and star coins.
    void goToPtbVc();
    void goToBillVc();
    void goToStarsVc();
    // The binding panel, or the unbinding one while a phone is bound.
    void showBangView();
    void showForgetView();
    void goToRz();

    // One message became read: the count goes down by one, and the badge hides at 0.
    void countUnreadDown();
    // The cover the panels are shown in, made on first use.
    const std::shared_ptr<oskit::View>& coverView();
    // The chat page's address, from the settings.
    static std::string chatPageURL();

    const std::shared_ptr<oskit::ScrollView>& scrollView() const { return m_pScrollView; }
    const std::shared_ptr<oskit::View>& btnsView() const { return m_pBtnsView; }
    const std::shared_ptr<oskit::ImageView>& iconView() const { return m_pIconView; }
    const std::shared_ptr<oskit::ImageView>& vipPic() const { return m_pVipPic; }
    const std::shared_ptr<oskit::ImageView>& payPic() const { return m_pPayPic; }
    double payPicLeft() const { return m_dPayPicLeft; }
    const std::shared_ptr<oskit::Label>& nickL() const { return m_pNickL; }
    const std::shared_ptr<oskit::Label>& nameL() const { return m_pNameL; }
    const std::shared_ptr<oskit::Label>& xiaohao_nickL() const { return m_pXiaohaoNickL; }
    const std::shared_ptr<oskit::Label>& versionL() const { return m_pVersionL; }
    const std::shared_ptr<oskit::Label>& ptbL() const { return m_pPtbL; }
    const std::shared_ptr<oskit::Label>& djqL() const { return m_pDjqL; }
    const std::shared_ptr<oskit::Label>& xinL() const { return m_pXinL; }
    const std::shared_ptr<oskit::Label>& walletL() const { return m_pWalletL; }
    const std::shared_ptr<oskit::Label>& couponMoneyL() const { return m_pCouponMoneyL; }
    const std::shared_ptr<oskit::Label>& couponNumL() const { return m_pCouponNumL; }
    const std::shared_ptr<oskit::Label>& msgNumL() const { return m_pMsgNumL; }
    const std::shared_ptr<oskit::Label>& mobileTitleL() const { return m_pMobileTitleL; }
    const std::shared_ptr<oskit::Label>& mobileL() const { return m_pMobileL; }
    const std::shared_ptr<oskit::Label>& rzL() const { return m_pRzL; }
    const std::shared_ptr<oskit::Button>& autoLoginBtn() const { return m_pAutoLoginBtn; }
    const std::shared_ptr<oskit::Button>& suspendStatusBtn() const { return m_pSuspendStatusBtn; }

private:
    // Fills the screen from dic.
    void setUpUI();
    // Shows the panel centred in the cover, the cover over the whole centre, tab bar and all.
    void showInCover(const std::shared_ptr<oskit::View>& panel);
    // Pushes the records of one balance.
    void pushBill(bool ptb, bool stars);
    // A tap area for a row or column: what it shows goes inside it, so that touching
    // any of it runs the action.
    std::shared_ptr<oskit::Button> area(const oskit::Rect& frame, const char* id,
                                        std::function<void(TCSuUserVC&, oskit::Button&)> action);
    std::shared_ptr<oskit::Button> button(const oskit::Rect& frame, const std::string& title,
                                          std::function<void(TCSuUserVC&, oskit::Button&)> action);
    // A white card with rounded corners on the scroll view.
    std::shared_ptr<oskit::View> card(const oskit::Rect& frame);
    void buildUserView(double width, double top);
    void buildCouponView(double width, double top);
    void buildBtnsView(double width, double top);
    void buildInfoView(double width, double top);
    void buildSetView(double width, double top);

    std::function<void()> m_fnLogout;
    std::function<void()> m_fnBack;
    nlohmann::json m_kDic = nlohmann::json::object();
    bool m_bBang = false;
    bool m_bRz = false;
    bool m_bFirst = false;

    std::shared_ptr<oskit::View> m_pCoverView;
    std::shared_ptr<TCLoginRzView> m_pRzView;
    std::shared_ptr<TCSuForgetView> m_pForgetView;
    std::shared_ptr<TCSuBangView> m_pBangView;
    std::shared_ptr<TCSuJieView> m_pJieView;
    std::shared_ptr<TCLoginWebView> m_pWebView;

    std::shared_ptr<oskit::ScrollView> m_pScrollView;
    std::shared_ptr<oskit::ImageView> m_pOnePic;
    std::shared_ptr<oskit::View> m_pUserView, m_pCouponView, m_pBtnsView, m_pInfoView, m_pSetView;
    std::shared_ptr<oskit::ImageView> m_pIconView, m_pVipPic, m_pPayPic;
    double m_dPayPicLeft = 5;
    std::shared_ptr<oskit::Label> m_pNickL, m_pNameL, m_pXiaohaoNickL, m_pVersionL;
    std::shared_ptr<oskit::Label> m_pPtbL, m_pDjqL, m_pXinL, m_pWalletL, m_pCouponMoneyL, m_pCouponNumL;
    std::shared_ptr<oskit::Label> m_pMsgNumL, m_pMobileTitleL, m_pMobileL, m_pRzL;
    std::shared_ptr<oskit::Button> m_pAutoLoginBtn, m_pSuspendStatusBtn;
};
