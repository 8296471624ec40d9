/*
 * Publishes the global script object brennMarket, carries its requests to the platform and brings
 * the results back. A request stores the script's function in its slot and posts a numbered
 * command with the JSON text; the matching callback posts the result to the script thread, where
 * deliver() calls the function the slot holds by then. Beside this it keeps short texts such as
 * the login token and openid in length-prefixed files. Their path joins the process-wide data
 * directory and the runtime's page URL, so both must be set before a file can be read or written.
 */
#include "brenn/JSWrapper/OmsaWrap/JSMarket.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "brenn/JCBrenn.h"
#include "brenn/JCPlatformBridge.h"
#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCRun.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "brenn/JSWrapper/OmsaWrap/JSBrennConfig.h"
#include "common/IBrennThreadCmdMgr.h"
#include "common/JCMemorySurvey.h"
#include "common/fileSystem/JCCachedFileSys.h"
#include "common/fileSystem/JCFileSystem.h"
#include "common/util/JCLocked.h"
#include "common/util/Log.h"

namespace omsa {

const JSClassInfo JSMarket::JSCLSINFO = makeJSClassInfo("JSMarket");

namespace {

constexpr const char* kSurveyName = "brennMarket";
constexpr int kSurveySize = 512;

// The directory of the data files, for the whole process: set on the main thread (at
// start, or when the platform reports its init result), read on the script thread.
JCLocked<std::string>& cacheDir() {
    // Built on first use, so it is ready whichever thread asks first and doesn't depend on the
    // order of static initialisation.
    static JCLocked<std::string> s_dir;
    return s_dir;
}

// Null counts as an empty text, which lets the log lines and the file writer take a script
// argument unchecked.
size_t textLength(const char* text) { return text ? std::strlen(text) : 0; }

// The file-creation error -6, offered to the installed hook; the write fails.
bool createFileFailed() {
    int code = -6;
    // The hook gets the address of a local, so the code is valid only during the call; a hook must
    // not keep the pointer.
    if (global_onCreateFileError) global_onCreateFileError(&code);
    return false;
}

}  // namespace

// The poster is read from the runtime once, here. If the runtime has none at this point, post()
// drops every result for the life of this object, even if the runtime gains a poster later. The
// runtime must outlive the object, since the destructor and the file paths use it.
JSMarket::JSMarket(JCScriptRuntime& runtime) : m_pRuntime(&runtime), m_pThreadCmdMgr(runtime.threadCmdMgr()) {
    m_pClassInfo = &JSCLSINFO;
    JCMemorySurvey::GetInstance()->newClass(kSurveyName, kSurveySize, this, 0);
    AdjustAmountOfExternalAllocatedMemory(kSurveySize);
}

// The order matters: the runtime forgets the object first, then the survey entry and the function
// handles go. Results already posted are covered by the live token they were wrapped with in
// post().
JSMarket::~JSMarket() {
    // No handler may reach this object once it is going.
    m_pRuntime->clearMarket(this);
    JCMemorySurvey::GetInstance()->releaseClass(kSurveyName, this);
    releaseHandles();
}

// Emptied slots stay usable: deliver() finds them empty and returns, and a later request can fill
// them again.
void JSMarket::releaseHandles() {
    for (JsObjHandleJSC& handle : m_vHandles) handle.Reset();
}

// The methods are added before finishToGlobal, which publishes the object under its global name.
// The binding is one per class, not per object, so its reset is handed to this thread's class
// manager rather than run by the destructor.
void JSMarket::exportJS() {
    JSCClass<JSMarket>* binding = JSCClass<JSMarket>::getInstance();
    binding->addMethod("getMarketName", &JSMarket::getMarketName);
    binding->addMethod("getLoginType", &JSMarket::getLoginType);
    binding->addMethod("setIsClearBrennEngineMemory", &JSMarket::setIsClearBrennEngineMemory);
    binding->addMethod("getEnterPlatformType", &JSMarket::getEnterPlatformType);
    binding->addMethod("getIsLogined", &JSMarket::getIsLogined);
    binding->addMethod("init", &JSMarket::init);
    binding->addMethod("login", &JSMarket::login);
    binding->addMethod("logout", &JSMarket::logout);
    binding->addMethod("switchUser", &JSMarket::switchUser);
    binding->addMethod("enterPlatform", &JSMarket::enterPlatform);
    binding->addMethod("enterBBS", &JSMarket::enterBBS);
    binding->addMethod("enterFeedback", &JSMarket::enterFeedback);
    binding->addMethod("enterAccountMgr", &JSMarket::enterAccountMgr);
    binding->addMethod("authorize", &JSMarket::authorize);
    binding->addMethod("refreshToken", &JSMarket::refreshToken);
    binding->addMethod("cz", &JSMarket::cz);
    binding->addMethod("buyProps", &JSMarket::buyProps);
    binding->addMethod("setCZInfo", &JSMarket::setCZInfo);
    binding->addMethod("enterShareAndFeed", &JSMarket::enterShareAndFeed);
    binding->addMethod("enterInvite", &JSMarket::enterInvite);
    binding->addMethod("getGameFriends", &JSMarket::getGameFriends);
    binding->addMethod("sendToDesktop", &JSMarket::sendToDesktop);
    binding->addMethod("sendMessageToPlatform", &JSMarket::sendMessageToPlatform);
    binding->addMethod("canSendToDesktop", &JSMarket::canSendToDesktop);
    binding->addMethod("openTopicCircle", &JSMarket::openTopicCircle);
    binding->addMethod("getUserInfo", &JSMarket::getUserInfo);
    binding->addMethod("getAvailableLoginType", &JSMarket::getAvailableLoginType);
    binding->addMethod("getValue", &JSMarket::getValue);
    binding->addMethod("setValue", &JSMarket::setValue);
    binding->addMethod("writeLocalInfo", &JSMarket::writeLocalInfo);
    binding->addMethod("getLocalInfo", &JSMarket::getLocalInfo);
    binding->addMethod("openAppStoreUrl", &JSMarket::openAppStoreUrl);
    binding->finishToGlobal("brennMarket", this);
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSMarket>::reset);
}

// ---- Queries ----

std::string JSMarket::getMarketName() {
    // The name is asked for afresh on each call; the member holds the last answer.
    m_sMarketName = platformBridge().marketName();
    return m_sMarketName;
}

int JSMarket::getLoginType() { return platformBridge().loginType(); }

int JSMarket::getEnterPlatformType() { return platformBridge().enterPlatformType(); }

// A null argument becomes an empty text before it reaches the bridge, as it does in the requests
// below.
int JSMarket::canSendToDesktop(const char* json) { return platformBridge().marketCanSendToDesktop(json ? json : ""); }

// Only sets the flag; clearEngineMemory() reads it when a later request asks for a clearing.
void JSMarket::setIsClearBrennEngineMemory(bool clear) { m_bClearBrennEngineMemory = clear; }

// Judged from the two data files alone, which are read again on each call; the platform is not
// asked. A missing, cut-off or oversized file reads as empty, so it counts as not logged in, and
// so does having just one of the two texts.
bool JSMarket::getIsLogined() {
    const std::string openid = getLocalOpenid();
    const std::string token = getLocalToken();
    // The two texts are credentials: only their lengths are logged.
    LOGI(">>>>>>>>>>JSMarket::getIsLogined openid=[%zu bytes] token=[%zu bytes]", openid.size(), token.size());
    return !openid.empty() && !token.empty();
}

std::string JSMarket::getValue(const char*) { return std::string(); }

void JSMarket::setValue(const char*, const char*) {}

// ---- Requests ----

void JSMarket::request(Slot slot, const char* method, int code, bool clearsMemory, const char* json, JSValueRef fn) {
    // The argument may be a login or a payment order: its length is logged, never the
    // text; a payment's line names the method only.
    if (slot == kCZ) {
        LOGI(">>>>>>>>>>JSMarket::CZ %s", method);
    } else {
        LOGI(">>>>>>>>>>JSMarket::%s value = [%zu bytes]", method, textLength(json));
    }
    // Clearing comes first, so it is finished before the platform is told to open anything.
    if (clearsMemory) clearEngineMemory();
    // The function is stored before the command goes out, so a result that comes back quickly
    // finds it. There is one handle per slot: a second login before the first result replaces the
    // function, and both results then go to the newer one.
    m_vHandles[slot].set(slot, this, fn);
    // Code 0 would store the function and send nothing.
    if (code != 0) platformBridge().postMarket(code, json ? json : "");
}

// Does nothing unless the script has switched the flag on. The script collection runs before the
// engine is told to clear, so objects the script no longer uses can be finalised first.
void JSMarket::clearEngineMemory() {
    if (!m_bClearBrennEngineMemory) return;
    LOGI(">>>>>>>>>>JSMarket::clearBrennEngineMemory");
    __JSRun::Run("gc();");
    if (JCBrenn* engine = JCBrenn::s_pBrenn) engine->onClearMemory();
}

// The number in each of these is the platform's command, separate from the slot and not in slot
// order: logout is 4 and switchUser 3. The flag after it asks for a memory clearing; those that
// enter a platform page, pay, buy, share or invite pass true. Slot, number and the callback's slot
// further down must stay matched, or a result reaches the wrong function.
void JSMarket::init(const char* json, JSValueRef fn) { request(kInit, "init", 1, false, json, fn); }
void JSMarket::login(const char* json, JSValueRef fn) { request(kLogin, "login", 2, false, json, fn); }
void JSMarket::logout(const char* json, JSValueRef fn) { request(kLogout, "logout", 4, false, json, fn); }
void JSMarket::switchUser(const char* json, JSValueRef fn) { request(kSwitchUser, "switchUser", 3, false, json, fn); }
void JSMarket::enterPlatform(const char* json, JSValueRef fn) {
    request(kEnterPlatform, "enterPlatform", 6, true, json, fn);
}
void JSMarket::enterBBS(const char* json, JSValueRef fn) { request(kEnterBBS, "enterBBS", 9, true, json, fn); }
void JSMarket::enterFeedback(const char* json, JSValueRef fn) {
    request(kEnterFeedback, "enterFeedback", 10, true, json, fn);
}
void JSMarket::enterAccountMgr(const char* json, JSValueRef fn) {
    request(kEnterAccountMgr, "enterAccountMgr", 14, true, json, fn);
}
void JSMarket::authorize(const char* json, JSValueRef fn) { request(kAuthorize, "authorize", 18, false, json, fn); }
void JSMarket::refreshToken(const char* json, JSValueRef fn) {
    request(kRefreshToken, "refreshToken", 19, false, json, fn);
}
void JSMarket::cz(const char* json, JSValueRef fn) { request(kCZ, "cz", 5, true, json, fn); }
void JSMarket::buyProps(const char* json, JSValueRef fn) { request(kBuyProps, "buyProps", 15, true, json, fn); }
void JSMarket::setCZInfo(const char* json, JSValueRef fn) { request(kSetCZInfo, "setCZInfo", 13, false, json, fn); }
void JSMarket::enterShareAndFeed(const char* json, JSValueRef fn) {
    request(kEnterShareAndFeed, "enterShareAndFeed", 16, true, json, fn);
}
void JSMarket::enterInvite(const char* json, JSValueRef fn) {
    request(kEnterInvite, "enterInvite", 17, true, json, fn);
}
void JSMarket::getGameFriends(const char* json, JSValueRef fn) {
    request(kGetGameFriends, "getGameFriends", 20, false, json, fn);
}
void JSMarket::sendToDesktop(const char* json, JSValueRef fn) {
    request(kSendToDesktop, "sendToDesktop", 21, false, json, fn);
}
void JSMarket::sendMessageToPlatform(const char* json, JSValueRef fn) {
    request(kSendMessageToPlatform, "sendMessageToPlatform", 22, false, json, fn);
}

// Takes the same steps as request() with command 23 and a clearing, but writes no request line to
// the log.
void JSMarket::openTopicCircle(const char* json, JSValueRef fn) {
    clearEngineMemory();
    m_vHandles[kOpenTopicCircle].set(kOpenTopicCircle, this, fn);
    platformBridge().postMarket(23, json ? json : "");
}

// Nothing answers these two: the function is only kept.
void JSMarket::getUserInfo(const char*, JSValueRef fn) { m_vHandles[kGetUserInfo].set(kGetUserInfo, this, fn); }
// No command is posted, so the call alone brings no result.
void JSMarket::getAvailableLoginType(const char*, JSValueRef fn) {
    m_vHandles[kGetAvailableLoginType].set(kGetAvailableLoginType, this, fn);
}

// Kept as an ordinary file, not a private one, so it gets mode 0644 when newly made, unlike the
// token and openid.
void JSMarket::writeLocalInfo(const char* text) { writeMarketData("cpinfo", text, false); }

std::string JSMarket::getLocalInfo() { return readMarketData("cpinfo"); }

void JSMarket::openAppStoreUrl(const char* appId) { platformBridge().openAppStoreUrl(appId ? appId : ""); }

// ---- Results ----

void JSMarket::post(Slot slot, const char* handler, const std::string& text) {
    // A result may carry a token or a payment: its length is logged, never the text.
    LOGI(">>>>>>>>>>JSMarket::%s p_sMsg=[%zu bytes]", handler, text.size());
    if (m_pThreadCmdMgr == nullptr) return;
    // The closure copies the text, because the caller's reference may be gone when it runs. It
    // holds a weak token with the bare this, so a result that arrives after the object has ended
    // is skipped instead of touching freed memory.
    m_pThreadCmdMgr->postToJS(whileAlive(m_kLiveToken.weak(), [this, slot, text] { deliver(slot, text); }));
}

// Script thread. The slot is looked up now, not when the result was posted, so the function of the
// latest request is the one called. It is not released afterwards and can take further results.
void JSMarket::deliver(Slot slot, const std::string& text) {
    JsObjHandleJSC& handle = m_vHandles[slot];
    // The script may have passed something that is not a function, or nothing; the result is then
    // dropped quietly.
    if (handle.Empty() || !handle.IsFunction()) return;
    handle.Call(text);
}

// Each callback only names its slot and its log label. The slot must be the one the request stored
// its function in; the label has no effect on the delivery.
void JSMarket::onInitCallback(const std::string& text) { post(kInit, "onInitCallback", text); }
void JSMarket::onLoginCallback(const std::string& text) { post(kLogin, "onLoginCallback", text); }
void JSMarket::onLogoutCallback(const std::string& text) { post(kLogout, "onLogoutCallback", text); }
void JSMarket::onSwitchUser(const std::string& text) { post(kSwitchUser, "onSwitchUser", text); }
void JSMarket::onEnterPlatform(const std::string& text) { post(kEnterPlatform, "onEnterPlatform", text); }
void JSMarket::onEnterBBS(const std::string& text) { post(kEnterBBS, "onEnterBBS", text); }
void JSMarket::onEnterFeedback(const std::string& text) { post(kEnterFeedback, "onEnterFeedback", text); }
void JSMarket::onEnterAccountMgr(const std::string& text) { post(kEnterAccountMgr, "onEnterAccountMgr", text); }
void JSMarket::onCZEvent(const std::string& text) { post(kCZ, "onCZEvent", text); }
void JSMarket::onBuyPropsCallback(const std::string& text) { post(kBuyProps, "onBuyPropsCallback", text); }
void JSMarket::onSetCZInfo(const std::string& text) { post(kSetCZInfo, "onSetCZInfo", text); }
void JSMarket::onShareAndFeedCallback(const std::string& text) {
    post(kEnterShareAndFeed, "onShareAndFeedCallback", text);
}
void JSMarket::onInviteCallback(const std::string& text) { post(kEnterInvite, "onInviteCallback", text); }
void JSMarket::onAuthorizeCallback(const std::string& text) { post(kAuthorize, "onAuthorizeCallback", text); }
void JSMarket::onRefreshTokenCallback(const std::string& text) {
    post(kRefreshToken, "onRefreshTokenCallback", text);
}
void JSMarket::onGetFameFriendsCallback(const std::string& text) {
    post(kGetGameFriends, "onGetFameFriendsCallback", text);
}
void JSMarket::onSendToDesktopCallback(const std::string& text) {
    post(kSendToDesktop, "onSendToDesktopCallback", text);
}
void JSMarket::onSendMessageToPlatform(const std::string& text) {
    post(kSendMessageToPlatform, "onSendMessageToPlatform", text);
}
void JSMarket::onTopicCircle(const std::string& text) { post(kOpenTopicCircle, "onTopicCircle", text); }
void JSMarket::onGetUserInfo(const std::string& text) { post(kGetUserInfo, "onGetUserInfo", text); }
void JSMarket::onGetAvailableLoginType(const std::string& text) {
    post(kGetAvailableLoginType, "onGetAvailableLoginType", text);
}

// ---- The data directory ----

void JSMarket::onMarketInit(const std::string& dir) {
    // An empty directory from the platform falls back to the local storage path, so the data files
    // still get a place.
    setCacheDir(dir.empty() ? std::string(JSBrennConfig::getLocalStoragePath()) : dir);
}

void JSMarket::setCacheDir(const std::string& dir) { cacheDir().set(dir); }

std::string JSMarket::getCacheDir() { return cacheDir().get(); }

// ---- Data files ----

std::string JSMarket::dataFilePath(const char* name) const {
    const std::string dir = getCacheDir();
    std::string location = m_pRuntime->pagePath();
    // Without a directory or a page URL the file would land elsewhere than the game's
    // own place (the root of the file system, a name shared by every game): refused.
    if (dir.empty() || location.empty()) {
        LOGI("JSMarket: the market data file %s has no place: no %s yet", name,
             dir.empty() ? "data directory" : "page URL");
        return std::string();
    }
    for (char& c : location) {
        if (c == '/' || c == ':' || c == '?' || c == '@' || c == '\\') c = '_';
    }
    return dir + "/" + location + "." + name;
}

// Reads a 4-byte little-endian length followed by that many bytes of text. The bytes 05 00 00 00
// and then hello give length 5 and the text hello. Text is emptied first, so it stays empty on
// each failure; tooLarge tells a bad length from a file that is merely short.
bool JSMarket::decodeMarketData(const char* bytes, size_t size, std::string& text, bool& tooLarge) {
    text.clear();
    tooLarge = false;
    if (bytes == nullptr || size < 4) return false;
    // Read as unsigned bytes, since a plain char of 0x80 or more could be sign-extended and spoil
    // the higher bytes of the length.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    const int32_t length = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
    // The field is taken as signed, so FF FF FF FF is -1 and is refused here; without this test
    // the cast below would turn it into a huge size.
    if (length < 0 || length > kMaxDataLength) {
        tooLarge = true;
        return false;
    }
    // The size is at least 4 by now, so the subtraction can't wrap. Bytes past the stated length
    // are ignored, and a length of 0 succeeds with an empty text.
    if (size - 4 < static_cast<size_t>(length)) return false;
    text.assign(bytes + 4, static_cast<size_t>(length));
    return true;
}

std::string JSMarket::readMarketData(const char* name) const {
    const std::string path = dataFilePath(name);
    // Every failure, from a missing place to a damaged file, looks the same to the caller as a
    // stored empty text.
    if (path.empty()) return std::string();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return std::string();
    // The length field and the most a file may hold after it.
    char bytes[4 + kMaxDataLength];
    // Reads at most the buffer's size. A longer file is cut there, which does no harm to a text
    // whose length is within the limit.
    const size_t got = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    std::string text;
    bool tooLarge = false;
    if (!decodeMarketData(bytes, got, text, tooLarge) && tooLarge) {
        LOGW("Error:readMarketData 数据太大.");
    }
    return text;
}

// Writes the layout that decodeMarketData() reads. A null or empty text still replaces the file,
// leaving just four zero bytes, which read back as empty; writing null as token therefore makes
// getIsLogined() false.
bool JSMarket::writeMarketData(const char* name, const char* text, bool privateFile) const {
    const std::string path = dataFilePath(name);
    if (path.empty()) return false;
    const size_t length = textLength(text);
    // The reader takes the field as a signed 32-bit number, so a greater length would come back
    // negative. This refusal returns without telling the file-creation hook.
    if (length > INT32_MAX) return false;
    // A data file is a plain file of its own, replaced whole: a link put in its place is
    // refused (a credential would go where the link points), and a credential file has
    // no wider mode than 0600, whatever the one before had.
    ReplaceOptions options;
    options.followLinks = false;
    options.newMode = privateFile ? 0600 : 0644;
    options.exactMode = privateFile;
    const auto n = static_cast<uint32_t>(length);
    // The bytes are split by shifts, so the file is the same on a machine of either byte order:
    // 300 is stored as 2C 01 00 00.
    const unsigned char field[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                    static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
    // The callback reports success only if the field and the whole text were written. The empty
    // case skips the second write, where text may be null.
    const bool written = replaceFile(path.c_str(), [&](FILE* file) {
        return std::fwrite(field, 1, sizeof field, file) == sizeof field &&
               (length == 0 || std::fwrite(text, 1, length, file) == length);
    }, options);
    if (written) return true;
    // The text may be a credential: the line names the file and the length only.
    if (errno != ELOOP) LOGE("writeMarketData_%s error:%s,%zu bytes", name, path.c_str(), length);
    return createFileFailed();
}

// The names token and openid must match those the two readers below use, as the name is part of
// the path.
bool JSMarket::writeLocalToken(const char* text) { return writeMarketData("token", text, true); }
bool JSMarket::writeLocalOpenid(const char* text) { return writeMarketData("openid", text, true); }
std::string JSMarket::getLocalToken() { return readMarketData("token"); }
std::string JSMarket::getLocalOpenid() { return readMarketData("openid"); }

}  // namespace omsa
