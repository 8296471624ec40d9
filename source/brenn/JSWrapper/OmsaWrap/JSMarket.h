#pragma once
// The native half of the script's global object "brennMarket", the script's end of the
// platform channel. The script's platform requests (a JSON text and a result function
// each) go to the platform object on the main thread, in the order the script made
// them; four queries are answered at once from the platform object; the platform's
// results come back through the result handlers below and reach the function the
// script stored for the method, on the script thread, with "brennMarket" as this. The
// object also keeps three small data files ("openid", "token", "cpinfo") for each game
// location.
//
// One instance per script-thread start: the script runtime creates it before the
// globals are exported and hands it to the script wrapper, which owns it; the runtime's
// market slot (JCScriptRuntime::withMarket) names it until the generation ends. Script
// methods and deliveries run on the script thread; the result handlers and
// onMarketInit may be called on any thread.
#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <string>

#include "brenn/JSWrapper/JSInterface/JSC/JSLiveToken.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjHandleJSC.h"

namespace omsa {

class IBrennThreadCmdMgr;
class JCScriptRuntime;

class JSMarket : public JsObjBase, public JSObjNode {
public:
    // The script methods that store a function, one handle each.
    enum Slot {
        kInit,
        kLogin,
        kLogout,
        kSwitchUser,
        kEnterPlatform,
        kEnterBBS,
        kEnterFeedback,
        kEnterAccountMgr,
        kAuthorize,
        kRefreshToken,
        kCZ,
        kBuyProps,
        kSetCZInfo,
        kEnterShareAndFeed,
        kEnterInvite,
        kGetGameFriends,
        kSendToDesktop,
        kSendMessageToPlatform,
        kOpenTopicCircle,
        kGetUserInfo,
        kGetAvailableLoginType,
        kSlotCount
    };

    // The data files' lengths: a stored length outside 0 to kMaxDataLength is refused.
    static constexpr int kMaxDataLength = 1023;

    // Script thread: the object of runtime's running generation; takes the runtime's
    // thread-command manager.
    explicit JSMarket(JCScriptRuntime& runtime);
    ~JSMarket() override;
    JSMarket(const JSMarket&) = delete;
    JSMarket& operator=(const JSMarket&) = delete;

    // Script thread: registers the 32 script methods and binds this object as the
    // global "brennMarket"; the wrapper owns it from then on.
    void exportJS();
    // Script thread, at the end of the generation while its context is current: lets go
    // of the stored functions.
    void releaseHandles();

    // ---- Script methods ----
    std::string getMarketName();
    int getLoginType();
    void setIsClearBrennEngineMemory(bool clear);
    int getEnterPlatformType();
    bool getIsLogined();
    void init(const char* json, JSValueRef fn);
    void login(const char* json, JSValueRef fn);
    void logout(const char* json, JSValueRef fn);
    void switchUser(const char* json, JSValueRef fn);
    void enterPlatform(const char* json, JSValueRef fn);
    void enterBBS(const char* json, JSValueRef fn);
    void enterFeedback(const char* json, JSValueRef fn);
    void enterAccountMgr(const char* json, JSValueRef fn);
    void authorize(const char* json, JSValueRef fn);
    void refreshToken(const char* json, JSValueRef fn);
    void cz(const char* json, JSValueRef fn);
    void buyProps(const char* json, JSValueRef fn);
    void setCZInfo(const char* json, JSValueRef fn);
    void enterShareAndFeed(const char* json, JSValueRef fn);
    void enterInvite(const char* json, JSValueRef fn);
    void getGameFriends(const char* json, JSValueRef fn);
    void sendToDesktop(const char* json, JSValueRef fn);
    void sendMessageToPlatform(const char* json, JSValueRef fn);
    int canSendToDesktop(const char* json);
    void openTopicCircle(const char* json, JSValueRef fn);
    void getUserInfo(const char* json, JSValueRef fn);
    void getAvailableLoginType(const char* json, JSValueRef fn);
    std::string getValue(const char* key);
    void setValue(const char* key, const char* value);
    void writeLocalInfo(const char* text);
    std::string getLocalInfo();
    void openAppStoreUrl(const char* appId);

    // ---- Result handlers, any thread ----
    // Each posts the delivery of the text to its method's stored function to the script
    // thread; there a slot that holds no function drops it, and so does an object that
    // has gone meanwhile.
    void onInitCallback(const std::string& text);
    void onLoginCallback(const std::string& text);
    void onLogoutCallback(const std::string& text);
    void onSwitchUser(const std::string& text);
    void onEnterPlatform(const std::string& text);
    void onEnterBBS(const std::string& text);
    void onEnterFeedback(const std::string& text);
    void onEnterAccountMgr(const std::string& text);
    void onCZEvent(const std::string& text);
    void onBuyPropsCallback(const std::string& text);
    void onSetCZInfo(const std::string& text);
    void onShareAndFeedCallback(const std::string& text);
    void onInviteCallback(const std::string& text);
    void onAuthorizeCallback(const std::string& text);
    void onRefreshTokenCallback(const std::string& text);
    void onGetFameFriendsCallback(const std::string& text);
    void onSendToDesktopCallback(const std::string& text);
    void onSendMessageToPlatform(const std::string& text);
    void onTopicCircle(const std::string& text);
    void onGetUserInfo(const std::string& text);
    void onGetAvailableLoginType(const std::string& text);

    // ---- The data directory (process-wide, any thread) ----
    // Sets the directory of the data files: dir, or the engine's local-storage path when
    // dir is empty.
    static void onMarketInit(const std::string& dir);
    static void setCacheDir(const std::string& dir);
    static std::string getCacheDir();

    // ---- Data files, any thread ----
    // Named after the page URL's path, which the runtime keeps for every thread, so that
    // the platform side may read and write them too (writeLocalInfo and getLocalInfo
    // above included). "token" and "openid", written readable by the user only.
    bool writeLocalToken(const char* text);
    bool writeLocalOpenid(const char* text);
    std::string getLocalToken();
    std::string getLocalOpenid();

    // The file of the data name for the current game location; empty when there is no
    // data directory or no page URL to place the game (logged).
    std::string dataFilePath(const char* name) const;
    // The text a data file's bytes hold: a 4-byte little-endian length, then that many
    // bytes. False (text empty) for a file shorter than its length field or than the
    // length it gives, and for a length outside 0 to kMaxDataLength (tooLarge set then).
    static bool decodeMarketData(const char* bytes, size_t size, std::string& text, bool& tooLarge);
    // Reads and writes a data file of the current game location.
    std::string readMarketData(const char* name) const;
    bool writeMarketData(const char* name, const char* text, bool privateFile) const;

    static const JSClassInfo JSCLSINFO;

private:
    // Stores fn in the slot, runs the engine-memory step for the starred methods, and
    // posts the operation; code 0 posts nothing.
    void request(Slot slot, const char* method, int code, bool clearsMemory, const char* json, JSValueRef fn);
    // Script thread: when the flag is set, "gc();" and the engine's memory hook.
    void clearEngineMemory();
    // Any thread: posts the delivery of text to slot's function.
    void post(Slot slot, const char* handler, const std::string& text);
    // Script thread: calls slot's function with the text.
    void deliver(Slot slot, const std::string& text);

    JsObjHandleJSC m_vHandles[kSlotCount];
    std::string m_sMarketName;
    // Set once by the constructor; read by the result handlers and the data files on any thread.
    JCScriptRuntime* const m_pRuntime;
    IBrennThreadCmdMgr* const m_pThreadCmdMgr;
    bool m_bClearBrennEngineMemory = true;
    JSLiveToken m_kLiveToken;
};

}  // namespace omsa
