#pragma once
// The native half of the script class "_XmlNode": a read-only mirror of one parsed XML
// node (element, text or CDATA) with its name, value, children and attributes, all
// copied out of the parser's tree. Nodes are made all at once by a document's parse and
// never change afterwards. Script thread only.
//
// Ownership: a node handed to the script belongs to its script object. The children and
// attributes of a node get script objects together, the first time the script reads
// "childNodes" or "attributes"; until then they belong to the node and are deleted
// with it.
#include <JavaScriptCore/JavaScript.h>

#include <string>
#include <vector>

#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjHandleJSC.h"

namespace rapidxml {
template <class Ch>
class xml_node;
}

namespace omsa {

class JSXmlAttr;

class JSXmlNode : public JsObjBase, public JSObjNode {
public:
    // The name the script reads for a node without a name (text and CDATA nodes).
    static constexpr const char* kUnnamedNodeName = "#cdata-section";

    JSXmlNode();
    ~JSXmlNode() override;

    // Exports the script class "_XmlNode" into the thread's script context.
    static void exportJS();

    // The children and the attributes as script arrays, made on the first read; every
    // later read gives the same array.
    virtual JSValueRef getChildNodes();
    virtual JSValueRef getAttributes();
    const char* getNodeName() { return m_sName.empty() ? kUnnamedNodeName : m_sName.c_str(); }
    const char* getNodeValue() { return m_sValue.c_str(); }

    // Copies the parsed node: its name, its value (for an element, the text of its first
    // text child), its children in order (only the first when onlyFirstChild is set)
    // and its attributes in order.
    void initXmlNode(rapidxml::xml_node<char>* node, bool onlyFirstChild);

    const std::string& name() const { return m_sName; }
    const std::string& value() const { return m_sValue; }
    const std::vector<JSXmlNode*>& children() const { return m_vChildren; }
    const std::vector<JSXmlAttr*>& attributes() const { return m_vAttributes; }

    static const JSClassInfo JSCLSINFO;

protected:
    std::vector<JSXmlNode*> m_vChildren;
    std::vector<JSXmlAttr*> m_vAttributes;
    JsObjHandleJSC m_kChildrenArray;
    bool m_bChildrenMade = false;
    JsObjHandleJSC m_kAttributesArray;
    bool m_bAttributesMade = false;
    // The node whose children hold this one; null for a document and a node the script
    // made. Never followed: a parent may go before its children.
    JSXmlNode* m_pParent = nullptr;
    std::string m_sName;
    std::string m_sValue;
};

}  // namespace omsa
