#pragma once
// A small pool of vertex buffers handed out in turn, a fresh one for every primitive the
// performance display draws, so that a buffer is not rewritten while the GPU may still
// read it for the primitive before. Render thread only, with the GL context current.
#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

namespace omsa {

class JCVBOManager {
public:
    static constexpr int kBufferCount = 20;
    static constexpr int kBufferSize = 10240;

    JCVBOManager() = default;
    // Deletes the buffers it made.
    ~JCVBOManager();
    JCVBOManager(const JCVBOManager&) = delete;
    JCVBOManager& operator=(const JCVBOManager&) = delete;

    // The next buffer of the pool, the pool made first when it is not (each buffer bound
    // to GL_ARRAY_BUFFER with kBufferSize bytes of dynamic storage); after the last
    // buffer comes the first again. 0 when GL made no buffer.
    GLuint GetVBO();
    // Deletes the buffers; the next GetVBO makes them again.
    void freeGLResource();
    // Forgets the buffers without deleting them and rewinds the turn.
    void ReleaseVBO();

    bool isCreated() const { return m_bCreated; }

private:
    std::vector<GLuint> m_vBuffers;
    int32_t m_nBufferSize = kBufferSize;
    int32_t m_nNextIndex = 0;
    bool m_bCreated = false;
};

}  // namespace omsa
