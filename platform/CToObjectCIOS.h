#pragma once
// The main-thread halves of the C bridge and the parameter objects that carry a call's
// arguments there. A parameter object holds copies, made when it is created, so the
// caller's buffers may go away at once; it is immutable afterwards.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace oskit {
class Font;
}

struct postCmdToMainThreadParam {
    postCmdToMainThreadParam(int c, int p1, int p2) : cmd(c), nParam1(p1), nParam2(p2) {}
    const int cmd;
    const int nParam1;
    const int nParam2;
};

struct postCmdStringParam {
    // A null text leaves the string empty.
    explicit postCmdStringParam(const char* s) : sParam(s ? s : "") {}
    const std::string sParam;
};

struct postCmdToReflectionParam {
    // Null texts leave their strings empty. The sync flag is not carried.
    postCmdToReflectionParam(int objId, const char* cls, const char* method, const char* param)
        : iObjID(objId), sClsName(cls ? cls : ""), sMethodName(method ? method : ""), sParamStr(param ? param : "") {}
    const int iObjID;
    const bool bSync = false;
    const std::string sClsName;
    const std::string sMethodName;
    const std::string sParamStr;
};

// --- Flags and small values ------------------------------------------------------

struct postCmdParam {
    // A null text leaves the string empty.
    postCmdParam(bool b, int i, float f, const char* s) : bParam(b), iParam(i), fParam(f), sParam(s ? s : "") {}
    const bool bParam;
    const int iParam;
    const float fParam;
    const std::string sParam;
};

// --- Web page overlay ------------------------------------------------------------

struct postCmd3StringParam {
    // Null texts leave their strings empty.
    postCmd3StringParam(const char* s0, const char* s1, const char* s2)
        : sParam0(s0 ? s0 : ""), sParam1(s1 ? s1 : ""), sParam2(s2 ? s2 : "") {}
    const std::string sParam0;
    const std::string sParam1;
    const std::string sParam2;
};

struct postCmdString4IntParam {
    // A null text leaves the string empty.
    postCmdString4IntParam(const char* s, int p0, int p1, int p2, int p3, bool p4)
        : sBuffer(s ? s : ""), iParam0(p0), iParam1(p1), iParam2(p2), iParam3(p3), bParam4(p4) {}
    const std::string sBuffer;
    const int iParam0;
    const int iParam1;
    const int iParam2;
    const int iParam3;
    const bool bParam4;
};

// --- The native edit box ---------------------------------------------------------

struct postCmdToEditBoxParam {
    // A null text leaves the string empty.
    postCmdToEditBoxParam(int c, int p1, int p2, bool b, const char* s)
        : cmd(c), nParam1(p1), nParam2(p2), bParam2(b), sParam3(s ? s : "") {}
    const int cmd;  // the edit-box operation, 1 to 20
    const int nParam1;
    const int nParam2;
    const bool bParam2;
    const std::string sParam3;
};

// --- Local notifications ------------------------------------------------------
struct postCmdToNotifyParam {
    // A null text stays absent (nullopt), which the notification's user info leaves out.
    postCmdToNotifyParam(int i, long start, std::optional<int> repeat, const char* ticker, const char* title,
                         const char* desc)
        : id(i), startTime(start), repeatType(repeat), tickerText(textOf(ticker)), titleText(textOf(title)),
          descText(textOf(desc)) {}
    const int id;
    const long startTime;  // milliseconds from now
    // 0 to 5 year ... second, anything else no repeat; nullopt for a one-time notification.
    const std::optional<int> repeatType;
    const std::optional<std::string> tickerText;
    const std::optional<std::string> titleText;
    const std::optional<std::string> descText;

private:
    static std::optional<std::string> textOf(const char* s) {
        return s != nullptr ? std::optional<std::string>(s) : std::nullopt;
    }
};

class OmsaEditBox;

// Main thread: applies edit-box operation cmd to the host's native edit box and records
// the box's state in the event log; an unknown operation, or a host without an edit
// box, does nothing.
void ObjectCOperateEditBox(int cmd, int param1, int param2, bool flag, const char* text);
// Main thread: the style text applied to the host's native edit box (below).
void IOS_SetEditBoxStyle(const char* style);
// A style text "name:value;name:value..." applied to the box in order: left, top, width,
// height (script pixels) and font-size. The text is split at ';' and each piece at ':',
// empty pieces after a separator being skipped (the first piece always counts). A value
// is a whole number with an optional unit of letters ("10px", "100"). A piece without
// a name and a value stops the walk with the error "objectC setEditBoxStyle error1"; an
// unknown name, or a value that holds no number, is the error "editBox paserStyle
// error" and the walk goes on. Pairs before an error stay applied. Null does nothing.
void applyEditBoxStyle(OmsaEditBox& box, const char* style);
// --- The platform channel ---------------------------------------------------------

struct postCmdToMarketParam {
    // A null text leaves the string empty.
    postCmdToMarketParam(int c, const char* s) : cmd(c), sParam(s ? s : "") {}
    const int cmd;
    const std::string sParam;
};

// Main thread: sends the protocol method of the operation code (1 to 23) with the text
// to the host's platform object; nothing without one, or for another code.
void ObjectCOperateMarket(int code, const std::string& text);

class CToObjectCIOS {
public:
    // Main thread: runs the engine's command.
    static void postCmdToMainThread(const postCmdToMainThreadParam& param);
    // Main thread: the host applies the orientation code iParam.
    static void postCmdToSetScreenOrientation(const postCmdParam& param);
    // Main thread: hands the text to the host's alert queue.
    static void postCmdToAlert(const postCmdStringParam& param);
    // Main thread: hands the call to the host's reflection.
    static void callMethod(const postCmdToReflectionParam& param);
    // Main thread: snapshots the host's GL view, draws it into a premultiplied RGBA
    // bitmap (OmsaScreenShotter) and hands the bytes to the script input.
    static void captureScreen();
    // Main thread: hands the operation to ObjectCOperateMarket.
    static void postCmdToMarket(const postCmdToMarketParam& param);

    // ---- System font ----
    // Any thread: the font's tables assembled into a font file (big-endian table
    // directory, each table's data starting at a multiple of 4 bytes, zero gaps); size
    // receives its length. Null, size untouched, for a null font.
    static std::unique_ptr<char[]> fontDataForCGFont(const oskit::Font* font, int64_t* size);

    // --- Web page overlay ---
    // Main thread: shows (bParam set) or hides the host's web view; hiding keeps the page.
    static void showWebview(const postCmdParam& param);
    // Main thread: opens sBuffer in the host's web view at the rectangle iParam0 to
    // iParam3 (script pixels), with the close button when bParam4 is set.
    static void showExternalWebview(const postCmdString4IntParam& param);
    // Main thread: hides the host's web view and drops its page.
    static void closeWebview();
    // Main thread: a call of the function sParam0 with the JSON text sParam1 (and the
    // callback name sParam2). A shown web view is handed the call; otherwise it goes out
    // as the notification "brennCallOmsaBroswerJS" with the text name("json"); the JSON
    // text is written as a script string literal, so it stays one string value.
    static void runtimeJSCallWebviewJS(const postCmd3StringParam& param);

    // --- The native edit box ---
    // Main thread: ObjectCOperateEditBox with the parameters.
    static void postCmdToEditBox(const postCmdToEditBoxParam& param);

    // --- Screen wake lock and device sensors ---
    // Main thread: the shared application's idle timer is disabled while bParam is set.
    static void setScreenWakeLock(const postCmdParam& param);
    // Main thread: bParam set turns the motion sensor on (active, then start); clear
    // turns it off (stop, then inactive).
    static void setSensorAble(const postCmdParam& param);

    // --- Local notifications ---
    // Main thread, each nothing while config.ini's "notification" is off (see the
    // notification calls of CToObjectC.h); otherwise the shared OmsaNotifyManager's
    // operation of the same name. Schedules the notification, repeating or once.
    static void setNotify(const postCmdToNotifyParam& param);
    static void deleteOnceNotify(int id);
    static void deleteAllNotify();
};
