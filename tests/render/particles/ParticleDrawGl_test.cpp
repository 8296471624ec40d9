// 2D particle templates drawn by a canvas: the record drawParticle2D finds the template
// in the dispatcher table, advances it by one frame and draws its living particles with
// the custom shader 1024 (here a flat one that shows each particle as a 2 x 2 square at
// its emission point, coloured by the duration the canvas hands it), the template's
// image and blend type, under the state matrix; also from a memory canvas's saved list.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/CmdRecords.h"
#include "render/gl/Mesh2DFixture.h"
#include "common/JCMemClass.h"
#include "common/JCSystemConfig.h"
#include "render/gpu/JCBrennMesh2D.h"
#include "render/gpu/JCMaterial.h"
#include "render/canvas/JCHtml5Context.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/JCCmdDispathManager.h"
#include "render/graphics/JCGraphics.h"
#include "render/graphics/JCGraphicsCmdDispath.h"
#include "render/canvas/JCHtml5RenderManager.h"
#include "render/images/JCImage.h"
#include "render/images/JCImageManager.h"
#include "render/particles/JCParticleSetting2D.h"
#include "render/particles/JCParticleTemplate2D.h"
#include "render/particles/JCParticleTemplate2DCmdDispath.h"
#include "render/gpu/JCShaderManager.h"
#include "support/LogCapture.h"

using omsa::JCGraphicsCmd;
using omsa::JCHtml5Cmd;
using omsa::JCParticleTemplate2DCmd;
using omsa::JCPublicCmd;

namespace omsa_test {
namespace OMSA_UNITY_ID {

using omsa::JCHtml5Context;
using omsa::JCHtml5Render;
using omsa::JCParticleSetting2D;
using omsa::JCParticleTemplate2D;

constexpr int kScreenId = 1;
constexpr int kMemoryId = 2;
constexpr int kTemplateId = 3;
constexpr int kGraphicsId = 4;
constexpr int kParticleShader = 1024;

// Each particle: its four corners (-1 or 1) around its emission point.
const char* const kParticleVertex =
    "attribute vec4 a_CornerTextureCoordinate;\n"
    "attribute vec3 a_Position;\n"
    "uniform mat4 mmat;\n"
    "uniform vec4 g_DevInfo;\n"
    "void main() {\n"
    "  vec4 p = mmat * vec4(a_Position.xy + a_CornerTextureCoordinate.xy, 0.0, 1.0);\n"
    "  gl_Position = vec4(p.x / g_DevInfo.x * 2.0 - 1.0, 1.0 - p.y / g_DevInfo.y * 2.0, 0.0, 1.0);\n"
    "}\n";
// Red, with green telling the duration the canvas set (a quarter of it).
const char* const kParticleFragment =
    "precision mediump float;\n"
    "uniform float u_Duration;\n"
    "void main() { gl_FragColor = vec4(1.0, u_Duration / 4.0, 0.0, 1.0); }\n";

using omsa_test::kBlack;

class ParticleDrawGlTest : public Mesh2DTest {
protected:
    void SetUp() override {
        Mesh2DTest::SetUp();
        if (HasFatalFailure()) return;
        m_nSavedInnerHeight = omsa::g_nInnerHeight.load();
        omsa::g_nInnerHeight = kSide;
        omsa::JCRenderManagers managers;
        managers.m_pResManager = &m_kResManager;
        managers.m_pImageManager = &m_kImages;
        managers.m_p2DShaderManager = &m_kPrograms;
        managers.m_pHtml5RenderManager = &m_kCanvases;
        managers.m_pShaderManager = &m_kShaders;
        m_pTable = std::make_unique<omsa::JCCmdDispathManager>(nullptr, managers);
        m_nImageId = addImage();
        // The screen canvas, a memory canvas and the template with its image, playing.
        CmdRecords r;
        r.cmd(JCPublicCmd::createHtml5Context, 0).i(kScreenId).cmd(JCPublicCmd::setContextType, 0).i(kScreenId).i(0)
            .cmd(JCPublicCmd::setHtml5CanvasSize, 0).i(kScreenId).i(kSide).i(kSide);
        r.cmd(JCPublicCmd::createHtml5Context, 0).i(kMemoryId).cmd(JCPublicCmd::setContextType, 0).i(kMemoryId).i(2)
            .cmd(JCPublicCmd::setHtml5CanvasSize, 0).i(kMemoryId).i(kSide).i(kSide);
        r.cmd(JCPublicCmd::createParticalTemplate2D, 0).i(kTemplateId)
            .cmd(JCParticleTemplate2DCmd::setImage, kTemplateId).i(m_nImageId)
            .cmd(JCParticleTemplate2DCmd::play, kTemplateId);
        run(r);
        ASSERT_NE(screen(), nullptr);
        ASSERT_NE(particles(), nullptr);
        m_kSettings.m_nMaxParticles = 16;
        m_kSettings.m_fDuration = 2.f;
        sendSettings();
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        clear(0, 0, 0, 1);
    }

    void TearDown() override {
        if (screen() != nullptr) screen()->invalidGLRes();
        if (auto* memory = dynamic_cast<JCHtml5Render*>(m_pTable->getDispath(kMemoryId))) memory->invalidGLRes();
        m_kShaders.clear();
        m_pTable.reset();
        m_kImages.resetRenderThread();
        omsa::g_nInnerHeight = m_nSavedInnerHeight;
        Mesh2DTest::TearDown();
    }

    JCHtml5Render* screen() const { return dynamic_cast<JCHtml5Render*>(m_pTable->getDispath(kScreenId)); }
    JCHtml5Context& ctx() { return *screen()->getContext(); }
    JCParticleTemplate2D* particles() const {
        auto* d = dynamic_cast<omsa::JCParticleTemplate2DCmdDispath*>(m_pTable->getDispath(kTemplateId));
        return d != nullptr ? d->getTemplate() : nullptr;
    }

    // Runs the records as the stream of the next frame.
    void run(CmdRecords& r) {
        m_pTable->dispatchRenderCmd(r.stream(), ++m_nFrame);
        EXPECT_EQ(r.stream().m_nReadPos, r.stream().m_nDataSize);
    }
    void sendSettings() {
        CmdRecords r;
        r.cmd(JCParticleTemplate2DCmd::setSetting, kTemplateId).bytes(std::string(reinterpret_cast<const char*>(&m_kSettings), sizeof m_kSettings));
        run(r);
    }
    // Public createShader of the particle shader: the vertex text first.
    void createShader() {
        CmdRecords r;
        r.cmd(JCPublicCmd::createShader, 0).i(kParticleShader).bytes(kParticleVertex).bytes(kParticleFragment);
        run(r);
    }
    // One frame of the screen canvas: save, translate, drawParticle2D at (x, y), restore,
    // then the flush.
    void drawFrame(float tx, float ty, float x, float y) {
        CmdRecords r;
        r.cmd(JCHtml5Cmd::save, kScreenId).cmd(JCHtml5Cmd::translate, kScreenId).fs({tx, ty});
        r.cmd(JCHtml5Cmd::drawParticle2D, kScreenId).i(kTemplateId).fs({x, y});
        r.cmd(JCHtml5Cmd::restore, kScreenId);
        run(r);
        ctx().renderToGpu();
    }

    int addImage() {
        omsa::BitmapData bitmap;
        bitmap.m_nWidth = bitmap.m_nHeight = 2;
        bitmap.m_fTextureWidth = bitmap.m_fTextureHeight = 2.f;
        bitmap.m_pImageData = new char[16];
        std::memset(bitmap.m_pImageData, 0xFF, 16);
        auto image = std::make_unique<omsa::JCImage>();
        image->setManager(nullptr, &m_kResManager, nullptr, &m_kImages);
        image->setBitmapData(bitmap);
        const int id = m_kImages.getImageID();
        EXPECT_TRUE(m_kImages.setImage(id, image.get()));
        image.release();
        return id;
    }

    // The canvas groups that draw particles.
    int particleGroups() const {
        omsa::JCBrennMesh2D* mesh = screen()->getContext()->getMesh();
        int n = 0;
        for (int i = 0; i < mesh->getCurrentGroupPos(); ++i) {
            n += mesh->getGroup(i)->m_nVertexDesc == omsa::JCBrennMesh2D::kLayoutParticle ? 1 : 0;
        }
        return n;
    }

    void expectPixel(int x, int y, uint32_t expected) {
        const uint32_t got = pixel(x, y);
        EXPECT_TRUE(near(got, expected, 2)) << "pixel (" << x << ", " << y << ") is " << hex(got) << ", expected "
                                            << hex(expected);
    }

    omsa::JCImageManager m_kImages;
    omsa::JCHtml5RenderManager m_kCanvases;
    omsa::JCShaderManager m_kShaders;
    std::unique_ptr<omsa::JCCmdDispathManager> m_pTable;
    JCParticleSetting2D m_kSettings;
    int m_nImageId = 0;
    int m_nFrame = 0;
    int m_nSavedInnerHeight = 0;
};

TEST_F(ParticleDrawGlTest, ParticlesAppearWhereTheyWereEmittedUnderTheStateMatrix) {
    createShader();
    std::srand(1);
    // The first drawn frame emits nothing.
    drawFrame(4.f, 4.f, 3.f, 3.f);
    expectPixel(6, 6, kBlack);
    EXPECT_FALSE(particles()->hasLiving());
    // The second emits one particle at (3, 3), drawn moved by the translation only:
    // pixels 6 and 7 on each axis.
    drawFrame(4.f, 4.f, 3.f, 3.f);
    const uint32_t drawn = rgba(255, 128, 0, 255);
    expectPixel(6, 6, drawn);
    expectPixel(7, 7, drawn);
    expectPixel(5, 5, kBlack);
    expectPixel(8, 8, kBlack);
    expectPixel(10, 10, kBlack);
    // The canvas holds the template's values of that draw, and the state is restored.
    const float* v = ctx().getShaderValues();
    EXPECT_NEAR(v[JCHtml5Context::kCurrentTime], particles()->m_fCurrentTime, 1e-6);
    EXPECT_EQ(v[JCHtml5Context::kDuration], 2.f);
    EXPECT_EQ(ctx().state()->m_kMatrix.tx, 0.f);
}

TEST_F(ParticleDrawGlTest, TheTemplatesBlendTypeReplacesTheStates) {
    createShader();
    m_kSettings.m_nBlendState = 1;  // "lighter"
    sendSettings();
    drawFrame(0.f, 0.f, 3.f, 3.f);
    ctx().drawParticle(kTemplateId, 3.f, 3.f);
    omsa::JCBrennMesh2D* mesh = ctx().getMesh();
    ASSERT_GE(mesh->getCurrentGroupPos(), 1);
    auto* material = dynamic_cast<omsa::JCMaterial*>(mesh->getGroup(mesh->getCurrentGroupPos() - 1)->m_pMaterial);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->getBlendType(), 1);
    EXPECT_EQ(ctx().state()->m_nBlendType, 0);
}

// What a draw needs: without any of it the canvas draws nothing and the template stays
// where it was.
struct Missing {
    const char* name;
    bool shader;
    bool image;
    bool settings;
    int templateId;
};

class ParticleMissingTest : public ParticleDrawGlTest, public testing::WithParamInterface<Missing> {};

TEST_P(ParticleMissingTest, DrawsNothing) {
    const Missing& c = GetParam();
    if (c.shader) createShader();
    if (!c.image) m_kImages.deleteImage(m_nImageId);
    if (!c.settings) {
        CmdRecords r;
        r.cmd(JCPublicCmd::deleteParticalTemplate2D, 0).i(kTemplateId)
            .cmd(JCPublicCmd::createParticalTemplate2D, 0).i(kTemplateId)
            .cmd(JCParticleTemplate2DCmd::setImage, kTemplateId).i(m_nImageId)
            .cmd(JCParticleTemplate2DCmd::play, kTemplateId);
        run(r);
    }
    LogCapture log;
    for (int i = 0; i < 3; ++i) ctx().drawParticle(c.templateId, 3.f, 3.f);
    EXPECT_EQ(ctx().getMesh()->getCurrentGroupPos(), 0);
    EXPECT_EQ(particles()->m_nDrawCounter, 0);
    EXPECT_FALSE(particles()->hasLiving());
    EXPECT_TRUE(log.lines().empty()) << log.text();
}

INSTANTIATE_TEST_SUITE_P(Table, ParticleMissingTest,
                         testing::Values(Missing{"NoShader1024", false, true, true, kTemplateId},
                                         Missing{"NoImage", true, false, true, kTemplateId},
                                         Missing{"NoSettings", true, true, false, kTemplateId},
                                         Missing{"ACanvasId", true, true, true, kScreenId},
                                         Missing{"AnEmptySlot", true, true, true, 99},
                                         Missing{"ANegativeId", true, true, true, -1}),
                         [](const testing::TestParamInfo<Missing>& info) { return std::string(info.param.name); });

TEST_F(ParticleDrawGlTest, ALiveRangeAcrossTheRingsEndDrawsInTwoGroups) {
    createShader();
    m_kSettings.m_nMaxParticles = 4;
    sendSettings();
    JCParticleTemplate2D* t = particles();
    t->setPlaying(false);
    // Particles in slots 2, 3 and 0, all young.
    t->m_nFirstActiveElement = t->m_nFirstRetiredElement = 2;
    t->m_nFirstNewElement = t->m_nFirstFreeElement = 1;
    ctx().drawParticle(kTemplateId, 0.f, 0.f);
    EXPECT_EQ(particleGroups(), 2);
    omsa::JCBrennMesh2D* mesh = ctx().getMesh();
    int indices = 0;
    for (int i = 0; i < mesh->getCurrentGroupPos(); ++i) {
        if (mesh->getGroup(i)->m_nVertexDesc == omsa::JCBrennMesh2D::kLayoutParticle) {
            indices += mesh->getGroup(i)->m_nElementNum;
        }
    }
    EXPECT_EQ(indices, 3 * 6);
    ctx().renderToGpu();

    // Once the ring is empty the draw queues nothing, but the template still advances:
    // an empty ring starts its frame count again.
    t->m_nFirstActiveElement = t->m_nFirstNewElement = t->m_nFirstFreeElement = t->m_nFirstRetiredElement = 0;
    t->m_nDrawCounter = 7;
    ctx().drawParticle(kTemplateId, 0.f, 0.f);
    EXPECT_EQ(ctx().getMesh()->getCurrentGroupPos(), 0);
    EXPECT_EQ(t->m_nDrawCounter, 1);
}

TEST_F(ParticleDrawGlTest, AMemoryCanvasReplaysItsSavedParticleRecord) {
    createShader();
    for (int frame = 0; frame < 2; ++frame) {
        // The memory canvas records the draw; the screen draws the memory canvas.
        CmdRecords r;
        r.cmd(JCHtml5Cmd::drawParticle2D, kMemoryId).i(kTemplateId).fs({8.f, 5.f});
        r.cmd(JCHtml5Cmd::drawCanvas3, kScreenId).i(kMemoryId).fs({2.f, 2.f});
        run(r);
        EXPECT_FALSE(particles()->hasLiving()) << "saved, not yet drawn";
        ctx().renderToGpu();
    }
    // The second replay emitted at (8, 5); drawn where the screen put the canvas.
    EXPECT_EQ(particles()->m_nFirstFreeElement, 1);
    const uint32_t drawn = rgba(255, 128, 0, 255);
    expectPixel(9, 6, drawn);
    expectPixel(10, 7, drawn);
    expectPixel(7, 4, kBlack);
}

// A retained graphics list draws a particle template at the offset the node replays it
// with; the id -1 draws nothing.
TEST_F(ParticleDrawGlTest, AGraphicsListDrawsItsTemplateAtTheReplayOffset) {
    createShader();
    CmdRecords r;
    r.cmd(JCPublicCmd::createGraphics, 0).i(kGraphicsId).i(1).cmd(JCGraphicsCmd::drawParticle, kGraphicsId).i(-1)
        .cmd(JCGraphicsCmd::drawParticle, kGraphicsId).i(kTemplateId);
    run(r);
    auto* list = dynamic_cast<omsa::JCGraphicsCmdDispath*>(m_pTable->getDispath(kGraphicsId));
    ASSERT_NE(list, nullptr);
    std::srand(1);
    for (int frame = 0; frame < 2; ++frame) {
        list->getGraphics()->renderGraphics(&ctx(), 9.f, 5.f);
        ctx().renderToGpu();
    }
    const uint32_t drawn = rgba(255, 128, 0, 255);
    // The one particle, emitted at the offset (9, 5): pixels 8 and 9 across, 4 and 5 down.
    expectPixel(8, 4, drawn);
    expectPixel(9, 5, drawn);
    expectPixel(7, 3, kBlack);
    expectPixel(10, 6, kBlack);
}

}  // namespace OMSA_UNITY_ID
}  // namespace omsa_test

