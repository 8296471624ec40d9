#pragma once
// The native half of the script class "_XmlDocument": the result of parsing XML text.
// The text is parsed by rapidxml (default flags: elements, text and CDATA nodes,
// entities translated; declarations, comments, processing instructions and document
// types left out) in a buffer of its own, and the tree is copied out (JSXmlNode.h): only
// the parsed text is kept, nothing of rapidxml's. The document keeps only its first
// top-level node. Script thread only.
//
// Malformed text is logged ("JSXmlDocument::parse error:" with the parser's fault, its
// offset and the text's length, never the text);
// the document then holds the top-level elements completed before the fault, usually
// none. Text nested deeper than kMaxDepth elements is malformed: it is cut where the
// depth is exceeded, so that the parse (which recurses once a level) stays within the
// thread's stack.
#include <cstddef>
#include <string>

#include "brenn/JSWrapper/OmsaWrap/JSXmlNode.h"

namespace omsa {

class JSXmlDocument : public JSXmlNode {
public:
    // The deepest element nesting that parses.
    static constexpr int kMaxDepth = 2000;

    JSXmlDocument();
    ~JSXmlDocument() override;

    // Exports the script class "_XmlDocument" into the thread's script context.
    static void exportJS();

    // Parses the text (null counts as empty) and copies out the result.
    void parse(const char* text);
    // The same for a text the document takes over (up to its first zero byte).
    void parseText(std::string text);

    static const JSClassInfo JSCLSINFO;
};

// The offset of the first element start tag of text (zero-terminated, read as rapidxml
// reads it) that would open nesting level maxDepth + 1; the text's length when there
// is none. Text that rapidxml would refuse earlier ends the scan at that point.
size_t xmlDepthLimitOffset(const char* text, int maxDepth);

}  // namespace omsa
