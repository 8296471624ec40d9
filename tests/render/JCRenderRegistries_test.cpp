// The renderer's two small registries: canvases by id and the scripts' 2D shaders.
#include <gtest/gtest.h>

#include "render/gpu/JCGpuProgram.h"
#include "render/gpu/JCGpuProgramTemplate.h"
#include "render/canvas/JCHtml5RenderManager.h"
#include "render/gpu/JCShaderManager.h"

namespace OMSA_UNITY_ID {

// Addresses of two local ints serve as canvas pointers, so the registry may store, compare and
// return them here, but nothing may dereference or delete them.
TEST(JCHtml5RenderManager, FindsReplacesAndForgetsCanvasesById) {
    omsa::JCHtml5RenderManager canvases;
    int a = 0, b = 0;
    auto* first = reinterpret_cast<omsa::JCHtml5Render*>(&a);
    auto* second = reinterpret_cast<omsa::JCHtml5Render*>(&b);
    canvases.pushHtml5Render(3, first);
    canvases.pushHtml5Render(16777215, second);
    EXPECT_EQ(canvases.getHtml5Render(3), first);
    canvases.pushHtml5Render(3, second);
    EXPECT_EQ(canvases.getHtml5Render(3), second);
    EXPECT_FALSE(canvases.removeHtml5Render(4));
    // The second push under id 3 replaced its entry, so ids 3 and 16777215 make two, and the
    // failed removal of id 4 took nothing away.
    EXPECT_EQ(canvases.size(), 2u);
    EXPECT_TRUE(canvases.removeHtml5Render(3));
    EXPECT_EQ(canvases.getHtml5Render(3), nullptr);
    canvases.clearAll();
    EXPECT_EQ(canvases.getHtml5Render(16777215), nullptr);
}

TEST(JCShaderManager, TheFirstUseBuildsFromTheTextsOfThatTimeAndKeepsIt) {
    omsa::JCShaderManager shaders;
    EXPECT_EQ(shaders.getShaderById(1), nullptr);
    // Two registrations before any use: the second texts are built.
    shaders.createOrUpdateShader(1, "fs one", "vs one");
    shaders.createOrUpdateShader(1, "fs two", "vs two");
    // This pointer is used again after the third registration below, so an update has to change
    // the existing record in place and must not put a new one in its place.
    omsa::JCShaderManager::ShaderRecord* record = shaders.getShaderById(1);
    ASSERT_NE(record, nullptr);
    omsa::JCGpuProgram* program = record->getProgram();
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->getTemplate()->getVertexSource(), "vs two");
    EXPECT_EQ(program->getTemplate()->getFragmentSource(), "fs two");
    EXPECT_EQ(program->getDefineText(), "");
    // A registration after the use keeps the built program.
    shaders.createOrUpdateShader(1, "fs three", nullptr);
    EXPECT_EQ(record->m_sFragment, "fs three");
    // A null vertex text is stored as an empty string, and the earlier "vs two" does not survive
    // in the record.
    EXPECT_EQ(record->m_sVertex, "");
    EXPECT_EQ(record->getProgram(), program);
    // From here on the record's text and the program's text differ: the record follows each
    // registration, while the program keeps what it was built from.
    EXPECT_EQ(program->getTemplate()->getFragmentSource(), "fs two");
    shaders.clear();
    EXPECT_EQ(shaders.getShaderById(1), nullptr);
}

}  // namespace OMSA_UNITY_ID
