#pragma once
// The views of a screen dump (tarkoBT's "dump", oskit::ScreenDriver::dump) as one list.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace omsa_test {

// Every node of a dump, depth first: windows, their roots, children in order.
inline void collectDumpNodes(const nlohmann::json& node, std::vector<nlohmann::json>& out) {
    out.push_back(node);
    if (node.contains("root")) collectDumpNodes(node["root"], out);
    for (const char* list : {"windows", "children"}) {
        if (node.contains(list)) {
            for (const nlohmann::json& child : node[list]) collectDumpNodes(child, out);
        }
    }
}

// The nodes of the dump written to the file.
inline std::vector<nlohmann::json> dumpNodes(const std::string& dumpFile) {
    std::vector<nlohmann::json> out;
    collectDumpNodes(nlohmann::json::parse(readFile(dumpFile)), out);
    return out;
}

}  // namespace omsa_test
