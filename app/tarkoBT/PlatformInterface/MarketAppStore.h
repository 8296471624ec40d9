#pragma once
// The application's platform object for the platform channel: config.ini names it
// ("platformClassName=MarketAppStore") and the host creates it by that name. It turns the
// script's payments ("cz") into App Store purchases through IAPManager and reports every
// purchase outcome to the functions of both "cz" and "buyProps". Login and the rest of
// the account flow go another way in this application: those operations only log.
//
// The channel's data files live in the "marketInfo" directory of the writable root,
// which nothing creates. Main thread, but for the four queries, which read
// configuration values fixed at start.
#include <string>

#include "oskit/ClassRegistry.h"
#include "platform/OmsaPlatformInterface.h"
#include "tarkoBT/iap/JCIapProcessCtrlDelegate.h"

class MarketAppStore : public oskit::Object, public OmsaPlatformInterface, public JCIapProcessCtrlDelegate {
public:
    // Registers the class "MarketAppStore" with oskit::ClassRegistry, which makes it
    // creatable by name.
    static void registerClass();

    // Makes "<root cache path>/marketInfo/" the channel's data directory.
    MarketAppStore();
    ~MarketAppStore() override;

    // The purchase result both result methods receive: a pretty-printed JSON object of
    // "code" ("0" or "-1"), "product_id" and "order_id" ("error" when null), "amount"
    // (the quantity as %d) and "desc" ("Success" or "error"); the fixed fallback text
    // (code "-2") when it cannot be written.
    static std::string purchaseResultText(bool success, const std::string* productId, long quantity,
                                          const std::string* orderId);
    static const char* const kFallbackResult;

    // ---- OmsaPlatformInterface ----
    void OP_Init() override;
    void OP_Init(const std::string& json) override;
    std::string getMarketName() override;
    int getLoginType() override;
    int getEnterPlatformType() override;
    void OP_Login(const std::string& json) override;
    void OP_SwitchUser(const std::string& json) override;
    void OP_Logout(const std::string& json) override;
    void OP_CZ(const std::string& json) override;
    void OP_EnterPlatform(const std::string& json) override;
    void OP_LeavePlatform(const std::string& json) override;
    void OP_onGameEvent(const std::string& json) override;
    void OP_enterBBS(const std::string& json) override;
    void OP_enterFeedback(const std::string& json) override;
    void OP_onPause(const std::string& json) override;
    bool OP_onExit(const std::string& json) override;
    void OP_setCZInfo(const std::string& json) override;
    void OP_enterAccountMgr(const std::string& json) override;
    void OP_gmProps(const std::string& json) override;
    void OP_enterShareAndFeed(const std::string& json) override;
    void OP_enterInvite(const std::string& json) override;
    void OP_authorize(const std::string& json) override;
    void OP_RefreshToken(const std::string& json) override;
    void OP_getGameFriends(const std::string& json) override;
    void OP_sendToDesktop(const std::string& json) override;
    int OP_canSendToDesktop(const std::string& json) override;
    void OP_sendMessageToPlatform(const std::string& json) override;
    void OP_openTopicCircle(const std::string& json) override;
    void OP_onResp(const std::string& json) override;
    void OP_setMarketState(int state) override;
    // Outside the protocol; nothing calls it.
    bool OP_getIsInstalledWX() { return false; }

    // ---- JCIapProcessCtrlDelegate ----
    void onSuccess(const std::string& productId, long quantity, const std::string& orderId) override;
    void onFailed(const std::string& productId, long quantity, const std::string& orderId) override;

private:
    // Sends the text to the functions of "cz", then of "buyProps".
    static void sendPurchaseResult(const std::string& text);
};
