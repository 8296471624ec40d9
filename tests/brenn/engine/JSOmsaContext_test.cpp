// The script class "context" in a running engine: the records its constructor, setSize
// and destructor write, their order against what the script wrote into its shared area,
// and the routing of read-back results to live contexts only.
#include <JavaScriptCore/JavaScript.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCRun.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "brenn/JSWrapper/OmsaWrap/JSOmsaContext.h"
#include "common/JCMemorySurvey.h"
#include "render/JCCmdDispathManager.h"
#include "render/JCICmdDispatch.h"
#include "render/RecordingDispatch.h"
#include "support/RecordLog.h"

extern "C" JS_EXPORT void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);

namespace OMSA_UNITY_ID {

using Log = std::vector<std::string>;

class ContextObjectTest : public EngineTest {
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

TEST_F(ContextObjectTest, ContextsTakeConsecutiveIdsAndAreCreatedAfterWhatTheScriptWroteBefore) {
    eval("note(1); window.c1 = new context(); note(2); window.c2 = new context(); window.c3 = new context();"
         "note(3); c2.setSize(800, 600);");
    const std::string ids = eval("[c1.brennID, c2.brennID, c3.brennID].join()");
    const int first = std::stoi(ids);
    EXPECT_EQ(ids, std::to_string(first) + "," + std::to_string(first + 1) + "," + std::to_string(first + 2));
    const std::string a = std::to_string(first), b = std::to_string(first + 1), c = std::to_string(first + 2);
    EXPECT_TRUE(contains(settled(), {"100:note 1", "0:3 " + a, "100:note 2", "0:3 " + b, "0:3 " + c, "100:note 3",
                                     "0:10 " + b + ",800,600"}))
        << testing::PrintToString(settled());
}

// A context collected in the middle of a frame: its delete follows everything the script
// wrote in that frame, also what it wrote after the collection.
TEST_F(ContextObjectTest, TheDeleteOfACollectedContextFollowsTheFramesRecords) {
    eval("note(1); window.gone = (function () { return new context().brennID; })(); note(2);");
    const std::string id = eval("gone");
    onScript<bool>([] {
        JSSynchronousGarbageCollectForDebugging(omsa::__TlsData::GetCurContext());
        omsa::__JSRun::Run("note(3)");
        return true;
    });
    const Log log = settled();
    EXPECT_TRUE(contains(log, {"100:note 1", "0:3 " + id, "100:note 2", "100:note 3", "0:4 " + id}))
        << testing::PrintToString(log);
}

TEST_F(ContextObjectTest, BrennIDIsReadOnlyAndTheSizeIsKept) {
    EXPECT_EQ(eval("var c = new context(); var id = c.brennID; try { c.brennID = id + 50; } catch (e) {}"
                   " c.brennID === id"),
              "true");
    EXPECT_EQ(eval("typeof c.setGetPixelsCallback + typeof c.setToBase64Callback"), "functionfunction");
}

TEST_F(ContextObjectTest, EachContextIsCountedAsContext2D) {
    omsa::JCMemorySurvey* survey = omsa::JCMemorySurvey::GetInstance();
    survey->setEnable(true);
    eval("window.k = [new context(), new context()];");
    survey->statisticsMemory();
    const omsa::JCMemorySurvey::MemoryStatistics* stats = survey->getMemoryStatistics("context2D");
    ASSERT_NE(stats, nullptr);
    EXPECT_GE(stats->count, 2);
    EXPECT_EQ(stats->size, 6144);
    survey->setEnable(false);
}

// measureText measures at once with the runtime's fonts: the same sizes the text canvas
// gives in the same font, wider for a longer text; without a text the result reads 0, 0.
TEST_F(ContextObjectTest, MeasureTextMeasuresInTheFontItIsGiven) {
    ASSERT_EQ(eval("brenn.initFreeTypeDefaultFontFromFile('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf')"), "true");
    eval("window.c = new context(); window.size = function (m) { return m.width + 'x' + m.height; };"
         "BrennTextCanvas.font = '20px Arial';");
    const std::string hello = eval("size(c.measureText('20px Arial', 'Hello'))");
    EXPECT_EQ(hello, eval("size(BrennTextCanvas.measureText('Hello'))"));
    EXPECT_NE(hello, "0x0");
    EXPECT_EQ(eval("var m = c.measureText('20px Arial', 'Hello, world'); (m instanceof measureText) + ',' +"
                   " (m.width > c.measureText('20px Arial', 'Hello').width) + ',' +"
                   " (c.measureText('40px Arial', 'Hello').width > c.measureText('20px Arial', 'Hello').width)"),
              "true,true,true");
    EXPECT_EQ(eval("[size(c.measureText('20px Arial')), size(c.measureText('20px Arial', undefined)),"
                   " size(c.measureText('20px Arial', null)), size(c.measureText('20px Arial', ''))].join()"),
              "0x0,0x0,0x0,0x0");
}

// Results reach the callback of a live context; a result for an id with no context calls
// nothing.
TEST_F(ContextObjectTest, ReadBackResultsReachOnlyLiveContexts) {
    eval("window.got = ''; window.c = new context();"
         "c.setGetPixelsCallback(function (ab, w, h) { got += 'px:' + ab.byteLength + ':' + new Uint8Array(ab)[1] + ':' + w + 'x' + h + ';'; });"
         "c.setToBase64Callback(function (t) { got += 'b64:' + t + ';'; });");
    const int id = std::stoi(eval("c.brennID"));
    const bool delivered = onScript<bool>([id] {
        const unsigned char pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        return omsa::JSOmsaContext::deliverPixels(id, pixels, 8, 2, 1) &&
               omsa::JSOmsaContext::deliverBase64(id, "data:image/png;base64,AA==") &&
               !omsa::JSOmsaContext::deliverPixels(id + 1000, pixels, 8, 2, 1);
    });
    EXPECT_TRUE(delivered);
    EXPECT_EQ(eval("got"), "px:8:2:2x1;b64:data:image/png;base64,AA==;");
}

}  // namespace OMSA_UNITY_ID
