#pragma once
// What the script runtime asks of the platform it runs on: the script thread's run loop,
// the reports of script failures, the screen's overlays (alerts, web page, edit box,
// assistant button), music, local notifications, the platform object, the application's versions and
// the host's screen.
// The host installs its bridge at start, as it installs the log sink; until one is
// installed (a process without a host, such as a test of the runtime alone) each call
// is answered as without a host: nothing is done, and queries answer "" or 0 (the
// device information: without a screen). The device's own queries, which need no host,
// are in JCDeviceQueries.h.
//
// Threads: queries answer on the calling thread; the host posts what touches its
// objects to the main thread and never waits for it.
#include <cstdint>
#include <functional>
#include <string>

namespace omsa {

class JCPlatformBridge {
public:
    virtual ~JCPlatformBridge() = default;

    // --- The script thread's run loop ---------------------------------------------
    // On the script thread as it starts, before any script runs: the host records the
    // thread's run loop, so that closures posted while the start scripts run wait in it.
    virtual void initScriptLoop() {}
    // On the script thread: runs the host's frame loop (a tick each 0.016 s) until
    // stopScriptLoop ends it.
    virtual void runScriptLoop() {}
    // Any thread: the script loop ends at its next tick.
    virtual void stopScriptLoop() {}
    // Any thread: queues the closure on the script thread's loop; dropped while there is
    // none or once it has stopped.
    virtual void postToScriptLoop(std::function<void()> fn) { (void)fn; }

    // --- Script failures -----------------------------------------------------------
    // An uncaught script exception, as its line ("FILE:LINE: TEXT"): the host logs and
    // counts it.
    virtual void scriptException(const char* line) { (void)line; }
    // The same exception as one reported before: counted, not logged again.
    virtual void scriptExceptionRepeated() {}
    // A script that did not return at a stop was ended.
    virtual void scriptEnded() {}
    // A start script (runtimeInit.js or apploader.js) threw or did not parse.
    virtual void startScriptFailed() {}

    // --- Posts to the main thread ----------------------------------------------------
    // The engine's main-thread commands (4459 reload, 4461 back).
    virtual void postMainThread(int cmd, int param1, int param2) { (void)cmd, (void)param1, (void)param2; }
    // The script's orientation request (codes 0 to 10).
    virtual void setScreenOrientation(int code) { (void)code; }
    // On the script thread, before the request is posted: the canvas in pixels that the
    // request gives on a host's screen that does not turn (the largest of an allowed
    // shape that the screen shows whole); false when the canvas turns with the screen.
    virtual bool turnedCanvas(int code, int& width, int& height) {
        (void)code, (void)width, (void)height;
        return false;
    }
    virtual void alert(const char* text) { (void)text; }
    // A reflective call of a platform class's method; the sync flag is only logged.
    virtual void callMethod(int objId, bool isSync, const char* className, const char* methodName, const char* param) {
        (void)objId, (void)isSync, (void)className, (void)methodName, (void)param;
    }
    // A capture of the GL view, handed to the script's capture callback.
    virtual void captureScreen() {}
    virtual void setScreenWakeLock(bool on) { (void)on; }
    // The motion sensor on or off.
    virtual void setSensorAble(bool on) { (void)on; }
    virtual void showAssistantTouch(bool show) { (void)show; }

    // --- The web page overlay ----------------------------------------------------------
    virtual void showWebView() {}
    virtual void hideWebView() {}
    // Opens the URL at the rectangle in script pixels (0 width or height: the screen's).
    virtual void setExternalLink(const char* url, int x, int y, int width, int height, bool showClose) {
        (void)url, (void)x, (void)y, (void)width, (void)height, (void)showClose;
    }
    virtual void closeExternalLink() {}
    virtual void callWebviewJS(const char* functionName, const char* jsonParam, const char* callbackFunction) {
        (void)functionName, (void)jsonParam, (void)callbackFunction;
    }

    // --- The native edit box -------------------------------------------------------------
    // The operations, by their codes; sizes and positions are script pixels.
    enum class EditBoxOp : int {
        X = 1,
        Y = 2,
        Width = 3,
        Height = 4,
        Value = 5,    // text
        Style = 6,    // text
        Visible = 7,  // flag
        Focus = 8,
        Blur = 9,
        Color = 10,  // ARGB
        FontSize = 11,
        Position = 12,  // x, y
        Size = 13,      // width, height
        CursorPosition = 14,
        MaxLength = 15,
        Password = 16,    // flag
        Regular = 17,     // text
        NumberOnly = 18,  // flag
        MultiLine = 19,   // flag
        ForbidEdit = 20,  // flag
    };
    virtual void editBox(EditBoxOp op, int param1, int param2, bool flag, const char* text) {
        (void)op, (void)param1, (void)param2, (void)flag, (void)text;
    }
    // The edit box's text as the main thread last left it.
    virtual std::string editBoxValue() { return std::string(); }

    // --- Music (the engine's music player, on the script thread) ---------------------
    // Plays the file from startTime seconds, loops extra passes (negative: until stopped).
    virtual void playMp3(const char* path, int loops, float startTime) { (void)path, (void)loops, (void)startTime; }
    virtual void setMp3Volume(float volume) { (void)volume; }
    virtual void stopMp3() {}
    virtual void pauseMp3() {}
    virtual void resumeMp3() {}

    // --- Local notifications ------------------------------------------------------------
    // Repeats every year, month, day, hour, minute or second for repeatType 0 to 5.
    virtual void setRepeatNotify(int id, long startTime, int repeatType, const char* tickerText, const char* titleText,
                                 const char* desc) {
        (void)id, (void)startTime, (void)repeatType, (void)tickerText, (void)titleText, (void)desc;
    }
    virtual void setOnceNotify(int id, long startTime, const char* tickerText, const char* titleText,
                               const char* desc) {
        (void)id, (void)startTime, (void)tickerText, (void)titleText, (void)desc;
    }
    virtual void deleteOnceNotify(int id) { (void)id; }
    virtual void deleteAllNotify() {}

    // --- The platform object ----------------------------------------------------------
    // Operation code (1 to 23) of the script's market object with its JSON text.
    virtual void postMarket(int code, const char* json) { (void)code, (void)json; }
    virtual std::string marketName() { return std::string(); }
    virtual int loginType() { return 0; }
    virtual int enterPlatformType() { return 0; }
    virtual int marketCanSendToDesktop(const char* json) {
        (void)json;
        return 0;
    }
    // The store's review page of the application with that id.
    virtual void openAppStoreUrl(const char* appId) { (void)appId; }

    // --- The application and its screen ----------------------------------------------
    // The device information as a JSON text (JCDeviceQueries.h), with the host's
    // screen: its resolution and scale.
    virtual std::string deviceInfo();
    // The application's version and local version, as the host read them at start.
    virtual std::string appVersion() { return std::string(); }
    virtual std::string appLocalVersion() { return std::string(); }
};

// Installs the bridge (null: none) and returns the one it replaces. The bridge must
// outlive its use: a host's bridge holds no state and stays installed after it.
JCPlatformBridge* setPlatformBridge(JCPlatformBridge* bridge);
// The installed bridge, or the one that answers as without a host.
JCPlatformBridge& platformBridge();

}  // namespace omsa
