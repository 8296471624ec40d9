#pragma once
// The native half of the script class "_XmlAttr": one attribute of a parsed XML element,
// its name and its value, read-only. Script thread only.
#include <string>

#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"

namespace omsa {

class JSXmlAttr : public JsObjBase, public JSObjNode {
public:
    JSXmlAttr();
    JSXmlAttr(std::string name, std::string value);
    ~JSXmlAttr() override;

    // Exports the script class "_XmlAttr" into the thread's script context.
    static void exportJS();

    const char* getNodeName() { return m_sName.c_str(); }
    const char* getNodeValue() { return m_sValue.c_str(); }

    const std::string& name() const { return m_sName; }
    const std::string& value() const { return m_sValue; }

    static const JSClassInfo JSCLSINFO;

private:
    std::string m_sName;
    std::string m_sValue;
};

}  // namespace omsa
