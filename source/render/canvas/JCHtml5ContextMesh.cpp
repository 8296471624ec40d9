// The canvas draws with custom shaders: script-supplied vertex and index buffers, and
// 2D particle templates.
#include <cstdint>
#include <cstring>

#include "common/util/Log.h"
#include "render/gpu/JCBrennMesh2D.h"
#include "render/gpu/JCMaterial.h"
#include "render/gpu/JCMaterialManager.h"
#include "render/canvas/JCHtml5Context.h"
#include "render/gpu/JCBufferManager.h"
#include "render/JCCmdDispathManager.h"
#include "render/gpu/JCDisplayRes.h"
#include "render/images/JCImage.h"
#include "render/images/JCImageManager.h"
#include "render/particles/JCParticleTemplate2D.h"
#include "render/particles/JCParticleTemplate2DCmdDispath.h"
#include "render/gpu/JCShaderManager.h"
#include "render/gpu/JCTexture.h"

namespace omsa {

// Skinned draws give no vertex count of their own: the offset 0 and the flag true make
// drawScriptMesh take every whole vertex that the vertex buffer holds. indexOffset is in bytes,
// not in indices.
void JCHtml5Context::setSkinMesh(int ib, int vb, int layout, int imageId, int shaderId, int indexOffset,
                                 int indexCount, const float* matrix, float x, float y) {
    drawScriptMesh("JCHtml5Context::setSkinMesh", ib, vb, layout, imageId, shaderId, 0, indexOffset, indexCount, true,
                   matrix, x, y);
}

// The opposite case to setSkinMesh: the indices start at byte 0, the vertices at byte
// vertexOffset, and the flag false makes drawScriptMesh derive the vertex count from indexCount.
// The unnamed int is accepted and ignored.
void JCHtml5Context::setIBVB(int ib, int vb, int layout, int shaderId, int imageId, int, int vertexOffset,
                             int indexCount, float x, float y, const float* matrix) {
    drawScriptMesh("JCHtml5Context::setIBVB", ib, vb, layout, imageId, shaderId, vertexOffset, 0, indexCount, false,
                   matrix, x, y);
}

// Shared body of setSkinMesh and setIBVB. It looks up the script's ids, proves that the draw stays
// inside both buffers, and only then takes a material and queues the draw. A refused draw
// therefore leaves neither a material nor a command behind. who is the caller's name for the log
// lines.
void JCHtml5Context::drawScriptMesh(const char* who, int ib, int vb, int layout, int imageId, int shaderId,
                                    int vertexOffset, int indexOffset, int indexCount, bool wholeBuffer,
                                    const float* matrix, float x, float y) {
    JCShaderManager::ShaderRecord* shader = m_pShaderManager != nullptr ? m_pShaderManager->getShaderById(shaderId)
                                                                        : nullptr;
    const JCBufferManager::Buffer* indices = m_pBufferManager != nullptr ? m_pBufferManager->getBufferById(ib) : nullptr;
    const JCBufferManager::Buffer* vertices =
        m_pBufferManager != nullptr ? m_pBufferManager->getBufferById(vb) : nullptr;
    JCImage* image = imageById(imageId);
    // An unknown id skips the draw without a log line, unlike the range errors below.
    if (shader == nullptr || indices == nullptr || vertices == nullptr || image == nullptr) return;

    // Everything the draw will read must lie inside the two buffers.
    JCBrennMesh2D* mesh = m_kQuads.getMesh();
    const JCVertexDesc desc = mesh->getVertexDesc(layout);
    // An unknown layout has no descriptors and gets stride 0. It must be refused here, because the
    // vertex count below divides by the stride.
    const int64_t stride = desc.m_vDescs.empty() ? 0 : desc.m_vDescs[0].m_nStride;
    if (stride <= 0) {
        LOGE("%s: vertex layout %d is not known", who, layout);
        return;
    }
    // The range checks below only test upper bounds, so a negative offset would pass them and move
    // the read before the start of a buffer.
    if (vertexOffset < 0 || indexOffset < 0 || indexCount < 0) {
        LOGE("%s: negative offset or count (vertex offset %d, index offset %d, index count %d)", who, vertexOffset,
             indexOffset, indexCount);
        return;
    }
    // With wholeBuffer a trailing partial vertex is dropped: 100 bytes at stride 32 give 3
    // vertices. Otherwise the indices are taken as quads, six indices to four vertices: 12 indices
    // give 8 vertices. One to five indices give 0 vertices, and the index loop below then refuses
    // the first of them.
    const int64_t vertexCount = wholeBuffer ? vertices->m_nLength / stride : int64_t{indexCount} / 6 * 4;
    // vertexCount is 64-bit, so the product and the sum are too, and large script values cannot
    // wrap round to a small number that passes.
    if (vertexOffset + vertexCount * stride > vertices->m_nLength) {
        LOGE("%s: %lld vertices of %lld bytes from byte %d do not fit vertex buffer %d of %d bytes", who,
             static_cast<long long>(vertexCount), static_cast<long long>(stride), vertexOffset, vb,
             vertices->m_nLength);
        return;
    }
    // An index takes two bytes: 6 indices from byte 12 need a buffer of at least 24 bytes.
    if (int64_t{indexOffset} + int64_t{indexCount} * 2 > indices->m_nLength) {
        LOGE("%s: %d indices from byte %d do not fit index buffer %d of %d bytes", who, indexCount, indexOffset, ib,
             indices->m_nLength);
        return;
    }
    if (vertexCount > JCBrennMesh::kMaxIndexedVertices) {
        LOGE("%s: %lld vertices are more than one draw takes", who, static_cast<long long>(vertexCount));
        return;
    }
    const char* indexBytes = indices->m_pData.get() + indexOffset;
    // Each index is checked against vertexCount, so it counts from the vertex at vertexOffset and
    // not from the start of the buffer. The copy through memcpy is needed because indexOffset may
    // be odd, and a uint16_t must not be read through a misaligned pointer. The cost grows with
    // indexCount on every draw.
    for (int i = 0; i < indexCount; ++i) {
        uint16_t index;
        std::memcpy(&index, indexBytes + 2 * i, sizeof index);
        if (index >= vertexCount) {
            LOGE("%s: index %d names vertex %d of %lld", who, i, index, static_cast<long long>(vertexCount));
            return;
        }
    }
    if (indexCount == 0 || vertexCount == 0) return;

    if (image->enable() == 0) return;
    JCDisplayRes* res = image->getDisplayRes();
    JCTexture* texture = res != nullptr ? res->getTexture() : nullptr;
    if (texture == nullptr) return;
    JCGpuProgram* program = shader->getProgram();
    if (program == nullptr) return;
    const Rectangle& r = res->m_kRect;
    const float tw = texture->getTextureWidth(), th = texture->getTextureHeight();
    // The image's part of the texture as left, top, right and bottom fractions. A rect at x 64 and
    // 128 wide in a texture 512 wide runs from 0.125 to 0.375.
    const float uv[4] = {r.x / tw, r.y / th, (r.x + r.width) / tw, (r.y + r.height) / th};

    const ContextDataInfo* s = state();
    JCMaterial* material = m_kQuads.takeMaterial();
    material->setShaderProgram(program);
    material->setDrawImageShaderParam(texture, s->m_fAlpha, s->m_nBlendType);

    Matrix32 m;
    if (matrix != nullptr) m.setTransform(matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5]);
    // The offset joins the script's matrix before the state matrix is applied, so x and y are in
    // the canvas's current coordinates and turn and scale with them.
    m.tx += x;
    m.ty += y;
    Matrix32::mul(&m, &m, &s->m_kMatrix);
    const float six[6] = {m.a, m.b, m.c, m.d, m.tx, m.ty};
    float world[16];
    matrix32ToMatrix44(six, world);

    // The narrowing of vertexCount to int loses nothing, since it was checked against
    // kMaxIndexedVertices above.
    mesh->pushIBVB(layout, vertices->m_pData.get(), vertexOffset, indices->m_pData.get(), indexOffset, indexCount,
                   world, material, uv, static_cast<int>(vertexCount));
}

// Runs as a queued command while the mesh renders, just ahead of the particle draw that needs
// these values. The gravity components fill consecutive slots from kGravity on.
void setCtxParticleData(JCHtml5Context* canvas, const JCParticleDrawValues& values) {
    float* v = canvas->getShaderValues();
    v[JCHtml5Context::kCurrentTime] = values.m_fCurrentTime;
    v[JCHtml5Context::kDuration] = values.m_fDuration;
    v[JCHtml5Context::kEndVelocity] = values.m_fEndVelocity;
    std::memcpy(v + JCHtml5Context::kGravity, values.m_vGravity, sizeof values.m_vGravity);
}

void JCHtml5Context::drawParticle(int templateId, float x, float y) {
    // The id may name a dispatcher of another kind; dynamic_cast then gives null and the draw is
    // skipped.
    auto* dispatcher = m_pCmdDispathManager != nullptr
                           ? dynamic_cast<JCParticleTemplate2DCmdDispath*>(m_pCmdDispathManager->getDispath(templateId))
                           : nullptr;
    JCParticleTemplate2D* particles = dispatcher != nullptr ? dispatcher->getTemplate() : nullptr;
    if (particles == nullptr || !particles->hasSettings()) return;
    JCImage* image = imageById(particles->m_nImageID);
    JCShaderManager::ShaderRecord* shader =
        m_pShaderManager != nullptr ? m_pShaderManager->getShaderById(particles->m_nShaderID) : nullptr;
    if (image == nullptr || shader == nullptr || image->enable() == 0) return;
    JCDisplayRes* res = image->getDisplayRes();
    JCTexture* texture = res != nullptr ? res->getTexture() : nullptr;
    JCGpuProgram* program = shader->getProgram();
    if (texture == nullptr || program == nullptr) return;
    const Rectangle& r = res->m_kRect;
    const float tw = texture->getTextureWidth(), th = texture->getTextureHeight();
    const float uv[4] = {r.x / tw, r.y / th, (r.x + r.width) / tw, (r.y + r.height) / th};

    // Every early return lies above this line, so save and the restore at the end stay paired.
    save();
    particles->loop(x, y, uv);
    // Asked after loop, which may have changed which particles live. With none left, no material
    // is taken and nothing is queued.
    if (particles->hasLiving()) {
        const ContextDataInfo* s = state();
        JCMaterial* material = m_kQuads.takeMaterial();
        material->setShaderProgram(program);
        material->setDrawImageShaderParam(texture, s->m_fAlpha, s->m_nBlendType);
        // Must follow setDrawImageShaderParam, which was given the canvas's blend type: the
        // template's own blend state is the one to win.
        material->setBlendType(particles->getSetting()->m_nBlendState);
        // The emitter moved to (x, y) in loop; the particles are drawn with the state
        // matrix alone.
        const Matrix32& m = s->m_kMatrix;
        const float six[6] = {m.a, m.b, m.c, m.d, m.tx, m.ty};
        float world[16];
        matrix32ToMatrix44(six, world);
        // The values are copied now: the template may be deleted before the mesh renders.
        const JCParticleDrawValues values = particles->getDrawValues();
        JCBrennMesh2D* mesh = m_kQuads.getMesh();
        // Queued before the particles so that the values are in place when they draw. The target
        // is looked up when the command runs, not now, and the captured canvas must still exist
        // then.
        mesh->pushCmd([this, values] { setCtxParticleData(drawTarget(), values); });
        mesh->pushParticle2D(particles->getCapacity(), particles->m_nFirstNewElement, particles->m_nFirstActiveElement,
                             particles->m_nFirstFreeElement, reinterpret_cast<const char*>(particles->getVertices()),
                             reinterpret_cast<const char*>(particles->getIndices()), world, material);
    }
    restore();
}

}  // namespace omsa
