/*
 * Pairs one vertex buffer with one index buffer so that both are created, uploaded and freed
 * together, and keeps vertex descriptions by id, where registering an id again replaces the
 * earlier one.
 */
#include "render/gpu/JCMesh.h"

namespace omsa {

JCMesh::JCMesh() : m_pVB(std::make_unique<JCVertexBuffer>()), m_pIB(std::make_unique<JCIB>()) {
    m_pVB->create(100);
    m_pIB->create(100);
}

JCMesh::~JCMesh() = default;

void JCMesh::freeGLResource() {
    m_pVB->freeGLResource();
    m_pIB->freeGLResource();
}

void JCMesh::regVertexDesc(const JCVertexDesc& desc, int id) { m_vVertexDesc[id] = desc; }

JCVertexDesc JCMesh::getVertexDesc(int id) { return m_vVertexDesc[id]; }

void JCMesh::upload() {
    m_pVB->upload(GL_ARRAY_BUFFER, false);
    m_pIB->upload(GL_ELEMENT_ARRAY_BUFFER, false);
}

}  // namespace omsa
