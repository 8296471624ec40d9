/*
 * Passes the script's notification calls on to the platform bridge, logging each one first. A
 * single object serves the script: it is made on demand, binds itself to the global, and clears
 * the static pointer when it is destroyed so that a later start gets a new one.
 */
#include "brenn/JSWrapper/OmsaWrap/JSNotify.h"

#include "brenn/JCPlatformBridge.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "common/util/Log.h"

namespace omsa {

namespace {
// Passing null for %s is undefined in printf-style formatting, so the log lines use this. The
// bridge calls get the original pointers, null included.
const char* text(const char* s) { return s ? s : ""; }
}  // namespace

const JSClassInfo JSNotify::JSCLSINFO = makeJSClassInfo("JSNotify");
JSNotify* JSNotify::ms_pNotify = nullptr;

// The check and the creation are not locked, so this must stay on the script thread.
JSNotify* JSNotify::GetInstance() {
    if (ms_pNotify == nullptr) ms_pNotify = new JSNotify();
    return ms_pNotify;
}

JSNotify::JSNotify() { m_pClassInfo = &JSCLSINFO; }

// Without this reset the next GetInstance would return the deleted object instead of making one
// for the new script context.
JSNotify::~JSNotify() { ms_pNotify = nullptr; }

void JSNotify::exportJS() {
    JSCClass<JSNotify>* binding = JSCClass<JSNotify>::getInstance();
    binding->addMethod("setRepeatNotify", &JSNotify::setRepeatNotify);
    binding->addMethod("setOnceNotify", &JSNotify::setOnceNotify);
    binding->addMethod("deleteOnceNotify", &JSNotify::deleteOnceNotify);
    binding->addMethod("deleteAllNotify", &JSNotify::deleteAllNotify);
    // Binds this existing object under the name, so the script uses it directly and constructs
    // nothing.
    binding->finishToGlobal("brennNotify", this);
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSNotify>::reset);
}

void JSNotify::setRepeatNotify(int id, long long startTime, int type, const char* tickerText, const char* titleText,
                               const char* desc) {
    // The cast makes the argument match %ld, and the bridge below receives the same converted
    // value.
    LOGI("JSNotify::setRepeatNotify id=%d,startTime=%ld,type=%d,tickerText=%s,titleText=%s,desc=%s", id,
         static_cast<long>(startTime), type, text(tickerText), text(titleText), text(desc));
    platformBridge().setRepeatNotify(id, static_cast<long>(startTime), type, tickerText, titleText, desc);
}

void JSNotify::setOnceNotify(int id, long long startTime, const char* tickerText, const char* titleText,
                             const char* desc) {
    LOGI("JSNotify::setOnceNotify id=%d,startTime=%ld,tickerText=%s,titleText=%s,desc=%s", id,
         static_cast<long>(startTime), text(tickerText), text(titleText), text(desc));
    platformBridge().setOnceNotify(id, static_cast<long>(startTime), tickerText, titleText, desc);
}

void JSNotify::deleteOnceNotify(int id) {
    LOGI("JSNotify::deleteOnceNotify id=%d", id);
    platformBridge().deleteOnceNotify(id);
}

void JSNotify::deleteAllNotify() {
    LOGI("JSNotify::deleteAllNotify");
    platformBridge().deleteAllNotify();
}

}  // namespace omsa
