#pragma once
// The native script interface of one script context: the global object "brenn", the
// script classes and global objects, and the global functions with the constant
// "enableTouch". The script thread calls JSGlobalExportC once at every start, after its
// context exists and before any script line runs. Below: the bodies of the global
// functions that belong to the script runtime, each under its script name.
#include <JavaScriptCore/JavaScript.h>

#include <string>

#include "brenn/JSWrapper/JSInterface/JSC/JSCConvert.h"

namespace omsa {

// 1 at start; its value when the globals are exported becomes the constant "enableTouch".
extern int g_bEnableTouch;

class JCScriptRuntime;

// Exports the interface of the runtime's script context.
void JSGlobalExportC(JCScriptRuntime& scriptRuntime);

// "setTouchEvtFunction", "setKeyEvtFunction", "setJoystickEvtFunction": accept a
// function and never call it (input reaches the script through "brenn").
void setTouchEvtFunc(JSValueRef func);
void setKeyEvtFunc(JSValueRef func);
void setJoystickEvtFunc(JSValueRef func);
// "reloadJS": raises the host's stop flag and asks the main thread to reload the script.
void reloadCurJSThread();
// "simAndroidDeviceLosted": marks the renderer's device as lost; nothing reads the mark.
void simAndroidDeviceLosted();
// "getExePath": null.
JSValueRef getExePath();
// "getInnerWidth", "getInnerHeight": the canvas size in pixels.
int getInnerWidth();
int getInnerHeight();
// "alert": shows the text in a native alert and logs "alert=<text>" at level 3.
void JSAlert(const char* text);
// "print": writes the text to the information log.
void JSPrint(const char* text);
// "evalJS": evaluates the source as a script of its own; an exception goes to the script
// error report, and the value is dropped.
void evalJS(const char* source);
// "PerfShow", "PerfAddData", "PerfUpdateDt": the performance display. The two data
// functions append their public command (25, 26) to the frame's command buffer, after
// what the script wrote before them.
void PerfShow(int show);
void PerfAddData(int id, int colour, float a, float b);
void PerfUpdateDt(int id, float value);
// "readFileSync": the whole file as text, past any 0 byte ("" for a refused name or a file
// that cannot be read); bytes that are not UTF-8 read as U+FFFD.
std::string readFileSyncJS(JsName path, JSValueRef encoding);
// "writeStrFileSync": writes the text's UTF-8, every character of it, to the file
// (replaced whole, see writeFileSync1); a path of one character or less, a refused name
// or a failure writes nothing.
void writeStrFileSync(JsName path, JSValueRef text);
// "readTextAsset": an asset file's text up to its first 0 byte, "" when it cannot be
// loaded or the name holds a zero character.
std::string readTextAsset(JsName file);
// "calcmd5": the MD5 of an ArrayBuffer's or typed array's bytes, "" for other values.
std::string calcMD5_JSAB(JSValueRef buffer);
// The MD5 of length bytes as 32 lower-case hexadecimal characters.
std::string calcMD5(const char* bytes, int length);

}  // namespace omsa
