#include "JSWrapper/OmsaWrap/JSRuntime.h"

#include "JCScriptRuntime.h"
#include "JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "JSWrapper/JSInterface/JSC/JSClassMgr.h"

namespace omsa {

const JSClassInfo JSRuntime::JSCLSINFO = makeJSClassInfo("JSRuntime");

JSRuntime::JSRuntime() : m_pScrpitRuntime(JCScriptRuntime::s_JSRT) { m_pClassInfo = &JSCLSINFO; }

JSRuntime::~JSRuntime() { m_pScrpitRuntime = nullptr; }

void JSRuntime::exportJS() {
    JSCClass<JSRuntime>* binding = JSCClass<JSRuntime>::getInstance();
    binding->addMethod("setOnFrame", &JSRuntime::setOnFrameFunction);
    binding->addMethod("setOnDraw", &JSRuntime::setOnDrawFunction);
    binding->finishToGlobal("brenn", this);
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSRuntime>::reset);
}

void JSRuntime::setOnFrameFunction(JSValueRef func) { m_pScrpitRuntime->m_kOnFrameHandle.set(0, this, func); }

void JSRuntime::setOnDrawFunction(JSValueRef func) { m_pScrpitRuntime->m_kOnDrawHandle.set(1, this, func); }

}  // namespace omsa
