/*
 * Ties the life of a script object to a node on the render side through command records. The
 * constructor takes an id and writes the create record, the three setters write records naming
 * that id, and the destructor writes the delete record to the deferred buffer. The id is the only
 * link between the two sides, and 0 stands for no node.
 */
#include "brenn/JSWrapper/OmsaWrap/JSNode2D.h"

#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "common/JCMemorySurvey.h"
#include "common/util/Log.h"
#include "render/JCPublicCmd.h"

namespace omsa {

const JSClassInfo JSNode2D::JSCLSINFO = makeJSClassInfo("JSNode2D");

JSNode2D::JSNode2D() {
    m_pClassInfo = &JSCLSINFO;
    AdjustAmountOfExternalAllocatedMemory(kSurveySize);
    if (JCScriptRuntime* runtime = JCScriptRuntime::current()) {
        m_nID = runtime->getDispathGlobalID();
        // Written during construction, so the create record precedes any command of the script for
        // this node: the script can read brennID only once the object exists.
        runtime->appendPublicCmd(JCPublicCmd::createNode, m_nID);
    } else {
        // m_nID stays 0 here, which later keeps the destructor and the three setters from writing
        // records for a node that was not created.
        LOGE("JSNode2D: no script runtime, the node gets no render object");
    }
    JCMemorySurvey::GetInstance()->newClass(kSurveyName, kSurveySize, this, 0);
}

JSNode2D::~JSNode2D() {
    // A handle that got no id created nothing to delete.
    if (m_nID != 0) {
        if (JCScriptRuntime* runtime = JCScriptRuntime::current()) {
            runtime->appendPublicDeferredCmd(JCPublicCmd::deleteNode, m_nID);
        }
    }
    JCMemorySurvey::GetInstance()->releaseClass(kSurveyName, this);
}

void JSNode2D::exportJS() {
    JSCClass<JSNode2D>* binding = JSCClass<JSNode2D>::getInstance();
    binding->addProperty("brennID", &JSNode2D::getID, nullptr);
    binding->addMethod("setRootNode", &JSNode2D::setRootNode);
    binding->addMethod("setFPSNode", &JSNode2D::setFPSNode);
    binding->addMethod("setLoadingViewNode", &JSNode2D::setLoadingViewNode);
    binding->m_bIsGlobal = false;
    binding->finishImpl("brennNode2D");
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSNode2D>::reset);
}

namespace {
// Common path of the three setters. Without an id or a current runtime the call does nothing and
// the script is not told.
void writeNodeRecord(JCPublicCmd cmd, int32_t id) {
    if (id == 0) return;
    if (JCScriptRuntime* runtime = JCScriptRuntime::current()) runtime->appendPublicCmd(cmd, id);
}
}  // namespace

void JSNode2D::setRootNode() { writeNodeRecord(JCPublicCmd::setRootNode, m_nID); }
void JSNode2D::setFPSNode() { writeNodeRecord(JCPublicCmd::setFPSNode, m_nID); }
void JSNode2D::setLoadingViewNode() { writeNodeRecord(JCPublicCmd::setLoadingViewNode, m_nID); }

}  // namespace omsa
