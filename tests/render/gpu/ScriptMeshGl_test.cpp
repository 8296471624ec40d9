// Script-supplied meshes on a canvas: vertex and index bytes uploaded with the public
// command createVetexBuffer and a flat-colour program registered with createShader,
// drawn by the canvas records setIBVB and setSkinMesh; the group each draw makes; and
// the checks that refuse data that does not fit the buffers.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/gl/Mesh2DFixture.h"
#include "common/JCSystemConfig.h"
#include "render/gpu/JCBrennMesh2D.h"
#include "render/gpu/JCMaterial.h"
#include "render/canvas/JCHtml5Context.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/gpu/JCBufferManager.h"
#include "render/JCCmdDispathManager.h"
#include "render/gpu/JCGpuProgram.h"
#include "render/canvas/JCHtml5RenderManager.h"
#include "render/images/JCImage.h"
#include "render/images/JCImageManager.h"
#include "render/gpu/JCShaderManager.h"
#include "support/CmdRecords.h"
#include "support/LogCapture.h"

namespace omsa_test {
namespace OMSA_UNITY_ID {

using omsa::JCHtml5Context;
using omsa::JCHtml5Render;
using omsa::JCHtml5Cmd;
using omsa::JCPublicCmd;
using omsa_test::CmdRecords;

// The tests send vertex bytes, index bytes and shader texts as public commands through a dispatch
// table, which hands them to the managers wired up in SetUp. Draws then refer to them by id,
// either as canvas records through the same table or as direct calls on the context. Each accepted
// draw adds a group to the context's mesh, and renderToGpu puts the groups on screen. Buffers and
// program must therefore exist before the draw that names them. Some tests look at pixels, others
// at the pushed group without rendering it.
constexpr int kCanvasId = 1;
constexpr int kShaderId = 5;
constexpr int kVertexBufferId = 10;
// Vertex and index buffers are made by the same command, so their ids must differ.
constexpr int kIndexBufferId = 11;

// Turns canvas pixels into clip space, with y flipped because canvas y grows downwards. If
// g_DevInfo.xy is (100, 100), the point (25, 25) becomes (-0.5, 0.5). Only the position is read,
// so the vertices' other floats do not affect the picture.
const char* const kFlatVertex =
    "attribute vec2 position;\n"
    "uniform mat4 mmat;\n"
    "uniform vec4 g_DevInfo;\n"
    "void main() {\n"
    "  vec4 p = mmat * vec4(position, 0.0, 1.0);\n"
    "  gl_Position = vec4(p.x / g_DevInfo.x * 2.0 - 1.0, 1.0 - p.y / g_DevInfo.y * 2.0, 0.0, 1.0);\n"
    "}\n";
// A constant colour leaves image and vertex colour out of the result, so a pixel tells only which
// program drew it and where.
const char* const kRedFragment = "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";
const char* const kGreenFragment =
    "precision mediump float;\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";

// Layout-1 vertices (x, y, u, v, r, g, b, a) of `quads` squares of side 2 side by side
// along x, with their six indices each.
std::vector<float> quadVertices(int quads) {
    std::vector<float> v;
    for (int q = 0; q < quads; ++q) {
        // Quad 1 spans x from 2 to 4, so a vertex's x shows which quad it came from.
        const float x = 2.f * q;
        const float corners[4][2] = {{x, 0.f}, {x + 2.f, 0.f}, {x + 2.f, 2.f}, {x, 2.f}};
        // Eight floats make a vertex 32 bytes long; byte offsets in the tests are multiples of
        // that.
        for (const auto& c : corners) v.insert(v.end(), {c[0], c[1], 0.f, 0.f, 1.f, 1.f, 1.f, 1.f});
    }
    return v;
}

std::vector<uint16_t> quadIndices(int quads) {
    std::vector<uint16_t> i;
    for (int q = 0; q < quads; ++q) {
        // Each quad has four vertices of its own, so quad 1 gets 4, 5, 6, 4, 6, 7. Sixteen-bit
        // indices reach up to 16384 quads.
        const auto b = static_cast<uint16_t>(4 * q);
        i.insert(i.end(), {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2), b,
                           static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3)});
    }
    return i;
}

class ScriptMeshGlTest : public Mesh2DTest {
protected:
    void SetUp() override {
        Mesh2DTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before going on.
        if (HasFatalFailure()) return;
        // A global, saved so that TearDown can put it back for tests that run later in the
        // process.
        m_nSavedInnerHeight = omsa::g_nInnerHeight.load();
        omsa::g_nInnerHeight = kSide;
        omsa::JCRenderManagers managers;
        managers.m_pResManager = &m_kResManager;
        managers.m_pImageManager = &m_kImages;
        managers.m_p2DShaderManager = &m_kPrograms;
        managers.m_pHtml5RenderManager = &m_kCanvases;
        managers.m_pBufferManager = &m_kBuffers;
        managers.m_pShaderManager = &m_kShaders;
        // The table gets pointers to the fixture's own managers, all of which must stay alive as
        // long as it does.
        m_pTable = std::make_unique<omsa::JCCmdDispathManager>(nullptr, managers);
        // createHtml5Context, setContextType (screen), setHtml5CanvasSize.
        CmdRecords setup(0);
        setup.cmd(JCPublicCmd::createHtml5Context).i(kCanvasId).cmd(JCPublicCmd::setContextType).is({kCanvasId, 0});
        runStream(setup.cmd(JCPublicCmd::setHtml5CanvasSize).is({kCanvasId, kSide, kSide}));
        // The canvas exists only once the table has run the commands above.
        ASSERT_NE(canvas(), nullptr);
        m_nImageId = addImage();
        // Blending for premultiplied colours: the source is added as it is and the target is
        // scaled by one minus its alpha.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        clear(0, 0, 0, 1);
    }

    void TearDown() override {
        // canvas() searches the table, so this has to come before the table is reset.
        if (canvas() != nullptr) canvas()->invalidGLRes();
        m_kShaders.clear();
        m_pTable.reset();
        m_kImages.resetRenderThread();
        omsa::g_nInnerHeight = m_nSavedInnerHeight;
        Mesh2DTest::TearDown();
    }

    // Looked up anew at each call; gives null when the id has no dispatcher or one that is not a
    // canvas.
    JCHtml5Render* canvas() const { return dynamic_cast<JCHtml5Render*>(m_pTable->getDispath(kCanvasId)); }
    // Needs an existing canvas, which the ASSERT at the end of SetUp's commands establishes.
    JCHtml5Context& ctx() { return *canvas()->getContext(); }

    // Runs the records (each led by its dispatcher id) through the table.
    void runStream(CmdRecords& records) { m_pTable->dispatchRenderCmd(records.stream(), 1); }

    // Public createVetexBuffer of id with the bytes.
    void upload(int id, const void* data, int n) {
        CmdRecords s(0, true, 4096);
        runStream(s.cmd(JCPublicCmd::createVetexBuffer).i(id).counted(data, n));
    }
    // Public createShader of id: the vertex text first, then the fragment text.
    void createShader(int id, const std::string& vertex, const std::string& fragment) {
        CmdRecords s(0, true, 4096);
        runStream(s.cmd(JCPublicCmd::createShader).i(id).bytes(vertex).bytes(fragment));
    }
    void uploadQuads(int quads) {
        const std::vector<float> v = quadVertices(quads);
        const std::vector<uint16_t> i = quadIndices(quads);
        // Sizes go over in bytes: one quad is 4 x 32 = 128 bytes of vertices and 6 x 2 = 12 bytes
        // of indices.
        upload(kVertexBufferId, v.data(), static_cast<int>(v.size() * 4));
        upload(kIndexBufferId, i.data(), static_cast<int>(i.size() * 2));
    }

    int addImage() {
        omsa::BitmapData bitmap;
        bitmap.m_nWidth = bitmap.m_nHeight = 2;
        bitmap.m_fTextureWidth = bitmap.m_fTextureHeight = 2.f;
        // 2 x 2 pixels of 4 bytes; filled with 0xFF they are opaque white.
        bitmap.m_pImageData = new char[16];
        std::memset(bitmap.m_pImageData, 0xFF, 16);
        auto image = std::make_unique<omsa::JCImage>();
        image->setManager(nullptr, &m_kResManager, nullptr, &m_kImages);
        image->setBitmapData(bitmap);
        const int id = m_kImages.getImageID();
        EXPECT_TRUE(m_kImages.setImage(id, image.get()));
        // The image manager holds the pointer from here on; a unique_ptr that still owned the
        // image would delete it on return.
        image.release();
        return id;
    }

    // Canvas records: translate, setIBVB and setSkinMesh with an identity matrix.
    void translate(CmdRecords& s, float x, float y) { s.cmd(JCHtml5Cmd::translate, kCanvasId).f(x).f(y); }
    // vertexOffset counts bytes, not vertices. The position goes before the matrix in this record.
    void setIBVB(CmdRecords& s, int vertexOffset, int indexCount, float x, float y) {
        s.cmd(JCHtml5Cmd::setIBVB, kCanvasId);
        s.is({kIndexBufferId, kVertexBufferId, 1, kShaderId, m_nImageId, 0, vertexOffset, indexCount});
        s.f(x).f(y).fs({1.f, 0.f, 0.f, 1.f, 0.f, 0.f});
    }
    // The fields are ordered differently from setIBVB: index count before index offset, image
    // before shader, and the matrix before the position. indexOffset is in bytes.
    void setSkinMesh(CmdRecords& s, int indexOffset, int indexCount, float x, float y) {
        s.cmd(JCHtml5Cmd::setSkinMesh, kCanvasId);
        s.is({kIndexBufferId, kVertexBufferId, 1, indexCount, indexOffset, m_nImageId, kShaderId});
        s.fs({1.f, 0.f, 0.f, 1.f, 0.f, 0.f}).f(x).f(y);
    }

    // Allows a difference of 1 so that rounding in the GL driver does not fail the test.
    void expectPixel(int x, int y, uint32_t expected) {
        const uint32_t got = pixel(x, y);
        EXPECT_TRUE(near(got, expected, 1)) << "pixel (" << x << ", " << y << ") is " << hex(got) << ", expected "
                                            << hex(expected);
    }

    omsa::JCImageManager m_kImages;
    omsa::JCHtml5RenderManager m_kCanvases;
    omsa::JCBufferManager m_kBuffers;
    omsa::JCShaderManager m_kShaders;
    // Declared after the managers it points to, so it would also be destroyed before them.
    std::unique_ptr<omsa::JCCmdDispathManager> m_pTable;
    int m_nImageId = 0;
    int m_nSavedInnerHeight = 0;
};

using omsa_test::kBlack;

TEST_F(ScriptMeshGlTest, BothRecordsDrawTheScriptQuadWhereTheMatricesPutIt) {
    uploadQuads(1);
    createShader(kShaderId, kFlatVertex, kRedFragment);
    CmdRecords s;
    // The translation is canvas state, so it moves both draws that follow.
    translate(s, 4.f, 4.f);
    setIBVB(s, 0, 6, 1.f, 0.f);      // (5, 4) to (7, 6)
    setSkinMesh(s, 0, 6, 0.f, 6.f);  // (4, 10) to (6, 12)
    runStream(s);
    ctx().renderToGpu();
    const uint32_t red = rgba(255, 0, 0, 255);
    // The first pair are the opposite corner pixels of the 2 x 2 quad, the next pair lies just
    // outside its left and right edges. A shift of one pixel either way along x fails.
    expectPixel(5, 4, red);
    expectPixel(6, 5, red);
    expectPixel(4, 4, kBlack);
    expectPixel(7, 5, kBlack);
    expectPixel(4, 10, red);
    expectPixel(5, 11, red);
    expectPixel(4, 9, kBlack);
    expectPixel(6, 11, kBlack);
}

TEST_F(ScriptMeshGlTest, TheProgramIsBuiltFromTheLastTextsBeforeItsFirstDrawAndKept) {
    uploadQuads(1);
    createShader(kShaderId, kFlatVertex, kRedFragment);
    createShader(kShaderId, kFlatVertex, kGreenFragment);
    // With no matrix and a zero position the quad covers (0, 0) to (2, 2), so pixel (1, 1) is
    // inside it.
    ctx().setIBVB(kIndexBufferId, kVertexBufferId, 1, kShaderId, m_nImageId, 0, 0, 6, 0.f, 0.f, nullptr);
    ctx().renderToGpu();
    expectPixel(1, 1, rgba(0, 255, 0, 255));
    // Kept to compare by address later: the program object itself has to survive the loss, not
    // just an equal one.
    omsa::JCGpuProgram* built = m_kShaders.getShaderById(kShaderId)->m_pProgram;
    ASSERT_NE(built, nullptr);

    // New texts after a draw: the built program stays. A lost context rebuilds its GL
    // objects from the same program at the next draw.
    createShader(kShaderId, kFlatVertex, kRedFragment);
    m_kShaders.invalidGLRes();
    canvas()->invalidGLRes();
    // Wipes the green of the first draw, which would otherwise satisfy the last check even if
    // nothing were drawn.
    clear(0, 0, 0, 1);
    ctx().setIBVB(kIndexBufferId, kVertexBufferId, 1, kShaderId, m_nImageId, 0, 0, 6, 0.f, 0.f, nullptr);
    ctx().renderToGpu();
    EXPECT_EQ(m_kShaders.getShaderById(kShaderId)->m_pProgram, built);
    // Green, although the registered texts are red by now: the GL objects came from the texts the
    // program was built with.
    expectPixel(1, 1, rgba(0, 255, 0, 255));
}

TEST_F(ScriptMeshGlTest, AMissingShaderBufferOrImageDrawsNothingSilently) {
    uploadQuads(1);
    createShader(kShaderId, kFlatVertex, kRedFragment);
    LogCapture log;
    // Each of the four draws has exactly one wrong id: shader, index buffer, vertex buffer, then
    // image. The rest is valid, so no other lookup can explain the missing group.
    ctx().setIBVB(kIndexBufferId, kVertexBufferId, 1, kShaderId + 1, m_nImageId, 0, 0, 6, 0.f, 0.f, nullptr);
    ctx().setIBVB(kIndexBufferId + 5, kVertexBufferId, 1, kShaderId, m_nImageId, 0, 0, 6, 0.f, 0.f, nullptr);
    ctx().setSkinMesh(kIndexBufferId, kVertexBufferId + 5, 1, m_nImageId, kShaderId, 0, 6, nullptr, 0.f, 0.f);
    ctx().setSkinMesh(kIndexBufferId, kVertexBufferId, 1, m_nImageId + 99, kShaderId, 0, 6, nullptr, 0.f, 0.f);
    EXPECT_EQ(ctx().getMesh()->getCurrentGroupPos(), 0);
    EXPECT_TRUE(log.lines().empty()) << log.text();
}

// What one draw pushes: the group's vertex and index counts, its first vertex's x and
// its world matrix's translation, or an error line and no group.
struct MeshCase {
    const char* name;
    bool skin;          // setSkinMesh, else setIBVB
    int vertexQuads;    // quads in the vertex buffer
    int extraBytes;     // bytes appended to the vertex buffer
    // In bytes for both records: 128 skips one quad of vertices, 12 skips one quad of indices.
    int offset;         // vertex offset (setIBVB) or index offset (setSkinMesh)
    int indexCount;
    bool nullMatrix;
    float x, y;
    // setIBVB takes four vertices for every six indices, while setSkinMesh takes the whole vertex
    // buffer whatever the index count.
    int vertices;       // -1: refused with an error line
    float firstX;
    float tx, ty;
};

class ScriptMeshCountsTest : public ScriptMeshGlTest, public testing::WithParamInterface<MeshCase> {};

// For setIBVB, 12 indices from offset 128 need 256 bytes of vertices: a three-quad buffer of 384
// bytes just holds them, a two-quad one of 256 does not. For setSkinMesh the index range counts:
// one quad's case has 24 index bytes, so offset 14 plus 12 bytes overruns.
TEST_P(ScriptMeshCountsTest, PushesWhatFitsTheBuffers) {
    const MeshCase& c = GetParam();
    std::vector<float> v = quadVertices(c.vertexQuads);
    // The extra bytes stay zero. 64 of them add two vertices, so two quads give (256 + 64) / 32 =
    // 10.
    std::vector<char> vb(v.size() * 4 + static_cast<size_t>(c.extraBytes));
    std::memcpy(vb.data(), v.data(), v.size() * 4);
    // One quad's indices more than there are vertices for.
    std::vector<uint16_t> ib = quadIndices(c.vertexQuads + 1);
    upload(kVertexBufferId, vb.data(), static_cast<int>(vb.size()));
    upload(kIndexBufferId, ib.data(), static_cast<int>(ib.size() * 2));
    createShader(kShaderId, kFlatVertex, kRedFragment);
    ctx().translate(100.f, 200.f);
    const float matrix[6] = {1.f, 0.f, 0.f, 1.f, 1.f, 2.f};
    const float* m = c.nullMatrix ? nullptr : matrix;
    // Capture starts after the uploads, so the lines counted come from the draw alone.
    LogCapture log;
    if (c.skin) {
        ctx().setSkinMesh(kIndexBufferId, kVertexBufferId, 1, m_nImageId, kShaderId, c.offset, c.indexCount, m, c.x,
                          c.y);
    } else {
        ctx().setIBVB(kIndexBufferId, kVertexBufferId, 1, kShaderId, m_nImageId, 0, c.offset, c.indexCount, c.x, c.y,
                      m);
    }
    omsa::JCBrennMesh2D* mesh = ctx().getMesh();
    // Unlike an unknown id, data that does not fit is reported, with exactly one line, and still
    // pushes no group.
    if (c.vertices < 0) {
        EXPECT_EQ(mesh->getCurrentGroupPos(), 0);
        EXPECT_EQ(log.lines().size(), 1u) << log.text();
        return;
    }
    EXPECT_TRUE(log.lines().empty()) << log.text();
    // Has to be fatal, since group 0 is read next.
    ASSERT_EQ(mesh->getCurrentGroupPos(), 1);
    const omsa::JCRenderGroupData* g = mesh->getGroup(0);
    EXPECT_EQ(g->m_nVertexNum, c.vertices);
    EXPECT_EQ(g->m_nElementNum, c.indexCount);
    float firstX;
    // m_nVertexStart is a byte offset into the stream; memcpy reads the float without relying on
    // alignment.
    std::memcpy(&firstX, mesh->getVertexStream()->getBuffer() + g->m_nVertexStart, 4);
    EXPECT_EQ(firstX, c.firstX);
    ASSERT_TRUE(g->m_bHasMatrix);
    // Entries 12 and 13 hold the translation of a column-major 4 x 4 matrix. Canvas state, record
    // matrix and position add up: 100 + 1 + 3 = 104 and 200 + 2 + 4 = 206. With a null matrix only
    // state and position count, as in 100 + 5 = 105.
    EXPECT_EQ(g->m_fMatrix[12], c.tx);
    EXPECT_EQ(g->m_fMatrix[13], c.ty);
}

// 32-byte vertices; a quad is 128 bytes. The state is translated by (100, 200); the
// record's matrix moves by (1, 2).
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptMeshCountsTest,
    testing::Values(
        MeshCase{"SkinTakesTheWholeVertexBuffer", true, 2, 64, 0, 6, false, 0.f, 0.f, 10, 0.f, 101.f, 202.f},
        MeshCase{"SkinNullMatrixMovesByXY", true, 1, 0, 0, 6, true, 5.f, 7.f, 4, 0.f, 105.f, 207.f},
        MeshCase{"SkinIndexOffsetInBytes", true, 2, 0, 12, 6, false, 0.f, 0.f, 8, 0.f, 101.f, 202.f},
        MeshCase{"IbvbQuadsFromTheVertexOffset", false, 3, 0, 128, 12, false, 3.f, 4.f, 8, 2.f, 104.f, 206.f},
        MeshCase{"IbvbVerticesPastTheBuffer", false, 2, 0, 128, 12, false, 0.f, 0.f, -1, 0.f, 0.f, 0.f},
        MeshCase{"IbvbNegativeOffset", false, 2, 0, -32, 6, false, 0.f, 0.f, -1, 0.f, 0.f, 0.f},
        MeshCase{"IbvbMoreIndicesThanVertices", false, 1, 0, 0, 12, false, 0.f, 0.f, -1, 0.f, 0.f, 0.f},
        MeshCase{"SkinIndexOffsetPastTheBuffer", true, 1, 0, 14, 6, false, 0.f, 0.f, -1, 0.f, 0.f, 0.f},
        MeshCase{"SkinNegativeCount", true, 1, 0, 0, -6, false, 0.f, 0.f, -1, 0.f, 0.f, 0.f},
        // The second quad's indices name vertices 4 to 7 of a buffer of 4.
        MeshCase{"SkinIndexBeyondItsVertices", true, 1, 0, 12, 6, false, 0.f, 0.f, -1, 0.f, 0.f, 0.f}),
    [](const testing::TestParamInfo<MeshCase>& info) { return std::string(info.param.name); });

}  // namespace OMSA_UNITY_ID
}  // namespace omsa_test
