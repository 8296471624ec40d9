/*
 * Turns calls on one shared bridge object into calls of the C functions in CToObjectC.h. The
 * methods keep nothing between calls and add no checks, so threading, null handling and copying
 * are those of the C function behind each one. Arguments pass unchanged except for the closure,
 * which is moved, and the edit-box operation, which becomes its number. The script loop has an
 * order: initScriptLoop, then runScriptLoop, with stopScriptLoop ending it.
 */
#include "platform/CToObjectCBridge.h"

#include <utility>

#include "platform/CToObjectC.h"

// The instance is built on the first call; C++ makes that initialization happen once even when
// threads race for it.
CToObjectCBridge& CToObjectCBridge::shared() {
    static CToObjectCBridge s_kBridge;
    return s_kBridge;
}

void CToObjectCBridge::initScriptLoop() { CToObjectCInitJSLoop(); }
// Blocks the script thread until the loop ends. The stop flag is cleared on entry, so a stop
// raised before this call does not end the loop.
void CToObjectCBridge::runScriptLoop() { CToObjectCRunJSLoop(); }
void CToObjectCBridge::stopScriptLoop() { CToObjectCRunStopJSLoop(); }
void CToObjectCBridge::postToScriptLoop(std::function<void()> fn) { CToObjectCPostFunc(std::move(fn)); }

void CToObjectCBridge::scriptException(const char* line) { CToObjectCScriptException(line); }
// Call this instead of scriptException for a repeat, not after it: each of the two counts the
// exception once.
void CToObjectCBridge::scriptExceptionRepeated() { CToObjectCScriptExceptionRepeated(); }
void CToObjectCBridge::scriptEnded() { CToObjectCScriptEnded(); }
void CToObjectCBridge::startScriptFailed() { CToObjectCStartScriptFailed(); }

void CToObjectCBridge::postMainThread(int cmd, int param1, int param2) {
    CToObjectCPostMainThread(cmd, param1, param2);
}
void CToObjectCBridge::setScreenOrientation(int code) { CToObjectCSetScreenOrientation(code); }
bool CToObjectCBridge::turnedCanvas(int code, int& width, int& height) {
    return CToObjectCTurnedCanvas(code, width, height);
}
void CToObjectCBridge::alert(const char* text) { CToObjectCAlert(text); }
void CToObjectCBridge::callMethod(int objId, bool isSync, const char* className, const char* methodName,
                                  const char* param) {
    CToObjectCCallMethod(objId, isSync, className, methodName, param);
}
void CToObjectCBridge::captureScreen() { CToObjectCCaptureScreen(); }
void CToObjectCBridge::setScreenWakeLock(bool on) { CToObjectCSetScreenWakeLock(on); }
void CToObjectCBridge::setSensorAble(bool on) { CToObjectCSetSensorAble(on); }
void CToObjectCBridge::showAssistantTouch(bool show) { CToObjectCShowAssistantTouch(show); }

void CToObjectCBridge::showWebView() { CToObjectCShowWebView(); }
void CToObjectCBridge::hideWebView() { CToObjectCHideWebView(); }
void CToObjectCBridge::setExternalLink(const char* url, int x, int y, int width, int height, bool showClose) {
    CToObjectCSetExternalLink(url, x, y, width, height, showClose);
}
void CToObjectCBridge::closeExternalLink() { CToObjectCCloseExternalLink(); }
void CToObjectCBridge::callWebviewJS(const char* functionName, const char* jsonParam, const char* callbackFunction) {
    CToObjectCCallWebviewJS(functionName, jsonParam, callbackFunction);
}

// The enumerator's value is the command number, so EditBoxOp must stay in step with the numbering
// 1 to 20 in CToObjectC.h.
void CToObjectCBridge::editBox(EditBoxOp op, int param1, int param2, bool flag, const char* text) {
    CToObjectCPostEditBox(static_cast<int>(op), param1, param2, flag, text);
}
// Operations are posted, so a read straight after editBox may still return the earlier text.
std::string CToObjectCBridge::editBoxValue() { return CToObjectCGetEditBoxValue(); }

// loops counts extra passes: 0 plays the file once, 2 plays it three times.
void CToObjectCBridge::playMp3(const char* path, int loops, float startTime) {
    CToObjectCPlayMp3Audio(path, loops, startTime);
}
void CToObjectCBridge::setMp3Volume(float volume) { CToObjectCSetMp3Volume(volume); }
void CToObjectCBridge::stopMp3() { CToObjectCStopMp3(); }
void CToObjectCBridge::pauseMp3() { CToObjectCPauseMp3(); }
void CToObjectCBridge::resumeMp3() { CToObjectCResumeMp3(); }

// For example, startTime 90500 with repeatType 3 fires after 90 seconds and then hourly.
void CToObjectCBridge::setRepeatNotify(int id, long startTime, int repeatType, const char* tickerText,
                                       const char* titleText, const char* desc) {
    CToObjectCSetRepeatNotify(id, startTime, repeatType, tickerText, titleText, desc);
}
void CToObjectCBridge::setOnceNotify(int id, long startTime, const char* tickerText, const char* titleText,
                                     const char* desc) {
    CToObjectCSetOnceNotify(id, startTime, tickerText, titleText, desc);
}
// Matches by id alone, so it cancels a repeating notification too.
void CToObjectCBridge::deleteOnceNotify(int id) { CToObjectCDeleteOnceNotify(id); }
void CToObjectCBridge::deleteAllNotify() { CToObjectCDeleteAllNotify(); }

// Code 12 returns nothing here, unlike CToObjectCMarketOnExit.
void CToObjectCBridge::postMarket(int code, const char* json) { CToObjectCPostMarket(code, json); }
// This and the three queries below answer immediately, possibly before operations already posted
// by postMarket have run.
std::string CToObjectCBridge::marketName() { return CToObjectCGetMarketName(); }
int CToObjectCBridge::loginType() { return CToObjectCGetLoginType(); }
int CToObjectCBridge::enterPlatformType() { return CToObjectCGetEnterPlatformType(); }
int CToObjectCBridge::marketCanSendToDesktop(const char* json) { return CToObjectCMarketCanSendToDesktop(json); }
void CToObjectCBridge::openAppStoreUrl(const char* appId) { CToObjectCOpenAppStoreUrl(appId); }

std::string CToObjectCBridge::deviceInfo() { return CToObjectCGetDeviceInfo(); }
std::string CToObjectCBridge::appVersion() { return CToObjectCGetAppVersion(); }
std::string CToObjectCBridge::appLocalVersion() { return CToObjectCGetAppLocalVersion(); }
