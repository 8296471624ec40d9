/*
 * Serves one attribute record of a shared parse tree to scripts, read-only. Each object holds a
 * share of the tree and an index into its attributes, and the getters return pointers into the
 * tree's text, valid only while some owner keeps the tree.
 */
#include "brenn/JSWrapper/OmsaWrap/JSXmlAttr.h"

#include <utility>

#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "brenn/JSWrapper/OmsaWrap/JSXmlNode.h"
#include "common/JCMemorySurvey.h"

namespace omsa {

namespace {
constexpr const char* kSurveyName = "XmlAttr";
constexpr int kSurveySize = 64000;
}  // namespace

const JSClassInfo JSXmlAttr::JSCLSINFO = makeJSClassInfo("JSXmlAttr");

JSXmlAttr::JSXmlAttr() {
    m_pClassInfo = &JSCLSINFO;
    // A flat figure for each object, not a measured size. The constructor taking a tree delegates
    // here, so an object is registered once, matching the single release in the destructor.
    AdjustAmountOfExternalAllocatedMemory(kSurveySize);
    JCMemorySurvey::GetInstance()->newClass(kSurveyName, kSurveySize, this, 0);
}

JSXmlAttr::JSXmlAttr(std::shared_ptr<const JSXmlTree> tree, uint32_t index) : JSXmlAttr() {
    m_pTree = std::move(tree);
    m_nIndex = index;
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

// The index is not range-checked here; JSXmlNode::getAttributes passes only indices within the
// node's own run.
const char* JSXmlAttr::getNodeName() { return m_pTree ? m_pTree->attributes[m_nIndex].name : ""; }

const char* JSXmlAttr::getNodeValue() { return m_pTree ? m_pTree->attributes[m_nIndex].value : ""; }

}  // namespace omsa
