#pragma once
// The script context of the calling thread. The script thread stores its global context
// here for its whole life; every binding, conversion and callback handle takes the
// context from here. Threads that run no script see null.
#include <JavaScriptCore/JavaScript.h>

#include <atomic>
#include <cstdint>

namespace omsa {

class __TlsData {
public:
    // The process-wide accessor; it has no state of its own.
    static __TlsData* GetInstance();

    static JSGlobalContextRef GetCurContext() { return s_tls_curThread; }
    // Each setting is a new generation of the thread's context, numbered across the
    // process: a context made where an old one was (the same address) is still told
    // apart from it.
    static void SetCurContext(JSGlobalContextRef ctx) {
        s_tls_curThread = ctx;
        s_tls_contextGeneration = ++s_nContextGenerations;
    }
    static uint64_t GetContextGeneration() { return s_tls_contextGeneration; }

    // Set once the thread's scripts are being ended at a stop: what they throw from then
    // on (the end itself among it) is no script error to report.
    static bool GetScriptsEnded() { return s_tls_scriptsEnded; }
    static void SetScriptsEnded(bool ended) { s_tls_scriptsEnded = ended; }

    static constinit thread_local JSGlobalContextRef s_tls_curThread;
    static constinit thread_local bool s_tls_scriptsEnded;
    static constinit thread_local uint64_t s_tls_contextGeneration;
    static constinit std::atomic<uint64_t> s_nContextGenerations;
};

}  // namespace omsa
