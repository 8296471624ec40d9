#pragma once
// A tarkoBT run for an SDK test: the sample bundle copied into a temporary directory
// with the SDK's settings naming the platform mock (app id 101, game id 202, channel
// agent7), a --sim script played to its end as user u1, and what the run left: its
// events, its dumps and the requests the mock received.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramOutput.h"
#include "SdkFixture.h"
#include "servers/PlatformMock.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace omsa_test {

class SdkProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_kMock.start());
        std::filesystem::copy(std::string(OMSA_SOURCE_DIR) + "/examples/hello", bundle(),
                              std::filesystem::copy_options::recursive);
        writeFile(bundle() + "/ZUGameSDK.json",
                  nlohmann::json({{"platformServer", m_kMock.server()}, {"scrambleTable", kTestTable}}).dump());
        writeFile(bundle() + "/TC.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                  "\t<key>TEVCMS_APPID</key>\n\t<string>101</string>\n"
                  "\t<key>TEVCMS_GAMEID</key>\n\t<string>202</string>\n"
                  "\t<key>TEVCMS_AGENT</key>\n\t<string>agent7</string>\n</dict>\n</plist>\n");
    }
    std::string bundle() const { return m_kDir / "bundle"; }
    // Plays the script as user u1 (quit added) on a screen of that size (a 390 by 844
    // phone by default).
    RunResult run(const std::string& script, const std::string& size = "390x844") {
        writeFile(m_kDir / "run.sim", "sdk set userName u1\n" + script + "quit\n");
        return runToEnd(std::string(TARKOBT_BIN) + " --bundle " + bundle() + " --home " + (m_kDir / "home") +
                        " --size " + size + " --seconds 120 --sim " + (m_kDir / "run.sim") + " --events " +
                        (m_kDir / "events.jsonl"));
    }
    std::string events() const { return readFile(m_kDir / "events.jsonl"); }
    // The toasts and the SDK's callbacks, in order: "toast TEXT", "SOURCE CALLBACK ARGS".
    std::vector<std::string> seen() const {
        std::vector<std::string> all;
        std::istringstream lines(events());
        for (std::string line; std::getline(lines, line);) {
            const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
            if (!e.is_object()) continue;
            if (e["event"] == "toast") all.push_back("toast " + e["text"].get<std::string>());
            if (e["event"] == "sdk") {
                all.push_back(e["source"].get<std::string>() + " " + e["callback"].get<std::string>() + " " +
                              e["args"].dump());
            }
        }
        return all;
    }
    std::vector<PlatformMock::Request> sentTo(const std::string& path) const {
        std::vector<PlatformMock::Request> out;
        for (const auto& r : m_kMock.requests()) {
            if (r.path == path) out.push_back(r);
        }
        return out;
    }
    // The dump command that writes NAME in the test's directory.
    std::string dumpTo(const std::string& name) const { return "dump " + (m_kDir / name) + "\n"; }
    // The frontmost shown view of the dump NAME with the identifier; null when none.
    nlohmann::json node(const std::string& name, const std::string& id) const {
        nlohmann::json found;
        for (const nlohmann::json& n : nodesOf(m_kDir / name)) {
            if (n.value("id", "") == id && !n.value("hidden", false)) found = n;
        }
        return found;
    }

    TempDir m_kDir;
    PlatformMock m_kMock{kTestTable};
};

}  // namespace omsa_test
