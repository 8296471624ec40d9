// The native edit box's style text; the value of a script edit box as the script reads
// it (its own copy in the frame it assigned one, the native box's text after); touches
// held back while the keyboard comes up.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "brenn/JCScriptRuntime.h"
#include "brenn/JSCTestContext.h"
#include "brenn/JSWrapper/OmsaWrap/JSIOSEditBox.h"
#include "brenn/JSWrapper/OmsaWrap/JSInput.h"
#include "oskit/Keyboard.h"
#include "oskit/NotificationCenter.h"
#include "oskit/RunLoop.h"
#include "platform/CToObjectCIOS.h"
#include "platform/OmsaEditBox.h"
#include "platform/OmsaEditBoxDelegate.h"
#include "platform/brennConfig.h"
#include "platform/brennRuntime.h"
#include "support/LogCapture.h"
#include "support/NothingLeftBehind.h"

namespace OMSA_UNITY_ID {

constexpr const char* kStop = "objectC setEditBoxStyle error1";
constexpr const char* kBadPair = "editBox paserStyle error";

// Each style text applied to a fresh box at a screen ratio of 2: the frame it leaves (in
// points), the font size and the error lines, in order.
TEST(EditBoxStyle, AppliesPairsInOrderAndStopsOnlyAtAPieceWithoutAValue) {
    const struct {
        const char* style;
        oskit::Rect frame;
        double fontSize;
        std::vector<std::string> errors;
    } cases[] = {
        {"left:10px;top:20px;width:200px;height:40px;font-size:16px;", {5, 10, 100, 20}, 8, {}},
        // A value without a unit is read whole.
        {"left:100;top:1200", {50, 600, 0, 0}, 16, {}},
        // Only trailing letters are a unit; a number is read as far as it goes.
        {"left:-10px;font-size:15.5pt", {-5, 0, 0, 0}, 7.5, {}},
        // Sizes are truncated to whole points, the centre to whole halves: a width of 49
        // is centred at 24, so the frame starts half a point left of the box's x.
        {"width:99px;height:3px", {-0.5, -0.5, 49, 1}, 16, {}},
        // Empty pieces after a separator are skipped.
        {"left::30px;;top:40px", {15, 20, 0, 0}, 16, {}},
        {"left:10px;top;width:20px", {5, 0, 0, 0}, 16, {kStop}},
        {";left:10px", {0, 0, 0, 0}, 16, {kStop}},
        {"left:;top:20px", {0, 0, 0, 0}, 16, {kStop}},
        // An unknown name or a value with no number is skipped; the walk goes on.
        {"color:red;left:10px;top:auto;height:8px", {5, 0, 0, 4}, 16, {kBadPair, kBadPair}},
        {"", {0, 0, 0, 0}, 16, {kStop}},
    };
    for (const auto& c : cases) {
        OmsaEditBox box(nullptr, nullptr, 2.0f);
        omsa_test::LogCapture log;
        applyEditBoxStyle(box, c.style);
        EXPECT_EQ(box.m_pEditBox->frame(), c.frame) << c.style;
        EXPECT_EQ(box.m_pEditBox->fontSize(), c.fontSize) << c.style;
        std::vector<std::string> errors;
        for (const auto& line : log.lines()) errors.push_back(line.text);
        EXPECT_EQ(errors, c.errors) << c.style;
    }
    // Null does nothing.
    OmsaEditBox box(nullptr, nullptr, 2.0f);
    omsa_test::LogCapture log;
    applyEditBoxStyle(box, nullptr);
    EXPECT_TRUE(log.lines().empty());
}

// A script context with "BrennInput", a script runtime whose frame counter the test sets,
// and a host (without a GL view) with its native edit box, whose main loop the test runs.
class ScriptEditBox : public omsa::test::JSCContextTest {
protected:
    void SetUp() override {
        JSCContextTest::SetUp();
        oskit::RunLoop::setMain(m_main);
        m_host = std::make_unique<brennRuntime>(nullptr, brennRuntime::Rect{0, 0, 375, 667}, 3);
        m_runtime = std::make_unique<omsa::JCScriptRuntime>();
        m_runtime->bindToCallingThread();
        omsa::JSIOSEditBox::exportJS();
    }
    void TearDown() override {
        JSCContextTest::TearDown();  // finalises the boxes while the runtime stands
        m_runtime.reset();
        m_host.reset();
        oskit::RunLoop::setMain(nullptr);
    }
    // Applies what the script posted to the main thread.
    void drainMain() {
        m_main->post([this] { m_main->stop(); });
        m_main->run();
    }
    // Runs frame updates until the frame counter reaches frame.
    void setFrame(int frame) {
        while (m_runtime->frameCount() < frame) m_runtime->onUpdate();
    }
    // The user changes the native box's text.
    void nativeText(const std::string& text) { m_host->m_pEditBox->m_pEditBox->setText(text); }

    // First: when the test has ended, no host, runtime or thread of theirs is left.
    omsa_test::NothingLeftBehind m_kNothingLeftBehind{omsa_test::NothingLeftBehind::WarmUp::ScriptEngine};
    std::shared_ptr<oskit::RunLoop> m_main = oskit::RunLoop::create();
    std::unique_ptr<brennRuntime> m_host;
    std::unique_ptr<omsa::JCScriptRuntime> m_runtime;
};

TEST_F(ScriptEditBox, AnAssignedValueIsReadBackForTheRestOfItsFrameThenTheBoxsText) {
    setFrame(7);
    eval("var box = new BrennInput(), other = new BrennInput();");
    EXPECT_EQ(evalString("box.setValue('typed')"), "typed");
    // The main thread has not applied it: every read in this frame answers the copy.
    EXPECT_EQ(evalString("[box.value, box.value, box.getValue()].join('|')"), "typed|typed|typed");
    drainMain();
    nativeText("changed by the user");
    EXPECT_EQ(evalString("box.value"), "typed");
    // A box that assigned nothing reads the one native box.
    EXPECT_EQ(evalString("other.value"), "changed by the user");
    setFrame(8);
    EXPECT_EQ(evalString("box.value"), "changed by the user");
    nativeText("again");
    EXPECT_EQ(evalString("box.getValue()"), "again");
}

TEST_F(ScriptEditBox, NullIsEmptyAndTheStartScriptsFrameCountsToo) {
    setFrame(0);  // the start scripts run before the first frame
    eval("var box = new BrennInput();");
    nativeText("native");
    EXPECT_EQ(evalString("JSON.stringify([box.setValue(null), box.value])"), R"(["",""])");
    eval("box.value = undefined;");
    EXPECT_EQ(evalString("JSON.stringify(box.value)"), R"("")");
    setFrame(1);
    drainMain();
    EXPECT_EQ(evalString("JSON.stringify(box.value)"), R"("")");
}

// Between the keyboard's will-show and did-show no touch reaches the game.
TEST_F(ScriptEditBox, TouchesAreDroppedWhileTheKeyboardComesUp) {
    omsa::JSInput* input = omsa::JSInput::getInstance();
    input->setTouchMode(true);
    input->swapCurrentTouchEvent();
    auto tap = [&](double x, double y) {
        auto touch = std::make_shared<oskit::Touch>(x, y);
        oskit::TouchEvent event{{touch}};
        m_host->touchesBegan(event.allTouches, event);
        touch->setPhase(oskit::TouchPhase::Ended);
        m_host->touchesEnded(event.allTouches, event);
    };
    oskit::NotificationCenter& center = oskit::NotificationCenter::defaultCenter();
    center.postNotification(oskit::Keyboard::kWillShowNotification);
    tap(10, 20);
    center.postNotification(oskit::Keyboard::kDidShowNotification);
    tap(30, 40);
    input->swapCurrentTouchEvent();
    std::vector<std::pair<int, int>> passed;
    for (const auto& t : input->getDeliveryTouchEvents()) passed.emplace_back(t.x, t.y);
    EXPECT_EQ(passed, (std::vector<std::pair<int, int>>{{30, 40}, {30, 40}}));
    input->setTouchMode(false);
}

// The keyboard lifted the GL view, then the game turned the screen: when the editing
// ends, the view goes back to the first frame's place with the turned size.
TEST_F(ScriptEditBox, EndOfEditingKeepsTheSizeAnOrientationRequestGaveTheView) {
    const int mask = brennConfig::GetInstance()->m_nOrientationType.load();
    m_host->m_nGLViewOffset = -120;
    m_host->m_currentFrame = {0, -120, 375, 667};
    m_host->setScreenOrientation(0);  // landscape: the longer side first
    brennConfig::GetInstance()->m_nOrientationType = mask;
    ASSERT_EQ(m_host->m_currentFrame, (brennRuntime::Rect{0, -120, 667, 375}));
    OmsaEditBoxDelegate delegate;
    delegate.textViewDidEndEditing(*m_host->m_pEditBox->m_pEditBox);
    EXPECT_EQ(m_host->m_currentFrame, (brennRuntime::Rect{0, 0, 667, 375}));
    EXPECT_EQ(m_host->m_nGLViewOffset, 0);
}

}  // namespace OMSA_UNITY_ID
