// GPU programs on a real GL context: lazy building, instances by key, programs that do
// not build (retried at every use, logged at most once a second, leaving no GL object
// behind), and the built-in 2D programs' slots.
#include "render/gpu/JCGpuProgram.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "render/gl/GlResourceFixture.h"
#include "render/gl/Mesh2DFixture.h"
#include "render/gpu/JC2DShaderManager.h"
#include "render/gpu/JCGpuProgramTemplate.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCGpuProgram;
using omsa::JCGpuProgramTemplate;

const char* const kVS = "attribute vec2 position;\nvoid main() { gl_Position = vec4(position, 0.0, 1.0); }\n";
const char* const kPS = "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n";

class JCGpuProgramGl : public omsa_test::GlResourceTest {
protected:
    // Shader and program objects alive. GL names grow one by one from 1 on Mesa, so the
    // names up to a fresh one cover every object made so far.
    static int liveObjects() {
        const GLuint probe = glCreateShader(GL_VERTEX_SHADER);
        int live = 0;
        for (GLuint name = 1; name < probe; ++name)
            if (glIsShader(name) || glIsProgram(name)) ++live;
        glDeleteShader(probe);
        return live;
    }
};

TEST_F(JCGpuProgramGl, BuildsAtFirstUseAndKeepsItsNames) {
    JCGpuProgramTemplate owner(kVS, kPS);
    JCGpuProgram* program = owner.getInst("", 0);
    EXPECT_EQ(program->getVertexShader(), 0u);
    const GLuint name = program->getGpuProgram();
    ASSERT_NE(name, 0u);
    EXPECT_TRUE(glIsProgram(name));
    EXPECT_TRUE(glIsShader(program->getVertexShader()));
    EXPECT_TRUE(glIsShader(program->getFragmentShader()));
    EXPECT_EQ(program->getGpuProgram(), name);
    program->useProgram();
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), name);
    glUseProgram(0);

    // Freed, it builds again at the next use.
    const GLuint vertex = program->getVertexShader();
    program->freeGLResource();
    EXPECT_FALSE(glIsProgram(name));
    EXPECT_FALSE(glIsShader(vertex));
    EXPECT_EQ(program->getVertexShader(), 0u);
    EXPECT_NE(program->getGpuProgram(), 0u);
}

TEST_F(JCGpuProgramGl, TheKeyAloneSelectsAnInstance) {
    JCGpuProgramTemplate owner(kVS, kPS);
    JCGpuProgram* a = owner.getInst("#define A\n", 0);
    EXPECT_EQ(owner.getInst("#define B\n", 0), a);
    EXPECT_EQ(a->getDefineText(), "#define A\n");
    JCGpuProgram* other = owner.getInst(nullptr, 1);
    EXPECT_NE(other, a);
    EXPECT_EQ(other->getDefineText(), "");
    EXPECT_EQ(other->getTemplate(), &owner);
}

TEST_F(JCGpuProgramGl, ATemplateWithoutBothSourcesHasNeither) {
    JCGpuProgramTemplate owner(kVS, nullptr);
    EXPECT_EQ(owner.getVertexSource(), "");
    EXPECT_EQ(owner.getFragmentSource(), "");
    omsa_test::LogCapture log;
    EXPECT_EQ(owner.getInst("", 0)->getGpuProgram(), 0u);
}

struct BrokenCase {
    const char* name;
    const char* vs;
    const char* ps;
    const char* logged;
};

class BrokenPrograms : public JCGpuProgramGl, public testing::WithParamInterface<BrokenCase> {};

// Every use tries again; why it failed is said at the first and then at most once a
// second, however often a frame uses the program. Nothing of a failed build stays alive.
TEST_P(BrokenPrograms, FailAtEveryUseAndLeaveNoGLObject) {
    const BrokenCase& c = GetParam();
    JCGpuProgramTemplate owner(c.vs, c.ps);
    JCGpuProgram* program = owner.getInst("", 0);
    const int before = liveObjects();
    omsa_test::LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    for (int use = 0; use < 20; ++use) EXPECT_EQ(program->getGpuProgram(), 0u);
    program->useProgram();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    ASSERT_GE(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, omsa::LogLevel::Error);
    EXPECT_EQ(log.lines()[0].text.rfind(c.logged, 0), 0u) << log.text();
    EXPECT_EQ(log.count(c.logged), log.lines().size()) << log.text();
    EXPECT_LE(log.lines().size(), 1u + static_cast<size_t>(seconds.count())) << log.text();
    EXPECT_EQ(liveObjects(), before);
    EXPECT_EQ(program->getVertexShader(), 0u);
    EXPECT_EQ(program->getFragmentShader(), 0u);
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, BrokenPrograms,
    testing::Values(
        BrokenCase{"vertex", "void main() { gl_Position = vec4(0.0) }", kPS,
                   "JCGpuProgram::checkCompile Could not compile shader VS:\n"},
        BrokenCase{"fragment", kVS, "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0) }",
                   "JCGpuProgram::checkCompile Could not compile shader PS:\n"},
        // Both compile; the fragment shader reads a varying the vertex shader lacks.
        BrokenCase{"link", kVS, "precision mediump float;\nvarying vec4 v_missing;\nvoid main() { gl_FragColor = v_missing; }",
                   "JCGpuProgram::compile Could not link program:\n"}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

TEST_F(JCGpuProgramGl, TheSlotsNameTheBuiltInProgramsAndOwnThem) {
    EXPECT_STREQ(omsa::JC2DShaderManager::kVertexFile, "shaders/todevVS.glsl");
    const char* files[] = {"shaders/fillColorPS.glsl",         "shaders/drawImagePS.glsl",
                           "shaders/fillImagePS.glsl",         "shaders/drawFilterImagePS.glsl",
                           "shaders/blurImg.glsl",             "shaders/glowImg.glsl",
                           "shaders/drawMatFilterImagePS.glsl", "shaders/fillImageMatFilterPS.glsl"};
    for (int slot = 0; slot < 8; ++slot) EXPECT_STREQ(omsa::JC2DShaderManager::kFragmentFiles[slot], files[slot]);

    const int before = liveObjects();
    {
        omsa::JC2DShaderManager programs;
        EXPECT_EQ(programs.getProgram(0), nullptr);
        EXPECT_EQ(programs.setProgram(8, std::make_unique<JCGpuProgramTemplate>(kVS, kPS), ""), nullptr);
        EXPECT_EQ(programs.getProgram(-1), nullptr);
        JCGpuProgram* p = programs.setProgram(3, std::make_unique<JCGpuProgramTemplate>(kVS, kPS), "#define X\n");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(programs.getProgram(3), p);
        EXPECT_EQ(p->getDefineText(), "#define X\n");
        EXPECT_NE(p->getGpuProgram(), 0u);
        programs.setProgram(4, std::make_unique<JCGpuProgramTemplate>(kVS, kPS), "")->getGpuProgram();
        programs.deleteProgram(4);
        EXPECT_EQ(programs.getProgram(4), nullptr);
    }
    // The manager's end deleted every program it held.
    EXPECT_EQ(liveObjects(), before);
}

TEST_F(JCGpuProgramGl, EveryBuiltInProgramBuildsFromTheBundlesFiles) {
    omsa_test::LogCapture log;
    const std::string vs = omsa_test::bundleText(omsa::JC2DShaderManager::kVertexFile);
    // The define lines come first: no "#version" line may follow them.
    EXPECT_EQ(vs.find("#version"), std::string::npos);
    for (const char* define : {"", "#define TRANSPARENT_MODE\n"}) {
        for (const char* file : omsa::JC2DShaderManager::kFragmentFiles) {
            const std::string ps = omsa_test::bundleText(file);
            EXPECT_EQ(ps.find("#version"), std::string::npos) << file;
            JCGpuProgramTemplate owner(vs.c_str(), ps.c_str());
            EXPECT_NE(owner.getInst(define, 0)->getGpuProgram(), 0u) << file << " " << define;
        }
    }
    EXPECT_EQ(log.count("JCGpuProgram"), 0u) << log.text();
}

}  // namespace OMSA_UNITY_ID
