// The script class "brennNode2D" in a running engine: the records its constructor, its
// three methods and its finalisation write, and their order against what the script
// wrote into its shared area.
#include <JavaScriptCore/JavaScript.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "common/JCMemorySurvey.h"
#include "render/JCCmdDispathManager.h"
#include "render/JCICmdDispatch.h"
#include "render/RecordingDispatch.h"
#include "support/RecordLog.h"

// JavaScriptCore's collection that runs at once (JSGarbageCollect only schedules one).
extern "C" JS_EXPORT void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);

namespace OMSA_UNITY_ID {

using Log = std::vector<std::string>;

class NodeObjectTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        startEngine("frameloop");
        onMain([this] {
            auto& table = render()->getCmdDispathManager();
            table.pushCmdDispaths(0, std::make_unique<omsa_test::RecordLog>(m_log));
            table.pushCmdDispaths(100, std::make_unique<omsa::test::RecordingDispatch>(100, m_log));
        });
        // The shared area, and a function that writes one note record [100, 0, n] into it.
        eval("window.bf = new ArrayBuffer(256); new Int32Array(bf)[0] = 4; brenn.setCmdBuffer(bf);"
             "window.note = function (n) { var v = new Int32Array(bf); var p = v[0] >> 2;"
             "  v[p] = 100; v[p + 1] = 0; v[p + 2] = n; v[0] = (p + 3) << 2; };");
    }

    // Waits until the render side has dispatched two more frames, then the log.
    Log settled() {
        const int draws = std::stoi(eval("window.draws"));
        EXPECT_TRUE(evalUntil("window.draws > " + std::to_string(draws + 2)));
        Log copy;
        onMain([&] { copy = m_log; });
        for (auto& entry : copy) {
            const size_t frame = entry.find(" @");
            if (frame != std::string::npos) entry.erase(frame);
        }
        return copy;
    }

    static bool contains(const Log& log, const Log& run) {
        return std::search(log.begin(), log.end(), run.begin(), run.end()) != log.end();
    }

    Log m_log;  // main thread only
};

TEST_F(NodeObjectTest, NodesTakeConsecutiveIdsAndTheirRecordsFollowWhatTheScriptWroteBefore) {
    eval("note(1); window.n1 = new brennNode2D(); note(2); window.n2 = new brennNode2D();"
         "note(3); n1.setRootNode(); note(4); n2.setRootNode(); n2.setFPSNode(); note(5); n1.setLoadingViewNode();");
    const std::string ids = eval("[n1.brennID, n2.brennID].join()");
    const int first = std::stoi(ids);
    EXPECT_EQ(ids, std::to_string(first) + "," + std::to_string(first + 1));
    const std::string a = std::to_string(first), b = std::to_string(first + 1);
    const Log log = settled();
    EXPECT_TRUE(contains(log, {"100:note 1", "0:7 " + a, "100:note 2", "0:7 " + b, "100:note 3", "0:15 " + a,
                               "100:note 4", "0:15 " + b, "0:18 " + b, "100:note 5", "0:19 " + a}))
        << testing::PrintToString(log);
}

TEST_F(NodeObjectTest, BrennIDIsReadOnlyAndEachNodeIsCountedAsSprite2D) {
    EXPECT_EQ(eval("var n = new brennNode2D(); var id = n.brennID; try { n.brennID = id + 50; } catch (e) {}"
                   " n.brennID === id && id > 0"),
              "true");
    omsa::JCMemorySurvey* survey = omsa::JCMemorySurvey::GetInstance();
    survey->setEnable(true);
    eval("window.k = [new brennNode2D(), new brennNode2D()];");
    survey->statisticsMemory();
    const omsa::JCMemorySurvey::MemoryStatistics* stats = survey->getMemoryStatistics("sprite2D");
    ASSERT_NE(stats, nullptr);
    EXPECT_GE(stats->count, 2);
    EXPECT_EQ(stats->size, 1024);
    survey->setEnable(false);
}

// A node collected while the script fills its shared area: the delete record comes after
// everything of that frame.
TEST_F(NodeObjectTest, ACollectedNodeIsDeletedAfterTheRestOfItsFrame) {
    const int id = std::stoi(eval("(function () { var n = new brennNode2D(); return n.brennID; })()"));
    onScript<bool>([] {
        omsa::__JSRun::Run("note(6);");
        JSSynchronousGarbageCollectForDebugging(omsa::__TlsData::GetCurContext());
        omsa::__JSRun::Run("note(7);");
        return true;
    });
    const Log log = settled();
    EXPECT_TRUE(contains(log, {"100:note 6", "100:note 7", "0:8 " + std::to_string(id)}))
        << testing::PrintToString(log);
}

}  // namespace OMSA_UNITY_ID
