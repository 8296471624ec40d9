// The performance display of a whole engine over a real GL view of 800 x 600 pixels, the
// virtual screen of the display: a script shows it and feeds a series of its own, and
// hides it again.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "EngineFixture.h"

namespace OMSA_UNITY_ID {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

class PerfHUDTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(startEngineWithGLView("perfhud", kWidth, kHeight));
    }

    // Waits until the script has drawn n more frames: every frame before the last of
    // them has then been rendered, and a snapshot taken on the main thread shows one.
    void waitForDraws(int n) {
        const int now = std::stoi(eval("window.draws"));
        ASSERT_TRUE(evalUntil("window.draws >= " + std::to_string(now + n)));
    }

    std::vector<uint8_t> snapshot() {
        std::vector<uint8_t> pixels;
        onMain([&] { pixels = m_pView->snapshotRGBA(); });
        return pixels;
    }

    static uint32_t at(const std::vector<uint8_t>& pixels, int x, int y) {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
        return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    }

    // How many columns from x0 to x1 hold rgb in one of the rows y - 1 to y + 1 (a line
    // on a row boundary lands on one of them).
    static int columnsWith(const std::vector<uint8_t>& pixels, int x0, int x1, int y, uint32_t rgb) {
        int n = 0;
        for (int x = x0; x <= x1; ++x) {
            for (int r = y - 1; r <= y + 1; ++r) {
                if (at(pixels, x, r) == rgb) {
                    ++n;
                    break;
                }
            }
        }
        return n;
    }
};

TEST_F(PerfHUDTest, ShownItDrawsItsGridAndAScriptSeriesAndHiddenNothing) {
    // A series at 150: HUD row 500 - 150. The grid line at graph height 100 lies on row
    // 400, across HUD columns 100 to 799 (the graph's right part is beyond the screen).
    eval("PerfShow(1); showSeries(20, 0xffff00ff, 150)");
    ASSERT_NO_FATAL_FAILURE(waitForDraws(40));
    std::vector<uint8_t> shown = snapshot();
    ASSERT_EQ(shown.size(), static_cast<size_t>(kWidth) * kHeight * 4);
    // The engine's own frame series cross the graph here and there; nearly every column
    // shows the line.
    EXPECT_GE(columnsWith(shown, 100, 799, 400, 0x336633), 630);
    // 40 samples and more reach from graph x 800 - 8 * 39 = 488 (HUD 588) to the edge.
    EXPECT_GE(columnsWith(shown, 600, 799, 350, 0xff00ff), 180);

    eval("PerfShow(0)");
    ASSERT_NO_FATAL_FAILURE(waitForDraws(3));
    const std::vector<uint8_t> hidden = snapshot();
    for (size_t i = 0; i < hidden.size(); i += 4) {
        ASSERT_EQ(at(hidden, static_cast<int>(i / 4 % kWidth), static_cast<int>(i / 4 / kWidth)), 0u) << "pixel " << i / 4;
        ASSERT_EQ(hidden[i + 3], 255);
    }
}

}  // namespace OMSA_UNITY_ID
