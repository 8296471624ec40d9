// Compressed textures from PVR files on a real GL context: every ETC format the loader
// maps goes up through a texture without a GL error, and an ETC2 block of one colour
// samples as that colour. Mesa has no PVRTC, whose formats are checked on the CPU side
// only.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "render/gl/GlResourceFixture.h"
#include "render/codecs/BitmapData.h"
#include "render/codecs/ImageDecode.h"
#include "render/gpu/JCResManager.h"
#include "render/gpu/JCTexture.h"
#include "support/PvrWriter.h"

namespace OMSA_UNITY_ID {

using omsa::JCTexture;

class PvrUploadGl : public omsa_test::GlResourceTest {
protected:
    // Decodes the file and uploads it into a texture of the file's size; false on any
    // failure.
    bool upload(const omsa_test::PvrBytes& file, JCTexture& texture, omsa::BitmapData& bitmap) {
        if (!omsa::loadImageMemSync(reinterpret_cast<const char*>(file.data()), static_cast<int>(file.size()),
                                    bitmap)) {
            return false;
        }
        const bool ok = texture.mergeBitmapDataToTexture(&bitmap, omsa::BOARDER_TYPE_NO, 0, 0);
        watch(texture.getGpuTexture());
        return ok;
    }

    static bool hasExtension(const char* name) {
        const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        return all != nullptr && std::strstr(all, name) != nullptr;
    }

    omsa::JCResManager m_kManager{0};
};

// One 4 x 4 ETC2 RGB block in individual mode: base colour (8, 4, 2) in four bits a
// channel on both halves, modifier table 0, every pixel index 0 (modifier +2).
const uint8_t kSolidBlock[8] = {0x88, 0x44, 0x22, 0x00, 0, 0, 0, 0};
// 0x88 + 2, 0x44 + 2, 0x22 + 2.
constexpr uint32_t kSolidColour = 138u | 70u << 8 | 36u << 16 | 0xFFu << 24;

TEST_F(PvrUploadGl, EveryEtcFormatGoesUpWithoutAGlError) {
    struct Case {
        uint32_t pvrFormat;
        int blockBytes;
        const char* extension;  // needed beyond OpenGL ES 3, or null
    };
    const std::vector<Case> cases = {
        {22, 8, nullptr}, {23, 16, nullptr}, {24, 8, nullptr}, {6, 8, "GL_OES_compressed_ETC1_RGB8_texture"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pvrFormat);
        if (c.extension != nullptr && !hasExtension(c.extension)) continue;
        omsa_test::PvrHeader header;
        header.format = c.pvrFormat;
        header.width = header.height = 8;
        const omsa_test::PvrBytes data(static_cast<size_t>(4 * c.blockBytes), 0x5A);
        omsa::BitmapData bitmap;
        {
            JCTexture texture(&m_kManager, omsa::TEXTURE_TYPE_IMAGE, 8, 8, 0, nullptr);
            ASSERT_TRUE(upload(omsa_test::pvrFile(header, {omsa_test::pvrImageRect(0, 0, 6, 5)}, data), texture,
                               bitmap));
            EXPECT_NE(texture.getGpuTexture(), 0u);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
        bitmap.releaseData();
    }
}

TEST_F(PvrUploadGl, AnEtc2BlockSamplesAsItsColour) {
    omsa_test::PvrHeader header;
    header.format = 22;
    omsa::BitmapData bitmap;
    JCTexture texture(&m_kManager, omsa::TEXTURE_TYPE_IMAGE, 4, 4, 0, nullptr);
    ASSERT_TRUE(upload(omsa_test::pvrFile(header, {}, omsa_test::PvrBytes(kSolidBlock, kSolidBlock + 8)), texture,
                       bitmap));
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Draw the compressed texture over a 4 x 4 RGBA one and read that back.
    GLuint target = 0;
    glGenTextures(1, &target);
    watch(target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

    auto compile = [](GLenum type, const char* source) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        EXPECT_TRUE(ok) << source;
        return shader;
    };
    const GLuint vs = compile(GL_VERTEX_SHADER,
                              "attribute vec2 p; varying vec2 uv;\n"
                              "void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }");
    const GLuint fs = compile(GL_FRAGMENT_SHADER,
                              "precision mediump float; uniform sampler2D t; varying vec2 uv;\n"
                              "void main() { gl_FragColor = texture2D(t, uv); }");
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, 0, "p");
    glLinkProgram(program);
    glUseProgram(program);
    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glViewport(0, 0, 4, 4);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture.getGpuTexture());
    glUniform1i(glGetUniformLocation(program, "t"), 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    std::vector<uint32_t> pixels(16);
    glReadPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(pixels, std::vector<uint32_t>(16, kSolidColour));

    glDisableVertexAttribArray(0);
    glUseProgram(0);
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &target);
    bitmap.releaseData();
}

}  // namespace OMSA_UNITY_ID
