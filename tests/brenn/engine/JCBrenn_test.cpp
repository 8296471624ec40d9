// The engine object on a whole engine: its paths, the URL history and the main-thread
// commands that reload the script.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "brenn/JCProcessPaths.h"
#include "common/JCSystemConfig.h"

namespace OMSA_UNITY_ID {

// One step of a history scenario: a push of a URL, or a move by n entries.
struct Step {
    const char* push;  // null for a move
    int move;
};
Step push(const char* url) { return {url, 0}; }
Step go(int n) { return {nullptr, n}; }

struct HistoryCase {
    const char* name;
    std::vector<Step> steps;
    int length;
    int pos;
    const char* preset;  // the preset URL after the last step
};

void PrintTo(const HistoryCase& c, std::ostream* os) { *os << c.name; }

class UrlHistoryTest : public EngineTest, public testing::WithParamInterface<HistoryCase> {};

TEST_P(UrlHistoryTest, MovesPushesAndReloads) {
    const HistoryCase& c = GetParam();
    startEngine("nodraw");
    omsa::g_kSystemConfig.m_sPresetUrl = "preset";
    for (const Step& step : c.steps) {
        if (step.push != nullptr) {
            engine()->urlHistoryPush(step.push);
            continue;
        }
        // Every move ends in a reload: a new script thread starts.
        const int before = generations();
        eval("window.oldGeneration = true");
        engine()->urlGo(step.move);
        waitForGeneration(before);
        EXPECT_EQ(eval("typeof window.oldGeneration"), "undefined");
    }
    EXPECT_EQ(engine()->urlHistoryLength(), c.length);
    EXPECT_EQ(engine()->urlHistoryPos(), c.pos);
    EXPECT_EQ(omsa::g_kSystemConfig.m_sPresetUrl, c.preset);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, UrlHistoryTest,
    testing::Values(
        HistoryCase{"SameUrlTwiceIsOneEntry", {push("A"), push("A")}, 1, 0, "preset"},
        HistoryCase{"BackThenPushDropsTheForwardEntries", {push("A"), push("B"), push("C"), go(-1), push("D"), go(0)}, 3, 2, "D"},
        HistoryCase{"BackSelectsThePreviousEntry", {push("A"), push("B"), push("C"), go(-1)}, 3, 1, "B"},
        HistoryCase{"FarBackStopsAtTheFirst", {push("A"), push("B"), push("C"), go(-5)}, 3, 0, "A"},
        HistoryCase{"FarForwardStopsAtTheLast", {push("A"), push("B"), push("C"), go(-5), go(5)}, 3, 2, "C"},
        HistoryCase{"ForwardAtTheEndStaysAndReloads", {push("A"), push("B"), go(1)}, 2, 1, "B"},
        HistoryCase{"AnEmptyHistoryReloadsAndKeepsThePreset", {go(0)}, 0, 0, "preset"}),
    [](const testing::TestParamInfo<HistoryCase>& info) { return std::string(info.param.name); });

TEST_F(EngineTest, MainThreadCommandsReloadGoBackOrDoNothing) {
    startEngine("nodraw");
    engine()->urlHistoryPush("A");
    engine()->urlHistoryPush("B");

    // 4460 is no command: the script thread keeps running.
    eval("window.oldGeneration = true");
    CToObjectCPostMainThread(4460, 0, 0);
    onMain([] {});
    EXPECT_EQ(eval("typeof window.oldGeneration"), "boolean");

    // 4459 reloads in place.
    int before = generations();
    CToObjectCRunStopJSLoop();
    CToObjectCPostMainThread(4459, 0, 0);
    waitForGeneration(before);
    EXPECT_EQ(eval("typeof window.oldGeneration"), "undefined");
    EXPECT_EQ(engine()->urlHistoryPos(), 1);

    // 4461 goes back one entry and reloads.
    eval("window.oldGeneration = true");
    before = generations();
    CToObjectCPostMainThread(4461, 0, 0);
    waitForGeneration(before);
    EXPECT_EQ(eval("typeof window.oldGeneration"), "undefined");
    EXPECT_EQ(engine()->urlHistoryPos(), 0);
    EXPECT_EQ(omsa::g_kSystemConfig.m_sPresetUrl, "A");
}

TEST_F(EngineTest, TwoReloadsPostedTogetherRestartTwiceAndTheMainThreadGoesOn) {
    startEngine("nodraw");
    const int before = generations();
    CToObjectCRunStopJSLoop();
    CToObjectCPostMainThread(4459, 0, 0);
    CToObjectCPostMainThread(4459, 0, 0);
    waitForGeneration(before + 1);
    onMain([] {});
    ASSERT_TRUE(evalUntil("window.frames >= 2"));
}

TEST_F(EngineTest, PathsAndCanvasSizeComeFromTheHostOnce) {
    startEngine("nodraw", 800, 600);
    const std::string root = m_home.path() + "/Library/Caches/";
    EXPECT_EQ(gRedistPath, root);
    EXPECT_EQ(gResourcePath, bundle("nodraw") + "/");
    // The roots end in a slash; the paths under them have no second one.
    EXPECT_EQ(gAssetRootPath, bundle("nodraw") + "/cache/");
    EXPECT_EQ(engine()->m_sAppCachePath, root + "appCache");
    EXPECT_EQ(engine()->m_sLocalStoragePath, root + "localstorage/");
    EXPECT_TRUE(std::filesystem::is_directory(engine()->m_sLocalStoragePath));
    EXPECT_EQ(engine()->m_sStartScript, "scripts/apploader.js");
    EXPECT_EQ(omsa::g_nInnerWidth.load(), 800);
    EXPECT_EQ(omsa::g_nInnerHeight.load(), 600);

    // A second GL-ready call builds nothing.
    omsa::JCBrenn* first = engine();
    onMain([this] { m_host->onGLReady(320, 200, 3); });
    EXPECT_EQ(engine(), first);
    EXPECT_EQ(omsa::g_nInnerWidth.load(), 800);
}

}  // namespace OMSA_UNITY_ID
