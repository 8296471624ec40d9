#pragma once
// The script context of the calling thread. The script thread stores its global context
// here for its whole life; every binding, conversion and callback handle takes the
// context from here. Threads that run no script see null.
#include <JavaScriptCore/JavaScript.h>

namespace omsa {

class __TlsData {
public:
    // The process-wide accessor; it has no state of its own.
    static __TlsData* GetInstance();

    static JSGlobalContextRef GetCurContext() { return s_tls_curThread; }
    static void SetCurContext(JSGlobalContextRef ctx) { s_tls_curThread = ctx; }

    // Set once the thread's scripts are being ended at a stop: what they throw from then
    // on (the end itself among it) is no script error to report.
    static bool GetScriptsEnded() { return s_tls_scriptsEnded; }
    static void SetScriptsEnded(bool ended) { s_tls_scriptsEnded = ended; }

    static constinit thread_local JSGlobalContextRef s_tls_curThread;
    static constinit thread_local bool s_tls_scriptsEnded;
};

}  // namespace omsa
