/*
 * Keeps a particle template on the render side alive for as long as its script handle lives. The
 * constructor takes an id and writes the create record, the script reads the id to address its own
 * commands, and the destructor writes the deferred delete record.
 */
#include "brenn/JSWrapper/OmsaWrap/JSParticleTemplate2D.h"

#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "common/JCMemorySurvey.h"
#include "common/util/Log.h"
#include "render/JCPublicCmd.h"

namespace omsa {

const JSClassInfo JSParticleTemplate2D::JSCLSINFO = makeJSClassInfo("JSParticleTemplate2D");

JSParticleTemplate2D::JSParticleTemplate2D() {
    m_pClassInfo = &JSCLSINFO;
    AdjustAmountOfExternalAllocatedMemory(kSurveySize);
    JCMemorySurvey::GetInstance()->newClass(kSurveyName, kSurveySize, this, 0);
    JCScriptRuntime* runtime = JCScriptRuntime::current();
    if (runtime == nullptr) {
        LOGE("JSParticleTemplate2D: no script runtime, the template gets no render object");
        // The survey entry has been made by now, while m_nID is still 0. The destructor mirrors
        // this: it releases the entry before it looks at the id, so the survey stays balanced for
        // a handle without a render object.
        return;
    }
    m_nID = runtime->getDispathGlobalID();
    runtime->appendPublicCmd(JCPublicCmd::createParticalTemplate2D, m_nID);
}

JSParticleTemplate2D::~JSParticleTemplate2D() {
    JCMemorySurvey::GetInstance()->releaseClass(kSurveyName, this);
    // A handle that got no id created nothing to delete.
    if (m_nID == 0) return;
    if (JCScriptRuntime* runtime = JCScriptRuntime::current()) {
        runtime->appendPublicDeferredCmd(JCPublicCmd::deleteParticalTemplate2D, m_nID);
    }
}

void JSParticleTemplate2D::exportJS() {
    JSCClass<JSParticleTemplate2D>* binding = JSCClass<JSParticleTemplate2D>::getInstance();
    // No setter is given, so the script cannot change the id that the delete record will name.
    binding->addProperty("brennID", &JSParticleTemplate2D::getID, nullptr);
    binding->m_bIsGlobal = false;
    binding->finishImpl("_brennParticleTemplate2D");
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSParticleTemplate2D>::reset);
}

}  // namespace omsa
