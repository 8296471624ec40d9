#pragma once
// The native half of the script's global "brennNotify": local notifications, scheduled
// and cancelled through the platform's notification bridge, which does nothing while
// config.ini's "notification" is off. Each call is logged first. The script gets no
// result and no error. Script thread only; one instance, bound to the global at every
// script-thread start and deleted with the script context.
#include "brenn/JSWrapper/JSInterface/JSC/JSObjBaseJSC.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"

namespace omsa {

class JSNotify : public JSObjBaseJSC, public JSObjNode {
public:
    // The instance, made on first use.
    static JSNotify* GetInstance();
    ~JSNotify() override;

    // Registers the members and binds the instance as the global "brennNotify".
    void exportJS();

    // startTime is the delay in milliseconds, type the repeat type; both are handed on
    // as they are.
    void setRepeatNotify(int id, long long startTime, int type, const char* tickerText, const char* titleText,
                         const char* desc);
    void setOnceNotify(int id, long long startTime, const char* tickerText, const char* titleText, const char* desc);
    // Cancels the notifications of that id.
    void deleteOnceNotify(int id);
    void deleteAllNotify();

    static const JSClassInfo JSCLSINFO;
    static JSNotify* ms_pNotify;

private:
    JSNotify();
};

}  // namespace omsa
