#pragma once
// The SDK facade: what the application asks of the publisher's SDK (initialisation,
// login, logout, payment, the player's role) and the application callbacks it is told
// of. The SDK installs its implementation with install(); until one is installed,
// shareInstance() is null and available() logs that the SDK is not there, so that each
// caller does nothing else. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oskit/ClassRegistry.h"

class ViewController;
class ZUGameSDKDelegate;
class ZUGameSDKGameRoleInfo;
class ZUGameSDKInitConfigure;
class ZUGameSDKPayOrderInfo;

class ZUGameSDK {
public:
    virtual ~ZUGameSDK() = default;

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

    virtual void initWithConfig(const ZUGameSDKInitConfigure& config, ZUGameSDKDelegate* delegate) = 0;
    virtual void logonWithController(ViewController& controller, bool isAutoLogon, ZUGameSDKDelegate* delegate) = 0;
    virtual void logoutWithController(ViewController& controller, ZUGameSDKDelegate* delegate) = 0;
    virtual void payWithOrderInfo(const ZUGameSDKPayOrderInfo& order, const ZUGameSDKGameRoleInfo& role,
                                  ZUGameSDKDelegate* delegate) = 0;
    virtual void updateWithRoleInfo(const ZUGameSDKGameRoleInfo& role) = 0;

    // The application's lifecycle.
    virtual void applicationWillResignActive() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void applicationDidBecomeActive() = 0;
    virtual void applicationWillTerminate() = 0;
    // Remote notifications.
    virtual void didFailToRegisterForRemoteNotificationsWithError(const std::string& error) = 0;
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& token) = 0;
    virtual void didReceiveRemoteNotification(const oskit::Value& userInfo) = 0;
    // URLs opened into the application; the answers are not read.
    virtual bool openURL(const std::string& url) = 0;
    virtual bool openURL(const std::string& url, const std::string& sourceApplication, const oskit::Value& annotation) = 0;
    virtual bool openURLWithOptions(const std::string& url, const oskit::Value& options) = 0;
    virtual bool continueUserActivity(const oskit::Value& activity) = 0;
    // The interface orientations the SDK allows (a mask as the view controller's).
    virtual int supportedInterfaceOrientationsForWindow() = 0;
};
