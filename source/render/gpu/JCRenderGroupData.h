#pragma once
// One render group of a mesh: a run of vertices (and, when indexed, 16-bit indices
// relative to the group's first vertex) drawn with one material in one GL draw, or a
// list of queued closures that run in its place. Records are reused frame after frame;
// the mesh resets the fields it relies on when it starts a group.
#include <GLES2/gl2.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace omsa {

class JCMaterialBase;
class JCMesh;
class JCShaderLink_Uniform;
class JCShaderLink_Vertex;

class JCRenderGroupData {
public:
    JCMesh* m_pMesh = nullptr;
    // The links the group was last drawn with; owned by the mesh.
    JCShaderLink_Vertex* m_pShaderLinkVertex = nullptr;
    JCShaderLink_Uniform* m_pShaderLinkUniform = nullptr;
    // Not owned; null for a group of commands.
    JCMaterialBase* m_pMaterial = nullptr;
    // Byte offsets of the group's first vertex and first index in the mesh's streams.
    uint32_t m_nVertexStart = 0;
    uint32_t m_nIndexStart = 0;
    // Vertices of an array group, indices of an indexed group.
    int32_t m_nElementNum = 0;
    int32_t m_nPrimitive = GL_TRIANGLES;
    int32_t m_nVertexDesc = 0;
    uint8_t m_bIndexed = 0;
    uint8_t m_bHasMatrix = 0;
    float m_fMatrix[16] = {};
    int32_t m_nVertexNum = 0;
    std::vector<std::function<void()>> m_vCmds;
    // Every command of the group only draws groups through the renderer (a memory
    // canvas's mesh), so the draw loop need not release the GL bindings before it.
    bool m_bDrawOnlyCmds = false;
};

}  // namespace omsa
