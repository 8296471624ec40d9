/*
 * Gathers many small pushes into a few batches. Vertex and index bytes are appended to two
 * streams, while a list of group records notes where each batch starts, how much it holds and with
 * which material, layout and primitive it is drawn. A push first gets its group from getOrAddGroup
 * and then appends its bytes, since a new group takes the stream's present end as its start.
 * Closures go into groups without a material and so keep their place among the draws. After
 * drawing, resetData must run before the next round of pushes.
 */
#include "render/gpu/JCBrennMesh.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "render/gpu/JCMaterialBase.h"
#include "render/gpu/JCRenderer.h"

namespace omsa {

std::atomic<int32_t> JCBrennMesh::s_nCurrentFrameGroupNum{0};
std::atomic<int32_t> JCBrennMesh::s_nCurrentFrameVertextNum{0};

namespace {
constexpr int kQuadVertexBytes = 32;

// Makes room for n more bytes by at least doubling the stream, so that a frame of many
// small pushes copies its stream a few times rather than at nearly every push (a
// stream grows by only the shortfall and its small step by itself).
void reserve(JCMemClass* stream, int n) {
    if (n <= 0) return;
    const uint32_t need = stream->getDataSize() + static_cast<uint32_t>(n);
    if (need <= stream->getBufferSize()) return;
    // With 1000 bytes of room, 900 used and 200 to come, the shortfall is 100, so 1000 more are
    // requested; with 1500 to come the shortfall of 1400 wins.
    const uint32_t more = std::max(need - stream->getBufferSize(), stream->getBufferSize());
    stream->expand(static_cast<int>(more));
}
}  // namespace

// One record exists from the start, so the join test and pushCmd can read m_pCurrentGroup without
// a null check. It is not in use until m_nGroupNum counts it.
JCBrennMesh::JCBrennMesh() {
    m_vRenderGroups.push_back(std::make_unique<JCRenderGroupData>());
    m_pCurrentGroup = m_vRenderGroups[0].get();
}

JCBrennMesh::~JCBrennMesh() = default;

void JCBrennMesh::freeGLResource() {
    JCMesh::freeGLResource();
    // The maps own the links and the groups hold plain pointers to them, so the pointers of all
    // records, in use or not, are nulled before the maps free the links.
    for (auto& group : m_vRenderGroups) {
        group->m_pShaderLinkVertex = nullptr;
        group->m_pShaderLinkUniform = nullptr;
    }
    m_vShaderLinkVertex.clear();
    m_vShaderLinkUniform.clear();
}

JCRenderGroupData* JCBrennMesh::getOrAddGroup(bool force, int layout, int primitive, JCMaterialBase* material,
                                              bool indexed, int addVertices) {
    JCRenderGroupData* g = m_pCurrentGroup;
    // A null material on either side rules out joining, which keeps draws out of closure groups.
    // Strips start afresh because a continued strip would be connected to the one before it. The
    // 32768 limit is tested before the push, so a group at exactly that count still takes one
    // more. For indexed pushes the sum may reach 65536, whose highest index, 65535, is the last
    // that 16 bits hold.
    const bool join = !force && primitive != GL_LINE_STRIP && primitive != GL_TRIANGLE_STRIP &&
                      g->m_pMaterial != nullptr && material != nullptr && g->m_nVertexDesc == layout &&
                      g->m_nPrimitive == primitive && (g->m_pMaterial == material || g->m_pMaterial->keyEquals(*material)) &&
                      g->m_nVertexNum <= kMaxGroupVertices && (g->m_bIndexed != 0) == indexed &&
                      (!indexed || g->m_nVertexNum + addVertices <= kMaxIndexedVertices);
    if (join) return g;
    // Records left from busier rounds are reused, and a new one is made only when all are taken.
    // They sit behind unique_ptr, so growing the vector does not move them and pointers to groups
    // stay good.
    if (static_cast<size_t>(m_nGroupNum) >= m_vRenderGroups.size())
        m_vRenderGroups.push_back(std::make_unique<JCRenderGroupData>());
    g = m_vRenderGroups[static_cast<size_t>(m_nGroupNum)].get();
    // The record may still carry values of an earlier use, so they are overwritten here.
    // m_nIndexStart is left to the indexed pushes.
    g->m_vCmds.clear();
    g->m_bDrawOnlyCmds = false;
    g->m_pMesh = this;
    g->m_pMaterial = material;
    // This is a byte offset, right only if the caller has not yet appended the vertices of this
    // push.
    g->m_nVertexStart = getVertexStream()->getDataSize();
    g->m_bIndexed = indexed ? 1 : 0;
    g->m_nElementNum = 0;
    g->m_nPrimitive = primitive;
    g->m_nVertexDesc = layout;
    g->m_nVertexNum = 0;
    g->m_bHasMatrix = 0;
    g->m_pShaderLinkVertex = nullptr;
    g->m_pShaderLinkUniform = nullptr;
    ++m_nGroupNum;
    m_pCurrentGroup = g;
    return g;
}

JCRenderGroupData* JCBrennMesh::pushVertex(int layout, int primitive, JCMaterialBase* material, int vertexCount,
                                           const void* data, int bytes) {
    JCRenderGroupData* g = getOrAddGroup(false, layout, primitive, material, false, vertexCount);
    m_nVertexNum += vertexCount;
    g->m_nVertexNum += vertexCount;
    // Without indices the element count equals the vertex count; the indexed pushes count indices
    // instead.
    g->m_nElementNum += vertexCount;
    reserve(getVertexStream(), bytes);
    getVertexStream()->append(data, bytes);
    return g;
}

JCRenderGroupData* JCBrennMesh::pushVertex(int layout, int primitive, JCMaterialBase* material, int vertexCount,
                                           const std::vector<float>& data) {
    return pushVertex(layout, primitive, material, vertexCount, data.data(),
                      static_cast<int>(data.size() * sizeof(float)));
}

JCRenderGroupData* JCBrennMesh::pushElements(int layout, JCMaterialBase* material, int vertexCount,
                                             const void* vertices, int vertexBytes, const uint16_t* indices,
                                             int indexBytes, bool force) {
    // getOrAddGroup does not tell whether it joined or opened a group; a changed group count does.
    const int groupsBefore = m_nGroupNum;
    JCRenderGroupData* g = getOrAddGroup(force, layout, GL_TRIANGLES, material, true, vertexCount);
    JCMemClass* indexStream = getIndexStream();
    const bool fresh = m_nGroupNum != groupsBefore;
    if (fresh) g->m_nIndexStart = indexStream->getDataSize();
    reserve(getVertexStream(), vertexBytes);
    getVertexStream()->append(vertices, vertexBytes);
    // Null indices count as none, and an odd last byte is dropped.
    const int indexCount = indexBytes > 0 && indices != nullptr ? indexBytes / 2 : 0;
    reserve(indexStream, indexCount * 2);
    if (fresh || g->m_nVertexNum == 0) {
        indexStream->append(indices, indexCount * 2);
    } else {
        // Indices are relative to the group's first vertex: these vertices follow the
        // group's earlier ones.
        const uint16_t shift = static_cast<uint16_t>(g->m_nVertexNum);
        // If the group already holds 8 vertices, index 2 of this push becomes 10. The join test
        // allowed at most 65536 vertices in total, so an index below vertexCount cannot wrap.
        char* out = indexStream->appendEmpty(indexCount * 2);
        const char* in = reinterpret_cast<const char*>(indices);
        for (int i = 0; i < indexCount; ++i) {
            uint16_t index;
            // Copying by bytes works at odd addresses too, which can occur when pushIBVB passes a
            // pointer moved by a byte offset.
            std::memcpy(&index, in + 2 * i, 2);
            index = static_cast<uint16_t>(index + shift);
            std::memcpy(out + 2 * i, &index, 2);
        }
    }
    g->m_nElementNum += indexCount;
    g->m_nVertexNum += vertexCount;
    m_nVertexNum += vertexCount;
    return g;
}

JCRenderGroupData* JCBrennMesh::pushElements(int layout, JCMaterialBase* material, int vertexCount,
                                             const std::vector<float>& vertices, const std::vector<uint16_t>& indices) {
    return pushElements(layout, material, vertexCount, vertices.data(), static_cast<int>(vertices.size() * 4),
                        indices.data(), static_cast<int>(indices.size() * 2), false);
}

JCRenderGroupData* JCBrennMesh::pushQuads(int layout, JCMaterialBase* material, const void* vertices, int quadBytes,
                                          int quadCount, const uint16_t* quadIndices) {
    constexpr int kQuadVertices = 4, kQuadIndices = 6;
    const char* in = static_cast<const char*>(vertices);
    JCRenderGroupData* g = nullptr;
    JCMemClass* vertexStream = getVertexStream();
    JCMemClass* indexStream = getIndexStream();
    for (int done = 0; done < quadCount;) {
        const int groupsBefore = m_nGroupNum;
        g = getOrAddGroup(false, layout, GL_TRIANGLES, material, true, kQuadVertices);
        if (m_nGroupNum != groupsBefore) g->m_nIndexStart = indexStream->getDataSize();
        // The first quad joins g or starts it. With g's material or one of the same key
        // every other join test holds for the quads after it, so they join while g holds
        // at most kMaxGroupVertices (and so never outgrow 16-bit indices); without a
        // material each quad starts a group of its own.
        int take = 1;
        const int after = g->m_nVertexNum + kQuadVertices;
        // In a new group after is 4, so (32768 - 4) / 4 + 1 = 8192 quads follow the first, which
        // makes 8193 quads or 32772 vertices. The quad that crosses the limit still belongs here
        // because the join test looks at the count before a push. 10000 quads thus split into 8193
        // and 1807.
        if (material != nullptr && after <= kMaxGroupVertices) take += (kMaxGroupVertices - after) / kQuadVertices + 1;
        take = std::min(take, quadCount - done);
        const int bytes = take * quadBytes;
        reserve(vertexStream, bytes);
        vertexStream->append(in + static_cast<size_t>(done) * static_cast<size_t>(quadBytes), bytes);
        reserve(indexStream, take * kQuadIndices * 2);
        char* out = indexStream->appendEmpty(take * kQuadIndices * 2);
        // Each quad's indices follow the group's vertices before it.
        int base = g->m_nVertexNum;
        for (int q = 0; q < take; ++q, base += kQuadVertices) {
            uint16_t shifted[kQuadIndices];
            // With quadIndices 0 1 2 0 2 3, the second quad of a new group gets 4 5 6 4 6 7.
            for (int i = 0; i < kQuadIndices; ++i) shifted[i] = static_cast<uint16_t>(quadIndices[i] + base);
            std::memcpy(out + q * kQuadIndices * 2, shifted, sizeof shifted);
        }
        g->m_nElementNum += take * kQuadIndices;
        g->m_nVertexNum += take * kQuadVertices;
        m_nVertexNum += take * kQuadVertices;
        done += take;
    }
    return g;
}

JCRenderGroupData* JCBrennMesh::pushIBVB(int layout, const char* vertexData, int vertexOffset, const char* indexData,
                                         int indexOffset, int indexCount, const float* matrix,
                                         JCMaterialBase* material, const float* texRange, int vertexCount) {
    // Six indices are two triangles over four vertices, so 12 indices stand for 8 vertices.
    // Dividing first drops an incomplete quad.
    const int n = vertexCount != 0 ? vertexCount : indexCount / 6 * 4;
    // The layout's own vertex size and texture coordinates; an unregistered layout is
    // taken as the 32-byte quad vertex with its coordinates at byte 8.
    const JCVertexDesc desc = getVertexDesc(layout);
    const int stride = desc.m_vDescs.empty() ? kQuadVertexBytes : desc.m_vDescs[0].m_nStride;
    const JCVertexDesc::Desc* texcoord = desc.getVertexDesc("texcoord");
    const int uvAt = desc.m_vDescs.empty() ? 8 : texcoord != nullptr ? texcoord->m_nOffset : -1;
    const char* vertices = vertexData != nullptr ? vertexData + vertexOffset : nullptr;
    const char* indices = indexData != nullptr ? indexData + indexOffset : nullptr;
    // The forced group takes the indices unshifted and keeps the matrix set below away from
    // earlier draws.
    JCRenderGroupData* g = pushElements(layout, material, n, vertices, n * stride,
                                        reinterpret_cast<const uint16_t*>(indices), indexCount * 2, true);
    JCMemClass* stream = getVertexStream();
    if (texRange != nullptr && n > 0 && vertices != nullptr && uvAt >= 0 &&
        (texRange[2] - texRange[0] < 1.f || texRange[3] - texRange[1] < 1.f)) {
        const float x0 = texRange[0], y0 = texRange[1];
        const float w = texRange[2] - x0, h = texRange[3] - y0;
        // The push has just put these vertices at the end of the stream, so the rewrite starts n *
        // stride bytes before it and changes the copy, not the caller's data. The address is read
        // after the push because growing may move the buffer.
        char* first = stream->getBuffer() + stream->getDataSize() - static_cast<size_t>(n) * stride;
        for (int i = 0; i < n; ++i) {
            float uv[2];
            char* at = first + static_cast<size_t>(i) * stride + uvAt;
            std::memcpy(uv, at, sizeof uv);
            // With texRange 0.25, 0.5, 0.75, 1 both w and h are 0.5, so the pair (1, 0) becomes
            // (0.75, 0.5).
            uv[0] = w * uv[0] + x0;
            uv[1] = h * uv[1] + y0;
            std::memcpy(at, uv, sizeof uv);
        }
    }
    if (matrix != nullptr) {
        std::memcpy(g->m_fMatrix, matrix, sizeof g->m_fMatrix);
        g->m_bHasMatrix = 1;
    }
    return g;
}

void JCBrennMesh::pushCmd(const std::function<void()>& fn) {
    // Consecutive commands share one group, recognised by its null material. The count is tested
    // too because after resetData the current record has no material and yet is not in use.
    if (m_pCurrentGroup->m_pMaterial != nullptr || m_nGroupNum == 0) getOrAddGroup(true, 0, 0, nullptr, false, 0);
    m_pCurrentGroup->m_vCmds.push_back(fn);
    // One ordinary command is enough to make the whole group release the bindings before it runs.
    m_pCurrentGroup->m_bDrawOnlyCmds = false;
}

void JCBrennMesh::pushDrawCmd(std::function<void()> fn) {
    if (m_pCurrentGroup->m_pMaterial != nullptr || m_nGroupNum == 0) {
        getOrAddGroup(true, 0, 0, nullptr, false, 0);
        // Set only for a group opened here: joining a group that already holds an ordinary command
        // must not switch its release off.
        m_pCurrentGroup->m_bDrawOnlyCmds = true;
    }
    m_pCurrentGroup->m_vCmds.push_back(std::move(fn));
}

void JCBrennMesh::resetData() {
    JCMemClass* streams[2] = {getVertexStream(), getIndexStream()};
    for (JCMemClass* s : streams) {
        s->m_nDataSize = 0;
        s->m_nReadPos = 0;
    }
    // The closures of this frame go, with whatever they hold.
    for (int i = 0; i < m_nGroupNum; ++i) m_vRenderGroups[static_cast<size_t>(i)]->m_vCmds.clear();
    m_nGroupNum = 0;
    m_nVertexNum = 0;
    // Record 0 becomes current while not in use. Its null material makes the next push fail the
    // join test and open a group; otherwise that push could join the old batch while m_nGroupNum
    // stayed 0, and would not be drawn.
    JCRenderGroupData& first = *m_vRenderGroups[0];
    first.m_pMesh = nullptr;
    first.m_pMaterial = nullptr;
    first.m_pShaderLinkVertex = nullptr;
    first.m_pShaderLinkUniform = nullptr;
    first.m_nVertexStart = first.m_nIndexStart = 0;
    first.m_nElementNum = first.m_nVertexNum = 0;
    first.m_nPrimitive = GL_TRIANGLES;
    first.m_nVertexDesc = 0;
    first.m_bIndexed = first.m_bHasMatrix = 0;
    first.m_vCmds.clear();
    first.m_bDrawOnlyCmds = false;
    m_pCurrentGroup = &first;
}

JCShaderLink_Vertex* JCBrennMesh::vertexLinkFor(const JCRenderGroupData& group, JCGpuProgram* program, GLuint name) {
    // A link depends on both the layout and the program, so both form the key: layout 1 with
    // program 5 gives 0x10005.
    const uint32_t key = (static_cast<uint32_t>(group.m_nVertexDesc) << 16) | (name & 0xFFFF);
    std::unique_ptr<JCShaderLink_Vertex>& link = m_vShaderLinkVertex[key];
    if (!link) {
        link = std::make_unique<JCShaderLink_Vertex>();
        const JCVertexDesc layout = getVertexDesc(group.m_nVertexDesc);
        JCRenderer::link_shader_vertex(*link, &layout, program);
    }
    return link.get();
}

JCShaderLink_Uniform* JCBrennMesh::uniformLinkFor(JCGpuProgram* program, GLuint name, JCNamedData** tables,
                                                  int tableCount) {
    // The key is the program name alone, so the tables of the first call settle the link until
    // freeGLResource drops it. Callers have to pass the same tables for a program each time.
    std::unique_ptr<JCShaderLink_Uniform>& link = m_vShaderLinkUniform[name];
    if (!link) {
        link = std::make_unique<JCShaderLink_Uniform>();
        JCRenderer::link_shader_uniformdata(*link, program, tables, tableCount);
    }
    return link.get();
}

}  // namespace omsa
