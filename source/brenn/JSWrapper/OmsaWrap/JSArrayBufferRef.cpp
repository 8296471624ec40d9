/*
 * Exports a script class with one read-write property, id, and turns the end of a handle into a
 * deferred render command that carries the id.
 */
#include "brenn/JSWrapper/OmsaWrap/JSArrayBufferRef.h"

#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "render/JCPublicCmd.h"

namespace omsa {

const JSClassInfo JSArrayBufferRef::JSCLSINFO = makeJSClassInfo("JSArrayBufferRef");

JSArrayBufferRef::JSArrayBufferRef() { m_pClassInfo = &JSCLSINFO; }

JSArrayBufferRef::~JSArrayBufferRef() {
    // Without a current runtime there is nowhere to put the record, so none is written.
    if (JCScriptRuntime* runtime = JCScriptRuntime::current()) {
        runtime->appendPublicDeferredCmd(JCPublicCmd::deleteVetexBuffer, m_nID);
    }
}

void JSArrayBufferRef::exportJS() {
    JSCClass<JSArrayBufferRef>* binding = JSCClass<JSArrayBufferRef>::getInstance();
    binding->addProperty("id", &JSArrayBufferRef::getID, &JSArrayBufferRef::setID);
    binding->m_bIsGlobal = false;
    binding->finishImpl("ArrayBufferRef");
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSArrayBufferRef>::reset);
}

}  // namespace omsa
