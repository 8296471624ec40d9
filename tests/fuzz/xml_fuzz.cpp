// XML: the input as the text of an "_XmlDocument" (up to its first zero byte). The
// copied tree keeps at most one top-level element, links only records it holds, never
// nests deeper than the limit, and its names and values lie within its copy of the
// text; the depth scan never points past the text.
#include <cstdint>
#include <cstring>
#include <string>

#include "brenn/JSWrapper/OmsaWrap/JSXmlDocument.h"
#include "fuzz/FuzzSupport.h"

using omsa_fuzz::check;

namespace {

// A name or value: the empty text, or a zero-terminated text that starts and ends
// within the tree's own copy of the input.
bool textAt(const omsa::JSXmlTree& tree, const char* s) {
    if (s != nullptr && *s == '\0') return true;
    const auto at = reinterpret_cast<uintptr_t>(s);
    const auto begin = reinterpret_cast<uintptr_t>(tree.text.data());
    const auto end = begin + tree.text.size();
    return at >= begin && at < end && std::memchr(s, '\0', end - at + 1) != nullptr;
}

// The deepest level below the record at index (itself 0).
int depthOf(const omsa::JSXmlTree& tree, uint32_t index) {
    const omsa::JSXmlTree::Node& node = tree.nodes[index];
    check(textAt(tree, node.name) && textAt(tree, node.value), "names and values lie in the tree's text");
    check(static_cast<uint64_t>(node.firstChild) + node.childCount <= tree.nodes.size(), "children are records");
    check(node.childCount == 0 || node.firstChild > index, "children follow their parent");
    check(static_cast<uint64_t>(node.firstAttribute) + node.attributeCount <= tree.attributes.size(),
          "attributes are records");
    for (uint32_t i = 0; i < node.attributeCount; ++i) {
        const omsa::JSXmlTree::Attribute& a = tree.attributes[node.firstAttribute + i];
        check(textAt(tree, a.name) && textAt(tree, a.value) && *a.name != '\0', "attributes have names");
    }
    int deepest = 0;
    for (uint32_t i = 0; i < node.childCount; ++i) {
        const int d = 1 + depthOf(tree, node.firstChild + i);
        if (d > deepest) deepest = d;
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t length = std::strlen(text.c_str());
    check(omsa::xmlDepthLimitOffset(text.c_str(), 3) <= length, "the scan stays within the text");

    omsa::JSXmlDocument doc;
    doc.parse(text.c_str());
    const omsa::JSXmlTree* tree = doc.tree();
    check(tree != nullptr && !tree->nodes.empty(), "a parse makes a tree");
    check(tree->nodes[0].childCount <= 1, "a document keeps one top-level element at most");
    check(depthOf(*tree, 0) <= omsa::JSXmlDocument::kMaxDepth + 1, "nesting stays within the limit");
    return 0;
}
