// The application shell as a game meets it: the appshell bundle calls the script bridge
// "JSBridge" by name while tarkoBT plays it, and the launch view's changes are read from
// the event log (--events), in real time.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using nlohmann::json;

using omsa_test::RunResult;

RunResult play(const omsa_test::TempDir& dir, const std::string& sim) {
    omsa_test::writeFile(dir / "run.sim", sim);
    return omsa_test::runToEnd(std::string(TARKOBT_BIN) + " --bundle " + OMSA_SOURCE_DIR + "/tests/bundles/appshell" +
                               " --home " + (dir / "home") + " --seconds 120 --sim " + (dir / "run.sim") +
                               " --events " + (dir / "events.jsonl"));
}

std::vector<json> launchEvents(const omsa_test::TempDir& dir) {
    std::vector<json> out;
    const std::string text = omsa_test::readFile(dir / "events.jsonl");
    for (size_t at = 0; at < text.size();) {
        const size_t nl = text.find('\n', at);
        json line = json::parse(text.substr(at, nl - at));
        at = nl == std::string::npos ? text.size() : nl + 1;
        if (line["event"] == "launch") out.push_back(line);
    }
    return out;
}

std::vector<std::string> linesStarting(const std::string& output, const std::string& prefix) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < output.size();) {
        const size_t nl = output.find('\n', at);
        const std::string line = output.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        at = nl == std::string::npos ? output.size() : nl + 1;
    }
    return lines;
}

// The tips cycle once a second from the launch view's own timer; a percentage shows
// the current tip at once in the other format, and the next tick goes on with it. The
// colours, the labels' visibility and the removal each show as a change.
TEST(AppShellBundle, TheLaunchViewFollowsTheScriptBridge) {
    omsa_test::TempDir dir;
    const RunResult r = play(dir,
                             "eval bridge(\"setTips:\", [[\"A\", \"B\"]])\n"
                             "wait 2.5\n"
                             "eval bridge(\"loading:\", [\"45\"])\n"
                             "wait 1.2\n"
                             "eval bridge(\"setFontColor:\", [\" 0xff0000 \"])\n"
                             "eval bridge(\"bgColor:\", [\"#00FF00\"])\n"
                             "eval bridge(\"showTextInfo:\", [\"abc\"])\n"
                             "eval bridge(\"showTextInfo:\", [1])\n"
                             "eval bridge(\"hideSplash\", [])\n"
                             "quit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<json> events = launchEvents(dir);
    ASSERT_GE(events.size(), 8u) << omsa_test::readFile(dir / "events.jsonl");
    // Laid over the GL view with the screen's own texts and background.
    EXPECT_EQ(events[0]["visible"], true);
    EXPECT_EQ(events[0]["labels"], json({"Starting", "Starting"}));
    EXPECT_EQ(events[0]["background"], json({0.0, 0.0, 0.0, 1.0}));

    // The label texts in order, and the times of the timer's ticks.
    std::vector<std::string> texts;
    std::vector<double> tickTimes;
    for (size_t i = 1; i < events.size(); ++i) {
        const std::string text = events[i]["labels"][0];
        if (!texts.empty() && text == texts.back()) continue;
        texts.push_back(text);
        if (text.find("(%") != std::string::npos) tickTimes.push_back(events[i]["t"].get<double>());
    }
    // A(%0), B(%0), ... then the percentage: the current tip as X(45%), then X(%45).
    size_t at = 0;
    while (at < texts.size() && texts[at].find("45%") == std::string::npos) {
        EXPECT_EQ(texts[at], at % 2 == 0 ? "A(%0)" : "B(%0)") << at;
        ++at;
    }
    ASSERT_GE(at, 2u) << "two ticks or more in 2.5 s";
    ASSERT_LT(at + 1, texts.size());
    const std::string tip = texts[at].substr(0, 1);
    EXPECT_EQ(texts[at], tip + "(45%)");
    EXPECT_EQ(texts[at + 1], tip + "(%45)");
    // One second between ticks, within a loaded machine's tolerance (a tick the loop
    // had to skip leaves a gap of two).
    ASSERT_GE(tickTimes.size(), 3u);
    for (size_t i = 1; i < tickTimes.size(); ++i) {
        const double gap = tickTimes[i] - tickTimes[i - 1];
        const double ticks = std::max(1.0, std::round(gap));
        EXPECT_NEAR(gap, ticks, 0.45) << i;
    }

    // The colours, the hidden and shown labels, the removal.
    const json& last = events.back();
    EXPECT_EQ(last["visible"], false);
    EXPECT_EQ(last["fontColor"], json({1.0, 0.0, 0.0, 1.0}));
    EXPECT_EQ(last["background"], json({0.0, 1.0, 0.0, 1.0}));
    EXPECT_EQ(last["labelsHidden"], false);
    bool hidden = false;
    for (const json& e : events) hidden = hidden || e["labelsHidden"] == true;
    EXPECT_TRUE(hidden) << "\"abc\" hides the labels";
}

// The channel query runs the script's changePackChannel with the bundle's app id as a
// string, its quote kept; the visibility notice runs onVisChange with a script boolean;
// the app key never reaches the output. (The SDK's calls are played against the
// publisher's and the platform's mocks in the SDK's program tests.)
TEST(AppShellBundle, ChannelAndVisibility) {
    omsa_test::TempDir dir;
    const RunResult r = play(dir,
                             "eval bridge(\"getChannel\", [])\n"
                             "eval bridge(\"setVisChange:\", [0])\n"
                             "probe down\n"
                             "eval 0\n"
                             "quit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(linesStarting(r.output, "channel "), std::vector<std::string>{R"(channel ["zugame","app\"42","ios"])"})
        << r.output;
    EXPECT_EQ(linesStarting(r.output, "visible "), std::vector<std::string>{"visible true"}) << r.output;
    EXPECT_EQ(r.output.find("key-not-for-logs"), std::string::npos) << r.output;
}

}  // namespace OMSA_UNITY_ID
