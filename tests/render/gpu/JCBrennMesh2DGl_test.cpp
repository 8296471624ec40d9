// The 2D mesh drawing through the built-in programs on a real GL context: what lands in
// the framebuffer, what is left bound, the order of draws and queued commands, the
// matrices of groups, and drawing into a memory canvas.
#include "render/gpu/JCBrennMesh2D.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "render/gl/Mesh2DFixture.h"
#include "render/gpu/JCRenderer.h"
#include "render/gpu/JCShaderDefine.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCMaterial;
using omsa_test::CanvasBlock;

// Each test starts with an empty mesh and a 16 x 16 framebuffer cleared to transparent black.
// Blending is on, so whatever a test clears to beforehand shows through any pixel drawn with less
// than full alpha.
class JCBrennMesh2DGl : public omsa_test::Mesh2DTest {};

TEST_F(JCBrennMesh2DGl, ARedTextureDrawnAsAQuadFillsItsPlaceAndLeavesNothingBound) {
    clear(0, 0, 1, 1);
    // The capture has to exist before render, so that messages logged while the program is built
    // for its first draw are counted too.
    omsa_test::LogCapture log;
    JCMaterial* m = material(1);
    // Colours are packed with red in the low byte, so 0xFF0000FF is opaque red, not blue.
    m->setDrawImageShaderParam(texture(0xFF0000FFu), 1.f, 0);
    pushQuad(m, quad(4, 4, 8, 8));
    m_kMesh.render(m_kCanvas.bytes);

    // The quad starts at 4 and is 8 wide, so it covers pixels 4 to 11 on both axes. These points
    // are its four corner pixels and one inside.
    for (const auto& [x, y] : {std::pair{4, 4}, {11, 4}, {4, 11}, {11, 11}, {8, 8}})
        EXPECT_TRUE(near(pixel(x, y), rgba(255, 0, 0, 255))) << x << "," << y << " " << hex(pixel(x, y));
    // Pixels 3 and 12 lie one step outside the quad on either side and must keep the blue of the
    // clear. An edge wrong by one pixel fails here or in the loop above.
    for (const auto& [x, y] : {std::pair{3, 8}, {12, 8}, {8, 3}, {8, 12}, {0, 0}, {15, 15}})
        EXPECT_TRUE(near(pixel(x, y), rgba(0, 0, 255, 255))) << x << "," << y << " " << hex(pixel(x, y));
    EXPECT_EQ(binding(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(binding(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(binding(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(binding(GL_TEXTURE_BINDING_2D), 0);
    EXPECT_EQ(log.count("JCGpuProgram"), 0u) << log.text();
    // render empties the mesh for the next frame.
    EXPECT_EQ(m_kMesh.getCurrentGroupPos(), 0);
}

// Every built-in program draws an opaque red texture (or red vertices) as red when its
// effect is neutral, and one setting each that changes the colour shows the effect.
struct ProgramCase {
    // Becomes the suffix of the test's name, so it must be unique in the list and hold only
    // letters, digits or underscores.
    const char* name;
    int slot;
    // Runs before the quad is pushed. It sets the material's parameters and may overwrite uniforms
    // in the canvas block, which render reads afterwards.
    std::function<void(JCMaterial*, omsa::JCTexture*, CanvasBlock&)> setup;
    // Packed as pixel() returns it: R in the low byte, A in the high one.
    uint32_t expected;
};

class BuiltInPrograms : public omsa_test::Mesh2DTest, public testing::WithParamInterface<ProgramCase> {};

// One body serves the textured and untextured programs: it supplies both a red texture and red
// vertices, and the case's setup decides what the material uses.
TEST_P(BuiltInPrograms, CompileLinkAndDraw) {
    const ProgramCase& c = GetParam();
    omsa_test::LogCapture log;
    omsa::JCTexture* red = texture(0xFF0000FFu);
    JCMaterial* m = material(c.slot);
    // Neutral colour matrix: the identity, no offset.
    m_kCanvas.setMatrix(CanvasBlock::kColorMat, CanvasBlock::identity());
    // Comes after the identity matrix is written, so that a case can replace the matrix; the other
    // way round, drawMatFilterImageSwap would lose its own.
    c.setup(m, red, m_kCanvas);
    pushQuad(m, quad(0, 0, 16, 16, {1, 0, 0, 1}));
    m_kMesh.render(m_kCanvas.bytes);
    // near allows a difference of 1 per channel, which half values need: 0.5 * 255 is 127.5 and
    // may be stored as 127 or 128.
    EXPECT_TRUE(near(pixel(8, 8), c.expected)) << hex(pixel(8, 8)) << " expected " << hex(c.expected);
    // The quad covers the whole canvas, so the corner must match the centre. An effect that fades
    // or shifts the image at its edge fails here.
    EXPECT_TRUE(near(pixel(0, 0), c.expected)) << hex(pixel(0, 0));
    EXPECT_EQ(log.count("JCGpuProgram"), 0u) << log.text();
    EXPECT_NE(m_kPrograms.getProgram(c.slot)->getGpuProgram(), 0u);
}

const uint32_t kRed = 0xFF0000FFu;
// 255 / 3 = 85 in the green byte with full alpha, which is 0xFF005500.
const uint32_t kGreenThird = 85u << 8 | 0xFF000000u;

INSTANTIATE_TEST_SUITE_P(
    Slots, BuiltInPrograms,
    testing::Values(
        ProgramCase{"fillColor", 0, [](JCMaterial* m, omsa::JCTexture*, CanvasBlock&) { m->setFillColorShaderParam(1.f, 0); },
                    kRed},
        // Half alpha: the vertex colour's red, premultiplied.
        ProgramCase{"fillColorHalf", 0,
                    [](JCMaterial* m, omsa::JCTexture*, CanvasBlock&) { m->setFillColorShaderParam(0.5f, 0); },
                    0x80000080u},
        ProgramCase{"drawImage", 1,
                    [](JCMaterial* m, omsa::JCTexture* t, CanvasBlock&) { m->setDrawImageShaderParam(t, 1.f, 0); }, kRed},
        ProgramCase{"fillImage", 2,
                    [](JCMaterial* m, omsa::JCTexture* t, CanvasBlock&) {
                        // The texture is a single colour, so the result is red whichever part of
                        // it is sampled. The case proves that the program builds and draws, not
                        // how it places the image.
                        m->setFillImageShaderParam(t, 1.f, 0, 0.f, 0.5f, 0.f, 0.5f);
                    },
                    kRed},
        ProgramCase{"drawFilterImage", 3,
                    [](JCMaterial* m, omsa::JCTexture* t, CanvasBlock&) {
                        m->setDrawFilterImageShaderParam(t, 1.f, 0, 1, 1, 1, 0);
                    },
                    kRed},
        // All the way to grey (a third of red), then only green kept.
        ProgramCase{"drawFilterImageGrey", 3,
                    [](JCMaterial* m, omsa::JCTexture* t, CanvasBlock&) {
                        // Red 255 averages to a grey of 85 in each channel; the factors 0, 1, 0
                        // then drop red and blue and leave green at 85.
                        m->setDrawFilterImageShaderParam(t, 1.f, 0, 0, 1, 0, 1);
                    },
                    kGreenThird},
        ProgramCase{"blur", 4,
                    [](JCMaterial* m, omsa::JCTexture* t, CanvasBlock& b) {
                        m->setDrawImageShaderParam(t, 1.f, 0);
                        // Samples taken from a flat red texture average to red again, so a darker
                        // or paler pixel would mean that the weights do not add up to one.
                        b.setFloats(CanvasBlock::kBlurOff, {0.25f, 0.25f, 0, 0});
                        b.setFloats(CanvasBlock::kBlurInfo, {4, 4, 16, 16});
                    },
                    kRed},
        ProgramCase{"glow", 5,
                    [](JCMaterial* m, omsa::JCTexture* t, CanvasBlock& b) {
                        m->setDrawImageShaderParam(t, 1.f, 0);
                        // The glow colour is green while the expected pixel is red: an opaque
                        // image has to hide the glow beneath it.
                        b.setFloats(CanvasBlock::kColor, {0, 1, 0, 1});
                        b.setFloats(CanvasBlock::kBlurOff, {0.25f, 0.25f, 0, 0});
                    },
                    kRed},
        ProgramCase{"drawMatFilterImage", 6,
                    [](JCMaterial* m, omsa::JCTexture* t, CanvasBlock&) { m->setDrawImageShaderParam(t, 1.f, 0); }, kRed},
        // Red moves to green: the first row of the matrix gives the new red.
        ProgramCase{"drawMatFilterImageSwap", 6,
                    [](JCMaterial* m, omsa::JCTexture* t, CanvasBlock& b) {
                        m->setDrawImageShaderParam(t, 1.f, 0);
                        // All 16 entries are needed, since setMatrix copies 64 bytes whatever the
                        // vector's length.
                        std::vector<float> swap(16, 0.f);
                        // Counting four values to a row, index 4 is the second row's first column,
                        // so green takes the value of red. The first row stays zero and clears
                        // red: (1, 0, 0, 1) becomes (0, 1, 0, 1).
                        swap[4] = 1.f;   // new green := red
                        swap[15] = 1.f;  // alpha stays
                        b.setMatrix(CanvasBlock::kColorMat, swap);
                    },
                    0xFF00FF00u},
        ProgramCase{"fillImageMatFilter", 7,
                    [](JCMaterial* m, omsa::JCTexture* t, CanvasBlock& b) {
                        m->setFillImageShaderParam(t, 1.f, 0, 0.f, 1.f, 0.f, 1.f);
                        // The offset is added to the sampled colour while the matrix is still the
                        // identity: (1, 0, 0, 1) plus (0, 0, 1, 0) gives magenta, 0xFFFF00FF.
                        b.setFloats(CanvasBlock::kColorAlpha, {0, 0, 1, 0});  // blue added
                    },
                    0xFFFF00FFu}),
    [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

TEST_F(JCBrennMesh2DGl, DefineLinesComeBeforeTheSource) {
    // The name has to be registered before calcShaderDefineValue can turn the value 4 into its
    // text.
    omsa::JCShaderDefine::registShaderDefine("RED", 4);
    omsa::JCShaderDefine defines;
    defines.addShaderDefine(4);
    defines.calcShaderDefineValue();
    // Undoes the static registration so that other tests do not see RED. The text was already
    // built into defines, and the assertion below shows that it outlasts this call.
    omsa::JCShaderDefine::destory();
    ASSERT_EQ(defines.m_sDefineValue, "#define RED\n");

    const std::string vs = omsa_test::bundleText("shaders/todevVS.glsl");
    omsa::JCGpuProgramTemplate owner(vs.c_str(),
                                     "precision mediump float;\n"
                                     "void main() {\n"
                                     "#ifdef RED\n"
                                     "    gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0);\n"
                                     "#else\n"
                                     "    gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0);\n"
                                     "#endif\n"
                                     "}\n");
    // Declared after owner, so they are destroyed before it. They may be locals because render
    // empties the mesh, which leaves no group referring to them once the test ends.
    JCMaterial red, plain;
    // Both instances come from the same two sources. The define text and the key differ, 4 here
    // and 0 for the plain one, so each material gets its own program.
    red.setShaderProgram(owner.getInst(defines.m_sDefineValue.c_str(), static_cast<int>(defines.m_nValue)));
    plain.setShaderProgram(owner.getInst(nullptr, 0));
    // The halves meet at x = 8 and are sampled at 4 and 12, well away from the seam. Both are
    // drawn in one render, so the two programs must also be switched between groups.
    pushQuad(&red, quad(0, 0, 8, 16));
    pushQuad(&plain, quad(8, 0, 8, 16));
    m_kMesh.render(m_kCanvas.bytes);
    EXPECT_EQ(pixel(4, 8), rgba(255, 0, 0, 255));
    EXPECT_EQ(pixel(12, 8), rgba(0, 255, 0, 255));
}

// Colours composited over what lies behind the view never exceed their alpha.
TEST_F(JCBrennMesh2DGl, TransparentModeKeepsColoursWithinTheirAlpha) {
    const std::string vs = omsa_test::bundleText("shaders/todevVS.glsl");
    const std::string ps = omsa_test::bundleText("shaders/drawFilterImagePS.glsl");
    omsa::JCGpuProgramTemplate owner(vs.c_str(), ps.c_str());
    // Straight red 255 with alpha 128. The upload premultiplies it, so the shader samples red of
    // about 128, and doubling that reaches 255.
    omsa::JCTexture* halfRed = texture(0x800000FFu);
    const struct {
        const char* define;
        // Without the define, red 255 stands over alpha 128; with it, red is held down to 128.
        uint32_t expected;
    } cases[] = {{"", rgba(255, 0, 0, 128)}, {"#define TRANSPARENT_MODE\n", rgba(128, 0, 0, 128)}};
    int key = 0;
    for (const auto& c : cases) {
        // Blending is on and the quad is half transparent, so without this clear the second case
        // would mix with the first one's pixels.
        clear(0, 0, 0, 0);
        JCMaterial m;
        // A new key for each define text keeps the second case from being handed the first one's
        // program.
        m.setShaderProgram(owner.getInst(c.define, key++));
        // Red doubled: brighter than the alpha allows.
        m.setDrawFilterImageShaderParam(halfRed, 1.f, 0, 2, 1, 1, 0);
        pushQuad(&m, quad(0, 0, 16, 16));
        m_kMesh.render(m_kCanvas.bytes);
        EXPECT_TRUE(near(pixel(8, 8), c.expected)) << c.define << hex(pixel(8, 8));
    }
}

TEST_F(JCBrennMesh2DGl, CommandsRunBetweenTheDrawsInTheOrderTheyWereQueued) {
    JCMaterial* m = material(0);
    m->setFillColorShaderParam(1.f, 0);
    // Written by the queued commands while render runs, not when they are pushed, so they must
    // outlive the render call.
    uint32_t beforeQuad = 0, afterQuad = 0;
    m_kMesh.pushCmd([] {
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    });
    m_kMesh.pushCmd([&] { beforeQuad = pixel(8, 8); });
    pushQuad(m, quad(0, 0, 16, 16, {1, 0, 0, 1}));
    m_kMesh.pushCmd([&] { afterQuad = pixel(8, 8); });
    // Four pushes make three groups: the first two commands share one, the quad has its own, and
    // the last command starts a third because a draw lies between.
    ASSERT_EQ(m_kMesh.getCurrentGroupPos(), 3);
    m_kMesh.render(m_kCanvas.bytes);
    EXPECT_EQ(beforeQuad, rgba(0, 0, 255, 255));
    EXPECT_EQ(afterQuad, rgba(255, 0, 0, 255));
}

TEST_F(JCBrennMesh2DGl, OnlyAGroupWithItsOwnMatrixIsMovedByIt) {
    JCMaterial* mesh = material(0);
    mesh->setFillColorShaderParam(1.f, 0);
    JCMaterial* after = material(0);
    after->setFillColorShaderParam(1.f, 8);  // another key: a group of its own
    // Covers x from 0 to 3 by its vertices. Moved by 8 it covers 8 to 11, which is why pixel 10 is
    // red and pixel 2 stays empty.
    const std::vector<float> moved = quad(0, 0, 4, 4, {1, 0, 0, 1});
    const std::vector<float> move = CanvasBlock::translation(8, 0);
    const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    m_kMesh.pushIBVB(1, reinterpret_cast<const char*>(moved.data()), 0, reinterpret_cast<const char*>(indices), 0, 6,
                     move.data(), mesh, nullptr, 4);
    pushQuad(after, quad(0, 8, 4, 4, {0, 1, 0, 1}));
    m_kMesh.render(m_kCanvas.bytes);
    EXPECT_EQ(pixel(10, 2), rgba(255, 0, 0, 255));
    EXPECT_EQ(pixel(2, 2), rgba(0, 0, 0, 0));
    // The quad without a matrix stays where its vertices put it.
    EXPECT_EQ(pixel(2, 10), rgba(0, 255, 0, 255));
    EXPECT_EQ(pixel(10, 10), rgba(0, 0, 0, 0));
    // The group's matrix must not stay behind in the canvas block, where later draws would pick it
    // up.
    EXPECT_EQ(m_kCanvas.matrix(CanvasBlock::kMmat), CanvasBlock::identity());
}

// Every group of a memory canvas is drawn through g_WorldMat once: groups after the
// first are not moved again.
TEST_F(JCBrennMesh2DGl, AMemoryCanvasDrawsEachGroupThroughTheWorldMatrixOnce) {
    JCMaterial* a = material(0);
    a->setFillColorShaderParam(1.f, 0);
    JCMaterial* b = material(0);
    b->setFillColorShaderParam(1.f, 8);
    pushQuad(a, quad(0, 0, 4, 4, {1, 0, 0, 1}));
    pushQuad(b, quad(0, 8, 4, 4, {0, 1, 0, 1}));
    // Uses the first material again, but b's group lies between, so it cannot join the first group
    // and the count is three.
    pushQuad(a, quad(8, 8, 4, 4, {0, 0, 1, 1}));
    ASSERT_EQ(m_kMesh.getCurrentGroupPos(), 3);
    // Set after the quads are pushed: the block is read when the canvas is drawn, not when groups
    // are recorded.
    m_kCanvas.setMatrix(CanvasBlock::kWorldMat, CanvasBlock::translation(2, 0));
    m_kMesh.renderToMemoryCanvas(m_kCanvas.bytes, 1.f);
    // Each quad lies two pixels right of its vertices, no further.
    const struct {
        int x, y;
        uint32_t colour;
    } quads[] = {{0, 2, rgba(255, 0, 0, 255)}, {0, 10, rgba(0, 255, 0, 255)}, {8, 10, rgba(0, 0, 255, 255)}};
    // For x = 0 the quad must cover pixels 2 to 5, so 1 and 6 are empty. A group moved twice would
    // cover 4 to 7 and fail at both 2 and 6.
    for (const auto& q : quads) {
        EXPECT_EQ(pixel(q.x + 2, q.y), q.colour) << q.x << "," << q.y;
        EXPECT_EQ(pixel(q.x + 5, q.y), q.colour) << q.x << "," << q.y;
        EXPECT_EQ(pixel(q.x + 1, q.y), 0u) << q.x << "," << q.y;
        EXPECT_EQ(pixel(q.x + 6, q.y), 0u) << q.x << "," << q.y;
    }
    EXPECT_EQ(m_kCanvas.matrix(CanvasBlock::kMmat), CanvasBlock::identity());
    // The mesh keeps its groups: a memory canvas draws them again later.
    EXPECT_EQ(m_kMesh.getCurrentGroupPos(), 3);

    // The alpha of each group is scaled.
    clear(0, 0, 0, 0);
    // Back to the identity, so the red quad covers 0 to 3 again and pixel (2, 2) lies inside it.
    // Half alpha scales the premultiplied red as well, giving 128 in both channels.
    m_kCanvas.setMatrix(CanvasBlock::kWorldMat, CanvasBlock::identity());
    m_kMesh.renderToMemoryCanvas(m_kCanvas.bytes, 0.5f);
    EXPECT_TRUE(near(pixel(2, 2), rgba(128, 0, 0, 128))) << hex(pixel(2, 2));
}

TEST_F(JCBrennMesh2DGl, AMemoryCanvasRestoresAnImageTextureThatLostItsCopy) {
    JCMaterial* m = material(1);
    omsa::JCTexture* t = texture(0xFF00FF00u);
    int restores = 0;
    // The callback refers to a local of this body while the texture lives on until the tear-down,
    // so the texture must not be restored after the body ends.
    t->m_fnRestore = [&restores](omsa::JCDisplayRes* res) {
        ++restores;
        omsa_test::TestBitmap green(2, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) green.set(x, y, 0xFF00FF00u);
        return res->mergeBitmapDataToTexture(green.get(), omsa::BOARDER_TYPE_NO, 0, 0);
    };
    // Drops the GL texture but keeps the JCTexture object, so the material can still point to it
    // while its GL name is 0.
    t->freeRes(false);
    ASSERT_EQ(t->getGpuTexture(), 0u);
    m->setDrawImageShaderParam(t, 1.f, 0);
    pushQuad(m, quad(0, 0, 16, 16));
    m_kMesh.renderToMemoryCanvas(m_kCanvas.bytes, 1.f);
    // The restore made a new GL texture. The name watched by texture() was the old one, so this
    // one has to be added for the tear-down check.
    watch(t->getGpuTexture());
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(pixel(8, 8), rgba(0, 255, 0, 255));
}

// Draws keep their program, texture and buffers bound from one to the next; a queued
// command finds them released unless every command of its group only draws (a memory
// canvas), and nothing is left bound once the mesh is drawn.
struct BindingCase {
    const char* name;
    // Queued between two quads, in order: 'c' a command, 'd' a draw-only command. The
    // last one looks at the bindings.
    std::string commands;
    // Whether the last command should still find the first quad's program, texture and buffers
    // bound.
    bool bound;
};

class DrawBindings : public omsa_test::Mesh2DTest, public testing::WithParamInterface<BindingCase> {};

TEST_P(DrawBindings, StayOnlyForDrawOnlyCommands) {
    JCMaterial* m = material(1);
    omsa::JCTexture* red = texture(0xFF0000FFu);
    m->setDrawImageShaderParam(red, 1.f, 0);
    // -1 is neither an unbound 0 nor a name in use, so the test fails if look never runs.
    GLint program = -1, tex = -1, vertices = -1, indices = -1;
    // The bindings have to be read from inside render, which releases them before it returns.
    auto look = [&] {
        program = binding(GL_CURRENT_PROGRAM);
        tex = binding(GL_TEXTURE_BINDING_2D);
        vertices = binding(GL_ARRAY_BUFFER_BINDING);
        indices = binding(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    };
    // Something must be drawn before the commands, or there would be no bindings to keep or
    // release.
    pushQuad(m, quad(0, 0, 8, 8));
    const std::string& commands = GetParam().commands;
    for (size_t i = 0; i < commands.size(); ++i) {
        // The last command looks and the earlier ones do nothing: for "dc", index 0 is empty and
        // index 1 looks. Both branches have to be std::function, because two different lambdas
        // have no common type.
        std::function<void()> fn = i + 1 == commands.size() ? std::function<void()>(look) : [] {};
        if (commands[i] == 'd') {
            m_kMesh.pushDrawCmd(fn);
        } else {
            m_kMesh.pushCmd(fn);
        }
    }
    // Drawn after the commands, so its pixels prove that a draw binds what it needs again when the
    // commands made the mesh release it.
    pushQuad(m, quad(8, 8, 8, 8));
    m_kMesh.render(m_kCanvas.bytes);

    // Read after render, since the program may not be built until it is first drawn with.
    const GLint drawn = static_cast<GLint>(m_kPrograms.getProgram(1)->getGpuProgram());
    if (GetParam().bound) {
        EXPECT_EQ(program, drawn);
        EXPECT_EQ(tex, static_cast<GLint>(red->getGpuTexture()));
        EXPECT_EQ(vertices, static_cast<GLint>(m_kMesh.getVertexBuffer()->getGLBuffer()));
        EXPECT_NE(indices, 0);
    } else {
        EXPECT_EQ(program, 0);
        EXPECT_EQ(tex, 0);
        EXPECT_EQ(vertices, 0);
        EXPECT_EQ(indices, 0);
    }
    // Both quads drawn, and nothing left bound.
    EXPECT_TRUE(near(pixel(4, 4), rgba(255, 0, 0, 255))) << hex(pixel(4, 4));
    EXPECT_TRUE(near(pixel(12, 12), rgba(255, 0, 0, 255))) << hex(pixel(12, 12));
    EXPECT_EQ(binding(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(binding(GL_TEXTURE_BINDING_2D), 0);
    EXPECT_EQ(binding(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(binding(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
}

// In "cd" the looking command is itself draw-only and still finds nothing bound: a single ordinary
// command makes the whole group release, whichever comes first.
INSTANTIATE_TEST_SUITE_P(Commands, DrawBindings,
                         testing::Values(BindingCase{"Command", "c", false}, BindingCase{"DrawOnly", "d", true},
                                         BindingCase{"DrawOnlyRuns", "ddd", true},
                                         BindingCase{"CommandAfterDrawOnly", "dc", false},
                                         BindingCase{"DrawOnlyAfterCommand", "cd", false}),
                         [](const testing::TestParamInfo<BindingCase>& info) { return std::string(info.param.name); });

// A memory canvas drawn for a caller's draw loop leaves its bindings to that loop; the
// release puts back what a plain draw leaves, once.
TEST_F(JCBrennMesh2DGl, AMemoryCanvasKeepsItsBindingsUntilTheyAreReleased) {
    JCMaterial* m = material(1);
    m->setDrawImageShaderParam(texture(0xFF00FF00u), 1.f, 0);
    pushQuad(m, quad(0, 0, 16, 16));
    // Starting from unit 1 shows that the active unit is put right too. The texture query reads
    // whichever unit is active, so the checks after the release apply to unit 0.
    glActiveTexture(GL_TEXTURE1);
    m_kMesh.renderToMemoryCanvas(m_kCanvas.bytes, 1.f, true);
    EXPECT_EQ(binding(GL_CURRENT_PROGRAM), static_cast<GLint>(m_kPrograms.getProgram(1)->getGpuProgram()));
    EXPECT_EQ(pixel(8, 8), rgba(0, 255, 0, 255));
    omsa::JCRenderer::releaseBindings();
    EXPECT_EQ(binding(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(binding(GL_TEXTURE_BINDING_2D), 0);
    EXPECT_EQ(binding(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(binding(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(binding(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
    // Nothing held: a second release leaves what others bound.
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // The first release already gave up what the mesh held, so this one must leave the foreign
    // buffer alone.
    omsa::JCRenderer::releaseBindings();
    EXPECT_EQ(binding(GL_ARRAY_BUFFER_BINDING), static_cast<GLint>(buffer));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);

    // Without keepBindings nothing stays bound.
    m_kMesh.renderToMemoryCanvas(m_kCanvas.bytes, 1.f);
    EXPECT_EQ(binding(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(binding(GL_TEXTURE_BINDING_2D), 0);
}

TEST_F(JCBrennMesh2DGl, GroupsOfAProgramThatDoesNotBuildAreSkipped) {
    omsa_test::LogCapture log;
    // The missing semicolon after vec4(0.0) is deliberate: the vertex shader must fail to compile.
    omsa::JCGpuProgramTemplate broken("void main() { gl_Position = vec4(0.0) }", "void main() {}");
    JCMaterial bad, good;
    bad.setShaderProgram(broken.getInst("", 0));
    good.setShaderProgram(m_kPrograms.getProgram(0));
    good.setFillColorShaderParam(1.f, 0);
    // The failing group comes first, so the test also shows that the group after it is still
    // drawn. The left half keeps the clear colour.
    pushQuad(&bad, quad(0, 0, 8, 16, {1, 0, 0, 1}));
    pushQuad(&good, quad(8, 0, 8, 16, {0, 1, 0, 1}));
    m_kMesh.render(m_kCanvas.bytes);
    EXPECT_EQ(pixel(4, 8), rgba(0, 0, 0, 0));
    EXPECT_EQ(pixel(12, 8), rgba(0, 255, 0, 255));
    // Exactly one message: the failed build is reported once in this render.
    EXPECT_EQ(log.count("JCGpuProgram::checkCompile Could not compile shader VS:"), 1u);
}

TEST_F(JCBrennMesh2DGl, TheFrameCountersAddEveryRenderedMesh) {
    // The counters are static and shared by all meshes, so they start with whatever earlier tests
    // added.
    omsa::JCBrennMesh::s_nCurrentFrameGroupNum = 0;
    omsa::JCBrennMesh::s_nCurrentFrameVertextNum = 0;
    JCMaterial* m = material(0);
    pushQuad(m, quad(0, 0, 4, 4));
    pushQuad(m, quad(4, 0, 4, 4));
    m_kMesh.pushCmd([] {});
    m_kMesh.render(m_kCanvas.bytes);
    pushQuad(m, quad(0, 0, 4, 4));
    m_kMesh.render(m_kCanvas.bytes);
    // The first render has two groups, since quads of one material merge and the command makes
    // another; the second render adds one. Vertices are 8 + 4 = 12, as a command brings none.
    EXPECT_EQ(omsa::JCBrennMesh::s_nCurrentFrameGroupNum, 3);
    EXPECT_EQ(omsa::JCBrennMesh::s_nCurrentFrameVertextNum, 12);
}

// After the GL objects are lost the next frame builds buffers and links again.
TEST_F(JCBrennMesh2DGl, DrawsAgainAfterItsGLObjectsAreFreed) {
    JCMaterial* m = material(0);
    m->setFillColorShaderParam(1.f, 0);
    pushQuad(m, quad(0, 0, 16, 16, {1, 0, 0, 1}));
    m_kMesh.render(m_kCanvas.bytes);
    EXPECT_EQ(pixel(8, 8), rgba(255, 0, 0, 255));
    // The name is kept to show that the old buffer is really gone; it must be read before
    // freeGLResource.
    const GLuint before = m_kMesh.getVertexBuffer()->getGLBuffer();
    m_kMesh.freeGLResource();
    EXPECT_FALSE(glIsBuffer(before));
    // The mesh does not own the program, so it is freed separately; the next draw then has to
    // build both again.
    m_kPrograms.getProgram(0)->freeGLResource();
    clear(0, 0, 0, 0);
    // Green instead of red, after a clear, so that pixels left from the first frame cannot pass
    // for a new draw.
    pushQuad(m, quad(0, 0, 16, 16, {0, 1, 0, 1}));
    m_kMesh.render(m_kCanvas.bytes);
    EXPECT_EQ(pixel(8, 8), rgba(0, 255, 0, 255));
}

}  // namespace OMSA_UNITY_ID
