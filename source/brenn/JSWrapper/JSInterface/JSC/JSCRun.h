#pragma once
// Running script text and reporting script exceptions. A script exception that reaches
// native code is offered to the script's own hook "brenn.onerror" and then shown in an
// alert (while gbAlertException is set) or written to the log. Every report also hands
// the platform one line "FILE:LINE: TEXT" naming where the exception came from.
//
// An exception that repeats (a frame function that throws every frame) is reported in
// full once: its repeats in the same script context are counted, offered to the hook,
// and said in one line "FILE:LINE: TEXT (thrown N more times)" when the context's script
// thread ends.
#include <JavaScriptCore/JavaScript.h>

#include <memory>
#include <string>

namespace omsa {

// Script exceptions are shown as alerts while set (the initial state); cleared, they go
// to the log. Script thread only.
extern bool gbAlertException;
// The global function "showAlertOnJsException" stores its argument here.
void showAlertOnJsException(bool show);

class __JSRun {
public:
    // Evaluates text in the current context, with no this object; lines count from 1.
    // An exception is reported with OutputException and gives false. When result is
    // given and the evaluation produced a value, the value is stored there. sourceURL
    // names the file the text came from, so that its exceptions name it too; null for
    // text of no file.
    static bool Run(const char* text, JSValueRef* result = nullptr, const char* sourceURL = nullptr);
    // Reports a script exception: the platform's line, the hook, then the alert or the
    // log. Nothing for null.
    static void OutputException(JSValueRef exception);
    // Writes the line of each exception that repeated since the last call, and forgets
    // them all. The script thread calls it as it ends.
    static void ReportRepeats();
    // The line that names a script exception: "FILE:LINE: TEXT", with "(script text)"
    // for a text of no file; an exception with no line at all (a thrown string) gives
    // "uncaught exception: TEXT".
    static std::string DescribeException(const char* file, const char* line, const char* text);
    // The value's string form as UTF-8; null when the conversion fails.
    static std::unique_ptr<char[]> __ToCppString(JSValueRef value, JSContextRef ctx);
};

}  // namespace omsa
