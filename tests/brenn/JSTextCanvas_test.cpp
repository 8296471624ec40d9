// The global "BrennTextCanvas" and the class "measureText" from script, over a text
// memory canvas, a FreeType renderer and a script runtime of the test's own: defaults,
// stored sizes, the baseline, measuring in the font of the unit being filled, and what
// the canvas queues for the render side.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JSCTestContext.h"
#include "brenn/JCScriptRuntime.h"
#include "brenn/JSWrapper/OmsaWrap/JSMeasureTextInfo.h"
#include "brenn/JSWrapper/OmsaWrap/JSTextMemoryCanvas.h"
#include "common/JCMemorySurvey.h"
#include "common/JCSystemConfig.h"
#include "render/text/JCFontInfo.h"
#include "render/text/JCFontManager.h"
#include "render/text/JCFreeTypeFontRender.h"
#include "render/text/JCTextMemoryCanvas.h"
#include "render/text/JCTextUnitInfo.h"
#include "support/LogCapture.h"

namespace omsa::test {
namespace OMSA_UNITY_ID {

// Drives the script global with short scripts and checks both ends: what the script reads back,
// and what lands on the native canvas. Setters and fillText shape a pending unit,
// setTargetTextureID queues it, and handOver swaps the queues and drains them as the render side
// would. Measuring goes through the pending unit's font, so tests set a font before they measure
// and lose it once the unit is queued. The baseline mode and the memory survey are process-wide,
// so the fixture resets them after every test.
const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Searched for in the captured log, so it must match the logged text exactly. If the wording
// drifted, the cases expecting a warning would fail, while those expecting none would pass without
// proving anything.
const char* const kNoFontWarning = "JSMemoryCanvas::measureText 没有设置FontInfo";

struct Size {
    int width;
    int height;
    bool operator==(const Size&) const = default;
};

// Lets a failed comparison print as 4x8 instead of raw bytes. GoogleTest finds it by
// argument-dependent lookup, so it has to stay in the namespace of Size.
std::ostream& operator<<(std::ostream& out, const Size& s) { return out << s.width << "x" << s.height; }

// Wires one canvas to one FreeType renderer and to the runtime's font manager, then exports the
// script global over it. Derived fixtures change only whether the global is given that canvas.
class TextCanvasScript : public JSCContextTest {
protected:
    // The script context comes first because the exports need it. A missing font file stops the
    // setup at the assertion, and GoogleTest then skips the test body but still runs TearDown.
    void SetUp() override {
        JSCContextTest::SetUp();
        ASSERT_TRUE(m_kFreeType.initDefaultFont(kSans));
        m_pRuntime = std::make_unique<JCScriptRuntime>();
        m_pRuntime->bindToCallingThread();
        m_pRuntime->init(nullptr, nullptr, nullptr, &m_kFreeType);
        m_kCanvas.setFreeTypeFontRender(&m_kFreeType);
        m_kCanvas.setFontManager(&m_pRuntime->fontManager());
        JSMeasureTextInfo::exportJS();
        auto* global = new JSTextMemoryCanvas();
        // The virtual call reaches a derived fixture's override because SetUp runs after
        // construction; from the constructor it would not.
        global->setMemoryCanvas(withCanvas() ? &m_kCanvas : nullptr);
        global->exportJS();
    }

    // The script context goes first, while the canvas, the runtime and the renderer its objects
    // may use are still members of a living fixture.
    void TearDown() override {
        JSCContextTest::TearDown();
        // A static that one test sets to 3; left that way, it would change the heights measured by
        // whichever test runs next.
        JCSystemConfig::s_nTextBaseLineType = 1;
        JCMemorySurvey::GetInstance()->setEnable(false);
    }

    virtual bool withCanvas() const { return true; }

    // Leaves the result in the script variable m, which later checks in the same test read again,
    // for its class or for its read-only properties.
    Size measured(const std::string& expression) {
        eval("var m = " + expression);
        return {static_cast<int>(evalNumber("m.width")), static_cast<int>(evalNumber("m.height"))};
    }

    // What FreeType itself measures for one character in the font the string describes.
    Size direct(const std::string& font, const char* character) {
        // A manager of its own turns the description into a font, so the expected size does not
        // depend on the state of the runtime's fonts.
        JCFontManager fonts;
        Size s{0, 0};
        m_kFreeType.measureText(character, fonts.getFontInfoFromText(font), s.width, s.height);
        return s;
    }

    // The units the render side gets at the next hand-over, in order.
    std::vector<JCTextUnitInfo*> handOver() {
        // Units queued by the script become readable on the render side only after the swap. The
        // loop then takes them until the queue answers null, so a second call without new units
        // returns an empty list.
        m_kCanvas.swapMemoryCanvasData();
        std::vector<JCTextUnitInfo*> units;
        while (JCTextUnitInfo* unit = m_kCanvas.getTextInfoFromRenderThread()) units.push_back(unit);
        return units;
    }

    // Members are destroyed in reverse order: the canvas, which holds pointers to the renderer and
    // to the runtime's font manager, goes before both. Keep it declared last.
    JCFreeTypeFontRender m_kFreeType;
    std::unique_ptr<JCScriptRuntime> m_pRuntime;
    JCTextMemoryCanvas m_kCanvas;
};

TEST_F(TextCanvasScript, StartsWithItsDefaultsAndStoresItsSizeOnly) {
    EXPECT_EQ(evalString("[BrennTextCanvas.width, BrennTextCanvas.height, BrennTextCanvas.brennImgId,"
                         " BrennTextCanvas.isTextCanvas()].join()"),
              "264,264,1,true");
    EXPECT_EQ(evalString("BrennTextCanvas.fillStyle + '|' + BrennTextCanvas.font + '|' + BrennTextCanvas.textBaseline"),
              "#000000|normal 100 16px Arial|top");
    eval("BrennTextCanvas.size(512, 128)");
    EXPECT_EQ(evalString("BrennTextCanvas.width + 'x' + BrennTextCanvas.height"), "512x128");
    eval("BrennTextCanvas.width = 40; BrennTextCanvas.height = 30");
    EXPECT_EQ(evalString("BrennTextCanvas.width + 'x' + BrennTextCanvas.height"), "40x30");
    // The size is the script's only: nothing reaches the canvas.
    EXPECT_EQ(m_kCanvas.getPendingUnit(), nullptr);
    EXPECT_EQ(m_kCanvas.getFontInfo(), "normal 100 16px Arial");

    EXPECT_EQ(thrownBy("new BrennTextCanvas()"), "can't new a global object");
    EXPECT_EQ(thrownBy("BrennTextCanvas.brennImgId = 5"), "SetProperty property is read only");
    EXPECT_EQ(evalNumber("BrennTextCanvas.brennImgId"), 1);
}

TEST_F(TextCanvasScript, FontAndFillStyleReachTheCanvasByPropertyAndByMethod) {
    eval("BrennTextCanvas.font = '20px Arial'; BrennTextCanvas.setFillStyle('#ff8000')");
    EXPECT_EQ(m_kCanvas.getFontInfo(), "20px Arial");
    EXPECT_EQ(m_kCanvas.getFillStyle(), "#ff8000");
    // Setting a font or a fill style is enough to start a unit; no text has been filled yet.
    ASSERT_NE(m_kCanvas.getPendingUnit(), nullptr);
    EXPECT_EQ(m_kCanvas.getPendingUnit()->m_pFontInfo->m_nFontSize, 20);
    // The colour is stored with full alpha in the top byte: '#ff8000' becomes FF, FF, 80, 00.
    EXPECT_EQ(m_kCanvas.getPendingUnit()->m_nColor, 0xFFFF8000u);

    // The same two settings by the opposite routes, method for the font and property for the fill
    // style, so both ways of each are covered.
    eval("BrennTextCanvas.setFontInfo('bold 30px Arial'); BrennTextCanvas.fillStyle = '#00ff00'");
    EXPECT_EQ(evalString("BrennTextCanvas.font + '|' + BrennTextCanvas.fillStyle"), "bold 30px Arial|#00ff00");
    EXPECT_EQ(m_kCanvas.getPendingUnit()->m_pFontInfo->m_nFontSize, 30);
    EXPECT_EQ(m_kCanvas.getPendingUnit()->m_nColor, 0xFF00FF00u);
}

TEST_F(TextCanvasScript, TheBaselineKeepsItsValueForNamesItDoesNotKnow) {
    struct Case {
        const char* written;
        const char* reads;
    };
    // The order of the cases matters, since each starts from the value the last one left:
    // 'alphabetic' reads 'middle' because that was stored just before, and 'hanging' and the empty
    // name read 'bottom'. Ending on 'top' proves a real change, as the value before it is
    // 'bottom'.
    for (const Case& c : {Case{"middle", "middle"}, Case{"alphabetic", "middle"}, Case{"bottom", "bottom"},
                          Case{"hanging", "bottom"}, Case{"", "bottom"}, Case{"top", "top"}}) {
        SCOPED_TRACE(c.written);
        eval(std::string("BrennTextCanvas.textBaseline = '") + c.written + "'");
        EXPECT_EQ(evalString("BrennTextCanvas.textBaseline"), c.reads);
    }
}

TEST_F(TextCanvasScript, FilledTextIsQueuedForEveryTargetTexture) {
    eval("BrennTextCanvas.font = '20px Arial'; BrennTextCanvas.fillStyle = '#ff0000';"
         "BrennTextCanvas.textBaseline = 'bottom'; BrennTextCanvas.fillText('Hi', 3, 40);"
         "BrennTextCanvas.setTargetTextureID(7); BrennTextCanvas.setTargetTextureID(8);");
    // Queueing takes the unit away from the pending slot, so later settings would start another
    // one.
    EXPECT_EQ(m_kCanvas.getPendingUnit(), nullptr);
    const std::vector<JCTextUnitInfo*> units = handOver();
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0], units[1]);  // one unit, queued twice, for the texture it was queued for
    EXPECT_EQ(units[0]->m_sText, "Hi");
    EXPECT_EQ(units[0]->m_nX, 3);
    // The script's y of 40 less the font size of 20.
    EXPECT_EQ(units[0]->m_nY, 20);  // moved up by the whole font size
    EXPECT_EQ(units[0]->m_nColor, 0xFFFF0000u);
    // The second target, 8, queues the same unit again without rewriting its texture, so the first
    // id remains.
    EXPECT_EQ(units[0]->m_nTextureID, 7);
    // Drops what the hand-over delivered, so that the next target id finds no earlier unit to
    // queue again.
    m_kCanvas.clearRenderThreadData();

    // Nothing filled and nothing queued before: an error and no unit.
    omsa_test::LogCapture log;
    eval("BrennTextCanvas.setTargetTextureID(9)");
    EXPECT_TRUE(log.contains("JCTextMemoryCanvas::setTargetTextureID error")) << log.text();
    EXPECT_TRUE(handOver().empty());
}

// Measuring in the font of the unit being filled, as a table: the expected size comes
// from FreeType's own measure of each character in the same font.
struct MeasureCase {
    const char* name;
    const char* setup;  // script run before measuring
    const char* text;
    const char* font;  // the font of the expected measure; null when none was set
    bool warns;
};

class TextCanvasMeasure : public TextCanvasScript, public testing::WithParamInterface<MeasureCase> {};

TEST_P(TextCanvasMeasure, MeasuresInThePendingUnitsFont) {
    const MeasureCase& c = GetParam();
    eval(c.setup);
    Size expected{0, 0};
    // Without a font the expected size stays 0x0, which is also what the script must read.
    if (c.font != nullptr) {
        for (const char* p = c.text; *p; ++p) {
            const std::string one(1, *p);
            const Size s = *p == ' ' ? Size{0, 0} : direct(c.font, one.c_str());
            // Widths add up while the tallest character sets the height: 'Wig' is as wide as W, i
            // and g together. The loop goes byte by byte, so the texts in the table must be ASCII.
            expected.width += s.width;
            expected.height = std::max(expected.height, s.height);
        }
    }
    omsa_test::LogCapture log;
    EXPECT_EQ(measured(std::string("BrennTextCanvas.measureText('") + c.text + "')"), expected);
    // Compared both ways: a case with a font must also stay silent. The capture starts after the
    // setup script, so only messages from measuring count.
    EXPECT_EQ(log.contains(kNoFontWarning), c.warns) << log.text();
    EXPECT_TRUE(evalBool("m instanceof measureText"));
}

// The last three cases have no font to measure with, though the font property reads a default from
// the start: nothing set, only a fill style set, and a font that left with its queued unit.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextCanvasMeasure,
    testing::Values(MeasureCase{"EmptyText", "BrennTextCanvas.font = '16px Arial'", "", "16px Arial", false},
                    MeasureCase{"OneCharacter", "BrennTextCanvas.font = '16px Arial'", "W", "16px Arial", false},
                    MeasureCase{"SeveralCharacters", "BrennTextCanvas.setFontInfo('24px Arial')", "Wig", "24px Arial",
                                false},
                    MeasureCase{"ABorder", "BrennTextCanvas.font = '16px Arial 3 #000000'", "W",
                                "16px Arial 3 #000000", false},
                    MeasureCase{"FontNeverSet", "", "W", nullptr, true},
                    MeasureCase{"OnlyAFillStyle", "BrennTextCanvas.fillStyle = '#ffffff'", "W", nullptr, true},
                    MeasureCase{"FontOfAQueuedUnit",
                                "BrennTextCanvas.font = '16px Arial'; BrennTextCanvas.fillText('a', 0, 0);"
                                "BrennTextCanvas.setTargetTextureID(1)",
                                "W", nullptr, true}),
    [](const testing::TestParamInfo<MeasureCase>& info) { return std::string(info.param.name); });

TEST_F(TextCanvasScript, ABorderWidensAndHeightensEachCharacterByTwiceItsWidth) {
    eval("BrennTextCanvas.font = '16px Arial'");
    const Size plain = measured("BrennTextCanvas.measureText('W')");
    eval("BrennTextCanvas.font = '16px Arial 3 #000000'");
    // A border of 3 is added on both sides, so each dimension grows by 2 * 3 = 6.
    EXPECT_EQ(measured("BrennTextCanvas.measureText('W')"), (Size{plain.width + 6, plain.height + 6}));
}

TEST_F(TextCanvasScript, ASpaceIsAQuarterOfTheSizeWideAndHalfOfItHigh) {
    eval("BrennTextCanvas.font = '16px Arial'");
    // At 16 pixels that gives 16 / 4 = 4 by 16 / 2 = 8.
    EXPECT_EQ(measured("BrennTextCanvas.measureText(' ')"), (Size{4, 8}));
}

TEST_F(TextCanvasScript, UnderTheGraphicsBaselineModeThreeTheHeightIsTheFontSize) {
    eval("BrennTextCanvas.font = '20px Arial'");
    const Size normal = measured("BrennTextCanvas.measureText('Wg')");
    // Guards the test itself: if the ordinary height were already 20, the checks under mode 3
    // would prove nothing.
    ASSERT_NE(normal.height, 20);
    JCSystemConfig::s_nTextBaseLineType = 3;
    // A low dot and a text with a space would measure differently by their own shapes; here both
    // must give the full 20.
    for (const char* text : {"Wg", ".", "W W"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(measured(std::string("BrennTextCanvas.measureText('") + text + "')").height, 20);
    }
    EXPECT_EQ(measured("BrennTextCanvas.measureText('Wg')").width, normal.width);
}

TEST_F(TextCanvasScript, AMeasureMadeByTheScriptReadsZeroAndCannotBeWritten) {
    EXPECT_EQ(measured("new measureText()"), (Size{0, 0}));
    EXPECT_EQ(thrownBy("m.width = 5"), "SetProperty property is read only");
    EXPECT_EQ(thrownBy("m.height = 5"), "SetProperty property is read only");
}

TEST_F(TextCanvasScript, EveryMeasureIsInTheMemorySurveyUntilItIsCollected) {
    JCMemorySurvey* survey = JCMemorySurvey::GetInstance();
    // Switched on before the script runs, so that the objects it makes are recorded.
    survey->setEnable(true);
    // Made inside a function and stored nowhere, so nothing in the script holds them when the
    // collector runs.
    eval("BrennTextCanvas.font = '16px Arial';"
         "(function () { new measureText(); BrennTextCanvas.measureText('x'); })()");
    survey->statisticsMemory();
    JCMemorySurvey::MemoryStatistics* stats = survey->getMemoryStatistics(JSMeasureTextInfo::kSurveyName);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->count, 2);
    EXPECT_EQ(stats->size, 12);
    collectGarbage();
    survey->statisticsMemory();
    stats = survey->getMemoryStatistics(JSMeasureTextInfo::kSurveyName);
    // Once no object is left, the class may be absent from the statistics or present with a count
    // of zero; both are accepted.
    EXPECT_TRUE(stats == nullptr || stats->count == 0);
}

// The global before the renderer's canvas is known: every member does nothing.
class TextCanvasWithoutCanvas : public TextCanvasScript {
protected:
    bool withCanvas() const override { return false; }
};

TEST_F(TextCanvasWithoutCanvas, ReadsEmptyTextsAndMeasuresNothing) {
    eval("BrennTextCanvas.font = '20px Arial'; BrennTextCanvas.fillStyle = '#ff0000';"
         "BrennTextCanvas.textBaseline = 'middle'; BrennTextCanvas.fillText('a', 1, 2);"
         "BrennTextCanvas.setTargetTextureID(3)");
    // The baseline reads 'bottom' although 'middle' was just written, while font and fill style
    // read as empty strings.
    EXPECT_EQ(evalString("[BrennTextCanvas.font, BrennTextCanvas.fillStyle, BrennTextCanvas.textBaseline].join('|')"),
              "||bottom");
    // Null rather than a zero-sized measure, unlike a canvas that merely has no font.
    EXPECT_TRUE(evalBool("BrennTextCanvas.measureText('a') === null"));
    // These answers come from the script object itself, so they hold without a canvas.
    EXPECT_EQ(evalString("[BrennTextCanvas.width, BrennTextCanvas.brennImgId, BrennTextCanvas.isTextCanvas()].join()"),
              "264,1,true");
    EXPECT_EQ(m_kCanvas.getPendingUnit(), nullptr);
    EXPECT_TRUE(handOver().empty());
}

}  // namespace OMSA_UNITY_ID
}  // namespace omsa::test
