#pragma once
// The batching mesh: each draw appends its vertices (and, for triangles, 16-bit indices)
// to the current render group, and a new group starts only when the material key,
// layout, primitive or indexing changes, when a strip is drawn, when the group is past
// 32768 vertices, or when indices relative to the group's first vertex would no longer
// fit in 16 bits. Work to run between draws is queued as closures in groups of their
// own, so drawing replays batches and state changes in the order they were issued.
// Render thread only.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "render/gpu/JCMesh.h"
#include "render/gpu/JCShaderLink.h"

namespace omsa {

class JCGpuProgram;
class JCMaterialBase;
class JCNamedData;

class JCBrennMesh : public JCMesh {
public:
    // A group that holds more vertices than this takes no more pushes.
    static constexpr int kMaxGroupVertices = 0x8000;
    // An indexed group never holds more vertices than 16-bit indices reach.
    static constexpr int kMaxIndexedVertices = 0x10000;

    JCBrennMesh();
    ~JCBrennMesh() override;

    // Releases the GL buffers and forgets every link; they are rebuilt at the next draw.
    void freeGLResource() override;

    // Appends vertexCount vertices (bytes bytes of data) drawn as primitive, without
    // indices. Returns the group they went to.
    JCRenderGroupData* pushVertex(int layout, int primitive, JCMaterialBase* material, int vertexCount,
                                  const void* data, int bytes);
    JCRenderGroupData* pushVertex(int layout, int primitive, JCMaterialBase* material, int vertexCount,
                                  const std::vector<float>& data);
    // Appends vertices and triangle indices relative to them; in a continued group the
    // indices are moved past the group's earlier vertices. force starts a new group.
    JCRenderGroupData* pushElements(int layout, JCMaterialBase* material, int vertexCount, const void* vertices,
                                    int vertexBytes, const uint16_t* indices, int indexBytes, bool force);
    JCRenderGroupData* pushElements(int layout, JCMaterialBase* material, int vertexCount,
                                    const std::vector<float>& vertices, const std::vector<uint16_t>& indices);
    // quadCount quads of four vertices (quadBytes bytes each) with the same six indices,
    // as one pushElements each would push them: the same bytes and the same groups. Returns
    // the group of the last quad (null for none).
    JCRenderGroupData* pushQuads(int layout, JCMaterialBase* material, const void* vertices, int quadBytes,
                                 int quadCount, const uint16_t* quadIndices);
    // A group of its own for vertices of the layout's size (32 bytes for a layout not
    // registered) and indices taken from the given places, drawn with matrix (16 floats;
    // null: none). vertexCount 0 means indexCount / 6 x 4 (quads). When texRange (x0, y0,
    // x1, y1) is less than 1 wide or high, the layout's "texcoord" values are mapped into
    // it. The caller makes sure the data holds what is read.
    JCRenderGroupData* pushIBVB(int layout, const char* vertexData, int vertexOffset, const char* indexData,
                                int indexOffset, int indexCount, const float* matrix, JCMaterialBase* material,
                                const float* texRange, int vertexCount);
    // Queues fn to run, in order, where the draws stand now.
    void pushCmd(const std::function<void()>& fn);
    // The same for a command whose GL work is only group draws through the renderer,
    // with nothing bound or unbound around them: the draw loop keeps the program,
    // textures and buffers of the draws before it bound (JCRenderer::releaseBindings).
    void pushDrawCmd(std::function<void()> fn);
    // Empties the streams and the groups for the next frame; records, links and GL
    // buffers stay.
    void resetData();
    // Groups in use this frame.
    int getCurrentGroupPos() const { return m_nGroupNum; }
    JCRenderGroupData* getGroup(int i) const { return m_vRenderGroups[static_cast<size_t>(i)].get(); }
    JCRenderGroupData* getCurrentGroup() const { return m_pCurrentGroup; }

    // Groups and vertices drawn in the current frame, by every mesh; the renderer reads
    // them from the script thread and resets them.
    static std::atomic<int32_t> s_nCurrentFrameGroupNum;
    static std::atomic<int32_t> s_nCurrentFrameVertextNum;

protected:
    // The current group when the push may join it, else a new group. addVertices is the
    // number of vertices the push brings.
    JCRenderGroupData* getOrAddGroup(bool force, int layout, int primitive, JCMaterialBase* material, bool indexed,
                                     int addVertices);
    // The links for drawing group with program (a GL name above 0), built at first use.
    JCShaderLink_Vertex* vertexLinkFor(const JCRenderGroupData& group, JCGpuProgram* program, GLuint name);
    JCShaderLink_Uniform* uniformLinkFor(JCGpuProgram* program, GLuint name, JCNamedData** tables, int tableCount);

    JCRenderGroupData* m_pCurrentGroup = nullptr;
    int32_t m_nGroupNum = 0;
    std::map<uint32_t, std::unique_ptr<JCShaderLink_Vertex>> m_vShaderLinkVertex;
    std::map<uint32_t, std::unique_ptr<JCShaderLink_Uniform>> m_vShaderLinkUniform;
};

}  // namespace omsa
