#pragma once
// The native half of the script class "_XmlNode": a read-only view of one parsed XML node
// (element, text or CDATA) with its name, value, children and attributes.
//
// A parse copies the structure of the whole tree out of the parser at once, every node
// and attribute of it, into one JSXmlTree that the document and all script objects made
// of its nodes share. The tree also keeps the parsed text, in which the parse left every
// name and value translated and zero-terminated, so names and values are read in place.
// A script object is made for a node (or attribute) the first time the script reaches
// it through "childNodes" (or "attributes"); the tree goes when the document and the
// last of those objects have gone, so nothing that the script never reached is left
// behind. Script thread only.
#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <memory>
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

// The nodes and attributes of one parse. nodes[0] is the document; the children of a
// node are consecutive, in document order, as are its attributes. Names and values are
// zero-terminated texts in text (or an empty text of static storage), which is never
// changed after the parse.
struct JSXmlTree {
    struct Node {
        const char* name = "";
        const char* value = "";
        uint32_t firstChild = 0;
        uint32_t childCount = 0;
        uint32_t firstAttribute = 0;
        uint32_t attributeCount = 0;
    };
    struct Attribute {
        const char* name = "";
        const char* value = "";
    };

    std::string text;
    std::vector<Node> nodes;
    std::vector<Attribute> attributes;
};

class JSXmlNode : public JsObjBase, public JSObjNode {
public:
    // The name the script reads for a node without a name (text and CDATA nodes).
    static constexpr const char* kUnnamedNodeName = "#cdata-section";

    // An empty node: no name, no value, no children, no attributes.
    JSXmlNode();
    // The node at index of the tree.
    JSXmlNode(std::shared_ptr<const JSXmlTree> tree, uint32_t index);
    ~JSXmlNode() override;

    // Exports the script class "_XmlNode" into the thread's script context.
    static void exportJS();

    // The children and the attributes as script arrays, made on the first read; every
    // later read gives the same array.
    virtual JSValueRef getChildNodes();
    virtual JSValueRef getAttributes();
    const char* getNodeName();
    const char* getNodeValue();

    // Makes this node the root of tree, filled from the parsed node: its name, its value
    // (for an element, the text of its first text child), its children in order (only
    // the first when onlyFirstChild is set), theirs, and every attribute. The node's
    // names and values lie in tree->text.
    void initXmlNode(rapidxml::xml_node<char>* node, bool onlyFirstChild, std::shared_ptr<JSXmlTree> tree);

    const JSXmlTree* tree() const { return m_pTree.get(); }
    uint32_t index() const { return m_nIndex; }

    static const JSClassInfo JSCLSINFO;

protected:
    std::shared_ptr<const JSXmlTree> m_pTree;  // null for an empty node
    uint32_t m_nIndex = 0;
    JsObjHandleJSC m_kChildrenArray;
    bool m_bChildrenMade = false;
    JsObjHandleJSC m_kAttributesArray;
    bool m_bAttributesMade = false;
};

}  // namespace omsa
