#pragma once
// The game SDK facade: the only class of the SDK the game calls. It initialises the SDK
// with the publisher's configuration, logs the player in through the platform and
// checks the real-name state with the publisher, reports the role, creates orders with
// the publisher and opens the platform cashier, logs out and switches accounts, and
// passes URLs and orientation questions to the platform. Every result reaches the
// delegate as one dictionary (a JSON object) and is also written to the event log as
// "sdk" {"source": "ZUGameSDK", "callback": SELECTOR, "args": [dictionary]} with tokens
// and signs as lengths. Player-facing messages are toasts on the game's window.
//
// tarkoBT installs the facade with install() before its launch; without one installed
// shareInstance() is null and available() logs that the SDK is not there, so that each
// caller does nothing else. Tests install a double through the same point. Delegates are held
// weakly: each must outlive the calls it was given to. Made with std::make_shared
// (replies find it through a weak reference). Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "oskit/ClassRegistry.h"
#include "oskit/ImageView.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKDelegate.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKGameRoleInfo.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKInitConfigure.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKPayOrderInfo.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKQ4MallRoleInfo.h"
#include "sdk/ZUGAMESDK/Src/HTTP/ZUGameSDKLogonModel.h"

class ZUGameSDKWebView;

class ZUGameSDK : public ZUGameSDKDelegate, public std::enable_shared_from_this<ZUGameSDK> {
public:
    using Text = std::optional<std::string>;

    static constexpr const char* kThirdType = "dastrel";
    static constexpr const char* kSplashImage = "zumara_channel_splash.png";
    static constexpr double kSplashSeconds = 1.0;

    ZUGameSDK() = default;
    ~ZUGameSDK() override = default;
    ZUGameSDK(const ZUGameSDK&) = delete;
    ZUGameSDK& operator=(const ZUGameSDK&) = delete;

    // The installed facade, or null.
    static ZUGameSDK* shareInstance();
    // Installs the facade (null removes it).
    static void install(std::shared_ptr<ZUGameSDK> sdk);
    // The installed facade; without one, logs "ZUGameSDK is not available: OPERATION is
    // skipped" and answers null.
    static ZUGameSDK* available(const char* operation);
    // A result dictionary for the log: its key names only, since results carry tokens
    // and signatures.
    static std::string keyNames(const oskit::Value& result);

    // Posts the configuration request; code 1 starts the platform (once per process),
    // sends onInitSuccess: {"code": "1"} and shows the splash a second later for a
    // second, when the bundle has it. Another code shows the reply's "msg" and sends
    // onInitFailure: with the reply; a server that cannot be reached sends
    // onInitFailure: {"code": "0", "msg": "服务器错误"}.
    virtual void initWithConfig(const ZUGameSDKInitConfigure& config, ZUGameSDKDelegate* delegate);
    // Opens the platform login; controllerView is the view the real-name form goes over
    // (the game's window when null). isAutoLogon is not read.
    virtual void logonWithController(oskit::View* controllerView, bool isAutoLogon, ZUGameSDKDelegate* delegate);
    // Logs the player out of the platform; nothing goes to the publisher or the delegate.
    virtual void logoutWithController(oskit::View* controllerView, ZUGameSDKDelegate* delegate);
    // Logs out of the platform and the publisher, then opens the login for another
    // account; the result reaches delegate as a login's.
    virtual void switchAccountWithController(oskit::View* controllerView, ZUGameSDKDelegate* delegate);
    // Reports the role to the platform and the publisher; nothing goes to a delegate.
    virtual void updateWithRoleInfo(const ZUGameSDKGameRoleInfo& role);
    // Creates the order with the publisher, then opens the platform cashier.
    virtual void payWithOrderInfo(const ZUGameSDKPayOrderInfo& order, const ZUGameSDKGameRoleInfo& role,
                                  ZUGameSDKDelegate* delegate);
    // Does nothing.
    virtual void openWithQ4MallRoleInfo(const ZUGameSDKQ4MallRoleInfo& role, ZUGameSDKDelegate* delegate);

    // ---- The activity page.
    // Opens the publisher's activity page for the logged-in player (the login sync's
    // token) on controllerView (the game's window when null), sized to the game's
    // window; delegate hears its commands. The three texts go into the address as
    // they are. The facade keeps the page it opened last.
    virtual void openActPageWithController(oskit::View* controllerView, const std::string& entryId,
                                           const std::string& entryType, const std::string& showScreen,
                                           ZUGameSDKDelegate* delegate);
    const std::shared_ptr<ZUGameSDKWebView>& zuGameSDKWebView() const { return m_pZuGameSDKWebView; }
    // The logged-in player's token (the login sync's, empty before one) and the game's
    // app id, as the publisher's pages are opened with them.
    std::string playerToken() const { return m_kLogonModel.token.value_or(std::string()); }
    std::string appId() const { return m_kGameId.value_or(std::string()); }

    // ---- The platform login's results (the callbacks the login window is opened with).
    // Success: the publisher's login sync, then its real-name check.
    void platformLoginSucceeded(const std::string& loginTime, const std::string& userName, const std::string& sign,
                                const std::string& rzStatus);
    // Failure: -9 (logged out in the user centre) logs out of the publisher; any other
    // code goes to onLoginFailure: {"code", "msg"}.
    void platformLoginFailed(int64_t code, const std::string& message);
    // ---- The cashier's results.
    void channelPaymentSucccessWithCallbackParam();
    void channelPaymentFailureWithCallbackParam();

    // ---- The application's callbacks: they do nothing and answer 1 (YES).
    virtual bool didFinishLaunchingWithOptions(const oskit::Value& options);
    virtual void applicationWillResignActive() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationWillTerminate() {}
    virtual void didFailToRegisterForRemoteNotificationsWithError(const std::string&) {}
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>&) {}
    virtual void didReceiveRemoteNotification(const oskit::Value&) {}
    virtual bool continueUserActivity(const oskit::Value&) { return true; }
    // URLs go to the platform's URL routine; the answer is 1 whatever it did.
    virtual bool openURL(const std::string& url);
    virtual bool openURL(const std::string& url, const std::string& sourceApplication, const oskit::Value& annotation);
    virtual bool openURLWithOptions(const std::string& url, const oskit::Value& options);
    // The platform's orientation mask.
    virtual int supportedInterfaceOrientationsForWindow();

    // ---- During an account switch the facade is its own delegate: the publisher
    // logout's answer carries the switch on.
    void onLogoutLoginSuccess(const oskit::Value& result) override;
    void onLogoutLoginFailure(const oskit::Value& result) override;
    void onLoginFailure(const oskit::Value& result) override;

    // What the facade keeps, for tests and the harness.
    const ZUGameSDKLogonModel& logonModel() const { return m_kLogonModel; }
    bool isSwitchAccount() const { return m_bSwitchAccount; }

private:
    using Pairs = std::vector<std::pair<std::string, Text>>;
    using Send = void (ZUGameSDKDelegate::*)(const oskit::Value&);

    // Writes the event and calls the delegate's operation.
    void send(ZUGameSDKDelegate* delegate, Send operation, const char* selector, const oskit::Value& result);
    void toast(const Text& text);
    void delayDo();

    Pairs zumaraLogonParameterConfig() const;
    void zumaraLogonWithLogonParameter(const Pairs& form);
    void checkWithVerifiedParam(const Pairs& form);
    void openRealNameForm();
    void sendLoginSuccess();
    void sendLoginFailure(const oskit::Value& reply);
    // The login's check with the publisher did not reach its server: "服务器错误" shows
    // and the game hears the login failed, {"code": "0", "msg": "服务器错误"}.
    void loginUnreached();
    Pairs zumaraLogoutParameterConfig() const;
    void zumaraLogoutWithLogoutParamDict(const Pairs& form);
    void zumaraRoleWithRoleParam(const ZUGameSDKGameRoleInfo& role);
    void channelPaymentWithOrderInfo(const ZUGameSDKPayOrderInfo& order, const ZUGameSDKGameRoleInfo& role);
    void openCashier(const ZUGameSDKPayOrderInfo& order, const ZUGameSDKGameRoleInfo& role);

    std::shared_ptr<oskit::ImageView> m_pSplashView;
    bool m_bSwitchAccount = false;
    ZUGameSDKDelegate* m_pDelegate = nullptr;
    ZUGameSDKDelegate* m_pSwitchAccountDelegate = nullptr;
    ZUGameSDKLogonModel m_kLogonModel;
    std::weak_ptr<oskit::View> m_pViewController;
    oskit::Value m_kLogonSuccesscallBack;
    oskit::Value m_kCreatSuccesscallBack;
    oskit::Value m_kPaymentCallBack;
    std::shared_ptr<ZUGameSDKWebView> m_pZuGameSDKWebView;
    Text m_kThirdType, m_kGameId, m_kGameName, m_kThirdGameId, m_kToken, m_kUserId, m_kUserName, m_kUserCardId,
        m_kProveStatus, m_kOrderId, m_kGameRole, m_kGameArea, m_kProductName, m_kProductDesc, m_kRemark,
        m_kCpOrderId;
};
