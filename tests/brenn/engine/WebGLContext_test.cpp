// The script's WebGL objects: the records "WebGLContext" and "ArrayBufferRef" write for
// the render side, in their place among the frame's records, and what a script sees of
// them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "brenn/JSWrapper/OmsaWrap/JSArrayBufferRef.h"
#include "brenn/JSWrapper/OmsaWrap/JSShaderActiveInfo.h"
#include "brenn/JSWrapper/OmsaWrap/JSWebGLContext.h"
#include "common/JCMemorySurvey.h"
#include "support/RecordLog.h"

namespace OMSA_UNITY_ID {

using Log = std::vector<std::string>;

class WebGLContextEngineTest : public EngineTest {
protected:
    int frames() { return std::stoi(eval("window.frames")); }
    // Waits two more frame updates, so that everything written so far was dispatched.
    void twoMoreFrames() {
        const int after = frames();
        ASSERT_TRUE(evalUntil("window.frames >= " + std::to_string(after + 2)));
    }
    // The records the recorder saw, script-thread starts left out.
    Log seenRecords(Log& seen) {
        Log got;
        onMain([&] {
            for (const auto& entry : seen) {
                if (entry != "0:0") got.push_back(entry);
            }
        });
        return got;
    }
};

TEST_F(WebGLContextEngineTest, ConstructionAndFinalisationWriteTheirRecords) {
    startEngine("config");
    Log seen;
    onMain([&] { render()->getCmdDispathManager().pushCmdDispaths(0, std::make_unique<omsa_test::RecordLog>(seen)); });
    EXPECT_EQ(eval("window.gl = new WebGLContext(); window.gl2 = new WebGLContext(); gl.brennID + ',' + gl2.brennID"),
              "1,2");
    EXPECT_EQ(eval("gl.setSize(10, 20); gl.brennID"), "1");
    EXPECT_EQ(eval("var r = new ArrayBufferRef(); var before = r.id; r.id = 42; before + ',' + r.id"), "0,42");
    // Finalisation, as the script engine runs it when it collects the wrappers.
    onScript<bool>([] {
        delete new omsa::JSArrayBufferRef();  // never given an id: deletes buffer 0
        auto* ref = new omsa::JSArrayBufferRef();
        ref->setID(42);
        delete ref;
        delete new omsa::JSWebGLContext();  // id 3
        return true;
    });
    twoMoreFrames();
    EXPECT_EQ(seenRecords(seen), (Log{"0:5 1", "0:5 2", "0:5 3", "0:29 0", "0:29 42", "0:6 3"}))
        << "creations in the frame's stream, deletions after it";
}

TEST_F(WebGLContextEngineTest, TheMemorySurveyNamesBothClasses) {
    startEngine("config");
    omsa::JCMemorySurvey* survey = omsa::JCMemorySurvey::GetInstance();
    onScript<bool>([survey] {
        survey->setEnable(true);
        return true;
    });
    const std::string sizes = onScript<std::string>([survey] {
        auto* gl = new omsa::JSWebGLContext();
        auto* info = new omsa::JSShaderActiveInfo();
        survey->statisticsMemory();
        auto sizeOf = [survey](const char* name) {
            const omsa::JCMemorySurvey::MemoryStatistics* s = survey->getMemoryStatistics(name);
            return s == nullptr ? std::string("none") : std::to_string(s->count) + "x" + std::to_string(s->size);
        };
        const std::string text = sizeOf("webGLContext") + "," + sizeOf("JSShaderActiveInfo");
        delete info;
        delete gl;
        survey->setEnable(false);
        return text;
    });
    EXPECT_EQ(sizes, "1x1024000,1x64");
}

}  // namespace OMSA_UNITY_ID
