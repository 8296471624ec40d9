// The public commands of canvases on a renderer's dispatcher table: creation into the
// slot and the canvas registry, type 0 making the main canvas, size, screen scale,
// memory-canvas clip and deletion.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "common/JCMemClass.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/JCBrennRender.h"
#include "render/JCCmdDispathManager.h"
#include "render/canvas/JCHtml5RenderManager.h"

namespace {

using omsa::JCHtml5Render;

class CanvasPublicCommands : public testing::Test {
protected:
    // Dispatches the words as one frame's stream.
    void run(std::initializer_list<int32_t> words) {
        omsa::JCMemClass stream(256, 256);
        stream.setAlign(true);
        for (int32_t w : words) stream.append(&w, 4);
        m_kRender.getCmdDispathManager().dispatchRenderCmd(stream, ++m_nFrame);
    }
    JCHtml5Render* slot(int id) {
        return dynamic_cast<JCHtml5Render*>(m_kRender.getCmdDispathManager().getDispath(id));
    }
    static int32_t f(float v) {
        int32_t w;
        std::memcpy(&w, &v, 4);
        return w;
    }

    omsa::JCBrennRender m_kRender;
    int m_nFrame = 0;
};

TEST_F(CanvasPublicCommands, ACanvasIsCreatedSizedAndMadeTheMainCanvas) {
    run({0, 3, 5, 0, 10, 5, 800, 600, 0, 17, 5, 1});
    JCHtml5Render* canvas = slot(5);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(m_kRender.getHtml5RenderManager()->getHtml5Render(5), canvas);
    EXPECT_EQ(canvas->getContext()->getWidth(), 800);
    EXPECT_EQ(canvas->getContext()->getHeight(), 600);
    EXPECT_TRUE(canvas->getMemoryCanvasClip());
    EXPECT_EQ(canvas->getContext()->getCanvasType(), omsa::CANVAS_TYPE_MEMORY);
    EXPECT_EQ(m_kRender.getMainCanvas(), nullptr);

    run({0, 9, 5, 0, 0, 16, f(0.5f), f(2.f), f(3.f), f(4.f)});
    EXPECT_EQ(canvas->getContext()->getCanvasType(), omsa::CANVAS_TYPE_MAIN);
    EXPECT_EQ(m_kRender.getMainCanvas(), canvas);

    // Deleting it forgets it everywhere.
    run({0, 4, 5});
    EXPECT_EQ(slot(5), nullptr);
    EXPECT_EQ(m_kRender.getMainCanvas(), nullptr);
    EXPECT_EQ(m_kRender.getHtml5RenderManager()->getHtml5Render(5), nullptr);
}

TEST_F(CanvasPublicCommands, CommandsForIdsThatNameNoCanvasDoNothing) {
    run({0, 7, 6, 0, 9, 6, 0, 0, 10, 6, 10, 10, 0, 9, 99, 0, 0, 3, 0});
    EXPECT_EQ(m_kRender.getMainCanvas(), nullptr);
    EXPECT_EQ(slot(6), nullptr);
    EXPECT_EQ(m_kRender.getHtml5RenderManager()->size(), 0u);
}

// A canvas made again in the slot of one that was the main canvas replaces it: the main
// canvas is then the new one only once its type is set.
TEST_F(CanvasPublicCommands, ACanvasMadeAgainInItsSlotReplacesItEverywhere) {
    run({0, 3, 2, 0, 9, 2, 0});
    JCHtml5Render* first = slot(2);
    ASSERT_EQ(m_kRender.getMainCanvas(), first);
    run({0, 3, 2});
    JCHtml5Render* second = slot(2);
    EXPECT_EQ(m_kRender.getHtml5RenderManager()->getHtml5Render(2), second);
    EXPECT_EQ(m_kRender.getMainCanvas(), nullptr);
    run({0, 0});
    EXPECT_EQ(m_kRender.getHtml5RenderManager()->size(), 0u);
}

}  // namespace
