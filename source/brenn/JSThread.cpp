#include "brenn/JSThread.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "brenn/JCPlatformBridge.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCArrayBuffer.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCRun.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTypedArrayEJ.h"
#include "common/util/Log.h"

// Exported by libjavascriptcoregtk, but left out of the headers it installs.
extern "C" {
typedef bool (*JSShouldTerminateCallback)(JSContextRef ctx, void* context);
JS_EXPORT void JSContextGroupSetExecutionTimeLimit(JSContextGroupRef group, double limit,
                                                   JSShouldTerminateCallback callback, void* context);
JS_EXPORT JSStringRef JSContextCreateBacktrace(JSContextRef ctx, unsigned maxStackSize);
}

namespace omsa {

namespace {

#if defined(__SANITIZE_THREAD__)
// Built with ThreadSanitizer: the engine suspends the script thread with a signal, and
// waits for its handler to answer, to spring the traps that the time limit below stops
// a script with, and for its collector thread to read the script thread's stack.
// ThreadSanitizer holds a signal back until the thread next passes one of its
// interceptors outside the libraries it is told to ignore (JavaScriptCore among them,
// tests/tsan.supp): a script thread looping in compiled code, or parked inside the
// engine, never takes it, and the engine and the stop wait for good. Polling traps
// (compiled code tests the trap bits at loop heads and function entries) and a
// collector that runs on the script thread itself need no signal. The engine reads its
// options from the environment when its first context in the process is made: this
// runs before main, while the process has one thread; a value the user set stays.
__attribute__((constructor)) void spareTheScriptThreadSignals() {
    setenv("JSC_usePollingTraps", "1", 0);
    setenv("JSC_useConcurrentGC", "0", 0);
}
#endif

// Called on the script thread each time a script has run for the check interval: true
// ends it. The first script ended names itself by its innermost frame.
bool endRunawayScript(JSContextRef ctx, void* thread) {
    if (!static_cast<const JSThread*>(thread)->endsScripts()) {
        // The engine asks once a limit: the next check is set here.
        JSContextGroupSetExecutionTimeLimit(JSContextGetGroup(ctx), JSThread::kEndCheckSeconds, &endRunawayScript,
                                            thread);
        return false;
    }
    if (!__TlsData::GetScriptsEnded()) {
        __TlsData::SetScriptsEnded(true);
        JSStringHolder trace(JSContextCreateBacktrace(ctx, 1));
        std::string where;
        if (trace) {
            where.resize(JSStringGetMaximumUTF8CStringSize(trace.get()));
            where.resize(JSStringGetUTF8CString(trace.get(), where.data(), where.size()));
            if (const size_t end = where.find_first_of(std::string_view("\n\0", 2)); end != std::string::npos) {
                where.resize(end);
            }
        }
        LOGE("JSThread: a script did not return at the stop and was ended: %s",
             where.empty() ? "(no script frame)" : where.c_str());
        platformBridge().scriptEnded();
    }
    return true;
}

// The global "gc": a garbage collection of the script context.
JSValueRef gcCallback(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    JSGarbageCollect(ctx);
    return JSValueMakeUndefined(ctx);
}

void defineGc(JSGlobalContextRef ctx) {
    JSStringHolder name("gc");
    JSObjectRef fn = JSObjectMakeFunctionWithCallback(ctx, name.get(), &gcCallback);
    JSValueRef exception = nullptr;
    JSObjectSetProperty(ctx, JSContextGetGlobalObject(ctx), name.get(), fn, kJSPropertyAttributeDontDelete,
                        &exception);
    if (exception) __JSRun::OutputException(exception);
}

}  // namespace

JSThread::JSThread() { setThreadName("JavaScript Main"); }

void JSThread::stop() { JCWorkerThread::stop(); }

void JSThread::post(const std::function<void()>& fn) {
    if (isStop()) return;
    platformBridge().postToScriptLoop(fn);
}

void JSThread::_runLoop() {
    JSGlobalContextRef ctx = JSGlobalContextCreate(nullptr);
    __TlsData::SetCurContext(ctx);
    __TlsData::SetScriptsEnded(false);
    JSContextGroupSetExecutionTimeLimit(JSContextGetGroup(ctx), kEndCheckSeconds, &endRunawayScript, this);
    if (!isSupportTypedArrayAPI()) JSContextPrepareTypedArrayAPI(ctx);
    takeJSABChecks(ctx);
    defineGc(ctx);
    _defRunLoop();
    __JSRun::ReportRepeats();
    dropJSABChecks();
    // The context is the only one of its group: releasing it finalises every script
    // object of this generation, and with it the native objects behind them.
    __TlsData::SetCurContext(nullptr);
    JSGlobalContextRelease(ctx);
}

void JSThread::_defRunLoop() {
    s_tls_curThread = this;
    // The run loop is recorded before any script runs, so that closures posted while the
    // start scripts run wait in it.
    platformBridge().initScriptLoop();
    emit(std::make_shared<JCEventBase>(EVENT_THREAD_START));
    platformBridge().runScriptLoop();
    emit(std::make_shared<JCEventBase>(EVENT_THREAD_EXIT));
}

}  // namespace omsa
