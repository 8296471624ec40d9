#pragma once
// Playing a simulation script in tarkoBT, and reading what the run wrote: the events of
// one kind from its --events file, and every node of a "dump" file, depth first; the
// game bundle of the SDK's program tests, set up for the two mocks.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/DumpNodes.h"
#include "support/TempDir.h"

namespace omsa_test {

// The gamesdk test bundle copied to dir, its SDK settings naming the platform and the
// publisher servers (the platform's codec with the table) and the publisher's sign key.
inline void copyGameBundle(const std::string& dir, const std::string& platform, const std::string& table,
                           const std::string& publisher, const std::string& signKey) {
    std::filesystem::copy(std::string(OMSA_SOURCE_DIR) + "/tests/bundles/gamesdk", dir,
                          std::filesystem::copy_options::recursive);
    writeFile(dir + "/ZUGameSDK.json", nlohmann::json{{"platformServer", platform},
                                                      {"scrambleTable", table},
                                                      {"publisherServer", publisher},
                                                      {"publisherSignKey", signKey}}
                                           .dump());
}

// Plays the script (quit added) from dir/run.sim on the bundle and home at the screen
// size, with the events written to dir/events.jsonl.
inline RunResult playScript(const TempDir& dir, const std::string& bundle, const std::string& home,
                            const std::string& size, const std::string& script) {
    writeFile(dir / "run.sim", script + "quit\n");
    return runToEnd(std::string(TARKOBT_BIN) + " --bundle " + bundle + " --home " + home + " --size " + size +
                    " --seconds 600 --sim " + (dir / "run.sim") + " --events " + (dir / "events.jsonl"));
}

inline std::vector<nlohmann::json> eventsOf(const std::string& path, const std::string& kind) {
    std::vector<nlohmann::json> out;
    std::istringstream lines(readFile(path));
    for (std::string line; std::getline(lines, line);) {
        nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
        if (e.is_object() && e["event"] == kind) out.push_back(e);
    }
    return out;
}

// Every node of a "dump" file, depth first.
inline std::vector<nlohmann::json> nodesOf(const std::string& dumpFile) { return dumpNodes(dumpFile); }

}  // namespace omsa_test
