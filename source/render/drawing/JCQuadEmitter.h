#pragma once
// The quad emission of a 2D canvas: nothing is drawn at once; every draw becomes a quad
// of four vertices, moved by the state's matrix, tested against the draw bounds (the
// clip rectangle, else the canvas) and appended to the canvas's 2D mesh with a material
// from the canvas's pool and a built-in program. Consecutive quads whose materials agree
// (same texture, program, alpha, blend) share one mesh group. The vertex records of the
// canvas's paths go into the same mesh. Render thread only.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "render/drawing/JCContextSaveData.h"
#include "render/geometry/RectGeometry.h"
#include "render/gpu/JC2DShaderManager.h"
#include "render/gpu/JCMaterialManager.h"

namespace omsa {

class JCBrennMesh2D;
class JCDrawSurface;
class JCGpuProgram;
class JCTexture;

// The two triangles of a quad whose vertices are top-left, top-right, bottom-right,
// bottom-left.
extern const uint16_t rectIndex[6];

// The four values of a colour filter: r, g, b, a.
struct JCFilter {
    float r = 1.f, g = 1.f, b = 1.f, a = 0.f;
};

// A colour matrix (16 floats, row by row: the new red first) and its offset (4 floats,
// 0..1), copied by value into the commands queued in a mesh.
struct JCFilterMatrix {
    float matrix[16] = {};
    float offset[4] = {};
};

// A quad's rectangle before the matrix and the texture coordinates of its corners.
struct JCTexturedRect {
    float x, y, w, h;
    float uL, vT, uR, vB;
};

class JCQuadEmitter {
public:
    // The built-in 2D program slots the draws use.
    static constexpr int kProgramFillColor = 0;
    static constexpr int kProgramDrawImage = 1;
    static constexpr int kProgramFillImage = 2;
    static constexpr int kProgramFilterImage = 3;
    static constexpr int kProgramBlur = 4;
    static constexpr int kProgramGlow = 5;
    static constexpr int kProgramMatFilterImage = 6;
    static constexpr int kProgramFillImageMatFilter = 7;
    // The visibility test of the quad path: bounds overlapping the test rectangle, edges
    // included.
    static constexpr int kClipTypeBounds = 2;

    // The state stack gives every draw its matrix, alpha, blend, filter and clip; the
    // programs may be null (the draws then have none); the surface takes the colour
    // matrix of the draws that use it.
    JCQuadEmitter(JCContextSaveData* states, JC2DShaderManager* programs, JCDrawSurface* surface);
    ~JCQuadEmitter();
    JCQuadEmitter(const JCQuadEmitter&) = delete;
    JCQuadEmitter& operator=(const JCQuadEmitter&) = delete;

    JCBrennMesh2D* getMesh() const { return m_pMesh.get(); }
    // The canvas's size: the draw bounds without a clip.
    void setSize(int width, int height) {
        m_nWidth = width;
        m_nHeight = height;
    }
    // The program of slot, or null without programs. Inline, as takeMaterial: every quad
    // calls both.
    JCGpuProgram* program(int slot) const { return m_pPrograms != nullptr ? m_pPrograms->getProgram(slot) : nullptr; }
    // A material from the pool, counted until the pool rewinds.
    JCMaterial* takeMaterial() {
        ++m_nMaterialsUsed;
        return m_pMaterialManager->getMaterial();
    }
    int getMaterialsUsed() const { return m_nMaterialsUsed; }
    // The pool starts again: the mesh, whose groups hold its materials, has been drawn.
    void rewindMaterials();
    // Empties the mesh and rewinds the pool.
    void clear();

    // ---- Quads ----

    // The image program's quad of the texture's region, or the colour-filter or
    // colour-matrix program's when the state has that filter; pixelPerfect moves every
    // vertex to the nearest whole pixel after the matrix.
    void drawTexture(JCTexture* texture, const JCTexturedRect& quad, bool pixelPerfect);
    // A pattern fill: the texture's tile from (uOrigin, vOrigin), uSize x vSize in
    // texture coordinates, repeated over the quad, through the colour matrix when the
    // state has one (the colour filter leaves a pattern as it is). A group of its own.
    void fillTexture(JCTexture* texture, const JCTexturedRect& quad, float uOrigin, float uSize, float vOrigin,
                     float vSize);
    // The colour-fill program's quad of colour 0xAARRGGBB under the global alpha;
    // newGroup starts a group of its own.
    void fillColor(float x, float y, float w, float h, uint32_t colour, bool newGroup);
    // A render target's quad through the program of slot (image, blur or glow), with
    // v := 1 - v: targets are stored bottom-up.
    void drawRenderTarget(JCTexture* target, int slot, const JCTexturedRect& quad);

    // ---- Paths ----

    // The vertex records (32 bytes each) a drawn path built, as GL_TRIANGLES or
    // GL_TRIANGLE_STRIP, in the fill-colour program under the global alpha and blend.
    void pushPathVertices(int mode, const void* vertices, int vertexBytes);
    // A convex fill: its corner records (32 bytes each) and the 16-bit indices of its
    // triangles, as an indexed triangle list.
    void pushPathIndexed(const void* vertices, int vertexBytes, const uint16_t* indices, int indexBytes);

    // ---- The quad path, for the other parts ----

    // The scratch quad every draw fills: its colours stay from the last colour fill.
    const RectGeometry& getQuad() const { return m_kQuad; }
    // Fills the scratch quad with the rectangle and the texture coordinates of its four
    // corners.
    void setQuad(float x, float y, float w, float h, float uL, float vT, float uR, float vB);
    // Transforms the quad by the current matrix and, for kind kClipTypeBounds, tests it
    // against the draw bounds; the quad's visible flag tells the result.
    void applyMatrix(RectGeometry* quad, int kind) const;
    // The rectangle a quad must touch to be drawn: the clip rectangle, else the canvas.
    void drawBounds(float& x, float& y, float& w, float& h) const;
    // Where a pixel-snapped quad of the rectangle lands: its first and last corner
    // (top-left and bottom-right before the matrix) after the current matrix, rounded as
    // a pixel-perfect draw rounds them.
    void snappedCorners(float x, float y, float w, float h, float& x0, float& y0, float& x1, float& y1) const;

private:
    ContextDataInfo* state() const { return m_pStates->m_pCurrentContextData; }
    void setQuad(const JCTexturedRect& q) { setQuad(q.x, q.y, q.w, q.h, q.uL, q.vT, q.uR, q.vB); }
    // drawTexture for a state with a colour filter or a colour matrix.
    void drawFilteredTexture(JCTexture* texture, const JCTexturedRect& quad, bool pixelPerfect);
    // The quad path for the scratch quad, then, when it stays visible, one material made
    // by setup and the quad into the mesh. It and emitQuad are inlined into every draw:
    // a call of their own per quad costs a frame of sprites measurably.
    template <class Setup>
    [[gnu::always_inline]] inline void pushQuad(Setup&& setup, bool newGroup, bool pixelPerfect);
    // The same for a quad drawn through the colour matrix: the state's matrix and offset
    // go into the mesh before the quad, for a quad that is drawn only.
    template <class Setup>
    void pushMatFilterQuad(Setup&& setup, bool newGroup, bool pixelPerfect);
    // A material for a path's records: the fill-colour program under the global alpha
    // and blend.
    JCMaterial* pathMaterial();
    // The scratch quad, moved and found visible, into the mesh.
    template <class Setup>
    [[gnu::always_inline]] inline void emitQuad(Setup&& setup, bool newGroup, bool pixelPerfect);

    JCContextSaveData* m_pStates;
    JC2DShaderManager* m_pPrograms;
    JCDrawSurface* m_pSurface;
    std::unique_ptr<JCMaterialManager> m_pMaterialManager;
    std::unique_ptr<JCBrennMesh2D> m_pMesh;
    RectGeometry m_kQuad;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    // Materials taken since the pool was last rewound.
    int32_t m_nMaterialsUsed = 0;
};

// Inline, as the quad path that calls them: every quad of a frame runs them.

inline void JCQuadEmitter::setQuad(float x, float y, float w, float h, float uL, float vT, float uR, float vB) {
    RectGeometry* q = &m_kQuad;
    q->visible = 1;
    q->x = x;
    q->y = y;
    q->width = w;
    q->height = h;
    const auto corner = [](RectGeometry::VertexInfo& v, float px, float py, float u, float tv) {
        v.x = px;
        v.y = py;
        v.u = u;
        v.v = tv;
    };
    corner(q->vertex[0], x, y, uL, vT);
    corner(q->vertex[1], x + w, y, uR, vT);
    corner(q->vertex[2], x + w, y + h, uR, vB);
    corner(q->vertex[3], x, y + h, uL, vB);
}

inline void JCQuadEmitter::drawBounds(float& x, float& y, float& w, float& h) const {
    const ContextDataInfo* s = state();
    if (s->m_bClipApplied) {
        x = s->m_kClipRect.x;
        y = s->m_kClipRect.y;
        w = s->m_kClipRect.width;
        h = s->m_kClipRect.height;
        return;
    }
    x = 0.f;
    y = 0.f;
    w = static_cast<float>(m_nWidth);
    h = static_cast<float>(m_nHeight);
}

inline void JCQuadEmitter::applyMatrix(RectGeometry* quad, int kind) const {
    const ContextDataInfo* s = state();
    const Matrix32& m = s->m_kMatrix;
    if (m.m_nOnlyTrans) {
        quad->applyTranslate(m.tx, m.ty);
    } else {
        quad->applyMatrix(m.a, m.b, m.c, m.d, m.tx, m.ty);
    }
    if (kind != kClipTypeBounds) return;
    float tx = 0.f, ty = 0.f, tw = 0.f, th = 0.f;
    drawBounds(tx, ty, tw, th);
    const RectGeometry::VertexInfo* v = quad->vertex;
    const float minX = std::min(std::min(v[0].x, v[1].x), std::min(v[2].x, v[3].x));
    const float maxX = std::max(std::max(v[0].x, v[1].x), std::max(v[2].x, v[3].x));
    const float minY = std::min(std::min(v[0].y, v[1].y), std::min(v[2].y, v[3].y));
    const float maxY = std::max(std::max(v[0].y, v[1].y), std::max(v[2].y, v[3].y));
    quad->visible = minX <= tx + tw && maxX >= tx && maxY >= ty && minY <= ty + th ? 1 : 0;
}

}  // namespace omsa
