#pragma once
// The base of the batching meshes: vertex layouts by id, the render-group records, and
// one vertex buffer and one 16-bit index buffer whose CPU streams are filled during a
// frame and sent to the GPU just before drawing. Render thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "render/gpu/JCRenderGroupData.h"
#include "render/gpu/JCVertexBuffer.h"
#include "render/gpu/JCVertexDesc.h"

namespace omsa {

class JCMesh {
public:
    JCMesh();
    virtual ~JCMesh();
    JCMesh(const JCMesh&) = delete;
    JCMesh& operator=(const JCMesh&) = delete;

    // Releases both GL buffers; the CPU streams stay.
    virtual void freeGLResource();

    // Stores a copy of desc under id, replacing an earlier layout.
    void regVertexDesc(const JCVertexDesc& desc, int id);
    // A copy of the layout under id; an id not registered gets an empty layout first.
    JCVertexDesc getVertexDesc(int id);
    // Group records held: those in use this frame and those kept from earlier frames.
    int getGroupNum() const { return static_cast<int>(m_vRenderGroups.size()); }
    // Sends what changed of both streams; both buffers stay bound.
    void upload();

    JCVertexBuffer* getVertexBuffer() const { return m_pVB.get(); }
    JCIB* getIndexBuffer() const { return m_pIB.get(); }
    JCMemClass* getVertexStream() const { return m_pVB->getStream(0); }
    JCMemClass* getIndexStream() const { return m_pIB->getStream(0); }
    int getVertexNum() const { return m_nVertexNum; }

protected:
    std::map<int, JCVertexDesc> m_vVertexDesc;
    // Owned one by one, so that a group handed out stays where it is when more follow.
    std::vector<std::unique_ptr<JCRenderGroupData>> m_vRenderGroups;
    std::unique_ptr<JCVertexBuffer> m_pVB;
    std::unique_ptr<JCIB> m_pIB;
    // Vertices pushed since the last reset.
    int32_t m_nVertexNum = 0;
};

}  // namespace omsa
