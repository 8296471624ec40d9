#pragma once
// The platform's login window: a window of its own over the game (dimmed to black at
// half alpha over 0.5 s) whose panel (loginView, 300 by 310) holds the three login pages
// side by side in a paged area (phone, password, one-click; buttons tagged 10, 11, 12).
// It logs in by itself with the stored account when the login style is 1 and automatic
// login is allowed. Once the server accepts a login it stores the account, waits a
// second, shows the real-name form when the server asks for it, the announcement when
// it is forced or new, and the sub-account chooser; the sub-account the user picks is
// reported to success once, the helper button takes the failure callback and starts its
// online-time timer, and the window closes. Every failed login or registration is
// reported to failed(message, code) and the window stays. A registration saves a
// screenshot of the top window to the photo album before it logs in. The controller and
// its window hold each other while the window is open. Main thread.
#include <functional>
#include <memory>
#include <string>

#include "oskit/Button.h"
#include "oskit/ScrollView.h"
#include "oskit/Window.h"
#include "sdk/ZUGAMESDK/API/TCLoginAPI.h"
#include "sdk/ZUGAMESDK/Model/LoginResult.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCBaseVC.h"

class TCLoginPage;
class TCPhoneLoginView;
class TCPwdLoginView;
class TCRandomLoginView;
class TCQuickLoginView;
class TCLoginRzView;
class TCSubView;
class TCSubViewModel;
class TCLoginWebView;

class TCLoginVC : public TCBaseVC, public oskit::ScrollViewDelegate {
public:
    using SuccessBlock = std::function<void(const std::string& loginTime, const std::string& userName,
                                            const std::string& sign, const std::string& rzStatus)>;
    using FailedBlock = std::function<void(const std::string& message, const std::string& code)>;

    static constexpr double kPanelWidth = 300;
    static constexpr double kPanelHeight = 310;
    static constexpr double kPanelShift = 600;

    // Opens a new login window and returns; the controller shown.
    static std::shared_ptr<TCLoginVC> loadAlterLoginVCResultSuccess(SuccessBlock success, FailedBlock failed);

    const char* className() const override { return "TCLoginVC"; }
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotate() const override { return false; }

    // The ways in, as the pages call them.
    void pwdLoginWithName(const std::string& name, const std::string& pwd);
    void phoneLoginWithNumber(const std::string& phone, const std::string& code);
    void doRegisterWithName(const std::string& name, const std::string& pwd);
    void goToProtocalVcWithName(const std::string& title, const std::string& url);
    void doTypeBtnClick(oskit::Button& button);
    // Password login with the stored account.
    void quickLogin();

    void scrollViewDidEndDecelerating(oskit::ScrollView& scrollView) override;

    const std::shared_ptr<oskit::View>& loginView() const { return m_pLoginView; }
    const std::shared_ptr<oskit::ScrollView>& scrollView() const { return m_pScrollView; }
    const std::shared_ptr<oskit::View>& btnsView() const { return m_pBtnsView; }
    const std::shared_ptr<oskit::View>& indicator() const { return m_pIndicator; }
    oskit::Button* nowBtn() const { return m_pNowBtn; }
    const std::shared_ptr<oskit::Window>& keyWindow() const { return m_pKeyWindow; }
    const std::shared_ptr<LoginResult>& loginData() const { return m_pLoginData; }

    // Made on first use.
    const std::shared_ptr<TCPhoneLoginView>& phoneView();
    const std::shared_ptr<TCPwdLoginView>& pwdView();
    const std::shared_ptr<TCRandomLoginView>& randomView();
    const std::shared_ptr<TCQuickLoginView>& quickView();
    const std::shared_ptr<TCLoginRzView>& rzView();
    const std::shared_ptr<TCSubView>& subNameView();
    const std::shared_ptr<TCLoginWebView>& webView();

private:
    std::weak_ptr<TCLoginVC> weakSelf();
    std::shared_ptr<TCLoginVC> self();
    // The page's callbacks run login and the agreement page on this window while it lives.
    void wirePage(TCLoginPage& page, void (TCLoginVC::*login)(const std::string&, const std::string&));
    // The progress indicator over the panel while a request is out; the callbacks of a
    // login request.
    void waitForLogin();
    TCLoginAPI::LoginSuccess loginAnswer();
    TCLoginAPI::FailedCode loginRefusal();
    void loginAccepted(const std::shared_ptr<LoginResult>& result);
    void loginRefused(const nlohmann::json& message, const nlohmann::json& code);
    void reportFailure(const std::string& message, const std::string& code);
    void saveScreenshot();
    void imageDidFinishSaving(const std::string& error);
    // Where the panel rests: in the middle of the controller's view.
    oskit::Rect panelRestingFrame();
    void initGameView();
    void ShowOrHideNotice();
    void goToSuNameVC();
    void goToDetailWebVc();
    void callBackLoginWithModel(const std::shared_ptr<TCSubViewModel>& model);
    void loginSuccess(const std::string& loginTime, const std::string& userName, const std::string& sign);
    void goBackToPreviousWindow();

    std::shared_ptr<oskit::View> m_pLoginView;
    std::shared_ptr<oskit::ScrollView> m_pScrollView;
    std::shared_ptr<oskit::View> m_pBtnsView;
    std::shared_ptr<oskit::View> m_pIndicator;
    oskit::Button* m_pOneBtn = nullptr;  // btnsView holds the buttons
    oskit::Button* m_pNowBtn = nullptr;
    std::shared_ptr<TCPhoneLoginView> m_pPhoneView;
    std::shared_ptr<TCPwdLoginView> m_pPwdView;
    std::shared_ptr<TCRandomLoginView> m_pRandomView;
    std::shared_ptr<TCQuickLoginView> m_pQuickView;
    std::shared_ptr<TCLoginRzView> m_pRzView;
    std::shared_ptr<TCSubView> m_pSubNameView;
    std::shared_ptr<TCLoginWebView> m_pWebView;
    std::shared_ptr<LoginResult> m_pLoginData;
    SuccessBlock m_fnSuccess;
    FailedBlock m_fnFailed;
    std::shared_ptr<oskit::Window> m_pKeyWindow;
    std::string m_sName, m_sPwd;  // a registration's account until it has logged in
    bool m_bReported = false;     // success goes to the game once per window
};
