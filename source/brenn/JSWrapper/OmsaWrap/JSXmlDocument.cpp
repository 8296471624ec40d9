#include "brenn/JSWrapper/OmsaWrap/JSXmlDocument.h"

#include <rapidxml/rapidxml.hpp>

#include <cstring>
#include <memory>
#include <string>

#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "common/util/JCCommonMethod.h"
#include "common/util/Log.h"

namespace omsa {

namespace {

// rapidxml's own character classes, so that the depth scan reads the text as it does.
using Tables = rapidxml::internal::lookup_tables<0>;

bool isSpace(char c) { return Tables::lookup_whitespace[static_cast<unsigned char>(c)] != 0; }
bool isNodeName(char c) { return Tables::lookup_node_name[static_cast<unsigned char>(c)] != 0; }
bool isAttributeName(char c) { return Tables::lookup_attribute_name[static_cast<unsigned char>(c)] != 0; }

void skipSpace(const char*& p) {
    while (isSpace(*p)) ++p;
}

// Moves p past the first occurrence of the terminator; false (p at the end) when the
// text ends first.
bool skipPast(const char*& p, const char* terminator) {
    const char* found = std::strstr(p, terminator);
    if (found == nullptr) {
        p += std::strlen(p);
        return false;
    }
    p = found + std::strlen(terminator);
    return true;
}

// A document type's body up to its '>', with bracketed parts skipped as rapidxml does.
bool skipDoctype(const char*& p) {
    while (*p != '>') {
        if (*p == '\0') return false;
        if (*p == '[') {
            ++p;
            int depth = 1;
            while (depth > 0) {
                if (*p == '\0') return false;
                if (*p == '[') ++depth;
                if (*p == ']') --depth;
                ++p;
            }
        } else {
            ++p;
        }
    }
    ++p;
    return true;
}

// What follows a '<' that is not a closing tag.
enum class Markup { Skipped, Opened, Closed, Fault };

Markup scanMarkup(const char*& p) {
    if (*p == '?') {
        // A declaration or processing instruction: "?>" is looked for after the '?'.
        ++p;
        return skipPast(p, "?>") ? Markup::Skipped : Markup::Fault;
    }
    if (*p == '!') {
        if (std::strncmp(p, "!--", 3) == 0) {
            p += 3;
            return skipPast(p, "-->") ? Markup::Skipped : Markup::Fault;
        }
        if (std::strncmp(p, "![CDATA[", 8) == 0) {
            p += 8;
            return skipPast(p, "]]>") ? Markup::Skipped : Markup::Fault;
        }
        if (std::strncmp(p, "!DOCTYPE", 8) == 0 && isSpace(p[8])) {
            p += 9;
            return skipDoctype(p) ? Markup::Skipped : Markup::Fault;
        }
        return skipPast(p, ">") ? Markup::Skipped : Markup::Fault;
    }
    // An element: its name, its attributes, then "/>" or ">".
    const char* name = p;
    while (isNodeName(*p)) ++p;
    if (p == name) return Markup::Fault;
    skipSpace(p);
    while (isAttributeName(*p)) {
        ++p;
        while (isAttributeName(*p)) ++p;
        skipSpace(p);
        if (*p != '=') return Markup::Fault;
        ++p;
        skipSpace(p);
        const char quote = *p;
        if (quote != '\'' && quote != '"') return Markup::Fault;
        ++p;
        p = std::strchr(p, quote);
        if (p == nullptr) return Markup::Fault;
        ++p;
        skipSpace(p);
    }
    if (*p == '>') {
        ++p;
        return Markup::Opened;
    }
    if (p[0] == '/' && p[1] == '>') {
        p += 2;
        return Markup::Closed;
    }
    return Markup::Fault;
}

}  // namespace

size_t xmlDepthLimitOffset(const char* text, int maxDepth) {
    const char* p = text;
    const size_t length = std::strlen(text);
    if (std::strncmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
    int depth = 0;
    for (;;) {
        if (depth == 0) {
            skipSpace(p);
            if (*p != '<') return length;  // the end, or text rapidxml refuses here
        } else {
            // Contents: text runs to the next '<'.
            p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(text + length - p)));
            if (p == nullptr) return length;
        }
        const char* tag = p;
        ++p;
        if (depth > 0 && *p == '/') {
            ++p;
            while (isNodeName(*p)) ++p;
            skipSpace(p);
            if (*p != '>') return length;
            ++p;
            --depth;
            continue;
        }
        switch (scanMarkup(p)) {
            case Markup::Opened:
                if (++depth > maxDepth) return static_cast<size_t>(tag - text);
                break;
            case Markup::Skipped:
            case Markup::Closed:
                break;
            case Markup::Fault:
                return length;
        }
    }
}

const JSClassInfo JSXmlDocument::JSCLSINFO = makeJSClassInfo("JSXmlDocument", &JSXmlNode::JSCLSINFO);

JSXmlDocument::JSXmlDocument() { m_pClassInfo = &JSCLSINFO; }

JSXmlDocument::~JSXmlDocument() = default;

void JSXmlDocument::exportJS() {
    JSCClass<JSXmlDocument>* binding = JSCClass<JSXmlDocument>::getInstance();
    binding->addProperty("childNodes", &JSXmlNode::getChildNodes, nullptr);
    binding->m_bIsGlobal = false;
    binding->finishImpl("_XmlDocument");
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSXmlDocument>::reset);
}

void JSXmlDocument::parse(const char* text) { parseText(text != nullptr ? std::string(text) : std::string()); }

void JSXmlDocument::parseText(std::string text) {
    auto tree = std::make_shared<JSXmlTree>();
    tree->text = std::move(text);
    char* buffer = tree->text.data();
    // Nesting beyond the limit is cut off; the parse then fails at the cut.
    buffer[xmlDepthLimitOffset(buffer, kMaxDepth)] = '\0';
    const size_t length = std::strlen(buffer);
    auto document = std::make_unique<rapidxml::xml_document<char>>();
    // The text itself is never echoed (a document from a server may carry anything):
    // the line names the fault, where it is and how long the text is.
    try {
        document->parse<0>(buffer);
    } catch (const rapidxml::parse_error& e) {
        const char* where = e.where<char>();
        const size_t offset = where != nullptr && where >= buffer ? static_cast<size_t>(where - buffer) : 0;
        LOGE("JSXmlDocument::parse error:%s at byte %zu of %zu", e.what(), offset, length);
    } catch (...) {
        LOGE("JSXmlDocument::parse error:unknown fault in %zu bytes", length);
    }
    initXmlNode(document.get(), true, std::move(tree));
}

}  // namespace omsa
