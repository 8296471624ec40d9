// XML property lists through rapidxml; see PropertyList.h.
#include "sdk/ZUGAMESDK/Tool/PropertyList.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using Node = rapidxml::xml_node<char>;

std::string name(const Node* n) { return std::string(n->name(), n->name_size()); }
std::string value(const Node* n) { return std::string(n->value(), n->value_size()); }

nlohmann::json read(const Node* n, int depth) {
    if (depth > 64) return nullptr;
    const std::string kind = name(n);
    if (kind == "dict") {
        nlohmann::json d = nlohmann::json::object();
        for (const Node* k = n->first_node(); k != nullptr; k = k->next_sibling()) {
            if (name(k) != "key") continue;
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
    if (kind == "integer") return std::strtoll(value(n).c_str(), nullptr, 10);
    if (kind == "real") return std::strtod(value(n).c_str(), nullptr);
    if (kind == "true") return true;
    if (kind == "false") return false;
    return value(n);  // string, date, data
}

}  // namespace

nlohmann::json PropertyList::parse(std::string text) {
    rapidxml::xml_document<char> doc;
    try {
        doc.parse<0>(text.data());
    } catch (const rapidxml::parse_error&) {
        return nullptr;
    }
    const Node* plist = doc.first_node("plist");
    if (plist == nullptr || plist->first_node() == nullptr) return nullptr;
    return read(plist->first_node(), 0);
}

nlohmann::json PropertyList::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str());
}
