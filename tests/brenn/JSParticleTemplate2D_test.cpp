// The script class "_brennParticleTemplate2D" over a script runtime of the test's own:
// the ids it takes, its create records among the script's own commands and its delete
// record once the script engine has collected it, read back through a dispatcher table.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "JSCTestContext.h"
#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCArrayBuffer.h"
#include "brenn/JSWrapper/OmsaWrap/JSParticleTemplate2D.h"
#include "common/JCMemClass.h"
#include "common/JCMemorySurvey.h"
#include "render/JCCmdDispathManager.h"
#include "render/RecordingDispatch.h"
#include "support/RecordLog.h"

namespace omsa::test {
namespace OMSA_UNITY_ID {

using Log = std::vector<std::string>;

class ParticleTemplateScript : public JSCContextTest {
protected:
    void SetUp() override {
        setTypedArrayAPIVersion(12.0f);
        JSCContextTest::SetUp();
        m_pRuntime = std::make_unique<JCScriptRuntime>();
        m_pRuntime->bindToCallingThread();
        JSParticleTemplate2D::exportJS();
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
};

TEST_F(ParticleTemplateScript, TemplatesTakeIncreasingIdsAndAreCreatedAfterWhatTheScriptWroteBefore) {
    eval("note(1); var a = new _brennParticleTemplate2D(); note(2); var b = new _brennParticleTemplate2D(); note(3);");
    EXPECT_EQ(evalString("a.brennID + ',' + b.brennID"), "1,2");
    m_pRuntime->flushSharedCmdBuffer();
    EXPECT_EQ(dispatched(m_pRuntime->renderCmdBuffer()), (Log{"9:note 1", "0:20 1", "9:note 2", "0:20 2", "9:note 3"}));
    EXPECT_EQ(m_pRuntime->deferredCmdBuffer().m_nDataSize, 0u);

    // Ids are shared with every other render object of the runtime.
    EXPECT_EQ(m_pRuntime->getDispathGlobalID(), 3);
    EXPECT_EQ(evalNumber("new _brennParticleTemplate2D().brennID"), 4);
}

TEST_F(ParticleTemplateScript, TheIdCannotBeWritten) {
    eval("var t = new _brennParticleTemplate2D()");
    EXPECT_EQ(thrownBy("t.brennID = 9"), "SetProperty property is read only");
    EXPECT_EQ(evalNumber("t.brennID"), 1);
}

TEST_F(ParticleTemplateScript, ACollectedTemplateIsDeletedThroughTheDeleteBuffer) {
    JCMemorySurvey* survey = JCMemorySurvey::GetInstance();
    survey->setEnable(true);
    eval("var kept = new _brennParticleTemplate2D(); (function () { new _brennParticleTemplate2D(); })();");
    survey->statisticsMemory();
    JCMemorySurvey::MemoryStatistics* stats = survey->getMemoryStatistics(JSParticleTemplate2D::kSurveyName);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->count, 2);
    EXPECT_EQ(stats->size, 20480);

    collectGarbage();
    eval("note(5)");
    m_pRuntime->flushSharedCmdBuffer();
    // The delete waits behind the frame: the script's commands after the collection stay
    // in the render buffer, the delete alone in the delete buffer, unflushed before it.
    EXPECT_EQ(words(m_pRuntime->deferredCmdBuffer()), (std::vector<int32_t>{0, 21, 2}));
    EXPECT_EQ(dispatched(m_pRuntime->renderCmdBuffer()), (Log{"0:20 1", "0:20 2", "9:note 5"}));
    EXPECT_EQ(dispatched(m_pRuntime->deferredCmdBuffer()), (Log{"0:21 2"}));
    survey->statisticsMemory();
    stats = survey->getMemoryStatistics(JSParticleTemplate2D::kSurveyName);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->count, 1);
    EXPECT_EQ(evalNumber("kept.brennID"), 1);
}

}  // namespace OMSA_UNITY_ID
}  // namespace omsa::test
