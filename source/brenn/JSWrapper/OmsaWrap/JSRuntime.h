#pragma once
// The native half of the script's global object "brenn": the script's channel to the
// engine. Through it the script registers its frame, draw, resize, input, network,
// back-key and screen-capture callbacks; binds the shared command area and data buffer
// and appends raw bytes to the render command stream; sets the page URL; reads assets;
// turns strings and pixels into ArrayBuffers, PNG and JPEG data or image files; registers
// shader defines; reaches the platform (reflective calls, screen capture, the screen wake
// lock, the motion sensors, the web page overlay) and reads the render counters.
//
// One instance per script-thread start, created and bound by JSGlobalExportC before any
// script runs. The callbacks it stores live in the script runtime's handles with this
// object as their owner, so they are called with "brenn" as this. Every member runs on
// the script thread; none throws a script exception of its own: bad values give false,
// null or nothing done.
#include <JavaScriptCore/JavaScript.h>

#include <string>

#include "brenn/JSWrapper/JSInterface/JSC/JSCConvert.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"

namespace omsa {

class JCScriptRuntime;

class JSRuntime : public JsObjBase, public JSObjNode {
public:
    // The script runtime whose context it serves.
    explicit JSRuntime(JCScriptRuntime* runtime);
    ~JSRuntime() override;

    // Registers the members and binds this instance as the global "brenn"; script
    // thread, once per script context.
    void exportJS();

    // ---- Callbacks (handles of the script runtime) ----
    // "setOnFrame": called last in every frame update.
    void setOnFrameFunction(JSValueRef func);
    // "setOnDraw": called with the frame time in milliseconds; while it is set, every
    // frame update hands a frame over to the render side.
    void setOnDrawFunction(JSValueRef func);
    // "setOnResize": called with the canvas width and height after a size change.
    void setOnResizeFunction(JSValueRef func);
    void setOnInvalidGLRes(JSValueRef func);
    void setMouseEvtFunction(JSValueRef func);
    void setKeyEvtFunction(JSValueRef func);
    void setTouchEvtFunction(JSValueRef func);
    void setDeviceMotionEvtFunction(JSValueRef func);
    void setNetworkEvtFunction(JSValueRef func);
    // Stores the back-key callback under the runtime's back-key lock and marks it set.
    void setOnBackPressedFunction(JSValueRef func);

    // ---- Page URL ----
    // Resolves a non-empty string against the page URL and makes it the page URL and the
    // preset URL; the download manager loses its URL rewriting, the resource cipher is
    // keyed by the new host and the cookie file becomes
    // <local storage><host, ':' as '.'>_curlcookie.txt. Anything else does nothing, and
    // so does a network URL without a host name (logged).
    void setHref(JSValueRef value);
    // "presetUrl" (read-only).
    std::string getPresetUrl();

    // ---- Render command stream ----
    void setCmdBuffer(JSValueRef value);
    void setBuffer(JSValueRef value);
    void flushRenderCommands();
    // Appends length bytes of the buffer from offset, unchanged, to the frame's command
    // buffer. Refused, with an error line, for a value that is no buffer and for a range
    // outside the buffer.
    void appendBuffer(JSValueRef buffer, int length, int offset);
    // Flushes the shared area, then appends the record 0, 22, name length, name (padded
    // to 4), value as 8 little-endian bytes.
    void regShaderDefine(const char* name, long long value);
    int getCountVertext();
    int getCountGroup();
    int getCountNode();

    // ---- Files and buffers ----
    // An asset as a string (encoding "utf8": the text up to its first zero byte) or as an
    // ArrayBuffer (any other encoding); null when it cannot be read or the name holds a
    // zero character.
    JSValueRef readFileFromAsset(JsName file, const char* encoding);
    std::string getCachePath();
    // The text's bytes and a zero, padded with zeros to a multiple of 4, as an ArrayBuffer.
    JSValueRef strTobufer(const char* text);

    // ---- Images: RGBA pixels, rows of width x 4 bytes; the buffer must hold them all ----
    // A path that holds a zero character is refused (false), and so is a picture that the
    // storage quota (JCStorageQuota, logged) has no room for.
    bool saveAsPng(JSValueRef pixels, int width, int height, JsName path);
    bool saveAsJpeg(JSValueRef pixels, int width, int height, JsName path);
    JSValueRef convertBitmapToPng(JSValueRef pixels, int width, int height);
    JSValueRef convertBitmapToJpeg(JSValueRef pixels, int width, int height);

    // ---- Fonts: forwarded to the script runtime's font renderer ----
    // The buffer forms take the bytes of an ArrayBuffer (or a typed array's window) and
    // answer false for any other value.
    bool initFreeTypeDefaultFontFromFile(const char* paths);
    bool initFreeTypeDefaultFontFromBuffer(JSValueRef buffer);
    bool setFontFaceFromUrl(const char* name, const char* path);
    bool setFontFaceFromBuffer(const char* name, JSValueRef buffer);
    bool removeFont(const char* name);

    // ---- Platform ----
    // Posts a reflective call to the platform and returns "" at once; the answer comes
    // later through the script's brenn.platCallBack.
    std::string callMethod(int objId, bool isSync, const char* className, const char* methodName, const char* param);
    // Stores the capture callback, then asks the platform to capture the GL view.
    void captureScreen(JSValueRef func);
    // Keeps the screen from dimming while set (the platform's idle timer).
    void setScreenWakeLock(bool on);
    // Turns the motion sensors on or off; while on, device-motion and device-orientation
    // events reach the device-motion handler sixty times a second.
    void setSensorAble(bool on);
    // Shows or hides the floating assistant button (on the main thread, not waited for).
    void showAssistantTouch(bool show);
    // Asks the renderer's image manager to report its images; nothing without a
    // renderer.
    void printCorpseImages();

    // ---- Web page overlay (posted to the platform) ----
    // Opens the URL over the whole screen, with the close button.
    void setExternalLink(const char* url);
    // Opens the URL in the rectangle (pixels; a width or height of 0 takes the screen's).
    void setExternalLinkEx(const char* url, int x, int y, int width, int height, bool showClose);
    // Hides the web view and drops its page.
    void closeExternalLink();
    // Hides the web view and keeps its page; showWebView shows it again.
    void hideWebview();
    void showWebView();
    // Logs the call (the parameter by its length) and posts it to the platform.
    void callWebviewJS(const char* functionName, const char* jsonParam, const char* callbackFunction);

    // ---- Accepted and ignored ----
    void disableBrennResManager() {}
    void disableBrennAutoRestoreLostedDevice() {}
    void showLoadingView(bool) {}
    void exit() {}

    static const JSClassInfo JSCLSINFO;

private:
    JCScriptRuntime* m_pScrpitRuntime;
};

}  // namespace omsa
