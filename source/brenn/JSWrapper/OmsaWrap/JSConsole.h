#pragma once
// The native half of the script's global "_console": console output, written to the
// platform log. One instance, bound to the global at every script-thread start and
// deleted with the script context. Script thread only.
#include "brenn/JSWrapper/JSInterface/JSC/JSObjBaseJSC.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"

namespace omsa {

class JSConsole : public JSObjBaseJSC {
public:
    // The instance, made on first use.
    static JSConsole* GetInstance();
    static void DelInstance();
    ~JSConsole() override;

    // Registers the members and binds the instance as the global "_console".
    void exportJS();

    // Writes the text as one log line (" text") while the debug level is above 2; the
    // level is not used.
    void log(int level, const char* text);

    static const JSClassInfo JSCLSINFO;
    static JSConsole* m_spConsole;

private:
    JSConsole();
};

}  // namespace omsa
