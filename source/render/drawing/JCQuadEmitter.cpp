/*
 * Turns each draw of the canvas into mesh data plus a material. A draw fills the one scratch quad,
 * which is then moved by the matrix in place, tested against the bounds and, when it stays
 * visible, pushed with a material that the draw's setup fills in. The state is read while the draw
 * call runs, so a later change to it does not alter quads already pushed. Path records share the
 * mesh and the material pool but skip the matrix and the bounds test, and go in with the positions
 * they arrive with.
 */
#include "render/drawing/JCQuadEmitter.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstring>

#include "common/util/Log.h"
#include "render/drawing/JCDrawSurface.h"
#include "render/gpu/JCBrennMesh2D.h"
#include "render/gpu/JCMaterial.h"

namespace omsa {

const uint16_t rectIndex[6] = {0, 1, 2, 2, 3, 0};

namespace {

constexpr int kQuadVertexBytes = static_cast<int>(sizeof(RectGeometry::VertexInfo) * 4);
constexpr int kQuadIndexBytes = static_cast<int>(sizeof rectIndex);
constexpr int kVertexBytes = static_cast<int>(sizeof(RectGeometry::VertexInfo));

// Halves away from zero, as the pixel-perfect draws round.
float roundPixel(float v) { return std::round(v); }

// The material setup of a textured quad through program p: the texture under the
// state's alpha and blend.
auto textureSetup(JCGpuProgram* p, JCTexture* texture, const ContextDataInfo* s) {
    // Captured by value: the closure outlives this function's parameters, so references to them
    // would dangle by the time emitQuad runs it. Alpha and blend are still read through s at that
    // moment.
    return [=](JCMaterial* m) {
        m->setShaderProgram(p);
        m->setDrawImageShaderParam(texture, s->m_fAlpha, s->m_nBlendType);
    };
}

}  // namespace

JCQuadEmitter::JCQuadEmitter(JCContextSaveData* states, JC2DShaderManager* programs, JCDrawSurface* surface)
    : m_pStates(states),
      m_pPrograms(programs),
      m_pSurface(surface),
      m_pMaterialManager(std::make_unique<JCMaterialManager>()),
      m_pMesh(std::make_unique<JCBrennMesh2D>()) {
    m_kQuad.visible = 1;
}

// Defined here because the header only forward-declares JCBrennMesh2D, and unique_ptr needs the
// complete type to delete it.
JCQuadEmitter::~JCQuadEmitter() = default;

void JCQuadEmitter::rewindMaterials() {
    m_pMaterialManager->reset();
    m_nMaterialsUsed = 0;
}

// The mesh is emptied before the pool rewinds, since its groups hold materials that the pool would
// otherwise hand out again.
void JCQuadEmitter::clear() {
    m_pMesh->resetData();
    rewindMaterials();
}

// ---- The quad path ----

void JCQuadEmitter::snappedCorners(float x, float y, float w, float h, float& x0, float& y0, float& x1,
                                   float& y1) const {
    // The arithmetic of setQuad, of RectGeometry's applyTranslate and applyMatrix (the
    // matrix's transVert, for the two corners only) and the rounding of emitQuad, so
    // that the corners are the very ones a drawn quad gets.
    const float right = x + w, bottom = y + h;
    const Matrix32& m = state()->m_kMatrix;
    if (m.m_nOnlyTrans) {
        // The far side is x + w first and the move second, the order a drawn quad uses; another
        // order could round differently in float. With x 10.4, w 5 and tx 0.2 the sides 10.6 and
        // 15.6 land on 11 and 16.
        const bool moved = m.tx != 0.f || m.ty != 0.f;
        x0 = roundPixel(moved ? x + m.tx : x);
        y0 = roundPixel(moved ? y + m.ty : y);
        x1 = roundPixel(moved ? right + m.tx : right);
        y1 = roundPixel(moved ? bottom + m.ty : bottom);
        return;
    }
    m.transVert(x, y, x0, y0);
    m.transVert(right, bottom, x1, y1);
    x0 = roundPixel(x0);
    y0 = roundPixel(y0);
    x1 = roundPixel(x1);
    y1 = roundPixel(y1);
}

template <class Setup>
void JCQuadEmitter::emitQuad(Setup&& setup, bool newGroup, bool pixelPerfect) {
    RectGeometry* q = &m_kQuad;
    if (pixelPerfect) {
        // Rounding comes after the bounds test, so visibility is decided on the unrounded corners.
        // Each corner rounds on its own, which can change the size: sides at 0.4 and 10.6 become 0
        // and 11, a width of 11 instead of 10.2.
        for (RectGeometry::VertexInfo& v : q->vertex) {
            v.x = roundPixel(v.x);
            v.y = roundPixel(v.y);
        }
    }
    // Taken only here, past the visibility test, so a culled quad uses no material from the pool.
    JCMaterial* material = takeMaterial();
    // Runs before this call returns, which is why the draws may pass lambdas that capture their
    // locals by reference.
    setup(material);
    m_pMesh->pushElements(JCBrennMesh2D::kLayoutQuad, material, 4, q->vertex, kQuadVertexBytes, rectIndex,
                          kQuadIndexBytes, newGroup);
}

template <class Setup>
void JCQuadEmitter::pushQuad(Setup&& setup, bool newGroup, bool pixelPerfect) {
    // Moves the scratch quad itself, so every push needs a fresh setQuad before it; a second push
    // of the same quad would apply the matrix twice.
    applyMatrix(&m_kQuad, kClipTypeBounds);
    if (!m_kQuad.visible) return;
    emitQuad(setup, newGroup, pixelPerfect);
}

template <class Setup>
void JCQuadEmitter::pushMatFilterQuad(Setup&& setup, bool newGroup, bool pixelPerfect) {
    applyMatrix(&m_kQuad, kClipTypeBounds);
    if (!m_kQuad.visible) return;
    // A copy taken now and captured by value: the queued command keeps these values even if the
    // state's matrix changes before it runs.
    JCFilterMatrix filter;
    std::memcpy(filter.matrix, state()->m_fColorMatrix, sizeof filter.matrix);
    std::memcpy(filter.offset, state()->m_fColorOffset, sizeof filter.offset);
    // The values land in the block of the canvas that renders this mesh: a memory
    // canvas's is known only when it is drawn.
    JCDrawSurface* surface = m_pSurface;
    m_pMesh->pushCmd([surface, filter] {
        if (surface != nullptr) surface->setColorMatrix(filter);
    });
    emitQuad(setup, newGroup, pixelPerfect);
}

// ---- Draws ----

void JCQuadEmitter::drawTexture(JCTexture* texture, const JCTexturedRect& quad, bool pixelPerfect) {
    // A sprite's quad: the draw most frames are made of takes this short path, the
    // filtered ones the path of their own.
    const ContextDataInfo* s = state();
    // Any other filter type draws as a plain image.
    if (s->m_nFilterType == 1 || s->m_nFilterType == 2) {
        drawFilteredTexture(texture, quad, pixelPerfect);
        return;
    }
    setQuad(quad);
    pushQuad(textureSetup(program(kProgramDrawImage), texture, s), false, pixelPerfect);
}

void JCQuadEmitter::drawFilteredTexture(JCTexture* texture, const JCTexturedRect& quad, bool pixelPerfect) {
    setQuad(quad);
    const ContextDataInfo* s = state();
    if (s->m_nFilterType == 1) {
        JCGpuProgram* p = program(kProgramFilterImage);
        const float* f = s->m_fFilter;
        pushQuad(
            [&](JCMaterial* m) {
                m->setShaderProgram(p);
                m->setDrawFilterImageShaderParam(texture, s->m_fAlpha, s->m_nBlendType, f[0], f[1], f[2], f[3]);
            },
            false, pixelPerfect);
        return;
    }
    pushMatFilterQuad(textureSetup(program(kProgramMatFilterImage), texture, s), false, pixelPerfect);
}

void JCQuadEmitter::fillTexture(JCTexture* texture, const JCTexturedRect& quad, float uOrigin, float uSize,
                                float vOrigin, float vSize) {
    setQuad(quad);
    const ContextDataInfo* s = state();
    // Only type 2 changes a pattern fill; type 1 takes the plain fill program.
    const bool matrix = s->m_nFilterType == 2;
    JCGpuProgram* p = program(matrix ? kProgramFillImageMatFilter : kProgramFillImage);
    auto setup = [&](JCMaterial* m) {
        m->setShaderProgram(p);
        m->setFillImageShaderParam(texture, s->m_fAlpha, s->m_nBlendType, uOrigin, uSize, vOrigin, vSize);
    };
    if (matrix) {
        pushMatFilterQuad(setup, true, false);
    } else {
        pushQuad(setup, true, false);
    }
}

void JCQuadEmitter::fillColor(float x, float y, float w, float h, uint32_t colour, bool newGroup) {
    const ContextDataInfo* s = state();
    setQuad(x, y, w, h, 0.f, 0.f, 0.f, 0.f);
    // For colour 0x80FF4000 this gives r 1, g 64/255 (about 0.25) and b 0.
    const float r = static_cast<float>((colour >> 16) & 0xFF) / 255.f;
    const float g = static_cast<float>((colour >> 8) & 0xFF) / 255.f;
    const float b = static_cast<float>(colour & 0xFF) / 255.f;
    for (RectGeometry::VertexInfo& v : m_kQuad.vertex) {
        v.r = r;
        v.g = g;
        v.b = b;
        v.a = 1.f;
    }
    // The colour's alpha goes into the material, not the vertices, whose alpha stays 1. 0x80 under
    // a global alpha of 0.5 gives 128/255 * 0.5, about 0.25.
    const float alpha = static_cast<float>(colour >> 24) / 255.f * s->m_fAlpha;
    JCGpuProgram* p = program(kProgramFillColor);
    pushQuad(
        [&](JCMaterial* m) {
            m->setShaderProgram(p);
            m->setFillColorShaderParam(alpha, s->m_nBlendType);
        },
        newGroup, false);
}

void JCQuadEmitter::drawRenderTarget(JCTexture* target, int slot, const JCTexturedRect& quad) {
    setQuad(quad);
    // Works on the coordinates setQuad has just written: a region from v 0 to 0.25 becomes 1 to
    // 0.75. The state's filter type is not consulted for targets.
    for (RectGeometry::VertexInfo& v : m_kQuad.vertex) v.v = 1.f - v.v;
    pushQuad(textureSetup(program(slot), target, state()), false, false);
}

// ---- Paths ----

JCMaterial* JCQuadEmitter::pathMaterial() {
    const ContextDataInfo* s = state();
    JCMaterial* material = takeMaterial();
    material->setShaderProgram(program(kProgramFillColor));
    // The path's colour is in its vertices, with alpha 1; only the global alpha applies.
    material->setFillColorShaderParam(s->m_fAlpha, s->m_nBlendType);
    return material;
}

void JCQuadEmitter::pushPathVertices(int mode, const void* vertices, int vertexBytes) {
    // Whole records only: 100 bytes hold three records of 32, and the 4 bytes left over are not
    // pushed.
    const int count = vertexBytes / kVertexBytes;
    if (vertices == nullptr || count <= 0) return;
    m_pMesh->pushVertex(JCBrennMesh2D::kLayoutQuad, mode, pathMaterial(), count, vertices, count * kVertexBytes);
}

void JCQuadEmitter::pushPathIndexed(const void* vertices, int vertexBytes, const uint16_t* indices, int indexBytes) {
    const int count = vertexBytes / kVertexBytes;
    const int indexCount = indexBytes / static_cast<int>(sizeof(uint16_t));
    // These checks come before pathMaterial, so a path with nothing to draw takes no material.
    if (vertices == nullptr || indices == nullptr || count <= 0 || indexCount <= 0) return;
    // 16-bit indices reach at most the vertices of one indexed group.
    if (count > JCBrennMesh::kMaxIndexedVertices) {
        // The whole path is dropped rather than cut short, before any material is taken.
        LOGE("JCHtml5Context::onVGIndexedData: %d vertices refused", count);
        return;
    }
    m_pMesh->pushElements(JCBrennMesh2D::kLayoutQuad, pathMaterial(), count, vertices, count * kVertexBytes, indices,
                          indexCount * static_cast<int>(sizeof(uint16_t)), false);
}

}  // namespace omsa
