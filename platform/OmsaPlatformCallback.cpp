/*
 * Turns each platform result into a call on the script's market object. Except for init, which has
 * an extra step, the methods do nothing but pair a result with the JSMarket member function that
 * handles it. They all go through toMarket, which finds the running script runtime and has it run
 * that member function on its market object. No result is stored or queued here, so one that finds
 * no runtime is gone.
 */
#include "platform/OmsaPlatformCallback.h"

#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/OmsaWrap/JSMarket.h"
#include "platform/brennRuntime.h"

namespace {

// Hands the text to the handler of the running generation's market object.
void toMarket(void (omsa::JSMarket::*handler)(const std::string&), const std::string& json) {
    // The runtime is fetched on each call and not cached, because the one found last time may have
    // been replaced since.
    omsa::JCScriptRuntime* runtime = brennRuntime::hostScriptRuntime();
    if (runtime == nullptr) return;
    // The lambda holds handler and json by reference, so withMarket must run it before returning.
    // In the init path json is a temporary string that dies with the toMarket call.
    runtime->withMarket([&](omsa::JSMarket& market) { (market.*handler)(json); });
}

}  // namespace

OmsaPlatformCallback* OmsaPlatformCallback::GetInstance() {
    // Never deleted, so the pointer a platform object holds stays valid even while the process
    // exits.
    static OmsaPlatformCallback* const s_instance = new OmsaPlatformCallback();
    return s_instance;
}

void OmsaPlatformCallback::OP_onMarketInitCallback(const char* json, const char* dir) {
    // A static setting that needs no market object, so it takes effect even when json is null or
    // no script runs. It comes first so that init's handler already finds the directory in place.
    omsa::JSMarket::onMarketInit(dir != nullptr ? dir : "");
    if (json != nullptr) toMarket(&omsa::JSMarket::onInitCallback, json);
}

void OmsaPlatformCallback::OP_LoginCallback(const std::string& json) { toMarket(&omsa::JSMarket::onLoginCallback, json); }
void OmsaPlatformCallback::OP_onCZCallback(const std::string& json) { toMarket(&omsa::JSMarket::onCZEvent, json); }
void OmsaPlatformCallback::OP_ShareAndFeedCallback(const std::string& json) {
    toMarket(&omsa::JSMarket::onShareAndFeedCallback, json);
}
void OmsaPlatformCallback::OP_onAuthorizeCallback(const std::string& json) {
    toMarket(&omsa::JSMarket::onAuthorizeCallback, json);
}
void OmsaPlatformCallback::OP_onRefreshTokenCallback(const std::string& json) {
    toMarket(&omsa::JSMarket::onRefreshTokenCallback, json);
}
// The JSMarket handler is spelled onGetFameFriendsCallback, so a search for the name used here
// will not find it.
void OmsaPlatformCallback::OP_onGetGameFriendsCallback(const std::string& json) {
    toMarket(&omsa::JSMarket::onGetFameFriendsCallback, json);
}
void OmsaPlatformCallback::OP_onSendToDesktopCallback(const std::string& json) {
    toMarket(&omsa::JSMarket::onSendToDesktopCallback, json);
}
void OmsaPlatformCallback::OP_onLogoutCallback(const std::string& json) {
    toMarket(&omsa::JSMarket::onLogoutCallback, json);
}
void OmsaPlatformCallback::OP_onTopicCircleCallback(const std::string& json) {
    toMarket(&omsa::JSMarket::onTopicCircle, json);
}
void OmsaPlatformCallback::OP_InviteCallback(const std::string& json) { toMarket(&omsa::JSMarket::onInviteCallback, json); }
void OmsaPlatformCallback::OP_SwitchUserCallback(const std::string& json) {
    toMarket(&omsa::JSMarket::onSwitchUser, json);
}
void OmsaPlatformCallback::OP_EnterPlatformCallback(const std::string& json) {
    toMarket(&omsa::JSMarket::onEnterPlatform, json);
}
void OmsaPlatformCallback::OP_EnterBBSCallback(const std::string& json) { toMarket(&omsa::JSMarket::onEnterBBS, json); }
void OmsaPlatformCallback::OP_EnterFeedbackCallback(const std::string& json) {
    toMarket(&omsa::JSMarket::onEnterFeedback, json);
}
void OmsaPlatformCallback::OP_EnterAccountMgrCallback(const std::string& json) {
    toMarket(&omsa::JSMarket::onEnterAccountMgr, json);
}
// The names differ on the two sides: the gmProps result is answered by the buy-props handler.
void OmsaPlatformCallback::OP_gmPropsCallback(const std::string& json) {
    toMarket(&omsa::JSMarket::onBuyPropsCallback, json);
}
void OmsaPlatformCallback::OP_SetCZInfoCallback(const std::string& json) { toMarket(&omsa::JSMarket::onSetCZInfo, json); }
void OmsaPlatformCallback::OP_SendMessageToPlatformCallback(const std::string& json) {
    toMarket(&omsa::JSMarket::onSendMessageToPlatform, json);
}
