/*
 * Gives the script runtime one object to send its platform requests to. Apart from the accessor
 * shared(), the methods override omsa::JCPlatformBridge, so the runtime can work through that
 * interface alone. Requests go out as plain numbers, flags and C strings; answers come back as
 * return values, and a canvas size through references.
 */
#pragma once
// The platform's side of the script runtime's bridge: each call goes to the C bridge's
// function of the same purpose (CToObjectC.h), which finds the host itself. It holds no
// state: the host installs the one instance at start and leaves it installed.
#include <functional>
#include <string>

#include "brenn/JCPlatformBridge.h"

class CToObjectCBridge final : public omsa::JCPlatformBridge {
public:
    static CToObjectCBridge& shared();

    void initScriptLoop() override;
    void runScriptLoop() override;
    void stopScriptLoop() override;
    // The callable is taken by value, so it can outlive the caller's scope; whatever it captures
    // by reference must still exist when it runs.
    void postToScriptLoop(std::function<void()> fn) override;

    void scriptException(const char* line) override;
    void scriptExceptionRepeated() override;
    void scriptEnded() override;
    void startScriptFailed() override;

    void postMainThread(int cmd, int param1, int param2) override;
    void setScreenOrientation(int code) override;
    bool turnedCanvas(int code, int& width, int& height) override;
    void alert(const char* text) override;
    // isSync has no slot in postCmdToReflectionParam, whose bSync is fixed at false.
    void callMethod(int objId, bool isSync, const char* className, const char* methodName, const char* param) override;
    void captureScreen() override;
    void setScreenWakeLock(bool on) override;
    void setSensorAble(bool on) override;
    void showAssistantTouch(bool show) override;

    void showWebView() override;
    void hideWebView() override;
    void setExternalLink(const char* url, int x, int y, int width, int height, bool showClose) override;
    void closeExternalLink() override;
    void callWebviewJS(const char* functionName, const char* jsonParam, const char* callbackFunction) override;

    // param1, param2, flag and text are shared slots, and the operation decides which of them
    // count: a position uses both numbers, a maximum length only param1.
    void editBox(EditBoxOp op, int param1, int param2, bool flag, const char* text) override;
    std::string editBoxValue() override;

    void playMp3(const char* path, int loops, float startTime) override;
    void setMp3Volume(float volume) override;
    void stopMp3() override;
    void pauseMp3() override;
    void resumeMp3() override;

    void setRepeatNotify(int id, long startTime, int repeatType, const char* tickerText, const char* titleText,
                         const char* desc) override;
    // With no repeat type, this matches the nullopt case of postCmdToNotifyParam.
    void setOnceNotify(int id, long startTime, const char* tickerText, const char* titleText,
                       const char* desc) override;
    void deleteOnceNotify(int id) override;
    void deleteAllNotify() override;

    void postMarket(int code, const char* json) override;
    std::string marketName() override;
    int loginType() override;
    int enterPlatformType() override;
    int marketCanSendToDesktop(const char* json) override;
    void openAppStoreUrl(const char* appId) override;

    std::string deviceInfo() override;
    std::string appVersion() override;
    std::string appLocalVersion() override;
};
