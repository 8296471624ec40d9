/*
 * Passes payment requests from the script to IAPManager and carries the outcomes back as JSON
 * text. OP_Init() without arguments comes first, since it hands this object to the manager as its
 * delegate; OP_CZ() then forwards the script's JSON as it is. The manager answers through
 * onSuccess() or onFailed(), which build the text with purchaseResultText() and send it on through
 * sendPurchaseResult(). The object keeps no data of its own: names and types are read from
 * brennConfig at each call, and the remaining operations do little more than log.
 */
#include "tarkoBT/PlatformInterface/MarketAppStore.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "brenn/JCProcessPaths.h"
#include "common/util/Log.h"
#include "oskit/Home.h"
#include "platform/OmsaPlatformCallback.h"
#include "platform/OmsaPlatformFactory.h"
#include "platform/brennConfig.h"
#include "platform/brennRuntime.h"
#include "tarkoBT/iap/IAPManager.h"

// Written out by hand so that it needs no JSON writer at the moment the writer has failed. Its
// code "-2" tells this case apart from the "-1" of a failed purchase.
const char* const MarketAppStore::kFallbackResult =
    "{  \"order_id\" : \"error\",  \"amount\" : \"0\",  \"code\" : \"-2\", \"desc\" : \"error\",  \"product_id\" : "
    "\"error\"}";

void MarketAppStore::registerClass() {
    // The factory makes a new object at each call and hands its ownership to the caller.
    oskit::ClassRegistry::shared().registerClass("MarketAppStore", "",
                                                 [] { return std::make_unique<MarketAppStore>(); });
}

MarketAppStore::MarketAppStore() {
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    // The runtime may not exist yet when the object is made; the path is then built from the home
    // directory instead.
    const std::string root = host != nullptr ? host->getRootCachePath() : oskit::homeDirectory() + "/Library/Caches/";
    // The joined path is a temporary, so the pointer passed here is good only until the call
    // returns.
    OmsaPlatformFactory::GetInstance()->setCacheDir(joinPath(root, "marketInfo/").c_str());
}

// Without the call below, a purchase that ends after this object is gone would be reported through
// a dangling pointer.
MarketAppStore::~MarketAppStore() {
    // The purchase manager keeps its delegate without owning it.
    if (IAPManager* iap = IAPManager::existingInstance()) iap->clearDelegate(this);
}

// Only a null pointer turns into "error"; an empty text stays empty. For a success with product
// "gem", quantity 1 and order "A1", the code is "0", the amount "1" and the desc "Success".
std::string MarketAppStore::purchaseResultText(bool success, const std::string* productId, long quantity,
                                               const std::string* orderId) {
    // Every value is a text, the numbers too, so a reader of the result must not expect JSON
    // numbers. The library sorts the keys by name, so the order written here is not the order
    // sent.
    const nlohmann::json result = {{"code", success ? "0" : "-1"},
                                   {"product_id", productId != nullptr ? *productId : "error"},
                                   {"amount", std::to_string(static_cast<int>(quantity))},
                                   {"order_id", orderId != nullptr ? *orderId : "error"},
                                   {"desc", success ? "Success" : "error"}};
    try {
        // The library checks for UTF-8 when it writes, not when the object is built, so the try
        // block needs to hold only this call.
        return result.dump(2);
    } catch (const nlohmann::json::exception&) {
        // A text that is no UTF-8 cannot be written as JSON.
        return kFallbackResult;
    }
}

// Both callbacks get the same text, whichever operation the script used, so a listener on either
// one hears of every purchase.
void MarketAppStore::sendPurchaseResult(const std::string& text) {
    OmsaPlatformCallback::GetInstance()->OP_onCZCallback(text);
    OmsaPlatformCallback::GetInstance()->OP_gmPropsCallback(text);
}

void MarketAppStore::onSuccess(const std::string& productId, long quantity, const std::string& orderId) {
    sendPurchaseResult(purchaseResultText(true, &productId, quantity, &orderId));
}

// The product and order are still named after a failure; only the code and the desc differ from a
// success.
void MarketAppStore::onFailed(const std::string& productId, long quantity, const std::string& orderId) {
    sendPurchaseResult(purchaseResultText(false, &productId, quantity, &orderId));
}

// ---- Construction and queries ----

void MarketAppStore::OP_Init() {
    // The manager gets a plain pointer to this object, which the destructor withdraws.
    IAPManager::getInstance()->initWithGameID(brennConfig::GetInstance()->m_sGameID, this);
}

std::string MarketAppStore::getMarketName() { return brennConfig::GetInstance()->m_sPlatformClassName; }
int MarketAppStore::getLoginType() { return brennConfig::GetInstance()->m_nLoginType; }
int MarketAppStore::getEnterPlatformType() { return brennConfig::GetInstance()->m_nEnterPlatformType; }

int MarketAppStore::OP_canSendToDesktop(const std::string&) {
    LOGI("this is MarketAppStore method canSendToDesktop");
    // A constant answer, whatever the JSON holds.
    return 1;
}

// ---- Operations ----

void MarketAppStore::OP_CZ(const std::string& json) { IAPManager::getInstance()->recharge(json.c_str()); }

// Does nothing: the setup is in the overload without arguments, so calling this one alone leaves
// the manager without its delegate.
void MarketAppStore::OP_Init(const std::string&) {}
void MarketAppStore::OP_enterShareAndFeed(const std::string&) {}
void MarketAppStore::OP_onResp(const std::string&) {}
void MarketAppStore::OP_setMarketState(int) {}

bool MarketAppStore::OP_onExit(const std::string&) {
    LOGI("this is MarketAppStore method onExit");
    // Always true, with nothing done beyond the log line.
    return true;
}

// From here on the operations ignore their JSON and send no callback, so a script that waits for
// an answer gets none from this class.
void MarketAppStore::OP_Login(const std::string&) { LOGI("this is MarketAppStore method login"); }
void MarketAppStore::OP_SwitchUser(const std::string&) { LOGI("this is MarketAppStore method SwitchUser"); }
void MarketAppStore::OP_Logout(const std::string&) { LOGI("this is MarketAppStore method logout"); }
void MarketAppStore::OP_EnterPlatform(const std::string&) { LOGI("this is MarketAppStore method EnterPlatform"); }
void MarketAppStore::OP_LeavePlatform(const std::string&) { LOGI("this is MarketAppStore method LeavePlatform"); }
void MarketAppStore::OP_onGameEvent(const std::string&) { LOGI("this is MarketAppStore method onGameEvent"); }
void MarketAppStore::OP_enterBBS(const std::string&) { LOGI("this is MarketAppStore method enterBBS"); }
void MarketAppStore::OP_enterFeedback(const std::string&) { LOGI("this is MarketAppStore method enterFeedback"); }
void MarketAppStore::OP_onPause(const std::string&) { LOGI("this is MarketAppStore method onPause"); }
// The log line uses another name than the method, which matters when searching a log for it; the
// same goes for OP_gmProps() below.
void MarketAppStore::OP_setCZInfo(const std::string&) { LOGI("this is MarketAppStore method setRechargetInfo"); }
void MarketAppStore::OP_enterAccountMgr(const std::string&) { LOGI("this is MarketAppStore method enterAccountMgr"); }
// Starts no purchase. The callback that belongs to this operation is called from
// sendPurchaseResult(), for payments begun through OP_CZ().
void MarketAppStore::OP_gmProps(const std::string&) { LOGI("this is MarketAppStore method BuyProps"); }
void MarketAppStore::OP_enterInvite(const std::string&) { LOGI("this is MarketAppStore method enterInvite"); }
void MarketAppStore::OP_authorize(const std::string&) { LOGI("this is MarketAppStore method authorize"); }
void MarketAppStore::OP_RefreshToken(const std::string&) { LOGI("this is MarketAppStore method refreshToken"); }
void MarketAppStore::OP_getGameFriends(const std::string&) { LOGI("this is MarketAppStore method getGameFriends"); }
void MarketAppStore::OP_sendToDesktop(const std::string&) { LOGI("this is MarketAppStore method sendToDesktop"); }
void MarketAppStore::OP_sendMessageToPlatform(const std::string&) {
    LOGI("this is MarketAppStore method sendMessageToPlatform");
}
void MarketAppStore::OP_openTopicCircle(const std::string&) { LOGI("this is MarketAppStore method openTopicCircle"); }
