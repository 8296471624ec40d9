#pragma once
// Running script text and reporting script exceptions. A script exception that reaches
// native code is offered to the script's own hook "brenn.onerror" and then shown in an
// alert (while gbAlertException is set) or written to the log.
#include <JavaScriptCore/JavaScript.h>

#include <memory>

namespace omsa {

// Script exceptions are shown as alerts while set (the initial state); cleared, they go
// to the log. Script thread only.
extern bool gbAlertException;
// The global function "showAlertOnJsException" stores its argument here.
void showAlertOnJsException(bool show);

class __JSRun {
public:
    // Evaluates text in the current context (no this object, no source URL). An exception
    // is reported with OutputException and gives false. When result is given and the
    // evaluation produced a value, the value is stored there.
    static bool Run(const char* text, JSValueRef* result = nullptr);
    // Reports a script exception: the hook, then the alert or the log. Nothing for null.
    static void OutputException(JSValueRef exception);
    // The value's string form as UTF-8; null when the conversion fails.
    static std::unique_ptr<char[]> __ToCppString(JSValueRef value, JSContextRef ctx);
};

}  // namespace omsa
