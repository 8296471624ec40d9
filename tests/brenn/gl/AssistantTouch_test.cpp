// The floating assistant button in a whole engine over a real GL view: config.ini leaves
// it hidden, the script shows it, and its panel's back and reload buttons reach the
// script.
#include <gtest/gtest.h>

#include <memory>

#include "EngineFixture.h"
#include "oskit/TouchDispatcher.h"
#include "platform/UIAssistantTouch.h"
#include "platform/UIAssistantTouchMainButton.h"

namespace OMSA_UNITY_ID {

class AssistantTouchTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(startEngineWithGLView("assistant", 1024, 768));
        onMain([this] {
            m_pTouches = std::make_unique<oskit::TouchDispatcher>(
                *m_pView, [this](oskit::TouchPhase phase, const oskit::TouchSet& touches, const oskit::TouchEvent& event) {
                    if (phase == oskit::TouchPhase::Began) m_host->touchesBegan(touches, event);
                    if (phase == oskit::TouchPhase::Ended) m_host->touchesEnded(touches, event);
                });
        });
    }
    void TearDown() override {
        onMain([this] { m_pTouches.reset(); });
        EngineTest::TearDown();
    }
    // Taps the panel button at index i (0 back, 1 reload, 2 version), the panel open.
    void tapPanelButton(size_t i) {
        onMain([&] {
            oskit::View& b = *m_host->m_pAssistantTouch->m_pPanelView->subviews().at(i);
            m_pTouches->tap(b.convertToRoot({b.bounds().width / 2, b.bounds().height / 2}));
        });
    }

    std::unique_ptr<oskit::TouchDispatcher> m_pTouches;  // main thread only
};

TEST_F(AssistantTouchTest, TheScriptShowsItAndItsBackAndReloadReachTheScript) {
    bool hidden = false;
    onMain([&] { hidden = m_host->m_pAssistantTouch && m_host->m_pAssistantTouch->isHidden(); });
    EXPECT_TRUE(hidden) << "config.ini does not enable it";

    // The show request reaches the main thread before the check posted after it.
    eval("brenn.showAssistantTouch(true)");
    onMain([&] {
        UIAssistantTouch& assistant = *m_host->m_pAssistantTouch;
        EXPECT_FALSE(assistant.isHidden());
        EXPECT_EQ(assistant.superview(), m_pView.get());
        m_pTouches->tap(assistant.m_pMainButton->center());
        EXPECT_FALSE(assistant.m_pPanelView->isHidden());
    });

    tapPanelButton(0);
    ASSERT_TRUE(evalUntil("window.backs === 1"));

    // Reload: a new script generation, after which the host's reset has closed the panel
    // and put the button back.
    onMain([&] { m_host->m_pAssistantTouch->m_pMainButton->setCenter({500, 400}); });
    const int before = generations();
    tapPanelButton(1);
    waitForGeneration(before);
    onMain([&] {
        UIAssistantTouch& assistant = *m_host->m_pAssistantTouch;
        EXPECT_TRUE(assistant.m_pPanelView->isHidden());
        EXPECT_EQ(assistant.m_pMainButton->center().y, 100);
    });
    EXPECT_EQ(eval("typeof window.backs"), "undefined");

    // A tap beside the button reaches the game as a touch start and end.
    onMain([&] { m_pTouches->tap({600, 600}); });
    EXPECT_TRUE(evalUntil("window.touches === 'touchstart,touchend'"));
}

}  // namespace OMSA_UNITY_ID
