// A script's 2D shader on a real GL context: after a loss of GL objects the same program
// builds its GL objects again at its next use.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>

#include "oskit/GlView.h"
#include "render/gpu/JCGpuProgram.h"
#include "render/gpu/JCShaderManager.h"

namespace OMSA_UNITY_ID {

TEST(JCShaderManagerGl, AfterALossTheSameProgramIsBuiltAgain) {
    std::string error;
    auto view = oskit::GlView::create({.width = 8, .height = 8}, &error);
    ASSERT_NE(view, nullptr) << error;
    omsa::JCShaderManager shaders;
    shaders.createOrUpdateShader(5, "precision mediump float;\nvoid main(){ gl_FragColor = vec4(1.0); }",
                                 "attribute vec2 p;\nvoid main(){ gl_Position = vec4(p, 0.0, 1.0); }");
    omsa::JCGpuProgram* program = shaders.getShaderById(5)->getProgram();
    const GLuint before = program->getGpuProgram();
    ASSERT_NE(before, 0u);
    shaders.invalidGLRes();
    EXPECT_FALSE(glIsProgram(before));
    EXPECT_EQ(shaders.getShaderById(5)->getProgram(), program);
    EXPECT_NE(program->getGpuProgram(), 0u);
    shaders.clear();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace OMSA_UNITY_ID
