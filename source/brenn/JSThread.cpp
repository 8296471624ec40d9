#include "brenn/JSThread.h"

#include <JavaScriptCore/JavaScript.h>

#include "brenn/JSWrapper/JSInterface/JSC/JSCArrayBuffer.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCRun.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTypedArrayEJ.h"
#include "platform/CToObjectC.h"

namespace omsa {

namespace {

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
    CToObjectCPostFunc(fn);
}

void JSThread::_runLoop() {
    JSGlobalContextRef ctx = JSGlobalContextCreate(nullptr);
    __TlsData::SetCurContext(ctx);
    if (!isSupportTypedArrayAPI()) JSContextPrepareTypedArrayAPI(ctx);
    defineGc(ctx);
    _defRunLoop();
    // The context is the only one of its group: releasing it finalises every script
    // object of this generation, and with it the native objects behind them.
    __TlsData::SetCurContext(nullptr);
    JSGlobalContextRelease(ctx);
}

void JSThread::_defRunLoop() {
    s_tls_curThread = this;
    // The run loop is recorded before any script runs, so that closures posted while the
    // start scripts run wait in it.
    CToObjectCInitJSLoop();
    emit(std::make_shared<JCEventBase>(EVENT_THREAD_START));
    CToObjectCRunJSLoop();
    emit(std::make_shared<JCEventBase>(EVENT_THREAD_EXIT));
}

}  // namespace omsa
