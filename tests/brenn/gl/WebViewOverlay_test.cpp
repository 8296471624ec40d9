// The host puts its web page overlay over the GL view: hidden at start, it takes the
// touches over its page once the script opens one.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "platform/OmsaWebView.h"

namespace OMSA_UNITY_ID {

class WebViewOverlayTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(startEngineWithGLView("brenn", 64, 48));
    }
};

TEST_F(WebViewOverlayTest, TheOverlaySitsOverTheGLViewAndTakesTouchesOnceShown) {
    onMain([this] {
        const auto& overlay = m_host->m_pWebView->m_pWebView;
        EXPECT_EQ(overlay->superview(), m_pView.get());
        EXPECT_TRUE(overlay->isHidden());
        EXPECT_EQ(m_pView->hitTest({20, 20}), m_pView.get());
    });
    // A page that cannot load still shows the overlay, from (10, 10) in points.
    eval("brenn.setExternalLinkEx('http://127.0.0.1:1/', 10, 10, 0, 0, false)");
    onMain([this] {
        const auto& overlay = m_host->m_pWebView->m_pWebView;
        EXPECT_FALSE(overlay->isHidden());
        EXPECT_EQ(overlay->frame().x, 10);
        EXPECT_EQ(m_pView->hitTest({20, 20}), overlay.get());
        EXPECT_EQ(m_pView->hitTest({5, 5}), m_pView.get());
    });
}

}  // namespace OMSA_UNITY_ID
