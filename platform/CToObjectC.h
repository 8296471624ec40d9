#pragma once
// The C bridge from the engine's portable code to the platform. Queries answer on the
// calling thread; everything that touches the platform's objects is posted to the main
// thread and never waited for; answers for the script come back as closures posted to
// the script thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/util/Log.h"

// Error, warning and information sinks: format printf-style (the format is UTF-8) and
// write one line to the system log (standard error). No level mark and no filtering:
// callers test the debug level first.
void CToObjectCLogE(const char* format, ...) __attribute__((format(printf, 1, 2)));
void CToObjectCLogW(const char* format, ...) __attribute__((format(printf, 1, 2)));
void CToObjectCLogI(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The platform's log sink, installed by the host at start: writes the line with the
// sink of its level and, when asked, shows it in an alert.
void CToObjectCLogSink(omsa::LogLevel level, std::string_view text, bool alert);

// --- The script thread's run loop -------------------------------------------------

// On the script thread as it starts, before any script runs: records the thread's run
// loop in the host, so closures posted while the start scripts run wait in it instead
// of being lost.
void CToObjectCInitJSLoop();
// On the script thread: clears the host's stop flag, puts the 0.016 s frame timer on the
// thread's run loop and runs that loop until the stop flag ends it.
void CToObjectCRunJSLoop();
// Any thread: raises the host's stop flag; the script loop ends at its next tick, which
// comes at once, behind what is already queued on it.
void CToObjectCRunStopJSLoop();
// Any thread: queues the closure on the script thread's run loop as a zero-delay
// one-shot timer. Dropped while no script loop is recorded or once it has stopped, and
// skipped when it comes due after the stop flag was raised.
void CToObjectCPostFunc(std::function<void()> fn);

// Script thread: evaluates the text in the script context; an exception is reported
// as every script exception is. The task that the host's runJS posts.
void CToObjectCRunJS(const char* text);
// Any thread: an uncaught script exception, as the line that names it ("FILE:LINE:
// TEXT"). While a host exists the host logs the line, whatever the debug level, and
// counts the exception; without one nothing happens.
void CToObjectCScriptException(const char* line);
// Any thread: an uncaught script exception the same as one reported before, which is
// counted and not logged again.
void CToObjectCScriptExceptionRepeated();
// Script thread: a script that did not return at a stop was ended (after its log line).
// While a host exists the host counts it; without one nothing happens.
void CToObjectCScriptEnded();
// Script thread: a start script (runtimeInit.js or apploader.js) threw or did not
// parse; its exception was reported before. The host tells the program that plays the
// bundle on the main thread; without a host nothing happens.
void CToObjectCStartScriptFailed();

// --- Posts to the main thread -----------------------------------------------------

// The engine's main-thread commands (4459 reload, 4461 back), posted without waiting.
void CToObjectCPostMainThread(int cmd, int param1, int param2);
// Posts the script's orientation request (codes 0 to 10) to the host; returns at once.
void CToObjectCSetScreenOrientation(int code);
// On the calling thread: the canvas the request gives on the host's screen, which does
// not turn (brennRuntime::turnedCanvas); false without a host or its GL view.
bool CToObjectCTurnedCanvas(int code, int& width, int& height);
// Copies the text and posts it to the host's alert queue; returns at once.
void CToObjectCAlert(const char* text);
// A reflective call (see Reflection.h): logs it and posts it to the host's reflection on
// the main thread. The sync flag is only logged; the call never waits. The argument
// text may carry login or payment data and is logged by its length only. Null texts
// count as empty.
void CToObjectCCallMethod(int objId, bool isSync, const char* className, const char* methodName, const char* param);
// Posts a capture of the GL view to the main thread; its RGBA pixels (rows from the top,
// width x height x 4 bytes, alpha premultiplied) go to the script's capture callback
// (JSInput). Nothing is captured while the host has no GL view.
void CToObjectCCaptureScreen();

// --- Web page overlay, posted to the main thread -----------------------------------

// Shows or hides the host's web view; hiding keeps its page.
void CToObjectCShowWebView();
void CToObjectCHideWebView();
// Opens the URL in the host's web view at the rectangle, in script pixels (a width or
// height of 0 takes the screen's), with the close button when showClose is set.
void CToObjectCSetExternalLink(const char* url, int x, int y, int width, int height, bool showClose);
// Hides the host's web view and drops its page.
void CToObjectCCloseExternalLink();
// A call of the page's function with the JSON text and the callback name; while the web
// view is hidden it goes out as the notification "brennCallOmsaBroswerJS".
void CToObjectCCallWebviewJS(const char* functionName, const char* jsonParam, const char* callbackFunction);

// --- Toasts --------------------------------------------------------------------------

// A toast of the text over the GL view for 2 seconds. Toasts belong to the main thread:
// called there it shows at once; called on another thread it is posted there.
void CToObjectCShowToast(const char* text);

// --- Music -------------------------------------------------------------------------

// Script thread (the engine's music player calls them): each copies its arguments and
// posts the call to the host's music player on the main thread, without waiting;
// nothing happens while the host has none.
// Plays the file from startTime seconds, loops extra passes (negative: until stopped),
// stopping the track that plays. The end of the track comes back to the audio manager's
// music player that asked for it, on the script thread, while that player still exists.
void CToObjectCPlayMp3Audio(const char* path, int loops, float startTime);
void CToObjectCSetMp3Volume(float volume);
void CToObjectCStopMp3();
void CToObjectCPauseMp3();
void CToObjectCResumeMp3();
// --- The native edit box, posted to the main thread ---------------------------------
// Each builds a parameter object (the text copied; null counts as empty) and posts
// edit-box operation cmd to the main thread without waiting, where it is applied to the
// host's native edit box (nothing without one). Sizes and positions are script pixels.

void CToObjectCPostEditBox(int cmd, int param1, int param2, bool flag, const char* text);
void CToObjectCSetEditBoxX(int x);                          // 1
void CToObjectCSetEditBoxY(int y);                          // 2
void CToObjectCSetEditBoxWidth(int width);                  // 3
void CToObjectCSetEditBoxHeight(int height);                // 4
void CToObjectCSetEditBoxValue(const char* text);           // 5
void CToObjectCSetEditBoxStyle(const char* style);          // 6
void CToObjectCSetEditBoxVisible(bool visible);             // 7
void CToObjectCSetEditBoxFocus();                           // 8
void CToObjectCSetEditBoxBlur();                            // 9
void CToObjectCSetEditBoxColor(int argb);                   // 10
void CToObjectCSetEditBoxFontSize(int size);                // 11
void CToObjectCSetEditBoxFontPos(int x, int y);             // 12
void CToObjectCSetEditBoxFontSize(int width, int height);   // 13: the box's size
void CToObjectCSetEditBoxCursorPosition(int position);      // 14
void CToObjectCSetEditBoxMaxLength(int length);             // 15
void CToObjectCSetEditBoxPassword(bool secure);             // 16
void CToObjectCSetEditBoxRegular(const char* pattern);      // 17
void CToObjectCSetEditBoxNumberOnly(bool on);               // 18
void CToObjectCSetEditBoxMultiAble(bool on);                // 19
void CToObjectCSetEditBoxForbidEdit(bool on);               // 20
// Any thread: the native edit box's text as UTF-8, as the main thread last left it;
// empty without an edit box.
std::string CToObjectCGetEditBoxValue();

// --- Screen wake lock and device sensors -------------------------------------------

// Posts the flag to the main thread, where the shared application's idle timer is
// disabled while it is set (the screen stays on).
void CToObjectCSetScreenWakeLock(bool on);
// Posts the flag to the main thread, where it turns the motion sensor on or off; while
// on, the sensor hands one device-motion and one device-orientation record a sixtieth
// of a second to the script runtime.
void CToObjectCSetSensorAble(bool on);

// --- Local notifications ------------------------------------------------------------

// Any thread: each copies its texts and does its work on the main thread (posted there
// without waiting from another thread, at once on it; on the calling thread while there
// is no main loop). Each does nothing while config.ini's "notification" is off.
// Notifications go to the application's notification store (oskit/LocalNotification.h),
// where they live across runs, and each effect is written to the event log:
// "notification" {action "schedule", id, fireAfter, repeat, body, badge, userInfo},
// {action "cancel", id} when one was cancelled, {action "cancel-all"} and "badge" {value}.
//
// Schedules a notification startTime milliseconds from now (whole seconds: the
// remainder is dropped) that repeats every year, month, day, hour, minute or second for
// repeatType 0 to 5 and not at all for any other value. It shows desc, sets the badge to
// 1 and carries the user info {"key": id as decimal text, "ticker": tickerText,
// "title": titleText}, without the texts that are null. A notification scheduled before
// under the same id is cancelled first.
void CToObjectCSetRepeatNotify(int id, long startTime, int repeatType, const char* tickerText, const char* titleText,
                               const char* desc);
// The same without repeating.
void CToObjectCSetOnceNotify(int id, long startTime, const char* tickerText, const char* titleText, const char* desc);
// Cancels the first scheduled notification whose user info "key" is id.
void CToObjectCDeleteOnceNotify(int id);
// Allows the badge only, cancels every scheduled notification and sets the badge to 0.
void CToObjectCDeleteAllNotify();

// --- Script text ------------------------------------------------------------------

// Script thread: evaluates "brenn.platCallBack(" + json + ")", the answer of a
// reflective call.
void reflectionCallback(const std::string& json);

// --- Device queries, on the calling thread ----------------------------------------

std::string CToObjectCGetGUID();
// Physical memory in KB.
int64_t CToObjectCGetTotalMem();
// The process's resident size in KB; INT64_MAX when it cannot be read.
int64_t CToObjectCGetUsedMem();
// Free memory in KB; INT64_MAX when it cannot be read.
int64_t CToObjectCGetAvalidMem();
int64_t getAppUsedMem();
int CToObjectCGetScreenInch();
int CToObjectCGetScreenOrientation();
// 1 Wi-Fi, 4 another connection, 0 none.
int CToObjectCGetNetworkType();
// The device information as a JSON text.
std::string CToObjectCGetDeviceInfo();
std::string CToObjectCGetDeviceModel();
std::string CToObjectCGetAppVersion();
std::string CToObjectCGetAppLocalVersion();
float CToObjectCGetDeviceSystemVersion();

// --- System font ------------------------------------------------------------------

// Any thread: the system font "STHeitiSC-Medium" rebuilt as a font file in memory; size
// receives its length. Null, size untouched, when there is no such font.
std::unique_ptr<char[]> CToObjectCGetFontBuffer(int64_t& size);

// --- The platform channel ----------------------------------------------------------
// Each operation of the script's market object goes to the platform object on the main
// thread (ObjectCOperateMarket), in the order posted; the call returns at once. The
// JSON text is copied. Null texts count as empty.

// Posts operation code (1 to 23) with the text.
void CToObjectCPostMarket(int code, const char* json);
void CToObjectCMarketInit(const char* json);                   // 1  OP_Init:
void CToObjectCMarketLogin(const char* json);                  // 2  OP_Login:
void CToObjectCMarketSwitchUser(const char* json);             // 3  OP_SwitchUser:
void CToObjectCMarketLogout(const char* json);                 // 4  OP_Logout:
void CToObjectCMarketCZ(const char* json);                     // 5  OP_CZ:
void CToObjectCMarketEnterPlatform(const char* json);          // 6  OP_EnterPlatform:
void CToObjectCMarketLeavePlatform(const char* json);          // 7  OP_LeavePlatform:
void CToObjectCMarketOnGameEvent(const char* json);            // 8  OP_onGameEvent:
void CToObjectCMarketEnterBBS(const char* json);               // 9  OP_enterBBS:
void CToObjectCMarketEnterFeedback(const char* json);          // 10 OP_enterFeedback:
void CToObjectCMarketOnPause(const char* json);                // 11 OP_onPause:
bool CToObjectCMarketOnExit(const char* json);                 // 12 OP_onExit: (true once posted)
void CToObjectCMarketSetCZInfo(const char* json);              // 13 OP_setCZInfo:
void CToObjectCMarketEnterAccountMgr(const char* json);        // 14 OP_enterAccountMgr:
void CToObjectCMarketBuyProps(const char* json);               // 15 OP_gmProps:
void CToObjectCMarketEnterShareAndFeed(const char* json);      // 16 OP_enterShareAndFeed:
void CToObjectCMarketEnterInvite(const char* json);            // 17 OP_enterInvite:
void CToObjectCMarketAuthorize(const char* json);              // 18 OP_authorize:
void CToObjectCMarketRefreshToken(const char* json);           // 19 OP_RefreshToken:
void CToObjectCMarketGetGameFriends(const char* json);         // 20 OP_getGameFriends:
void CToObjectCMarketSendToDesktop(const char* json);          // 21 OP_sendToDesktop:
void CToObjectCMarketSendMessageToPlatform(const char* json);  // 22 OP_sendMessageToPlatform:
void CToObjectCMarketOpenTopicCircle(const char* json);        // 23 OP_openTopicCircle:

// Synchronous queries of the platform object, on the calling thread (the script
// thread): "" or 0 while the host has no platform object.
std::string CToObjectCGetMarketName();
int CToObjectCGetLoginType();
int CToObjectCGetEnterPlatformType();
int CToObjectCMarketCanSendToDesktop(const char* json);

// Any thread: opens the store's review page of the application with that id, on the
// main thread (the shared application's openURL). The id is percent-encoded into the
// page's query, so that it stays one value.
void CToObjectCOpenAppStoreUrl(const char* appId);
// The review page's URL for the id.
std::string appStoreReviewUrl(const std::string& appId);

// --- The floating assistant button ------------------------------------------------

// Any thread: shows (true) or hides (false) the host's assistant button; the change is
// posted to the main thread and not waited for.
void CToObjectCShowAssistantTouch(bool show);
