#include "brenn/JSWrapper/OmsaWrap/JSXmlNode.h"

#include <rapidxml/rapidxml.hpp>

#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "brenn/JSWrapper/OmsaWrap/JSXmlAttr.h"
#include "common/JCMemorySurvey.h"

namespace omsa {

namespace {
constexpr const char* kSurveyName = "XmlNode";
constexpr int kSurveySize = 64000;
}  // namespace

const JSClassInfo JSXmlNode::JSCLSINFO = makeJSClassInfo("JSXmlNode");

JSXmlNode::JSXmlNode() {
    m_pClassInfo = &JSCLSINFO;
    AdjustAmountOfExternalAllocatedMemory(kSurveySize);
    JCMemorySurvey::GetInstance()->newClass(kSurveyName, kSurveySize, this, 0);
}

JSXmlNode::~JSXmlNode() {
    JCMemorySurvey::GetInstance()->releaseClass(kSurveyName, this);
    // Children and attributes with script objects belong to those; the others go here.
    if (!m_bChildrenMade) {
        for (JSXmlNode* child : m_vChildren) delete child;
    }
    if (!m_bAttributesMade) {
        for (JSXmlAttr* attribute : m_vAttributes) delete attribute;
    }
}

void JSXmlNode::exportJS() {
    JSCClass<JSXmlNode>* binding = JSCClass<JSXmlNode>::getInstance();
    binding->addProperty("nodeName", &JSXmlNode::getNodeName, nullptr);
    binding->addProperty("nodeValue", &JSXmlNode::getNodeValue, nullptr);
    binding->addProperty("textContent", &JSXmlNode::getNodeValue, nullptr);
    binding->addProperty("childNodes", &JSXmlNode::getChildNodes, nullptr);
    binding->addProperty("attributes", &JSXmlNode::getAttributes, nullptr);
    binding->m_bIsGlobal = false;
    binding->finishImpl("_XmlNode");
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSXmlNode>::reset);
}

JSValueRef JSXmlNode::getChildNodes() {
    if (!m_bChildrenMade) {
        // From here on the children belong to their script objects.
        m_bChildrenMade = true;
        m_kChildrenArray.set(0, this, __JsArray<JSXmlNode>::ToJsArray(m_vChildren));
    }
    return m_kChildrenArray.getFunction();
}

JSValueRef JSXmlNode::getAttributes() {
    if (!m_bAttributesMade) {
        m_bAttributesMade = true;
        m_kAttributesArray.set(0, this, __JsArray<JSXmlAttr>::ToJsArray(m_vAttributes));
    }
    return m_kAttributesArray.getFunction();
}

void JSXmlNode::initXmlNode(rapidxml::xml_node<char>* node, bool onlyFirstChild) {
    m_sName.assign(node->name(), node->name_size());
    m_sValue.assign(node->value(), node->value_size());
    for (rapidxml::xml_node<char>* child = node->first_node(); child != nullptr; child = child->next_sibling()) {
        auto* mirror = new JSXmlNode();
        m_vChildren.push_back(mirror);
        mirror->m_pParent = this;
        mirror->initXmlNode(child, false);
        if (onlyFirstChild) break;
    }
    for (rapidxml::xml_attribute<char>* attribute = node->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute()) {
        m_vAttributes.push_back(new JSXmlAttr(std::string(attribute->name(), attribute->name_size()),
                                              std::string(attribute->value(), attribute->value_size())));
    }
}

}  // namespace omsa
