#pragma once
// One GL buffer mirroring one or several growable byte streams. The streams are filled
// on the CPU during a frame; an upload sends only the streams that changed since the
// last one (a stream's changed flag is set by every append), allocates with
// GL_DYNAMIC_DRAW and never shrinks the GL buffer. Render thread only.
#include <GLES2/gl2.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "common/JCMemClass.h"

namespace omsa {

class JCVertexBuffer {
public:
    JCVertexBuffer() = default;
    virtual ~JCVertexBuffer();
    JCVertexBuffer(const JCVertexBuffer&) = delete;
    JCVertexBuffer& operator=(const JCVertexBuffer&) = delete;

    // One stream of initial size and growth step size.
    void create(int size);
    // count streams, stream i of initial size and growth step sizes[i].
    void createMultiStream(const int* sizes, int count);
    void createMultiStream(std::initializer_list<int> sizes);

    // Binds the buffer to target, first (re)creating it when there is none, when force
    // is set or when the streams outgrew it, and sends what changed.
    void upload(GLenum target, bool force) { (this->*m_pUpload)(target, force); }
    void _uploadTo1(GLenum target, bool force);
    void _uploadTo(GLenum target, bool force);

    // Deletes the GL buffer and marks every stream changed, so the next upload sends all.
    void freeGLResource();
    // Deletes the streams.
    void delSysMem();

    JCMemClass* getStream(int i = 0) const { return m_vStreams[static_cast<size_t>(i)].get(); }
    int getStreamCount() const { return m_nStreamCount; }
    GLuint getGLBuffer() const { return m_nGLBuffer; }
    uint32_t getGLSize() const { return m_nGLSize; }

private:
    // Makes a new GL buffer of size bytes (deleting the old one) and binds it.
    void allocGLBuffer(GLenum target, uint32_t size);

    void (JCVertexBuffer::*m_pUpload)(GLenum, bool) = &JCVertexBuffer::_uploadTo1;
    GLuint m_nGLBuffer = 0;
    uint32_t m_nGLSize = 0;
    std::vector<std::unique_ptr<JCMemClass>> m_vStreams;
    // Where each stream's bytes lie in the GL buffer.
    std::vector<uint32_t> m_vOffsets;
    uint8_t m_nStreamCount = 0;
};

// The buffer of 16-bit indices.
class JCIB : public JCVertexBuffer {};

}  // namespace omsa
