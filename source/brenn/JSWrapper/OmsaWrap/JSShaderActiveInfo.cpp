/*
 * Carries one type, size and name triple to script as a read-only object. The constructors fill
 * the fields, exportJS binds a getter for each with no setter, and every object is entered in the
 * memory survey while it lives.
 */
#include "brenn/JSWrapper/OmsaWrap/JSShaderActiveInfo.h"

#include <utility>

#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "common/JCMemorySurvey.h"

namespace omsa {

const JSClassInfo JSShaderActiveInfo::JSCLSINFO = makeJSClassInfo("JSShaderActiveInfo");

JSShaderActiveInfo::JSShaderActiveInfo() {
    m_pClassInfo = &JSCLSINFO;
    AdjustAmountOfExternalAllocatedMemory(kSurveySize);
    JCMemorySurvey::GetInstance()->newClass(kSurveyName, kSurveySize, this, 0);
}

// Delegates to the default constructor, so the class info, the external-memory report and the
// survey entry are made exactly once whichever constructor runs.
JSShaderActiveInfo::JSShaderActiveInfo(int32_t type, int32_t size, std::string name) : JSShaderActiveInfo() {
    m_nType = type;
    m_nSize = size;
    m_sName = std::move(name);
}

// Must pass the same name and pointer as the constructor's newClass call, since they identify the
// entry to release.
JSShaderActiveInfo::~JSShaderActiveInfo() { JCMemorySurvey::GetInstance()->releaseClass(kSurveyName, this); }

void JSShaderActiveInfo::exportJS() {
    JSCClass<JSShaderActiveInfo>* binding = JSCClass<JSShaderActiveInfo>::getInstance();
    binding->addProperty("type", &JSShaderActiveInfo::getType, nullptr);
    binding->addProperty("size", &JSShaderActiveInfo::getSize, nullptr);
    binding->addProperty("name", &JSShaderActiveInfo::getName, nullptr);
    binding->m_bIsGlobal = false;
    binding->finishImpl("JSShaderActiveInfo");
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSShaderActiveInfo>::reset);
}

}  // namespace omsa
