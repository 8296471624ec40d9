#pragma once
// The main-thread halves of the C bridge and the parameter objects that carry a call's
// arguments there. A parameter object holds copies, made when it is created, so the
// caller's buffers may go away at once; it is immutable afterwards.
#include <string>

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

class CToObjectCIOS {
public:
    // Main thread: runs the engine's command.
    static void postCmdToMainThread(const postCmdToMainThreadParam& param);
    // Main thread: hands the text to the host's alert queue.
    static void postCmdToAlert(const postCmdStringParam& param);
    // Main thread: hands the call to the host's reflection.
    static void callMethod(const postCmdToReflectionParam& param);
    // Main thread: snapshots the host's GL view and hands the pixels to the script input.
    static void captureScreen();

    // --- Screen wake lock and device sensors ---
    // Main thread: the shared application's idle timer is disabled while bParam is set.
    static void setScreenWakeLock(const postCmdParam& param);
    // Main thread: bParam set turns the motion sensor on (active, then start); clear
    // turns it off (stop, then inactive).
    static void setSensorAble(const postCmdParam& param);
};
