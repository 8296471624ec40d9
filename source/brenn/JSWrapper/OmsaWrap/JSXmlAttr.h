#pragma once
// The native half of the script class "_XmlAttr": one attribute of a parsed XML element,
// its name and its value, read-only, in the tree of its parse (JSXmlNode.h). Script
// thread only.
#include <cstdint>
#include <memory>

#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"

namespace omsa {

struct JSXmlTree;

class JSXmlAttr : public JsObjBase, public JSObjNode {
public:
    // An empty attribute: no name, no value.
    JSXmlAttr();
    // The attribute at index of the tree.
    JSXmlAttr(std::shared_ptr<const JSXmlTree> tree, uint32_t index);
    ~JSXmlAttr() override;

    // Exports the script class "_XmlAttr" into the thread's script context.
    static void exportJS();

    const char* getNodeName();
    const char* getNodeValue();

    static const JSClassInfo JSCLSINFO;

private:
    std::shared_ptr<const JSXmlTree> m_pTree;  // null for an empty attribute
    uint32_t m_nIndex = 0;
};

}  // namespace omsa
