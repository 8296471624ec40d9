// The script class "_brennGraphics" over a script runtime of the test's own: the ids it
// takes, its create records (with the graphics text baseline of their moment) among the
// script's own commands, and its delete record once the script engine has collected it,
// read back through a dispatcher table.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "JSCTestContext.h"
#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCArrayBuffer.h"
#include "brenn/JSWrapper/OmsaWrap/JSGraphics.h"
#include "common/JCMemClass.h"
#include "common/JCMemorySurvey.h"
#include "render/JCCmdDispathManager.h"
#include "render/RecordingDispatch.h"
#include "support/RecordLog.h"

namespace omsa::test {
namespace OMSA_UNITY_ID {

using Log = std::vector<std::string>;

class GraphicsScript : public JSCContextTest {
protected:
    void SetUp() override {
        setTypedArrayAPIVersion(12.0f);
        JSCContextTest::SetUp();
        m_nBaseLine = JSGraphics::s_nTextBaseLineType.load();
        m_pRuntime = std::make_unique<JCScriptRuntime>();
        m_pRuntime->bindToCallingThread();
        JSGraphics::exportJS();
        // The script's shared command area and a writer of the recorder's note record
        // [9][0][value] into it.
        eval("var area = new ArrayBuffer(256); var words = new Int32Array(area); words[0] = 4;"
             "function note(v) { var at = words[0] / 4; words[at] = 9; words[at + 1] = 0; words[at + 2] = v;"
             "  words[0] += 12; }");
        m_pRuntime->setCmdBuffer(eval("area"));
    }

    void TearDown() override {
        JSCContextTest::TearDown();
        m_pRuntime.reset();
        JCMemorySurvey::GetInstance()->setEnable(false);
        JSGraphics::s_nTextBaseLineType = m_nBaseLine;
    }

    // The records of a buffer as the render side runs them: the public ones through the
    // recorder in slot 0, the script's notes through the recording dispatcher in slot 9.
    static Log dispatched(const JCMemClass& buffer) {
        Log seen;
        JCCmdDispathManager table;
        table.pushCmdDispaths(0, std::make_unique<omsa_test::RecordLog>(seen));
        table.pushCmdDispaths(9, std::make_unique<RecordingDispatch>(9, seen));
        JCMemClass stream(buffer.m_nDataSize, 0);
        stream.append(buffer.m_pBuffer, static_cast<int>(buffer.m_nDataSize));
        table.dispatchRenderCmd(stream, 1);
        for (std::string& entry : seen) entry = entry.substr(0, entry.find(" @"));
        return seen;
    }

    static std::vector<int32_t> words(const JCMemClass& buffer) {
        const auto* w = reinterpret_cast<const int32_t*>(buffer.m_pBuffer);
        return std::vector<int32_t>(w, w + buffer.m_nDataSize / 4);
    }

    std::unique_ptr<JCScriptRuntime> m_pRuntime;
    int32_t m_nBaseLine = 1;
};

TEST_F(GraphicsScript, ListsTakeIncreasingIdsAndTheBaselineOfTheirMoment) {
    eval("note(1); var a = new _brennGraphics(); note(2);");
    // A new baseline reaches only the lists created after it.
    JSGraphics::s_nTextBaseLineType = 3;
    eval("var b = new _brennGraphics(); note(3);");
    EXPECT_EQ(evalString("a.brennID + ',' + b.brennID"), "1,2");
    m_pRuntime->flushSharedCmdBuffer();
    EXPECT_EQ(dispatched(m_pRuntime->renderCmdBuffer()),
              (Log{"9:note 1", "0:13 1,1", "9:note 2", "0:13 2,3", "9:note 3"}));
    EXPECT_EQ(m_pRuntime->deferredCmdBuffer().m_nDataSize, 0u);
}

TEST_F(GraphicsScript, TheIdCannotBeWritten) {
    eval("var g = new _brennGraphics()");
    EXPECT_EQ(thrownBy("g.brennID = 9"), "SetProperty property is read only");
    EXPECT_EQ(evalNumber("g.brennID"), 1);
}

TEST_F(GraphicsScript, ACollectedListIsDeletedThroughTheDeleteBuffer) {
    JCMemorySurvey* survey = JCMemorySurvey::GetInstance();
    survey->setEnable(true);
    eval("var kept = new _brennGraphics(); (function () { new _brennGraphics(); })();");
    survey->statisticsMemory();
    JCMemorySurvey::MemoryStatistics* stats = survey->getMemoryStatistics(JSGraphics::kSurveyName);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->count, 2);
    EXPECT_EQ(stats->size, 1280);

    collectGarbage();
    eval("note(5)");
    m_pRuntime->flushSharedCmdBuffer();
    EXPECT_EQ(words(m_pRuntime->deferredCmdBuffer()), (std::vector<int32_t>{0, 14, 2}));
    EXPECT_EQ(dispatched(m_pRuntime->renderCmdBuffer()), (Log{"0:13 1,1", "0:13 2,1", "9:note 5"}));
    survey->statisticsMemory();
    stats = survey->getMemoryStatistics(JSGraphics::kSurveyName);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->count, 1);
}

}  // namespace OMSA_UNITY_ID
}  // namespace omsa::test
