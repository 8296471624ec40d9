/*
 * Flattens a rapidxml tree into two arrays and presents its nodes to scripts. initXmlNode counts
 * the records, reserves room and lets mirror fill them; from then on the tree is shared as const,
 * and a script object is a share of it plus an index. Child and attribute objects are made one
 * level at a time, when their array is first read. Names and values stay pointers into the tree's
 * text, so that text must be parsed in place before initXmlNode and left unchanged afterwards.
 */
#include "brenn/JSWrapper/OmsaWrap/JSXmlNode.h"

#include <rapidxml/rapidxml.hpp>

#include <utility>

#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "brenn/JSWrapper/OmsaWrap/JSXmlAttr.h"
#include "common/JCMemorySurvey.h"

namespace omsa {

namespace {

constexpr const char* kSurveyName = "XmlNode";
constexpr int kSurveySize = 64000;

// Names and values of the parse in place; rapidxml gives a static empty text for none.
const char* textOf(const char* s, size_t length) { return length == 0 ? "" : s; }

// The nodes and attributes below node (node itself not counted).
void countBelow(rapidxml::xml_node<char>* node, bool onlyFirstChild, size_t& nodes, size_t& attributes) {
    // This walk must visit the same nodes as mirror, or the reserved sizes would not match what is
    // filled in. It recurses once per nesting level, which the document's depth limit bounds.
    for (rapidxml::xml_node<char>* child = node->first_node(); child != nullptr; child = child->next_sibling()) {
        ++nodes;
        countBelow(child, false, nodes, attributes);
        // The first child's whole subtree has been counted by now; only its siblings are left out.
        // The recursive call passes false, so the restriction applies to the top level alone.
        if (onlyFirstChild) break;
    }
    for (rapidxml::xml_attribute<char>* a = node->first_attribute(); a != nullptr; a = a->next_attribute()) {
        ++attributes;
    }
}

// Fills the children and attributes of node into the tree below the record at index
// (whose name and value are in place already).
void mirror(JSXmlTree& tree, uint32_t index, rapidxml::xml_node<char>* node, bool onlyFirstChild) {
    // This node's attributes are all appended before any descendant is visited, which keeps them
    // in one consecutive run.
    const auto firstAttribute = static_cast<uint32_t>(tree.attributes.size());
    for (rapidxml::xml_attribute<char>* a = node->first_attribute(); a != nullptr; a = a->next_attribute()) {
        tree.attributes.push_back({textOf(a->name(), a->name_size()), textOf(a->value(), a->value_size())});
    }
    const auto first = static_cast<uint32_t>(tree.nodes.size());
    // All children are appended before the first is descended into, so that they stay consecutive.
    // For <a><b><d/></b><c/></a> the records are document 0, a 1, b 2, c 3, d 4: a gets firstChild
    // 2 and childCount 2, b gets firstChild 4 and childCount 1.
    for (rapidxml::xml_node<char>* child = node->first_node(); child != nullptr; child = child->next_sibling()) {
        JSXmlTree::Node& record = tree.nodes.emplace_back();
        record.name = textOf(child->name(), child->name_size());
        record.value = textOf(child->value(), child->value_size());
        if (onlyFirstChild) break;
    }
    // The reference is taken only after the appends above, since a growing vector would move its
    // records, and it is not used once the recursion below starts appending more.
    JSXmlTree::Node& self = tree.nodes[index];
    self.firstAttribute = firstAttribute;
    self.attributeCount = static_cast<uint32_t>(tree.attributes.size()) - firstAttribute;
    self.firstChild = first;
    self.childCount = static_cast<uint32_t>(tree.nodes.size()) - first;
    const uint32_t end = first + self.childCount;
    rapidxml::xml_node<char>* child = node->first_node();
    // The record index and the parser's sibling list advance in step. With onlyFirstChild set, end
    // is first + 1, so later siblings are never mirrored.
    for (uint32_t at = first; at < end; ++at, child = child->next_sibling()) mirror(tree, at, child, false);
}

}  // namespace

const JSClassInfo JSXmlNode::JSCLSINFO = makeJSClassInfo("JSXmlNode");

JSXmlNode::JSXmlNode() {
    // A derived constructor runs after this one and puts its own class info in place, as
    // JSXmlDocument does.
    m_pClassInfo = &JSCLSINFO;
    AdjustAmountOfExternalAllocatedMemory(kSurveySize);
    JCMemorySurvey::GetInstance()->newClass(kSurveyName, kSurveySize, this, 0);
}

JSXmlNode::JSXmlNode(std::shared_ptr<const JSXmlTree> tree, uint32_t index) : JSXmlNode() {
    m_pTree = std::move(tree);
    m_nIndex = index;
}

JSXmlNode::~JSXmlNode() { JCMemorySurvey::GetInstance()->releaseClass(kSurveyName, this); }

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

const char* JSXmlNode::getNodeName() {
    const char* name = m_pTree ? m_pTree->nodes[m_nIndex].name : "";
    // An empty node without a tree also reads as this name, not as an empty text.
    return *name == '\0' ? kUnnamedNodeName : name;
}

const char* JSXmlNode::getNodeValue() { return m_pTree ? m_pTree->nodes[m_nIndex].value : ""; }

JSValueRef JSXmlNode::getChildNodes() {
    // The flag, not the number of children, records that the array exists, so a childless node
    // also keeps one and the same empty array.
    if (!m_bChildrenMade) {
        m_bChildrenMade = true;
        std::vector<JSXmlNode*> children;
        if (m_pTree) {
            const JSXmlTree::Node& node = m_pTree->nodes[m_nIndex];
            children.reserve(node.childCount);
            for (uint32_t i = 0; i < node.childCount; ++i) children.push_back(new JSXmlNode(m_pTree, node.firstChild + i));
        }
        // Each child belongs to its script object from here on.
        m_kChildrenArray.set(0, this, __JsArray<JSXmlNode>::ToJsArray(children));
    }
    return m_kChildrenArray.getFunction();
}

JSValueRef JSXmlNode::getAttributes() {
    if (!m_bAttributesMade) {
        m_bAttributesMade = true;
        std::vector<JSXmlAttr*> attributes;
        if (m_pTree) {
            const JSXmlTree::Node& node = m_pTree->nodes[m_nIndex];
            attributes.reserve(node.attributeCount);
            for (uint32_t i = 0; i < node.attributeCount; ++i) {
                attributes.push_back(new JSXmlAttr(m_pTree, node.firstAttribute + i));
            }
        }
        m_kAttributesArray.set(1, this, __JsArray<JSXmlAttr>::ToJsArray(attributes));
    }
    return m_kAttributesArray.getFunction();
}

void JSXmlNode::initXmlNode(rapidxml::xml_node<char>* node, bool onlyFirstChild, std::shared_ptr<JSXmlTree> tree) {
    // Starts at one for the root record, which countBelow leaves out.
    size_t nodes = 1;
    size_t attributes = 0;
    countBelow(node, onlyFirstChild, nodes, attributes);
    tree->nodes.clear();
    tree->attributes.clear();
    tree->nodes.reserve(nodes);
    tree->attributes.reserve(attributes);
    JSXmlTree::Node& root = tree->nodes.emplace_back();
    root.name = textOf(node->name(), node->name_size());
    root.value = textOf(node->value(), node->value_size());
    mirror(*tree, 0, node, onlyFirstChild);
    // The former tree, if any, loses only this node's share; script objects made from it hold
    // their own and keep it alive.
    m_pTree = std::move(tree);
    m_nIndex = 0;
    // Without clearing these flags, the next read would return the arrays built from the former
    // tree.
    m_bChildrenMade = false;
    m_bAttributesMade = false;
}

}  // namespace omsa
