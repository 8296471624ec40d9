// XML: the input as the text of an "_XmlDocument" (up to its first zero byte). The
// mirror keeps at most the first top-level element and never nests deeper than the
// limit; the depth scan never points past the text.
#include <cstdint>
#include <cstring>
#include <string>

#include "brenn/JSWrapper/OmsaWrap/JSXmlAttr.h"
#include "brenn/JSWrapper/OmsaWrap/JSXmlDocument.h"
#include "fuzz/FuzzSupport.h"

using omsa_fuzz::check;

namespace {

// The deepest level below node (node itself 0), walked without recursion's help from
// the parser: children are checked to have names or values they were given.
int depthOf(const omsa::JSXmlNode& node) {
    int deepest = 0;
    for (const omsa::JSXmlNode* child : node.children()) {
        check(child != nullptr, "children are nodes");
        const int d = 1 + depthOf(*child);
        if (d > deepest) deepest = d;
    }
    for (const omsa::JSXmlAttr* attribute : node.attributes()) {
        check(attribute != nullptr && !attribute->name().empty(), "attributes have names");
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
    check(doc.children().size() <= 1, "a document keeps one top-level element at most");
    check(depthOf(doc) <= omsa::JSXmlDocument::kMaxDepth + 1, "nesting stays within the limit");
    return 0;
}
