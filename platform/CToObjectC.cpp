/*
 * Carries calls from the engine's threads to the host application and back. Requests that change
 * the screen, sound, edit box or platform are packed into an immutable parameter object on the
 * calling thread and posted to the main run loop, so they return before anything has happened.
 * Queries are answered on the calling thread instead. The host object is looked up anew in each
 * function that needs it, and without one the call does nothing or gives a default. The script
 * thread has to register its run loop with the host before functions can be posted to it.
 */
#include "platform/CToObjectC.h"

#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "brenn/JCDeviceQueries.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCRun.h"
#include "brenn/audio/JCAudioManager.h"
#include "common/util/JCFormat.h"
#include "common/util/Log.h"
#include "oskit/Application.h"
#include "oskit/Font.h"
#include "oskit/RunLoop.h"
#include "platform/CToObjectCIOS.h"
#include "platform/OmsaEditBox.h"
#include "platform/OmsaPlatformInterface.h"
#include "platform/OmsaToast.h"
#include "platform/UIAssistantTouch.h"
#include "platform/brennConfig.h"
#include "platform/brennRuntime.h"

namespace {

// Formats and writes one line to stderr; a null format is dropped before it reaches the formatter.
// The arguments are used up here, so the caller must not read them again before its va_end.
void writeLogLine(const char* format, va_list args) {
    if (format == nullptr) return;
    omsa::writeStderrLine(omsa::vformatString(format, args));
}

}  // namespace

// A variadic function cannot hand its "..." on to another, hence the va_list. The error, warning
// and info versions write alike: the level is not added to the line.
void CToObjectCLogE(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeLogLine(format, args);
    va_end(args);
}

void CToObjectCLogW(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeLogLine(format, args);
    va_end(args);
}

void CToObjectCLogI(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeLogLine(format, args);
    va_end(args);
}

// The view need not end in a zero byte, so it is copied into a string before c_str() is used. The
// text goes in as the argument of "%s": a "%d" within it is printed as it stands and not taken for
// a format.
void CToObjectCLogSink(omsa::LogLevel level, std::string_view text, bool alert) {
    const std::string line(text);
    switch (level) {
        case omsa::LogLevel::Error: CToObjectCLogE("%s", line.c_str()); break;
        case omsa::LogLevel::Warning: CToObjectCLogW("%s", line.c_str()); break;
        case omsa::LogLevel::Info: CToObjectCLogI("%s", line.c_str()); break;
    }
    // The line is logged first; the alert is then posted to the main thread, so the logging thread
    // does not wait for it.
    if (alert) CToObjectCAlert(line.c_str());
}

// --- The script thread's run loop -------------------------------------------------

void CToObjectCInitJSLoop() {
    // Must be called on the script thread, since it registers the loop of whichever thread calls
    // it. From then on CToObjectCPostFunc has a loop to post to, even before CToObjectCRunJSLoop
    // starts it.
    if (brennRuntime* host = brennRuntime::GetIOSBrennRuntime()) host->setJSRunLoop(oskit::RunLoop::current());
}

// Runs the script thread's frames and occupies that thread until the loop ends. The timers and the
// host's loop have to be set up before run(), because nothing after it executes meanwhile.
void CToObjectCRunJSLoop() {
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    if (host == nullptr) return;
    // Cleared before the first frame can run, so that a stop flag left from an earlier run does
    // not carry over into this one.
    host->m_bStopEngine.store(false);
    auto loop = oskit::RunLoop::current();
    // The frame interval is the single-precision 0.016 widened to double.
    const auto interval = std::chrono::duration_cast<oskit::Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(0.016f)));
    // Repeats about every 16 ms, some 62 frames a second. The callback holds the host as a plain
    // pointer, so the host must outlive this loop.
    host->m_pNSTimer = loop->addTimer(interval, true, [host](oskit::Timer&) { host->runJsLoop(); });
    // The first frame follows the start scripts at once (behind what they handed to
    // this loop) rather than a whole interval later, with nothing to do meanwhile.
    loop->addTimer(oskit::Clock::duration::zero(), false, [host](oskit::Timer&) {
        // What ran on the loop before this may have ended the frames; with the frame timer gone,
        // the early frame is skipped.
        if (host->m_pNSTimer) host->runJsLoop();
    });
    // Registered again here, so the loop is known even if CToObjectCInitJSLoop was not called or
    // ran while there was no host.
    host->setJSRunLoop(loop);
    loop->run();
}

void CToObjectCRunStopJSLoop() {
    if (brennRuntime* host = brennRuntime::GetIOSBrennRuntime()) host->stopScriptLoop();
}

// Queues fn to run later on the script thread's loop, also when called from that very thread.
// Without a host or a registered loop, fn is dropped and the caller is not told.
void CToObjectCPostFunc(std::function<void()> fn) {
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    if (host == nullptr) return;
    auto loop = host->jsRunLoop();
    if (!loop) return;
    // runFunc gets a plain pointer; the timer's callback shares ownership of the object, which
    // keeps it alive until that call is over. runFunc must not keep the pointer for later.
    auto holder = std::make_shared<const FuncObj>(std::move(fn));
    loop->addTimer(oskit::Clock::duration::zero(), false,
                   [host, holder](oskit::Timer& timer) { host->runFunc(timer, holder.get()); });
}

// Hands the text straight to the script runner with no change of thread here, unlike
// CToObjectCPostFunc. A null text is ignored.
void CToObjectCRunJS(const char* text) {
    if (text != nullptr) omsa::__JSRun::Run(text);
}

// A null line is passed on as an empty string, so the exception is still reported to the host.
void CToObjectCScriptException(const char* line) {
    if (brennRuntime* host = brennRuntime::GetIOSBrennRuntime()) host->scriptException(line != nullptr ? line : "");
}

void CToObjectCScriptExceptionRepeated() {
    if (brennRuntime* host = brennRuntime::GetIOSBrennRuntime()) host->scriptExceptionRepeated();
}

void CToObjectCScriptEnded() {
    if (brennRuntime* host = brennRuntime::GetIOSBrennRuntime()) host->scriptEnded();
}

void CToObjectCStartScriptFailed() {
    if (brennRuntime* host = brennRuntime::GetIOSBrennRuntime()) host->startScriptFailed();
}

// --- Posts to the main thread -----------------------------------------------------

namespace {
// Runs fn on the main run loop without waiting; dropped while there is none.
void performOnMainThread(std::function<void()> fn) {
    // Posts even when already on the main thread, so a caller there also sees the effect only
    // after it returns to the loop. onMainThread further down runs at once in that case.
    if (auto main = oskit::RunLoop::main()) main->post(std::move(fn));
}
}  // namespace

void CToObjectCPostMainThread(int cmd, int param1, int param2) {
    // The closure runs after this function has returned, so it cannot refer to the arguments. It
    // shares a const object instead, which copies of the std::function can hold without copying
    // the contents.
    auto param = std::make_shared<const postCmdToMainThreadParam>(cmd, param1, param2);
    performOnMainThread([param] { CToObjectCIOS::postCmdToMainThread(*param); });
}

void CToObjectCSetScreenOrientation(int code) {
    // The general parameter has a flag, an integer, a float and a string slot; the orientation
    // code travels in the integer one.
    auto param = std::make_shared<const postCmdParam>(true, code, 0.0f, nullptr);
    performOnMainThread([param] { CToObjectCIOS::postCmdToSetScreenOrientation(*param); });
}

bool CToObjectCTurnedCanvas(int code, int& width, int& height) {
    const brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    // Answered on the calling thread. Without a host the result is false, and width and height
    // keep the values the caller gave them.
    return host != nullptr && host->turnedCanvas(code, width, height);
}

void CToObjectCAlert(const char* text) {
    auto param = std::make_shared<const postCmdStringParam>(text);
    performOnMainThread([param] { CToObjectCIOS::postCmdToAlert(*param); });
}

void CToObjectCCallMethod(int objId, bool isSync, const char* className, const char* methodName, const char* param) {
    auto call = std::make_shared<const postCmdToReflectionParam>(objId, className, methodName, param);
    // isSync appears in the log and does not change the route: the call is posted either way and
    // no result comes back from here. Of the parameter text only the size is logged, not the
    // content.
    LOGI("1 [%i] [%d] [%s] [%s] [%zu bytes]", objId, isSync ? 1 : 0, call->sClsName.c_str(), call->sMethodName.c_str(),
         call->sParamStr.size());
    performOnMainThread([call] { CToObjectCIOS::callMethod(*call); });
}

void CToObjectCCaptureScreen() {
    performOnMainThread([] { CToObjectCIOS::captureScreen(); });
}

// --- Web page overlay -------------------------------------------------------------

void CToObjectCShowWebView() {
    // Showing and hiding go to the same main-thread function; the flag tells them apart, true here
    // and false in CToObjectCHideWebView.
    auto param = std::make_shared<const postCmdParam>(true, 0, 0.0f, nullptr);
    performOnMainThread([param] { CToObjectCIOS::showWebview(*param); });
}

void CToObjectCHideWebView() {
    auto param = std::make_shared<const postCmdParam>(false, 0, 0.0f, nullptr);
    performOnMainThread([param] { CToObjectCIOS::showWebview(*param); });
}

void CToObjectCSetExternalLink(const char* url, int x, int y, int width, int height, bool showClose) {
    auto param = std::make_shared<const postCmdString4IntParam>(url, x, y, width, height, showClose);
    performOnMainThread([param] { CToObjectCIOS::showExternalWebview(*param); });
}

void CToObjectCCloseExternalLink() {
    performOnMainThread([] { CToObjectCIOS::closeWebview(); });
}

void CToObjectCCallWebviewJS(const char* functionName, const char* jsonParam, const char* callbackFunction) {
    auto param = std::make_shared<const postCmd3StringParam>(functionName, jsonParam, callbackFunction);
    performOnMainThread([param] { CToObjectCIOS::runtimeJSCallWebviewJS(*param); });
}

// --- Toasts --------------------------------------------------------------------------

void CToObjectCShowToast(const char* text) {
    // Copied first, since the caller's text may be gone by the time a posted toast is shown. Null
    // becomes an empty string, as a std::string cannot be built from a null pointer.
    const std::string copy = text != nullptr ? text : "";
    std::shared_ptr<oskit::RunLoop> main = oskit::RunLoop::main();
    // Another thread posts the toast; the main thread shows it before returning. With no main loop
    // it is shown on the calling thread, where performOnMainThread would drop it.
    if (main != nullptr && !main->isRunningOnThisThread()) {
        main->post([copy] { OmsaToast::showWithText(copy); });
        return;
    }
    OmsaToast::showWithText(copy);
}

// --- Music -------------------------------------------------------------------------

namespace {
// Main thread: the host's music player, or null.
JCMp3Player* mp3Player() {
    // The pointer is borrowed from the host. Callers fetch it inside the posted task, so they get
    // the player that exists when the task runs, not when the request was made.
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    return host != nullptr ? host->m_pMp3Player.get() : nullptr;
}
}  // namespace

void CToObjectCPlayMp3Audio(const char* path, int loops, float startTime) {
    // The end of this track is for the engine's music player that asks now.
    const uint64_t owner = omsa::JCAudioManager::GetInstance()->mp3PlayerSerial();
    auto param = std::make_shared<const postCmdParam>(false, loops, startTime, path);
    // The serial was read before posting and is captured by value. If it is 4 at the request and 5
    // once this task runs, the track still belongs to 4; reading it in here would credit the newer
    // player.
    performOnMainThread([param, owner] {
        if (JCMp3Player* player = mp3Player()) player->playMp3(param->sParam, param->iParam, param->fParam, owner);
    });
}

void CToObjectCSetMp3Volume(float volume) {
    // If there is no player when the task runs, the volume is dropped and not kept for one made
    // later. Stop, pause and resume behave the same way.
    performOnMainThread([volume] {
        if (JCMp3Player* player = mp3Player()) player->setVolume(volume);
    });
}

void CToObjectCStopMp3() {
    performOnMainThread([] {
        if (JCMp3Player* player = mp3Player()) player->stopMp3();
    });
}

void CToObjectCPauseMp3() {
    performOnMainThread([] {
        if (JCMp3Player* player = mp3Player()) player->pauseMp3();
    });
}

void CToObjectCResumeMp3() {
    performOnMainThread([] {
        if (JCMp3Player* player = mp3Player()) player->resumeMp3();
    });
}

// --- The native edit box -------------------------------------------------------------

void CToObjectCPostEditBox(int cmd, int param1, int param2, bool flag, const char* text) {
    // All edit box setters pass through here. cmd names the operation and decides which of the
    // other slots carry a value; the setters fill the rest with 0, false or null.
    auto param = std::make_shared<const postCmdToEditBoxParam>(cmd, param1, param2, flag, text);
    performOnMainThread([param] { CToObjectCIOS::postCmdToEditBox(*param); });
}

// The numbers 1 to 20 are a contract with CToObjectCIOS::postCmdToEditBox and must change on both
// sides together. Setting x to 40, for instance, travels as (1, 40, 0, false, null).
void CToObjectCSetEditBoxX(int x) { CToObjectCPostEditBox(1, x, 0, false, nullptr); }
void CToObjectCSetEditBoxY(int y) { CToObjectCPostEditBox(2, y, 0, false, nullptr); }
void CToObjectCSetEditBoxWidth(int width) { CToObjectCPostEditBox(3, width, 0, false, nullptr); }
void CToObjectCSetEditBoxHeight(int height) { CToObjectCPostEditBox(4, height, 0, false, nullptr); }
void CToObjectCSetEditBoxValue(const char* text) { CToObjectCPostEditBox(5, 0, 0, false, text); }
void CToObjectCSetEditBoxStyle(const char* style) { CToObjectCPostEditBox(6, 0, 0, false, style); }
void CToObjectCSetEditBoxVisible(bool visible) { CToObjectCPostEditBox(7, 0, 0, visible, nullptr); }
void CToObjectCSetEditBoxFocus() { CToObjectCPostEditBox(8, 0, 0, false, nullptr); }
void CToObjectCSetEditBoxBlur() { CToObjectCPostEditBox(9, 0, 0, false, nullptr); }
// The colour's bits travel in a signed int, so one with a high alpha is negative: 0xFF000000
// arrives as -16777216 with its bits unchanged.
void CToObjectCSetEditBoxColor(int argb) { CToObjectCPostEditBox(10, argb, 0, false, nullptr); }
void CToObjectCSetEditBoxFontSize(int size) { CToObjectCPostEditBox(11, size, 0, false, nullptr); }
void CToObjectCSetEditBoxFontPos(int x, int y) { CToObjectCPostEditBox(12, x, y, false, nullptr); }
// An overload with a command of its own: one argument sends 11, two send 13, so adding an argument
// at a call changes the operation and not just its values.
void CToObjectCSetEditBoxFontSize(int width, int height) { CToObjectCPostEditBox(13, width, height, false, nullptr); }
void CToObjectCSetEditBoxCursorPosition(int position) { CToObjectCPostEditBox(14, position, 0, false, nullptr); }
void CToObjectCSetEditBoxMaxLength(int length) { CToObjectCPostEditBox(15, length, 0, false, nullptr); }
void CToObjectCSetEditBoxPassword(bool secure) { CToObjectCPostEditBox(16, 0, 0, secure, nullptr); }
void CToObjectCSetEditBoxRegular(const char* pattern) { CToObjectCPostEditBox(17, 0, 0, false, pattern); }
void CToObjectCSetEditBoxNumberOnly(bool on) { CToObjectCPostEditBox(18, 0, 0, on, nullptr); }
void CToObjectCSetEditBoxMultiAble(bool on) { CToObjectCPostEditBox(19, 0, 0, on, nullptr); }
void CToObjectCSetEditBoxForbidEdit(bool on) { CToObjectCPostEditBox(20, 0, 0, on, nullptr); }

std::string CToObjectCGetEditBoxValue() {
    // The host's edit box lives from before the engine starts to after it has stopped;
    // the copy of its text is the one part of it other threads read.
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    // No host or no edit box gives an empty string, which a caller cannot tell from an empty box.
    // The setters are posted, so a value read right after a set may still be the old one.
    if (host == nullptr || !host->m_pEditBox) return std::string();
    return host->m_pEditBox->textCopy();
}

// --- Screen wake lock and device sensors -------------------------------------------

void CToObjectCSetScreenWakeLock(bool on) {
    // The wanted state travels in the flag slot, for the wake lock as for the sensors below; the
    // other slots are fillers.
    auto param = std::make_shared<const postCmdParam>(on, 0, 0.0f, nullptr);
    performOnMainThread([param] { CToObjectCIOS::setScreenWakeLock(*param); });
}

void CToObjectCSetSensorAble(bool on) {
    auto param = std::make_shared<const postCmdParam>(on, 0, 0.0f, nullptr);
    performOnMainThread([param] { CToObjectCIOS::setSensorAble(*param); });
}

// --- Local notifications ------------------------------------------------------------

namespace {
// The notification calls belong to the main thread, as the application's calls do: from
// another thread they are posted there, on it they run at once. Without a main loop (the
// bridge alone in a test) they run on the calling thread.
void onMainThread(std::function<void()> fn) {
    std::shared_ptr<oskit::RunLoop> main = oskit::RunLoop::main();
    // From another thread the notification changes some time after the call; on the main thread it
    // has been handled by the time the call returns.
    if (main != nullptr && !main->isRunningOnThisThread()) {
        main->post(std::move(fn));
        return;
    }
    // Reached on the main thread or without a main loop. The return above keeps a function that
    // was posted, and so moved from, from being called here.
    fn();
}
}  // namespace

void CToObjectCSetRepeatNotify(int id, long startTime, int repeatType, const char* tickerText, const char* titleText,
                               const char* desc) {
    // A repeating notification always carries a repeat type, even when that is 0; the one-time
    // version below carries none.
    auto param = std::make_shared<const postCmdToNotifyParam>(id, startTime, repeatType, tickerText, titleText, desc);
    onMainThread([param] { CToObjectCIOS::setNotify(*param); });
}

void CToObjectCSetOnceNotify(int id, long startTime, const char* tickerText, const char* titleText, const char* desc) {
    // nullopt marks a notification without repetition. A plain 0 would not do, since it could be a
    // repeat type the script passed. Both kinds share setNotify.
    auto param = std::make_shared<const postCmdToNotifyParam>(id, startTime, std::nullopt, tickerText, titleText, desc);
    onMainThread([param] { CToObjectCIOS::setNotify(*param); });
}

void CToObjectCDeleteOnceNotify(int id) {
    onMainThread([id] { CToObjectCIOS::deleteOnceNotify(id); });
}

void CToObjectCDeleteAllNotify() {
    onMainThread([] { CToObjectCIOS::deleteAllNotify(); });
}

// --- Script text ------------------------------------------------------------------

void reflectionCallback(const std::string& json) {
    // The json is inserted as script source, without quotes, so the script receives a value and
    // not a string: {"a":1} gives brenn.platCallBack({"a":1}). It therefore has to be a valid
    // script expression; an empty string makes a call with no argument.
    const std::string text = "brenn.platCallBack(" + json + ")";
    omsa::__JSRun::Run(text.c_str());
    LOGI("****reflectionCallback");
}

// --- Device queries ---------------------------------------------------------------

std::string CToObjectCGetGUID() { return omsa::deviceGuid(); }
// These queries post nothing: they run on the calling thread and return their value directly.
int64_t CToObjectCGetTotalMem() { return omsa::deviceTotalMem(); }
int64_t CToObjectCGetUsedMem() { return omsa::deviceUsedMem(); }
int64_t CToObjectCGetAvalidMem() { return omsa::deviceAvailableMem(); }
int64_t getAppUsedMem() { return omsa::appUsedMem(); }
int CToObjectCGetScreenInch() { return omsa::deviceScreenInch(); }
int CToObjectCGetScreenOrientation() { return omsa::deviceScreenOrientation(); }
int CToObjectCGetNetworkType() { return omsa::deviceNetworkType(); }

std::string CToObjectCGetDeviceInfo() {
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    // The screen's values come from the host; without one the description is built without them.
    if (host == nullptr) return omsa::deviceInfoJson();
    // 64 bytes are enough for both texts: two ints with "*" take at most 24 including the final
    // zero, and the largest float in "%f" takes 48.
    char resolution[64];
    char retina[64];
    const brennRuntime::Point res = host->resolution();
    // Fractions are cut off, not rounded: 1334.0 by 750.5 becomes "1334*750". The scale below
    // keeps six decimals, so 2 becomes "2.000000".
    std::snprintf(resolution, sizeof resolution, "%d*%d", static_cast<int>(res.x), static_cast<int>(res.y));
    std::snprintf(retina, sizeof retina, "%f", static_cast<double>(host->m_fRetinaValue));
    return omsa::deviceInfoJson(resolution, retina);
}

// Gives the whole device description as JSON, the same text as CToObjectCGetDeviceInfo, and not a
// bare model name.
std::string CToObjectCGetDeviceModel() { return CToObjectCGetDeviceInfo(); }

std::string CToObjectCGetAppVersion() { return brennConfig::GetInstance()->m_sAppVersion; }

std::string CToObjectCGetAppLocalVersion() { return brennConfig::GetInstance()->m_sAppLocalVersion; }

float CToObjectCGetDeviceSystemVersion() { return omsa::deviceSystemVersion(); }

// ---- System font ----

std::unique_ptr<char[]> CToObjectCGetFontBuffer(int64_t& size) {
    // The font is held here until the data has been taken from it. The caller owns the returned
    // array and needs size for its length, which the array itself does not carry.
    std::shared_ptr<oskit::Font> font = oskit::Font::createWithFontName("STHeitiSC-Medium");
    return CToObjectCIOS::fontDataForCGFont(font.get(), &size);
}

// --- The platform channel ----------------------------------------------------------

void CToObjectCPostMarket(int code, const char* json) {
    // Posts one platform command to the main thread. code selects the operation and json carries
    // its arguments; nothing is returned, so an outcome has to reach the script by another way.
    auto param = std::make_shared<const postCmdToMarketParam>(code, json);
    performOnMainThread([param] { CToObjectCIOS::postCmdToMarket(*param); });
}

// Codes 1 to 23 are a contract with CToObjectCIOS::postCmdToMarket: renumbering one here would
// start a different operation there.
void CToObjectCMarketInit(const char* json) { CToObjectCPostMarket(1, json); }
void CToObjectCMarketLogin(const char* json) { CToObjectCPostMarket(2, json); }
void CToObjectCMarketSwitchUser(const char* json) { CToObjectCPostMarket(3, json); }
void CToObjectCMarketLogout(const char* json) { CToObjectCPostMarket(4, json); }
void CToObjectCMarketCZ(const char* json) { CToObjectCPostMarket(5, json); }
void CToObjectCMarketEnterPlatform(const char* json) { CToObjectCPostMarket(6, json); }
void CToObjectCMarketLeavePlatform(const char* json) { CToObjectCPostMarket(7, json); }
void CToObjectCMarketOnGameEvent(const char* json) { CToObjectCPostMarket(8, json); }
void CToObjectCMarketEnterBBS(const char* json) { CToObjectCPostMarket(9, json); }
void CToObjectCMarketEnterFeedback(const char* json) { CToObjectCPostMarket(10, json); }
void CToObjectCMarketOnPause(const char* json) { CToObjectCPostMarket(11, json); }
bool CToObjectCMarketOnExit(const char* json) {
    CToObjectCPostMarket(12, json);
    // The answer is fixed and given before the posted command has run, so it says nothing about
    // what the platform did with it.
    return true;
}
void CToObjectCMarketSetCZInfo(const char* json) { CToObjectCPostMarket(13, json); }
void CToObjectCMarketEnterAccountMgr(const char* json) { CToObjectCPostMarket(14, json); }
void CToObjectCMarketBuyProps(const char* json) { CToObjectCPostMarket(15, json); }
void CToObjectCMarketEnterShareAndFeed(const char* json) { CToObjectCPostMarket(16, json); }
void CToObjectCMarketEnterInvite(const char* json) { CToObjectCPostMarket(17, json); }
void CToObjectCMarketAuthorize(const char* json) { CToObjectCPostMarket(18, json); }
void CToObjectCMarketRefreshToken(const char* json) { CToObjectCPostMarket(19, json); }
void CToObjectCMarketGetGameFriends(const char* json) { CToObjectCPostMarket(20, json); }
void CToObjectCMarketSendToDesktop(const char* json) { CToObjectCPostMarket(21, json); }
void CToObjectCMarketSendMessageToPlatform(const char* json) { CToObjectCPostMarket(22, json); }
void CToObjectCMarketOpenTopicCircle(const char* json) { CToObjectCPostMarket(23, json); }

namespace {
// The host's platform object; null without a host or one.
OmsaPlatformInterface* platformObject() {
    // Borrowed from the host, not owned. The queries below use it directly on their calling
    // thread, while the commands above go through the main loop.
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    return host != nullptr ? host->m_pMarket.get() : nullptr;
}
}  // namespace

std::string CToObjectCGetMarketName() {
    OmsaPlatformInterface* market = platformObject();
    // Without a platform object the name is empty, and the numeric queries below give 0, which a
    // caller cannot tell from a real answer of 0.
    return market != nullptr ? market->getMarketName() : std::string();
}

int CToObjectCGetLoginType() {
    OmsaPlatformInterface* market = platformObject();
    return market != nullptr ? market->getLoginType() : 0;
}

int CToObjectCGetEnterPlatformType() {
    OmsaPlatformInterface* market = platformObject();
    return market != nullptr ? market->getEnterPlatformType() : 0;
}

int CToObjectCMarketCanSendToDesktop(const char* json) {
    OmsaPlatformInterface* market = platformObject();
    // A null json is passed on as empty text.
    return market != nullptr ? market->OP_canSendToDesktop(json != nullptr ? json : "") : 0;
}

std::string appStoreReviewUrl(const std::string& appId) {
    // The id goes into the query as one value: every byte but the unreserved ones is
    // percent-encoded, so no "&" or "#" of the script's text can add to the query.
    std::string id;
    // The bytes are taken as unsigned because isalnum is undefined for negative values other than
    // EOF, and "%02X" would print a negative one as eight digits. An id of "12 3&x" becomes
    // "12%203%26x"; a two-byte UTF-8 letter such as C3 A9 becomes "%C3%A9".
    for (unsigned char c : appId) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            id += static_cast<char>(c);
        } else {
            // Room for "%", two hex digits and the final zero.
            char esc[4];
            std::snprintf(esc, sizeof esc, "%%%02X", c);
            id += esc;
        }
    }
    return "http://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=" + id +
           "&pageNumber=0&sortOrdering=2&type=Purple+Software&mt=8";
}

void CToObjectCOpenAppStoreUrl(const char* appId) {
    // The address is built before posting and owned by the closure, so appId need not outlive this
    // call. A null id leaves the query's id value empty.
    performOnMainThread([url = appStoreReviewUrl(appId != nullptr ? appId : "")] {
        oskit::Application::shared().openURL(url);
    });
}

// --- The floating assistant button ------------------------------------------------

void CToObjectCShowAssistantTouch(bool show) {
    performOnMainThread([show] {
        brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
        // The button takes the opposite sense: show true becomes setHidden(false). Host and button
        // are looked up when the task runs, and the request is dropped if either is gone by then.
        if (host != nullptr && host->m_pAssistantTouch) host->m_pAssistantTouch->setHidden(!show);
    });
}
