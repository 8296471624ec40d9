/*
 * Makes a pool of GL vertex buffers on the first request and hands out their names in rotation.
 */
#include "render/gpu/JCVBOManager.h"

#include <cstddef>

namespace omsa {

JCVBOManager::~JCVBOManager() { freeGLResource(); }

GLuint JCVBOManager::GetVBO() {
    if (!m_bCreated) {
        m_vBuffers.assign(kBufferCount, 0);
        glGenBuffers(kBufferCount, m_vBuffers.data());
        for (GLuint name : m_vBuffers) {
            glBindBuffer(GL_ARRAY_BUFFER, name);
            glBufferData(GL_ARRAY_BUFFER, m_nBufferSize, nullptr, GL_DYNAMIC_DRAW);
        }
        m_nNextIndex = 0;
        m_bCreated = true;
    }
    // With 20 buffers, calls 1 to 20 return indices 0 to 19 and call 21 returns index 0 again.
    const GLuint name = m_vBuffers[static_cast<size_t>(m_nNextIndex)];
    m_nNextIndex = (m_nNextIndex + 1) % kBufferCount;
    return name;
}

void JCVBOManager::freeGLResource() {
    if (m_bCreated && !m_vBuffers.empty()) glDeleteBuffers(static_cast<GLsizei>(m_vBuffers.size()), m_vBuffers.data());
    m_vBuffers.clear();
    m_bCreated = false;
    m_nNextIndex = 0;
}

// Makes no GL call, so a later freeGLResource or the destructor finds nothing to delete.
void JCVBOManager::ReleaseVBO() {
    m_vBuffers.clear();
    m_bCreated = false;
    m_nNextIndex = 0;
}

}  // namespace omsa
