// GPU buffers mirroring CPU streams: what an upload allocates and sends.
#include "render/gpu/JCVertexBuffer.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/gl/GlResourceFixture.h"

namespace OMSA_UNITY_ID {

using omsa::JCVertexBuffer;

class JCVertexBufferGl : public omsa_test::GlResourceTest {
protected:
    void TearDown() override {
        m_kBuffer.freeGLResource();
        GlResourceTest::TearDown();
    }

    // The first n bytes of the GL buffer (read back through a mapping; the context is
    // ES 3 on Mesa).
    std::vector<char> gpuBytes(size_t n) {
        std::vector<char> out(n);
        glBindBuffer(GL_ARRAY_BUFFER, m_kBuffer.getGLBuffer());
        if (n > 0) {
            const void* p = glMapBufferRange(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n), GL_MAP_READ_BIT);
            EXPECT_NE(p, nullptr);
            if (p != nullptr) std::memcpy(out.data(), p, n);
            glUnmapBuffer(GL_ARRAY_BUFFER);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return out;
    }
    static GLint allocated() {
        GLint size = 0;
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        return size;
    }
    void append(const char* text) { m_kBuffer.getStream()->append(text, static_cast<int>(std::strlen(text))); }
    void rewind() { m_kBuffer.getStream()->m_nDataSize = 0; }

    JCVertexBuffer m_kBuffer;
};

TEST_F(JCVertexBufferGl, GrowingRecreatesTheBufferAndShrinkingKeepsIt) {
    m_kBuffer.create(100);
    append("abcdefgh");
    m_kBuffer.upload(GL_ARRAY_BUFFER, false);
    const GLuint first = m_kBuffer.getGLBuffer();
    ASSERT_NE(first, 0u);
    EXPECT_EQ(allocated(), 8);
    EXPECT_EQ(m_kBuffer.getGLSize(), 8u);
    EXPECT_FALSE(m_kBuffer.getStream()->isChanged());

    // A longer frame: a new, larger buffer.
    rewind();
    append("0123456789AB");
    m_kBuffer.upload(GL_ARRAY_BUFFER, false);
    const GLuint second = m_kBuffer.getGLBuffer();
    EXPECT_FALSE(glIsBuffer(first));
    EXPECT_EQ(allocated(), 12);
    EXPECT_EQ(std::string(gpuBytes(12).data(), 12), "0123456789AB");

    // A shorter one: the same buffer, only its length sent.
    rewind();
    append("xyz");
    m_kBuffer.upload(GL_ARRAY_BUFFER, false);
    EXPECT_EQ(m_kBuffer.getGLBuffer(), second);
    EXPECT_EQ(allocated(), 12);
    EXPECT_EQ(std::string(gpuBytes(12).data(), 12), "xyz3456789AB");

    // Forced: a new buffer, which gets the stream although nothing changed.
    m_kBuffer.upload(GL_ARRAY_BUFFER, true);
    EXPECT_NE(m_kBuffer.getGLBuffer(), second);
    EXPECT_EQ(std::string(gpuBytes(3).data(), 3), "xyz");
}

TEST_F(JCVertexBufferGl, OnlyAChangedStreamIsSent) {
    m_kBuffer.create(16);
    append("abcd");
    m_kBuffer.upload(GL_ARRAY_BUFFER, false);
    // Changed behind the stream's back: not sent, since no append marked it.
    m_kBuffer.getStream()->getBuffer()[0] = 'Z';
    m_kBuffer.upload(GL_ARRAY_BUFFER, false);
    EXPECT_EQ(std::string(gpuBytes(4).data(), 4), "abcd");
    GLint bound = 0;
    m_kBuffer.upload(GL_ARRAY_BUFFER, false);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), m_kBuffer.getGLBuffer());

    // After the GL buffer is lost everything goes up again.
    m_kBuffer.freeGLResource();
    EXPECT_EQ(m_kBuffer.getGLBuffer(), 0u);
    EXPECT_EQ(m_kBuffer.getGLSize(), 0u);
    m_kBuffer.upload(GL_ARRAY_BUFFER, false);
    EXPECT_EQ(std::string(gpuBytes(4).data(), 4), "Zbcd");
}

TEST_F(JCVertexBufferGl, SeveralStreamsLieBackToBack) {
    m_kBuffer.createMultiStream({4, 4});
    ASSERT_EQ(m_kBuffer.getStreamCount(), 2);
    m_kBuffer.getStream(0)->append("ab", 2);
    m_kBuffer.getStream(1)->append("cdef", 4);
    m_kBuffer.upload(GL_ARRAY_BUFFER, false);
    EXPECT_EQ(allocated(), 6);
    EXPECT_EQ(std::string(gpuBytes(6).data(), 6), "abcdef");
    // The first stream grows past its initial size: the second moves behind it.
    m_kBuffer.getStream(0)->append("XYZ", 3);
    m_kBuffer.upload(GL_ARRAY_BUFFER, false);
    EXPECT_EQ(allocated(), 9);
    EXPECT_EQ(std::string(gpuBytes(9).data(), 9), "abXYZcdef");
    m_kBuffer.delSysMem();
    EXPECT_EQ(m_kBuffer.getStreamCount(), 0);
    m_kBuffer.upload(GL_ARRAY_BUFFER, false);  // no streams: nothing happens
}

}  // namespace OMSA_UNITY_ID
