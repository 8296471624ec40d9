/*
 * Defines the canvas's vertex layouts and replays the batches gathered by the base class.
 * setNamedData has to come first, since it registers the layouts and supplies the table that
 * locates the matrix and alpha entries in the caller's value block. For each group, drawGroups
 * either runs the closures or finds the program and its links, patches the block and hands it to
 * JCRenderer with the material's own data. The draws share that one block, so it is written anew
 * before each of them.
 */
#include "render/gpu/JCBrennMesh2D.h"

#include <cstring>

#include "render/gpu/JCMaterial.h"
#include "render/gpu/JCNamedData.h"
#include "render/gpu/JCGpuProgram.h"
#include "render/geometry/JCMatrix44.h"
#include "render/gpu/JCRenderer.h"
#include "render/gpu/JCTexture.h"

namespace omsa {

namespace {
constexpr int kParticleVertices = 4;
// Six 16-bit indices for each particle.
constexpr int kParticleIndexBytes = 12;
// The bytes of one layout-4 vertex.
constexpr int kParticleStride = 116;
}  // namespace

const JCVertexDesc& JCBrennMesh2D::quadLayout() {
    static const JCVertexDesc layout{
        {"position", GL_FLOAT_VEC2}, {"texcoord", GL_FLOAT_VEC2}, {"color", GL_FLOAT_VEC4}};
    return layout;
}

void JCBrennMesh2D::setNamedData(JCNamedData* materialTable, JCNamedData* canvasTable) {
    m_pMaterialTable = materialTable;
    m_pCanvasTable = canvasTable;
    regVertexDesc(quadLayout(), kLayoutQuad);
    regVertexDesc(JCVertexDesc{{"position", GL_FLOAT_VEC2}, {"texcoord", GL_FLOAT_VEC2}}, kLayoutTextured);
    // These attributes add up to 29 floats, 116 bytes, which kParticleStride must match.
    regVertexDesc(JCVertexDesc{{"a_CornerTextureCoordinate", GL_FLOAT_VEC4},
                               {"a_Position", GL_FLOAT_VEC3},
                               {"a_Velocity", GL_FLOAT_VEC3},
                               {"a_StartColor", GL_FLOAT_VEC4},
                               {"a_EndColor", GL_FLOAT_VEC4},
                               {"a_SizeRotation", GL_FLOAT_VEC3},
                               {"a_Radius", GL_FLOAT_VEC2},
                               {"a_Radian", GL_FLOAT_VEC4},
                               {"a_AgeAddScale", GL_FLOAT},
                               {"a_Time", GL_FLOAT}},
                  kLayoutParticle);
}

JCRenderGroupData* JCBrennMesh2D::pushParticle2D(int capacity, int, int first, int end, const char* vertexData,
                                                 const char* indexData, const float* matrix, JCMaterial* material) {
    const int particleBytes = kParticleVertices * kParticleStride;
    // Indices name vertices from the ring's start, so the vertices of the particles in
    // front of the range go along.
    auto push = [&](int from, int to) {
        const char* indices = indexData != nullptr ? indexData + static_cast<size_t>(from) * kParticleIndexBytes : nullptr;
        // For particles 8 and 9 this sends the vertices of particles 0 to 9, 4640 bytes, but only
        // 24 bytes of indices, read from byte 96. The forced group leaves the indices unshifted,
        // as counting from the ring's start requires.
        JCRenderGroupData* g = pushElements(kLayoutParticle, material, (to - from) * kParticleVertices, vertexData,
                                            to * particleBytes, reinterpret_cast<const uint16_t*>(indices),
                                            (to - from) * kParticleIndexBytes, true);
        if (matrix != nullptr) {
            std::memcpy(g->m_fMatrix, matrix, sizeof g->m_fMatrix);
            g->m_bHasMatrix = 1;
        }
        return g;
    };
    // In a ring of 10, first 8 and end 3 give one group for particles 8 and 9 and one for 0 to 2;
    // with end 0 the second is left out. Equal first and end count as a full ring, so this must
    // not be called for an empty one.
    if (first < end) return push(first, end);
    JCRenderGroupData* last = push(first, capacity);
    if (end >= 1) last = push(0, end);
    return last;
}

int JCBrennMesh2D::canvasOffset(const char* name) const {
    if (m_pCanvasTable == nullptr) return -1;
    const int entry = m_pCanvasTable->get(name);
    return entry < 0 ? -1 : m_pCanvasTable->at(entry).m_nDataOffset;
}

void JCBrennMesh2D::render(char* values) {
    drawGroups(values, false, 1.f, false);
    resetData();
}

void JCBrennMesh2D::renderToMemoryCanvas(char* values, float alphaScale, bool keepBindings) {
    // The groups stay, so they can be drawn again until resetData is called.
    drawGroups(values, true, alphaScale, keepBindings);
}

void JCBrennMesh2D::drawGroups(char* values, bool memoryCanvas, float alphaScale, bool keepBindings) {
    s_nCurrentFrameGroupNum += m_nGroupNum;
    s_nCurrentFrameVertextNum += m_nVertexNum;
    // Null values give -1, as does a name the table lacks, and the steps that need the offset are
    // then skipped.
    const int mmatAt = values != nullptr ? canvasOffset("mmat") : -1;
    const int alphaAt = values != nullptr ? canvasOffset("g_Alpha") : -1;
    const int worldAt = values != nullptr && memoryCanvas ? canvasOffset("g_WorldMat") : -1;
    // The caller's mmat: what groups without a matrix of their own are drawn with.
    JCMatrix44 callerMmat;
    if (mmatAt >= 0) std::memcpy(callerMmat.m, values + mmatAt, sizeof callerMmat.m);
    JCMatrix44 world;
    if (worldAt >= 0) std::memcpy(world.m, values + worldAt, sizeof world.m);
    // The order matches blocks in the loop below, so a table and its data share an index.
    JCNamedData* tables[2] = {m_pMaterialTable, m_pCanvasTable};

    for (int i = 0; i < m_nGroupNum; ++i) {
        JCRenderGroupData* g = m_vRenderGroups[static_cast<size_t>(i)].get();
        if (!g->m_vCmds.empty()) {
            // Commands may run GL work of their own, which must find nothing bound; a
            // run of memory-canvas draws keeps the bindings from draw to draw.
            if (!g->m_bDrawOnlyCmds) JCRenderer::releaseBindings();
            for (size_t c = 0; c < g->m_vCmds.size(); ++c) g->m_vCmds[c]();
            continue;
        }
        // A group is skipped when its material is null or of another type, or when there is no
        // program to draw with.
        auto* material = dynamic_cast<JCMaterial*>(g->m_pMaterial);
        JCGpuProgram* program = material != nullptr ? material->getShaderProgram() : nullptr;
        if (program == nullptr) continue;
        const GLuint name = program->getGpuProgram();
        if (name == 0) continue;
        if (memoryCanvas) {
            JCTexture* texture = material->getTexture(0);
            if (texture != nullptr && texture->m_nType == TEXTURE_TYPE_IMAGE) {
                // Restoring uploads the image, which is GL work of its own.
                if (texture->m_bNeedRestore) JCRenderer::releaseBindings();
                texture->enable();
            }
        }
        g->m_pShaderLinkVertex = vertexLinkFor(*g, program, name);
        g->m_pShaderLinkUniform = uniformLinkFor(program, name, tables, 2);
        if (mmatAt >= 0) {
            // Starts from the saved copy because the block still holds what the previous group
            // wrote. A group's own matrix replaces the caller's rather than being multiplied with
            // it.
            JCMatrix44 mmat = callerMmat;
            if (g->m_bHasMatrix) std::memcpy(mmat.m, g->m_fMatrix, sizeof mmat.m);
            if (worldAt >= 0) mmat = mmat * world;
            std::memcpy(values + mmatAt, mmat.m, sizeof mmat.m);
        }
        if (alphaAt >= 0) {
            // For a memory canvas, a material alpha of 0.5 with a scale of 0.5 gives 0.25.
            const float alpha = material->getAlpha() * (memoryCanvas ? alphaScale : 1.f);
            std::memcpy(values + alphaAt, &alpha, sizeof alpha);
        }
        char* blocks[2] = {material->getShaderData(), values};
        JCRenderer::renderMeshKeepBindings(this, g, blocks, 2);
    }
    if (!keepBindings) JCRenderer::releaseBindings();
    // Without this, the next call would take the last group's matrix for the caller's.
    if (mmatAt >= 0) std::memcpy(values + mmatAt, callerMmat.m, sizeof callerMmat.m);
}

}  // namespace omsa
