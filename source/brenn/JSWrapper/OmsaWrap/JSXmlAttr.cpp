#include "brenn/JSWrapper/OmsaWrap/JSXmlAttr.h"

#include <utility>

#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "common/JCMemorySurvey.h"

namespace omsa {

namespace {
constexpr const char* kSurveyName = "XmlAttr";
constexpr int kSurveySize = 64000;
}  // namespace

const JSClassInfo JSXmlAttr::JSCLSINFO = makeJSClassInfo("JSXmlAttr");

JSXmlAttr::JSXmlAttr() {
    m_pClassInfo = &JSCLSINFO;
    AdjustAmountOfExternalAllocatedMemory(kSurveySize);
    JCMemorySurvey::GetInstance()->newClass(kSurveyName, kSurveySize, this, 0);
}

JSXmlAttr::JSXmlAttr(std::string name, std::string value) : JSXmlAttr() {
    m_sName = std::move(name);
    m_sValue = std::move(value);
}

JSXmlAttr::~JSXmlAttr() { JCMemorySurvey::GetInstance()->releaseClass(kSurveyName, this); }

void JSXmlAttr::exportJS() {
    JSCClass<JSXmlAttr>* binding = JSCClass<JSXmlAttr>::getInstance();
    binding->addProperty("nodeName", &JSXmlAttr::getNodeName, nullptr);
    binding->addProperty("nodeValue", &JSXmlAttr::getNodeValue, nullptr);
    binding->addProperty("textContent", &JSXmlAttr::getNodeValue, nullptr);
    binding->m_bIsGlobal = false;
    binding->finishImpl("_XmlAttr");
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSXmlAttr>::reset);
}

}  // namespace omsa
