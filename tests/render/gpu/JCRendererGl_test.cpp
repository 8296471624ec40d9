// The renderer's GL side: the capability probe, linking a program's attributes to a
// vertex layout and its uniforms to value tables, and drawing one group.
#include "render/gpu/JCRenderer.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "render/gl/GlResourceFixture.h"
#include "render/gl/Mesh2DFixture.h"
#include "oskit/GlView.h"
#include "render/gpu/JCNamedData.h"
#include "render/gpu/JCVertexDesc.h"
#include "render/gpu/JCGpuProgramTemplate.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCNamedData;
using omsa::JCRenderer;

// The parameter is the GL ES version requested for the context, so the one test body runs once
// with 3 and once with 2.
class RendererInit : public testing::TestWithParam<int> {};

// Mesa grants ES 3.2 to every context; one asked for ES 2 only keeps the power-of-two
// rule, as on an ES 2 device.
TEST_P(RendererInit, ProbesTheVersionAndTheAttributeLimit) {
    // init() works on static capability flags that outlive the view made here, so the value found
    // is kept and put back at the end for the tests that follow.
    const int saved = JCRenderer::s_nGLCaps;
    std::string error;
    auto view = oskit::GlView::create({.width = 4, .height = 4, .glesVersion = GetParam()}, &error);
    ASSERT_NE(view, nullptr) << error;
    // The capture begins after the view exists, so the exact count of two lines below concerns
    // what init() writes.
    omsa_test::LogCapture log;
    JCRenderer::init();
    // The expected version and limit are asked of the same context that init() probed, which keeps
    // the test independent of the driver's own numbers.
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    GLint attributes = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    ASSERT_EQ(log.lines().size(), 2u) << log.text();
    EXPECT_EQ(log.lines()[0].text, "OpenGL ES version [" + version + "]");
    EXPECT_EQ(log.lines()[1].text, "INFO:gles 支持的最大顶点属性个数=" + std::to_string(attributes));
    EXPECT_EQ(omsa::gnMaxVertAttrib, attributes);
    // With parameter 2 the version string may still say ES 3.x, so the string alone is not enough.
    // Both conditions must hold for the flag to be expected; otherwise the masked value must be 0.
    const bool es3 = version.find("OpenGL ES 3.") != std::string::npos && GetParam() == 3;
    EXPECT_EQ(JCRenderer::s_nGLCaps & JCRenderer::kGLCapsES3, es3 ? JCRenderer::kGLCapsES3 : 0);
    if (GetParam() == 3) {
        EXPECT_NE(version.find("OpenGL ES 3."), std::string::npos) << "Mesa grants ES 3";
    }
    JCRenderer::s_nGLCaps = saved;
}

INSTANTIATE_TEST_SUITE_P(Gles, RendererInit, testing::Values(3, 2));

class JCRendererGl : public omsa_test::GlResourceTest {
protected:
    // Vertex shader for the tests whose subject is the fragment shader or the uniforms. It brings
    // the uniforms mmat and g_DevInfo into each program built with it.
    const std::string m_sVS = omsa_test::bundleText("shaders/todevVS.glsl");
};

TEST_F(JCRendererGl, AttributesLinkToTheLayoutsPlacesByName) {
    // The output depends on each of the three attributes, because a GL compiler may drop one that
    // has no effect. That keeps "extra" active, so its absence from the link comes from the
    // layout.
    omsa::JCGpuProgramTemplate owner(
        "attribute vec2 position;\nattribute vec4 color;\nattribute float extra;\nvarying vec4 v;\n"
        "void main() { v = color * extra; gl_Position = vec4(position, 0.0, 1.0); }\n",
        "precision mediump float;\nvarying vec4 v;\nvoid main() { gl_FragColor = v; }\n");
    omsa::JCGpuProgram* program = owner.getInst("", 0);
    // "texcoord" has no attribute in the program but still takes its room in the vertex: position
    // fills bytes 0 to 7, texcoord 8 to 15 and color 16 to 31. Hence color has offset 16 and the
    // stride is 32.
    const omsa::JCVertexDesc layout{{"position", GL_FLOAT_VEC2}, {"texcoord", GL_FLOAT_VEC2}, {"color", GL_FLOAT_VEC4}};
    omsa::JCShaderLink_Vertex link;
    ASSERT_TRUE(JCRenderer::link_shader_vertex(link, &layout, program));
    EXPECT_EQ(link.m_nProgram, program->getGpuProgram());
    // "extra" is not in the layout: no array for it.
    ASSERT_EQ(link.m_vAttribs.size(), 2u);
    // GL picks the attribute locations, so the entries are looked up by location and not by their
    // order in the list. at() throws if the expected one is missing.
    std::map<GLint, const omsa::JCShaderLink_Vertex::AttribInfo*> byLocation;
    for (const auto& a : link.m_vAttribs) byLocation[a.m_nLocation] = &a;
    const GLuint name = program->getGpuProgram();
    const auto* position = byLocation.at(glGetAttribLocation(name, "position"));
    const auto* color = byLocation.at(glGetAttribLocation(name, "color"));
    EXPECT_EQ(position->m_nComponents, 2);
    EXPECT_EQ(position->m_nOffset, 0);
    EXPECT_EQ(color->m_nComponents, 4);
    EXPECT_EQ(color->m_nComponentType, static_cast<GLenum>(GL_FLOAT));
    EXPECT_EQ(color->m_nOffset, 16);
    EXPECT_EQ(color->m_nStride, 32);
    // One bit per linked location: locations 0 and 1 would give 0b11. A bit for "extra" would make
    // the mask differ.
    EXPECT_EQ(link.m_nLocationMask, (1u << position->m_nLocation) | (1u << color->m_nLocation));

    // Linking again starts from an empty list.
    ASSERT_TRUE(JCRenderer::link_shader_vertex(link, &layout, program));
    EXPECT_EQ(link.m_vAttribs.size(), 2u);
}

TEST_F(JCRendererGl, SamplersTakeTheDigitAfterThePrefixElseTheirPlace) {
    // g_Tex1 is declared before g_Tex0 so that numbering by declaration order would not match the
    // digits. Each sampler is read in main(), which keeps it active and reported by GL.
    omsa::JCGpuProgramTemplate owner(m_sVS.c_str(),
                                     "precision mediump float;\n"
                                     "uniform sampler2D g_Tex1;\nuniform sampler2D g_Tex0;\n"
                                     "uniform sampler2D tex;\nuniform sampler2D g_TexA;\nuniform samplerCube g_CubeTex3;\n"
                                     "varying vec2 v_texcoord;\n"
                                     "void main() { gl_FragColor = texture2D(g_Tex1, v_texcoord) + texture2D(g_Tex0, "
                                     "v_texcoord) + texture2D(tex, v_texcoord) + texture2D(g_TexA, v_texcoord) + "
                                     "textureCube(g_CubeTex3, vec3(v_texcoord, 1.0)); }\n");
    omsa::JCGpuProgram* program = owner.getInst("", 0);
    const GLuint name = program->getGpuProgram();
    ASSERT_NE(name, 0u);
    JCNamedData table;
    JCNamedData* tables[1] = {&table};
    omsa::JCShaderLink_Uniform link;
    ASSERT_TRUE(JCRenderer::link_shader_uniformdata(link, program, tables, 1));
    std::map<GLint, GLint> units(link.m_v2DSamplers.begin(), link.m_v2DSamplers.end());
    ASSERT_EQ(units.size(), 4u);
    EXPECT_EQ(units.at(glGetUniformLocation(name, "g_Tex1")), 1);
    EXPECT_EQ(units.at(glGetUniformLocation(name, "g_Tex0")), 0);
    // A sampler without a digit after the prefix takes the count of 2D samplers that GL
    // reported before it.
    std::map<std::string, int> place;
    GLint count = 0;
    glGetProgramiv(name, GL_ACTIVE_UNIFORMS, &count);
    int samplers = 0;
    for (GLint i = 0; i < count; ++i) {
        char text[64];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(name, static_cast<GLuint>(i), sizeof text, &length, &size, &type, text);
        // Numbered samplers advance the count too, while the cube sampler and plain uniforms do
        // not. If GL reports g_Tex1, g_Tex0, tex, g_TexA in that order, tex gets unit 2 and g_TexA
        // unit 3.
        if (type == GL_SAMPLER_2D) place[text] = samplers++;
    }
    EXPECT_EQ(units.at(glGetUniformLocation(name, "tex")), place.at("tex"));
    EXPECT_EQ(units.at(glGetUniformLocation(name, "g_TexA")), place.at("g_TexA"));
    ASSERT_EQ(link.m_vCubeSamplers.size(), 1u);
    EXPECT_EQ(link.m_vCubeSamplers[0].second, 3);
    // The vertex shader's uniforms have no entry in the empty table. They are passed over without
    // failing the link, and samplers are never listed as bindings here.
    EXPECT_TRUE(link.m_vBindings.empty());
}

// A uniform array is reported as "name[0]"; its table entry bears the bare name. It is
// bound with as many elements as GL reports, never more than the entry holds.
TEST_F(JCRendererGl, AUniformArrayBindsToItsEntryWithItsLength) {
    // Using u_color[1] makes GL report two elements. Element 0 is multiplied by zero, so the
    // colour drawn is that of element 1 alone.
    omsa::JCGpuProgramTemplate owner(m_sVS.c_str(),
                                     "precision mediump float;\nuniform vec4 u_color[2];\n"
                                     "void main() { gl_FragColor = u_color[1] + u_color[0] * 0.0; }\n");
    omsa::JCGpuProgram* program = owner.getInst("", 0);
    omsa_test::CanvasBlock canvas(16, 16);
    JCNamedData colours;
    // The fourth argument is the number of elements the entry holds; the last part of this test
    // registers 1 instead and gets a count of 1.
    colours.add("u_color", 0, 11, 2, 0);
    alignas(16) float values[8] = {1, 1, 1, 1, 0, 1, 0, 1};
    // A binding's m_nTable is an index into this array, so the value blocks handed to renderMesh
    // below must follow the same order.
    JCNamedData* tables[2] = {&colours, &canvas.table};
    omsa::JCShaderLink_Uniform link;
    ASSERT_TRUE(JCRenderer::link_shader_uniformdata(link, program, tables, 2));
    const GLuint name = program->getGpuProgram();
    const omsa::JCShaderLink_Uniform::Binding* uColor = nullptr;
    for (const auto& b : link.m_vBindings)
        if (b.m_nLocation == glGetUniformLocation(name, "u_color")) uColor = &b;
    ASSERT_NE(uColor, nullptr);
    EXPECT_EQ(uColor->m_nCount, 2);
    EXPECT_EQ(uColor->m_nTable, 0);
    EXPECT_TRUE(uColor->m_pSetter == static_cast<omsa::JCShaderLink_Uniform::Setter>(glUniform4fv));
    // mmat and g_DevInfo come from the second table.
    int fromCanvas = 0;
    for (const auto& b : link.m_vBindings) fromCanvas += b.m_nTable == 1;
    EXPECT_EQ(fromCanvas, 2);

    // Drawn: the second element reaches the program.
    omsa::JCBrennMesh2D mesh;
    mesh.setNamedData(&colours, &canvas.table);
    omsa::JCMaterial m;
    m.setShaderProgram(program);
    // Four vertices of eight floats: position, texture coordinate, colour. They span the 16 by 16
    // canvas as triangles 0-1-2 and 2-3-0, which makes 4 * 32 = 128 bytes of vertices and 6 * 2 =
    // 12 bytes of indices.
    const float v[32] = {0, 0, 0, 0, 1, 1, 1, 1, 16, 0, 1, 0, 1, 1, 1, 1, 16, 16, 1, 1, 1, 1, 1, 1, 0, 16, 0, 1, 1, 1, 1, 1};
    const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    omsa::JCRenderGroupData* g = mesh.pushElements(1, &m, 4, v, 128, indices, 12, false);
    omsa::JCShaderLink_Vertex vertexLink;
    const omsa::JCVertexDesc layout = mesh.getVertexDesc(1);
    ASSERT_TRUE(JCRenderer::link_shader_vertex(vertexLink, &layout, program));
    // The group holds plain pointers to both link objects, so they have to be filled before the
    // draw and stay alive until it is over.
    g->m_pShaderLinkVertex = &vertexLink;
    g->m_pShaderLinkUniform = &link;
    m_pView->bindDrawable();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    char* blocks[2] = {reinterpret_cast<char*>(values), canvas.bytes};
    JCRenderer::renderMesh(&mesh, g, blocks, 2);
    uint8_t p[4] = {};
    // Element 0 is white and element 1 green, so red at 0 is what tells them apart. Green and
    // alpha at 255 show that the quad covered the transparent clear colour.
    glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[3], 255);
    mesh.freeGLResource();

    // An entry of one element binds one, whatever the program declares.
    JCNamedData single;
    single.add("u_color", 0, 11, 1, 0);
    JCNamedData* one[1] = {&single};
    // The link object still holds the bindings of the first call. A size of 1 shows that they were
    // dropped, and that uniforms without an entry in this table add none.
    ASSERT_TRUE(JCRenderer::link_shader_uniformdata(link, program, one, 1));
    ASSERT_EQ(link.m_vBindings.size(), 1u);
    EXPECT_EQ(link.m_vBindings[0].m_nCount, 1);
}

TEST_F(JCRendererGl, AProgramWithUniformsNeedsTables) {
    omsa_test::LogCapture log;
    // The fragment shader has no uniforms; the ones that make the tables necessary come from the
    // vertex shader.
    omsa::JCGpuProgramTemplate withUniforms(m_sVS.c_str(), "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n");
    omsa::JCShaderLink_Uniform link;
    EXPECT_FALSE(JCRenderer::link_shader_uniformdata(link, withUniforms.getInst("", 0), nullptr, 0));
    EXPECT_EQ(log.count("JCRenderer::link_shader_uniformdata renderer::bindShaderFetch 出错。没有设置p_pNameData"), 1u);
    EXPECT_EQ(log.lines().back().level, omsa::LogLevel::Warning);

    omsa::JCGpuProgramTemplate without("attribute vec2 position;\nvoid main() { gl_Position = vec4(position, 0.0, 1.0); }\n",
                                       "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n");
    // With no uniforms to look up, null tables are accepted, and the log still holds only the
    // warning from before.
    EXPECT_TRUE(JCRenderer::link_shader_uniformdata(link, without.getInst("", 0), nullptr, 0));
    EXPECT_EQ(log.lines().size(), 1u);

    // A program that does not build links nothing, silently here.
    omsa::JCGpuProgramTemplate broken("void main() {", "void main() {}");
    omsa::JCShaderLink_Vertex vertexLink;
    // The layout and the tables are null as well, so the call has to return false without reading
    // through them.
    EXPECT_FALSE(JCRenderer::link_shader_vertex_uniformdata(vertexLink, nullptr, link, broken.getInst("", 0), nullptr, 0));
    EXPECT_FALSE(JCRenderer::link_shader_uniformdata(link, nullptr, nullptr, 0));
}

TEST_F(JCRendererGl, AGroupWithoutElementsTouchesNothing) {
    omsa::JCBrennMesh2D mesh;
    omsa::JCMaterial m;
    // No vertices, no indices and no shader links: renderMesh must notice the zero element count
    // before it reaches for data the group does not have.
    omsa::JCRenderGroupData* g = mesh.pushElements(1, &m, 0, nullptr, 0, nullptr, 0, false);
    ASSERT_EQ(g->m_nElementNum, 0);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    // This binding and the blend function serve as markers. A draw that went ahead would bind the
    // mesh's own buffer in place of this one.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBlendFunc(GL_ONE, GL_ZERO);
    char* blocks[1] = {nullptr};
    JCRenderer::renderMesh(&mesh, g, blocks, 1);
    GLint bound = 0, src = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    EXPECT_EQ(static_cast<GLuint>(bound), buffer);
    EXPECT_EQ(src, GL_ONE);
    // A buffer name of 0 means that the mesh's vertex buffer was not even created on the GL side.
    EXPECT_EQ(mesh.getVertexBuffer()->getGLBuffer(), 0u);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
}

}  // namespace OMSA_UNITY_ID
