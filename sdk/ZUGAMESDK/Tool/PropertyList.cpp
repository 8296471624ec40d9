// XML property lists through rapidxml; see PropertyList.h.
#include "sdk/ZUGAMESDK/Tool/PropertyList.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "sdk/ZUGAMESDK/Tool/SDKLog.h"

namespace {

using Node = rapidxml::xml_node<char>;

// Turns property list text into JSON in three steps. parse() first has nesting() count the element
// depth in the raw text, because rapidxml recurses into each element and very deep input could
// exhaust the stack. It then lets rapidxml build its tree, and read() walks that tree from the
// first child of "plist", copying names and values into JSON. readFile() wraps this for a file and
// logs the reason parse() hands back.
std::string name(const Node* n) { return std::string(n->name(), n->name_size()); }
std::string value(const Node* n) { return std::string(n->value(), n->value_size()); }

nlohmann::json read(const Node* n, int depth) {
    // A value more than 64 levels below the top one becomes null, while the rest of the list is
    // kept.
    if (depth > 64) return nullptr;
    const std::string kind = name(n);
    if (kind == "dict") {
        nlohmann::json d = nlohmann::json::object();
        for (const Node* k = n->first_node(); k != nullptr; k = k->next_sibling()) {
            if (name(k) != "key") continue;
            // A dict is a flat run of siblings in which each key is followed by its value. A last
            // key with nothing after it is dropped, and a repeated key keeps its later value.
            const Node* v = k->next_sibling();
            if (v == nullptr) break;
            d[value(k)] = read(v, depth + 1);
            k = v;
        }
        return d;
    }
    if (kind == "array") {
        nlohmann::json a = nlohmann::json::array();
        for (const Node* v = n->first_node(); v != nullptr; v = v->next_sibling()) a.push_back(read(v, depth + 1));
        return a;
    }
    // strtoll gives 0 for text without a number and the nearest limit for one out of range.
    if (kind == "integer") return std::strtoll(value(n).c_str(), nullptr, 10);
    if (kind == "real") return std::strtod(value(n).c_str(), nullptr);
    if (kind == "true") return true;
    if (kind == "false") return false;
    return value(n);  // string, date, data
}

}  // namespace

size_t PropertyList::nesting(const std::string& text, size_t limit) {
    size_t depth = 0;
    size_t deepest = 0;
    size_t i = 0;
    // Moves i behind the next end mark; without one it goes to the end of the text, which ends the
    // scan.
    const auto skipPast = [&](const char* end) {
        const size_t at = text.find(end, i);
        i = at == std::string::npos ? text.size() : at + std::strlen(end);
    };
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        // The two longer marks must be tested before "<!", which both begin with. A "<" inside a
        // comment or CDATA is thus not taken for a tag.
        if (text.compare(i, 4, "<!--") == 0) {
            skipPast("-->");
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            skipPast("]]>");
        } else if (text.compare(i, 2, "<?") == 0) {
            skipPast("?>");
        } else if (text.compare(i, 2, "<!") == 0) {
            skipPast(">");
        } else if (text.compare(i, 2, "</") == 0) {
            // A stray end tag must not take the unsigned depth below 0, where it would wrap to a
            // huge number.
            if (depth > 0) --depth;
            skipPast(">");
        } else {
            // An element's start tag; its attribute values may hold ">".
            char quote = 0;
            size_t j = i + 1;
            for (; j < text.size(); ++j) {
                if (quote != 0) {
                    if (text[j] == quote) quote = 0;
                } else if (text[j] == '"' || text[j] == '\'') {
                    quote = text[j];
                } else if (text[j] == '>') {
                    break;
                }
            }
            // A self-closing tag opens no level: "<a><b/><c></c></a>" counts 1 at a, nothing at b
            // and 2 at c, so the result is 2. A tag that never ends counts as opened.
            const bool empty = j < text.size() && text[j - 1] == '/';
            if (!empty && ++depth > deepest) deepest = depth;
            if (deepest > limit) return deepest;
            i = j + 1;
        }
    }
    return deepest;
}

nlohmann::json PropertyList::parse(std::string text, std::string* why) {
    if (nesting(text) > kMaxDepth) {
        if (why != nullptr) *why = "elements nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return nullptr;
    }
    rapidxml::xml_document<char> doc;
    try {
        // rapidxml decodes in place and its nodes point into the buffer, so text is a copy of the
        // caller's and has to live as long as doc. The JSON that read() builds holds its own
        // strings.
        doc.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        if (why != nullptr) *why = std::string("not XML: ") + e.what();
        return nullptr;
    }
    const Node* plist = doc.first_node("plist");
    if (plist == nullptr || plist->first_node() == nullptr) {
        if (why != nullptr) *why = "no property list";
        return nullptr;
    }
    nlohmann::json list = read(plist->first_node(), 0);
    // Its texts go on into requests, the stores and logs, which take UTF-8 only.
    try {
        (void)list.dump();
    } catch (const nlohmann::json::type_error&) {
        if (why != nullptr) *why = "a text that is not UTF-8";
        return nullptr;
    }
    return list;
}

nlohmann::json PropertyList::readFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return nullptr;
    std::ifstream in(path, std::ios::binary);
    // A folder can open as a stream on Linux, hence the separate check for a regular file.
    if (!in || !std::filesystem::is_regular_file(path, error)) {
        SDKLOG("%s cannot be read: its values are not used", path.c_str());
        return nullptr;
    }
    std::string why;
    nlohmann::json list = parse(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), &why);
    if (list.is_null()) SDKLOG("%s cannot be used (%s): its values are not used", path.c_str(), why.c_str());
    return list;
}
