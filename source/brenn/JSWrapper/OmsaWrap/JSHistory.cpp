/*
 * Lets scripts read and move through the engine's URL history by passing each call straight to the
 * engine object. It holds no history state of its own. Each member reads the global engine pointer
 * afresh, so a call made before the engine exists, or after the pointer is cleared, falls through
 * quietly.
 */
#include "brenn/JSWrapper/OmsaWrap/JSHistory.h"

#include "brenn/JCBrenn.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"

namespace omsa {

const JSClassInfo JSHistory::JSCLSINFO = makeJSClassInfo("JSHistory");

JSHistory::JSHistory() { m_pClassInfo = &JSCLSINFO; }

void JSHistory::exportJS() {
    JSCClass<JSHistory>* binding = JSCClass<JSHistory>::getInstance();
    // No setter is passed: the length comes from the engine alone.
    binding->addProperty("length", &JSHistory::getLength, nullptr);
    binding->addMethod("back", &JSHistory::back);
    binding->addMethod("forward", &JSHistory::forward);
    binding->addMethod("go", &JSHistory::go);
    binding->addMethod("_push", &JSHistory::pushHistory);
    binding->finishToGlobal("history", this);
    // The reset goes to the calling thread's class manager, so the thread that runs exportJS
    // matters.
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSHistory>::reset);
}

int JSHistory::getLength() {
    JCBrenn* engine = JCBrenn::s_pBrenn;
    return engine ? engine->urlHistoryLength() : 0;
}

void JSHistory::back() {
    if (JCBrenn* engine = JCBrenn::s_pBrenn) engine->urlBack();
}

void JSHistory::forward() {
    if (JCBrenn* engine = JCBrenn::s_pBrenn) engine->urlForward();
}

void JSHistory::go(int n) {
    if (JCBrenn* engine = JCBrenn::s_pBrenn) engine->urlGo(n);
}

void JSHistory::pushHistory(const char* url) {
    if (JCBrenn* engine = JCBrenn::s_pBrenn) engine->urlHistoryPush(url);
}

}  // namespace omsa
