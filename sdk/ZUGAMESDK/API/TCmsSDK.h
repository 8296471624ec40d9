#pragma once
// The entry of the platform SDK for the game SDK facade: the start-up, the logout, the
// role report, the cashier, the URLs with which other applications return, and the supported
// orientations. It hands each call to the right request and converts the results into the forms the
// facade expects; it keeps no state. Main thread.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class TCmsSDK {
public:
    using Text = std::optional<std::string>;

    // Runs the platform's start-up (VURizInitUtil) the first time; later calls do nothing.
    static void didFinishLaunching();

    // Opens the platform login, unless a forced update is pending: then failed(-10,
    // "SDK需要更新") and one more update notice over the key window, and no login window.
    // success(login time, user name, sign, real-name status) comes once, for the
    // sub-account the player picked; failed(code, message) for each failed attempt (the
    // window stays), the code text read as an integer ("501" is 501, a text that is no
    // number 0), and later with -9 when the player logs out in the user centre.
    static void loadLoginViewResultSuccess(
        std::function<void(const std::string& loginTime, const std::string& userName, const std::string& sign,
                           const std::string& rzStatus)>
            success,
        std::function<void(int64_t code, const std::string& message)> failed);

    // Logs the player out on this device: hides the helper button, cancels the
    // online-time timer, sends the logout request without waiting for it and sets the
    // login style to 2, so that the next login window does not log in by itself.
    static void LoginOut();

    // Reports the game role. result(2) when any of the first five values is absent or
    // empty (nothing is sent), else result(1) once the server accepted it and result(0)
    // when it refused or was not reached. attach is sent as the role's "ext".
    static void SetUserInfoDataWithRoleId(const Text& roleId, const Text& roleName, const Text& roleLevel,
                                          const Text& zoneId, const Text& zoneName, const Text& attach,
                                          std::function<void(int64_t result)> block);

    using PaySuccess = std::function<void(const std::string& message, const std::string& money)>;
    using PayFailed = std::function<void(const std::string& message, int64_t code, const std::string& money)>;
    // Opens the platform cashier (TCPayVC) for the game's order: the role id, the amount
    // in yuan, the server id, the product's name and description, and attach, the
    // game's pass-through value. success(message, money) once the order is paid;
    // faild(message, code, money) for every failed try (the cashier stays open), the
    // code the number of the cashier's code text (0 when it is none). An amount that is
    // not a well-formed decimal opens nothing and reports nothing.
    static void loadToPayVCWithroleid(const Text& roleid, const Text& money, const Text& serverid,
                                      const Text& productName, const Text& productDesc, const Text& attach,
                                      PaySuccess success, PayFailed faild);

    // The URL routine for a URL another application opened this one with. Only the
    // scheme "TevCmsAliPayScheme" + game id is taken: the host "safepay" carries an
    // Alipay result, handed to the payment bridge (TCPayPlug); a host "TEV_QUICK&name&…&password" stores the name and the password
    // for the next login window and posts "SendQuickLogin". Anything else is ignored.
    // The sending application is not checked.
    static void handleOpenURL(const std::string& url);
    static void openURL(const std::string& url, const std::string& sourceApplication, const nlohmann::json& annotation);
    static void openURLWithOptions(const std::string& url, const nlohmann::json& options);

    // The orientations the bundle's Info "UISupportedInterfaceOrientations" lists: 26
    // (portrait and both landscapes) when it names a portrait and a landscape one, 2
    // (portrait) for portrait only, else 24 (both landscapes), also when it lists none.
    static uint64_t supportedInterfaceOrientationsForWindow();
};
