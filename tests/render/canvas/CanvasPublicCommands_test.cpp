// The public commands of canvases on a renderer's dispatcher table: creation into the
// slot and the canvas registry, type 0 making the main canvas, size, screen scale,
// memory-canvas clip and deletion.
#include <gtest/gtest.h>

#include <cstdint>

#include "common/JCMemClass.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/JCBrennRender.h"
#include "render/JCCmdDispathManager.h"
#include "render/canvas/JCHtml5RenderManager.h"
#include "support/CmdRecords.h"

namespace OMSA_UNITY_ID {

using omsa::JCHtml5Render;
using omsa_test::CmdRecords;
using enum omsa::JCPublicCmd;

class CanvasPublicCommands : public testing::Test {
protected:
    // Dispatches the records as one frame's stream.
    void run(CmdRecords& records) { m_kRender.getCmdDispathManager().dispatchRenderCmd(records.stream(), ++m_nFrame); }
    JCHtml5Render* slot(int id) {
        return dynamic_cast<JCHtml5Render*>(m_kRender.getCmdDispathManager().getDispath(id));
    }

    omsa::JCBrennRender m_kRender;
    int m_nFrame = 0;
};

TEST_F(CanvasPublicCommands, ACanvasIsCreatedSizedAndMadeTheMainCanvas) {
    run(CmdRecords(0).cmd(createHtml5Context).i(5).cmd(setHtml5CanvasSize).is({5, 800, 600})
        .cmd(setMemoryCanvasClip).is({5, 1}));
    JCHtml5Render* canvas = slot(5);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(m_kRender.getHtml5RenderManager()->getHtml5Render(5), canvas);
    EXPECT_EQ(canvas->getContext()->getWidth(), 800);
    EXPECT_EQ(canvas->getContext()->getHeight(), 600);
    EXPECT_TRUE(canvas->getMemoryCanvasClip());
    EXPECT_EQ(canvas->getContext()->getCanvasType(), omsa::CANVAS_TYPE_MEMORY);
    EXPECT_EQ(m_kRender.getMainCanvas(), nullptr);

    run(CmdRecords(0).cmd(setContextType).is({5, 0}).cmd(setMainCanvasScaleInfo).fs({0.5f, 2.f, 3.f, 4.f}));
    EXPECT_EQ(canvas->getContext()->getCanvasType(), omsa::CANVAS_TYPE_MAIN);
    EXPECT_EQ(m_kRender.getMainCanvas(), canvas);

    // Deleting it forgets it everywhere.
    run(CmdRecords(0).cmd(deleteHtml5Context).i(5));
    EXPECT_EQ(slot(5), nullptr);
    EXPECT_EQ(m_kRender.getMainCanvas(), nullptr);
    EXPECT_EQ(m_kRender.getHtml5RenderManager()->getHtml5Render(5), nullptr);
}

TEST_F(CanvasPublicCommands, CommandsForIdsThatNameNoCanvasDoNothing) {
    run(CmdRecords(0).cmd(createNode).i(6).cmd(setContextType).is({6, 0}).cmd(setHtml5CanvasSize).is({6, 10, 10})
        .cmd(setContextType).is({99, 0}).cmd(createHtml5Context).i(0));
    EXPECT_EQ(m_kRender.getMainCanvas(), nullptr);
    EXPECT_EQ(slot(6), nullptr);
    EXPECT_EQ(m_kRender.getHtml5RenderManager()->size(), 0u);
}

// A canvas made again in the slot of one that was the main canvas replaces it: the main
// canvas is then the new one only once its type is set.
TEST_F(CanvasPublicCommands, ACanvasMadeAgainInItsSlotReplacesItEverywhere) {
    run(CmdRecords(0).cmd(createHtml5Context).i(2).cmd(setContextType).is({2, 0}));
    JCHtml5Render* first = slot(2);
    ASSERT_EQ(m_kRender.getMainCanvas(), first);
    run(CmdRecords(0).cmd(createHtml5Context).i(2));
    JCHtml5Render* second = slot(2);
    EXPECT_EQ(m_kRender.getHtml5RenderManager()->getHtml5Render(2), second);
    EXPECT_EQ(m_kRender.getMainCanvas(), nullptr);
    run(CmdRecords(0).cmd(startJSThread));
    EXPECT_EQ(m_kRender.getHtml5RenderManager()->size(), 0u);
}

}  // namespace OMSA_UNITY_ID
