/*
 * Keeps several byte streams and one GL buffer in step. Creating the streams also picks the upload
 * routine that upload() reaches through a member pointer. That routine makes or enlarges the GL
 * buffer, binds it, sends the streams whose changed flag is set and clears the flags. Without
 * streams an upload does nothing, not even the bind.
 */
#include "render/gpu/JCVertexBuffer.h"

#include <vector>

namespace omsa {

JCVertexBuffer::~JCVertexBuffer() {
    if (m_nGLBuffer != 0) glDeleteBuffers(1, &m_nGLBuffer);
}

void JCVertexBuffer::create(int size) { createMultiStream(&size, 1); }

void JCVertexBuffer::createMultiStream(std::initializer_list<int> sizes) {
    const std::vector<int> list(sizes);
    createMultiStream(list.data(), static_cast<int>(list.size()));
}

void JCVertexBuffer::createMultiStream(const int* sizes, int count) {
    delSysMem();
    if (sizes == nullptr || count < 0) count = 0;
    uint32_t offset = 0;
    for (int i = 0; i < count; ++i) {
        // A zero or negative size becomes 0, so it cannot turn into a huge unsigned one.
        const unsigned size = sizes[i] > 0 ? static_cast<unsigned>(sizes[i]) : 0;
        m_vStreams.push_back(std::make_unique<JCMemClass>(size, size));
        // These offsets come from the initial sizes, {100, 40} giving 0 and 100. _uploadTo
        // replaces them with offsets from the real data lengths.
        m_vOffsets.push_back(offset);
        offset += size;
    }
    m_nStreamCount = static_cast<uint8_t>(count);
    // A single stream starts at 0 whatever its length, so _uploadTo1 can ignore the offsets.
    m_pUpload = count == 1 ? &JCVertexBuffer::_uploadTo1 : &JCVertexBuffer::_uploadTo;
}

// The new storage has no defined contents, so both upload routines follow this with a full send.
void JCVertexBuffer::allocGLBuffer(GLenum target, uint32_t size) {
    if (m_nGLBuffer != 0) glDeleteBuffers(1, &m_nGLBuffer);
    glGenBuffers(1, &m_nGLBuffer);
    glBindBuffer(target, m_nGLBuffer);
    glBufferData(target, static_cast<GLsizeiptr>(size), nullptr, GL_DYNAMIC_DRAW);
    m_nGLSize = size;
}

void JCVertexBuffer::_uploadTo1(GLenum target, bool force) {
    if (m_vStreams.empty()) return;
    JCMemClass& stream = *m_vStreams[0];
    const uint32_t size = stream.getDataSize();
    // A new GL buffer holds nothing yet: it gets the whole stream, changed or not.
    bool sendAll = false;
    if (m_nGLBuffer == 0 || force || m_nGLSize < size) {
        allocGLBuffer(target, size);
        sendAll = true;
    }
    glBindBuffer(target, m_nGLBuffer);
    if ((sendAll || stream.isChanged()) && size > 0) glBufferSubData(target, 0, static_cast<GLsizeiptr>(size), stream.getBuffer());
    stream.m_nFlags &= static_cast<uint8_t>(~JCMemClass::kChanged);
}

void JCVertexBuffer::_uploadTo(GLenum target, bool force) {
    if (m_vStreams.empty()) return;
    // The streams lie back to back by their current lengths. When a length changed,
    // the streams behind it move, so all of them are sent again.
    uint32_t size = 0;
    bool moved = false;
    for (size_t i = 0; i < m_vStreams.size(); ++i) {
        // If stream 0 grows from 100 to 120 bytes, stream 1 must move from 100 to 120 although its
        // own flag is clear. A new length of the last stream moves nothing.
        if (m_vOffsets[i] != size) {
            m_vOffsets[i] = size;
            moved = true;
        }
        size += m_vStreams[i]->getDataSize();
    }
    bool sendAll = moved;
    if (m_nGLBuffer == 0 || force || m_nGLSize < size) {
        allocGLBuffer(target, size);
        sendAll = true;
    }
    glBindBuffer(target, m_nGLBuffer);
    for (size_t i = 0; i < m_vStreams.size(); ++i) {
        JCMemClass& stream = *m_vStreams[i];
        const uint32_t length = stream.getDataSize();
        if ((sendAll || stream.isChanged()) && length > 0)
            glBufferSubData(target, static_cast<GLintptr>(m_vOffsets[i]), static_cast<GLsizeiptr>(length),
                            stream.getBuffer());
        stream.m_nFlags &= static_cast<uint8_t>(~JCMemClass::kChanged);
    }
}

void JCVertexBuffer::freeGLResource() {
    if (m_nGLBuffer != 0) glDeleteBuffers(1, &m_nGLBuffer);
    m_nGLBuffer = 0;
    m_nGLSize = 0;
    for (auto& stream : m_vStreams) stream->m_nFlags |= JCMemClass::kChanged;
}

void JCVertexBuffer::delSysMem() {
    m_vStreams.clear();
    m_vOffsets.clear();
    m_nStreamCount = 0;
}

}  // namespace omsa
