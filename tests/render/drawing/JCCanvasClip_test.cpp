// Clipping without GL: the kind of clip the matrix chooses, the rectangles and counters
// each level keeps, and what restore undoes.
#include "render/drawing/JCCanvasClip.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/drawing/DrawingParts.h"
#include "support/LogCapture.h"

namespace omsa_test {
namespace OMSA_UNITY_ID {

TEST(JCCanvasClip, TheMatrixAngleChoosesScissorOrStencil) {
    struct Case {
        const char* name;
        float degrees;
        int kind;
    };
    const float toRadians = 3.14159265f / 180.f;
    const Case cases[] = {
        {"identity", 0.f, 2},         {"quarter turn", 90.f, 2},      {"half turn", 180.f, 2},
        {"0.5 radians", 28.6479f, 1}, {"0.05 degrees off", 0.05f, 2}, {"0.15 degrees off", 0.15f, 1},
    };
    for (const Case& c : cases) {
        DrawingParts p;
        p.states.save();
        p.state()->m_kMatrix.rotate(c.degrees * toRadians);
        p.path.rect(10, 10, 20, 20);
        p.clip.clip();
        EXPECT_EQ(p.state()->nClipType, c.kind) << c.name;
        EXPECT_EQ(p.clip.getScissorCount(), c.kind == 2 ? 1 : 0) << c.name;
        EXPECT_EQ(p.clip.getStencilDepth(), c.kind == 1 ? 1 : 0) << c.name;
        // A second clip without beginPath is ignored.
        p.clip.clip();
        EXPECT_EQ(p.clip.getScissorCount() + p.clip.getStencilDepth(), 1) << c.name;
        p.restore();
        EXPECT_EQ(p.clip.getScissorCount() + p.clip.getStencilDepth(), 0) << c.name;
    }
}

TEST(JCCanvasClip, NestedScissorClipsIntersectAndRestoreOuterOnes) {
    DrawingParts p(200, 200);
    p.states.save();
    p.clipRect(0, 0, 100, 100);
    p.states.save();
    p.clipRect(50, 50, 100, 100);
    const omsa::Rectangle& inner = p.state()->m_kClipRect;
    EXPECT_EQ(std::vector<float>({inner.x, inner.y, inner.width, inner.height}), std::vector<float>({50, 50, 50, 50}));
    EXPECT_EQ(p.clip.getScissorCount(), 2);
    p.restore();
    const omsa::Rectangle& outer = p.state()->m_kClipRect;
    EXPECT_EQ(std::vector<float>({outer.x, outer.y, outer.width, outer.height}), std::vector<float>({0, 0, 100, 100}));
    EXPECT_TRUE(p.clip.isScissorOn());
    p.restore();
    EXPECT_FALSE(p.clip.isScissorOn());
    EXPECT_EQ(p.clip.getScissorCount(), 0);

    // Two scissor clips of one level are taken back by its one restore.
    p.states.save();
    p.clipRect(0, 0, 100, 100);
    p.clipRect(10, 10, 50, 50);
    EXPECT_EQ(p.clip.getScissorCount(), 1);
    p.restore();
    EXPECT_EQ(p.clip.getScissorCount(), 0);
    EXPECT_FALSE(p.clip.isScissorOn());
}

// At the bottom level restore cannot pop: the clip made there stays, counters included.
TEST(JCCanvasClip, ARestoreAtTheBottomLeavesTheClip) {
    DrawingParts p;
    p.clipRect(0, 0, 10, 10);
    p.state()->m_kMatrix.rotate(0.5f);
    p.clipRect(0, 0, 10, 10);
    omsa_test::LogCapture log;
    p.restore();
    EXPECT_EQ(log.count("JCContextSaveData::restore save and restore don't make a pair."), 1);
    EXPECT_EQ(p.clip.getScissorCount(), 1);
    EXPECT_EQ(p.clip.getStencilDepth(), 1);
    EXPECT_TRUE(p.clip.isStencilOn());
    EXPECT_TRUE(p.clip.isScissorOn());
    // The level keeps both of its clips: stencil 1 and scissor 2.
    EXPECT_EQ(p.state()->nClipType, 3);
}

// The stencil buffer counts to 255: a deeper clip is refused, and its level's restore
// leaves the outer depths as they were.
TEST(JCCanvasClip, StencilClipsNestAtMost255Deep) {
    DrawingParts p;
    p.state()->m_kMatrix.rotate(0.5f);
    for (int i = 0; i < 255; ++i) {
        p.states.save();
        p.clipRect(0, 0, 50, 50);
    }
    EXPECT_EQ(p.clip.getStencilDepth(), 255);
    omsa_test::LogCapture log;
    p.states.save();
    p.clipRect(0, 0, 50, 50);
    EXPECT_EQ(log.count("JCHtml5Context::clip stencil clips nest at most 255 deep; this clip is ignored"), 1);
    EXPECT_EQ(p.clip.getStencilDepth(), 255);
    p.restore();
    EXPECT_EQ(p.clip.getStencilDepth(), 255);
    for (int i = 0; i < 255; ++i) p.restore();
    EXPECT_EQ(p.clip.getStencilDepth(), 0);
    EXPECT_FALSE(p.clip.isStencilOn());
}

}  // namespace OMSA_UNITY_ID
}  // namespace omsa_test
