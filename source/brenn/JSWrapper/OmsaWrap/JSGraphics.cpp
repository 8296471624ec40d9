/*
 * Ties the life of a script graphics handle to a render-side object by writing commands. The
 * constructor takes an id and appends the create command, and the destructor queues the matching
 * delete under the same id. Both also report to the memory survey.
 */
#include "brenn/JSWrapper/OmsaWrap/JSGraphics.h"

#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "common/JCMemorySurvey.h"
#include "common/JCSystemConfig.h"
#include "common/util/Log.h"
#include "render/JCPublicCmd.h"

namespace omsa {

const JSClassInfo JSGraphics::JSCLSINFO = makeJSClassInfo("JSGraphics");

// The setting lives with the other script settings, which the configuration object writes.
std::atomic<int32_t>& JSGraphics::s_nTextBaseLineType = JCSystemConfig::s_nTextBaseLineType;

JSGraphics::JSGraphics() {
    m_pClassInfo = &JSCLSINFO;
    AdjustAmountOfExternalAllocatedMemory(kSurveySize);
    if (JCScriptRuntime* runtime = JCScriptRuntime::current()) {
        // The id is taken first because the create command carries it. With no runtime it stays 0,
        // which the destructor reads as nothing to delete.
        m_nID = runtime->getDispathGlobalID();
        runtime->appendPublicCmd(JCPublicCmd::createGraphics, m_nID, s_nTextBaseLineType.load());
    } else {
        LOGE("JSGraphics: no script runtime, the graphics gets no render object");
    }
    JCMemorySurvey::GetInstance()->newClass(kSurveyName, kSurveySize, this, 0);
}

JSGraphics::~JSGraphics() {
    // A handle that got no id created nothing to delete.
    if (m_nID != 0) {
        if (JCScriptRuntime* runtime = JCScriptRuntime::current()) {
            runtime->appendPublicDeferredCmd(JCPublicCmd::deleteGraphics, m_nID);
        }
    }
    JCMemorySurvey::GetInstance()->releaseClass(kSurveyName, this);
}

void JSGraphics::exportJS() {
    JSCClass<JSGraphics>* binding = JSCClass<JSGraphics>::getInstance();
    // No setter is passed: the id must keep matching the one sent with the create command.
    binding->addProperty("brennID", &JSGraphics::getID, nullptr);
    binding->m_bIsGlobal = false;
    binding->finishImpl("_brennGraphics");
    // Registers the binding's reset in the thread's list, next to the other clean-up functions.
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSGraphics>::reset);
}

}  // namespace omsa
