// The text canvas, text measuring and particle templates on a whole engine: each script
// thread finds them at its start, the text canvas is the renderer's and measures with the
// runtime's fonts, queued text is handed to the render side for the frame it was queued
// in, and a particle template's records reach the render side, its delete behind
// everything of the frame in which it was collected, where the public dispatcher empties
// its slot.
#include <JavaScriptCore/JavaScript.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCRun.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "render/JCCmdDispathManager.h"
#include "render/JCICmdDispatch.h"
#include "render/RecordingDispatch.h"
#include "render/particles/JCParticleTemplate2DCmdDispath.h"
#include "render/text/JCFontInfo.h"
#include "render/text/JCTextMemoryCanvas.h"
#include "render/text/JCTextUnitInfo.h"
#include "support/RecordLog.h"

extern "C" JS_EXPORT void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);

namespace OMSA_UNITY_ID {

using Log = std::vector<std::string>;

class TextCanvasEngineTest : public EngineTest {
protected:
    // The script's shared command area and note(v), which writes the record [9][0][v]
    // into it for the recording dispatcher in slot 9.
    void bindCommandArea() {
        eval("window.area = new ArrayBuffer(1024); window.words = new Int32Array(area); words[0] = 4;"
             "window.note = function (v) { var at = words[0] / 4; words[at] = 9; words[at + 1] = 0;"
             "  words[at + 2] = v; words[0] += 12; };");
        onScript<bool>([rt = runtime()] {
            JSValueRef area = nullptr;
            omsa::__JSRun::Run("window.area", &area);
            rt->setCmdBuffer(area);
            return true;
        });
    }
};

TEST_F(TextCanvasEngineTest, EveryScriptThreadFindsTheTextCanvasOverTheRenderersCanvas) {
    startEngine("config");
    // The engine's font renderer measures with the face the script names.
    EXPECT_EQ(eval("brenn.initFreeTypeDefaultFontFromFile('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf')"),
              "true");
    for (int generation = 0; generation < 2; ++generation) {
        SCOPED_TRACE(generation);
        EXPECT_EQ(eval("[BrennTextCanvas.isTextCanvas(), typeof measureText, typeof _brennParticleTemplate2D].join()"),
                  "true,function,function");
        EXPECT_EQ(eval("new _brennParticleTemplate2D().brennID"), "1");  // ids start over
        EXPECT_EQ(eval("BrennTextCanvas.font = '20px Arial'; var m = BrennTextCanvas.measureText('W');"
                       "(m instanceof measureText) + ',' + (m.width > 0) + ',' + (m.height > 0)"),
                  "true,true,true");
        // The script's canvas is the renderer's; its font came from the runtime's fonts.
        EXPECT_TRUE(onScript<bool>([this] {
            omsa::JCTextMemoryCanvas* canvas = render()->getTextMemoryCanvas();
            return canvas->getFontInfo() == "20px Arial" && canvas->getPendingUnit() != nullptr &&
                   canvas->getPendingUnit()->m_pFontInfo->m_nFontSize == 20;
        }));
        eval("BrennTextCanvas.setTargetTextureID(1)");
        if (generation == 0) reload();
    }
}

TEST_F(TextCanvasEngineTest, ATemplatesDeleteReachesTheRenderSideAfterTheFramesCommands) {
    startEngine("config");
    Log seen;
    onMain([&] {
        auto& table = render()->getCmdDispathManager();
        table.pushCmdDispaths(0, std::make_unique<omsa_test::RecordLog>(seen));
        table.pushCmdDispaths(9, std::make_unique<omsa::test::RecordingDispatch>(9, seen));
    });
    bindCommandArea();
    eval("note(1); (function () { new _brennParticleTemplate2D(); })(); note(2);");
    // Collected, then the script writes on in the same frame: its commands come first.
    onScript<bool>([] {
        JSSynchronousGarbageCollectForDebugging(omsa::__TlsData::GetCurContext());
        omsa::__JSRun::Run("note(3)");
        return true;
    });
    ASSERT_TRUE(evalUntil("window.frames >= 2"));
    const int after = std::stoi(eval("window.frames"));
    ASSERT_TRUE(evalUntil("window.frames >= " + std::to_string(after + 2)));
    Log got;
    onMain([&] {
        for (const std::string& entry : seen) {
            if (entry != "0:0") got.push_back(entry.substr(0, entry.find(" @")));
        }
    });
    EXPECT_EQ(got, (Log{"9:note 1", "0:20 1", "9:note 2", "9:note 3", "0:21 1"}));
}

// Stands in slot 9 for the WebGL side: at each record [9][0][v] it takes every text unit
// handed to the render side and logs "take v:" with each unit's text and texture.
class TextUnitTaker : public omsa::JCICmdDispatch {
public:
    TextUnitTaker(omsa::JCTextMemoryCanvas* canvas, Log& log) : m_pCanvas(canvas), m_kLog(log) {}
    bool restartJSThread() override { return true; }
    bool dispatchRenderCmdWhenLostedDevice(omsa::JCMemClass& s, int frame) override { return dispatchRenderCmd(s, frame); }
    bool dispatchRenderCmd(omsa::JCMemClass& s, int) override {
        if (!omsa::cmdRecordFits(s, 8)) return true;
        const int32_t v = omsa::cmdRead<int32_t>(s, 4);
        s.m_nReadPos += 8;
        std::string entry = "take " + std::to_string(v) + ":";
        while (omsa::JCTextUnitInfo* unit = m_pCanvas->getTextInfoFromRenderThread()) {
            entry += " " + unit->m_sText + "@" + std::to_string(unit->m_nTextureID);
        }
        m_kLog.push_back(entry);
        return true;
    }

private:
    omsa::JCTextMemoryCanvas* m_pCanvas;
    Log& m_kLog;
};

TEST_F(TextCanvasEngineTest, QueuedTextIsHandedToTheRenderSideForTheFrameItWasQueuedIn) {
    startEngine("config");
    // Past the first frame, whose start record resets the dispatcher table.
    ASSERT_TRUE(evalUntil("window.frames >= 2"));
    Log seen;
    onMain([&] {
        render()->getCmdDispathManager().pushCmdDispaths(
            9, std::make_unique<TextUnitTaker>(render()->getTextMemoryCanvas(), seen));
    });
    bindCommandArea();
    eval("BrennTextCanvas.font = '16px Arial'; BrennTextCanvas.fillStyle = '#ffffff';"
         "BrennTextCanvas.fillText('ab', 0, 0); BrennTextCanvas.setTargetTextureID(3);"
         "BrennTextCanvas.setTargetTextureID(4); BrennTextCanvas.font = '16px Arial';"
         "BrennTextCanvas.fillText('c', 0, 0); BrennTextCanvas.setTargetTextureID(5); note(1);");
    // A later frame: the units were freed at the end of theirs.
    eval("note(2)");
    const int after = std::stoi(eval("window.frames"));
    ASSERT_TRUE(evalUntil("window.frames >= " + std::to_string(after + 2)));
    Log got;
    onMain([&] { got = seen; });
    EXPECT_EQ(got, (Log{"take 1: ab@3 ab@3 c@5", "take 2:"}));
}

TEST_F(TextCanvasEngineTest, ThePublicDispatcherDeletesTheSlotOfACollectedTemplate) {
    startEngine("config");
    ASSERT_TRUE(evalUntil("window.frames >= 2"));
    auto templateInSlot = [&] {
        bool there = false;
        onMain([&] {
            there = dynamic_cast<omsa::JCParticleTemplate2DCmdDispath*>(
                        render()->getCmdDispathManager().getDispath(1)) != nullptr;
        });
        return there;
    };
    // Slot 1 is the id the first template of the script thread gets.
    EXPECT_EQ(eval("(function () { return new _brennParticleTemplate2D().brennID; })()"), "1");
    const int created = std::stoi(eval("window.frames"));
    ASSERT_TRUE(evalUntil("window.frames >= " + std::to_string(created + 2)));
    EXPECT_TRUE(templateInSlot());
    onScript<bool>([] {
        JSSynchronousGarbageCollectForDebugging(omsa::__TlsData::GetCurContext());
        return true;
    });
    const int after = std::stoi(eval("window.frames"));
    ASSERT_TRUE(evalUntil("window.frames >= " + std::to_string(after + 2)));
    bool gone = false;
    onMain([&] { gone = render()->getCmdDispathManager().getDispath(1) == nullptr; });
    EXPECT_TRUE(gone);
}

}  // namespace OMSA_UNITY_ID
