#include "brenn/JSWrapper/OmsaWrap/JSArrayBufferRef.h"

#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "render/JCPublicCmd.h"

namespace omsa {

const JSClassInfo JSArrayBufferRef::JSCLSINFO = makeJSClassInfo("JSArrayBufferRef");

JSArrayBufferRef::JSArrayBufferRef() { m_pClassInfo = &JSCLSINFO; }

JSArrayBufferRef::~JSArrayBufferRef() {
    JCScriptRuntime* runtime = JCScriptRuntime::s_JSRT;
    if (runtime == nullptr || !runtime->m_pDeferredCmdBuffer) return;
    const int32_t record[3] = {0, static_cast<int32_t>(JCPublicCmd::deleteVetexBuffer), m_nID};
    runtime->m_pDeferredCmdBuffer->append(record, sizeof record);
}

void JSArrayBufferRef::exportJS() {
    JSCClass<JSArrayBufferRef>* binding = JSCClass<JSArrayBufferRef>::getInstance();
    binding->addProperty("id", &JSArrayBufferRef::getID, &JSArrayBufferRef::setID);
    binding->m_bIsGlobal = false;
    binding->finishImpl("ArrayBufferRef");
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSArrayBufferRef>::reset);
}

}  // namespace omsa
