#pragma once
// Reading what a tarkoBT run wrote: the events of one kind from its --events file, and
// every node of a "dump" file, depth first.
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace omsa_test {

inline std::vector<nlohmann::json> eventsOf(const std::string& path, const std::string& kind) {
    std::vector<nlohmann::json> out;
    std::istringstream lines(readFile(path));
    for (std::string line; std::getline(lines, line);) {
        nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
        if (e.is_object() && e["event"] == kind) out.push_back(e);
    }
    return out;
}

inline void collectNodes(const nlohmann::json& node, std::vector<nlohmann::json>& out) {
    out.push_back(node);
    if (node.contains("root")) collectNodes(node["root"], out);
    for (const char* list : {"windows", "children"}) {
        if (node.contains(list)) {
            for (const nlohmann::json& child : node[list]) collectNodes(child, out);
        }
    }
}

inline std::vector<nlohmann::json> nodesOf(const std::string& dumpFile) {
    std::vector<nlohmann::json> out;
    collectNodes(nlohmann::json::parse(readFile(dumpFile)), out);
    return out;
}

}  // namespace omsa_test
