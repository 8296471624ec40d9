#include "render/drawing/JCCanvasClip.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "common/util/JCFloatToInt.h"
#include "common/util/Log.h"
#include "render/drawing/JCDrawSurface.h"
#include "render/drawing/JCQuadEmitter.h"
#include "render/gpu/JCBrennMesh2D.h"

namespace omsa {

namespace {

// Bits of a level's nClipType: a level may clip both ways.
constexpr uint16_t kClipStencil = 1;
constexpr uint16_t MASK_TYPE_SCISSOR = 2;

// Radians to degrees, as the clip decision computes them.
constexpr float kDegrees = 57.295776f;

// True when the matrix keeps rectangles axis-aligned: atan2(a, b) in degrees lies
// within 0.1 of a multiple of 90.
bool keepsAxes(const Matrix32& m) {
    const float angle = std::atan2(m.a, m.b) * kDegrees;
    const float nearest = std::round(angle);
    const long r = std::lround(angle);
    return r % 90 == 0 && std::fabs(nearest - angle) < 0.1f;
}

}  // namespace

JCCanvasClip::JCCanvasClip(JCContextSaveData* states, JCQuadEmitter* quads, JCDrawSurface* surface)
    : m_pStates(states), m_pQuads(quads), m_pSurface(surface) {}

// ---- Queued GL-state commands ----

void JCCanvasClip::glEnableScissor() {
    glEnable(GL_SCISSOR_TEST);
    m_bGLScissorOn = true;
}

void JCCanvasClip::glDisableScissor() {
    glDisable(GL_SCISSOR_TEST);
    m_bGLScissorOn = false;
}

void JCCanvasClip::glScissor(float x, float y, float w, float h) {
    Rectangle r;
    r.setTo(static_cast<float>(floatToInt(x)), static_cast<float>(floatToInt(y)), static_cast<float>(floatToInt(w)),
            static_cast<float>(floatToInt(h)));
    Rectangle out;
    m_pSurface->placeScissor(r, out);
    m_kLastScissorRect = r;
    // Clips that do not overlap leave nothing to draw: GL refuses a negative size.
    ::glScissor(floatToInt(out.x), floatToInt(out.y), std::max(0, floatToInt(out.width)),
                std::max(0, floatToInt(out.height)));
}

void JCCanvasClip::glDisableStencil() { glDisable(GL_STENCIL_TEST); }

void JCCanvasClip::queueScissor(const Rectangle& r) {
    JCBrennMesh2D* mesh = m_pQuads->getMesh();
    if (!m_bScissorOn) {
        mesh->pushCmd([this] { glEnableScissor(); });
        m_bScissorOn = true;
    }
    const float cx = r.x, cy = r.y, cw = r.width, ch = r.height;
    mesh->pushCmd([this, cx, cy, cw, ch] { glScissor(cx, cy, cw, ch); });
}

void JCCanvasClip::queueStencilMask(int func, int ref, int op) {
    JCDrawSurface* surface = m_pSurface;
    m_pQuads->getMesh()->pushCmd([surface, func, ref, op] {
        surface->needDepthStencil();
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glStencilFunc(static_cast<GLenum>(func), ref, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, static_cast<GLenum>(op));
    });
    // The state's path rectangle as a colour-fill quad of its own group.
    const ContextDataInfo* s = state();
    const Rectangle& r = s->m_kPathRect;
    m_pQuads->fillColor(r.x, r.y, r.width, r.height, s->m_nFillColor, true);
}

void JCCanvasClip::queueStencilTest(int depth) {
    m_pQuads->getMesh()->pushCmd([depth] {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilFunc(GL_EQUAL, depth, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    });
}

// ---- clip and restore ----

void JCCanvasClip::clip() {
    ContextDataInfo* s = state();
    if (s->m_bClipApplied == 1) return;
    s->m_bClipApplied = 1;
    const Matrix32& m = s->m_kMatrix;
    if (keepsAxes(m)) {
        // One count per level: restore takes back one, however many scissor clips the
        // level made.
        if ((s->nClipType & MASK_TYPE_SCISSOR) == 0) ++m_nScissorCount;
        s->nClipType |= MASK_TYPE_SCISSOR;
        s->m_kPathRect.applyMatrix(&m);
        const Rectangle& p = s->m_kPathRect;
        Rectangle& c = s->m_kClipRect;
        const float x = std::max(p.x, c.x), y = std::max(p.y, c.y);
        const float right = std::min(p.x + p.width, c.x + c.width);
        const float bottom = std::min(p.y + p.height, c.y + c.height);
        c.setTo(x, y, right - x, bottom - y);
        s->m_kScissorRect = c;
        queueScissor(c);
        return;
    }
    if (m_nStencilDepth >= kMaxStencilDepth) {
        // The stencil buffer counts 8 bits: a deeper mask would wrap. The level keeps no
        // clip of its own, so its restore undoes nothing.
        LOGE("JCHtml5Context::clip stencil clips nest at most %d deep; this clip is ignored",
             static_cast<int>(kMaxStencilDepth));
        return;
    }
    if ((s->nClipType & kClipStencil) == 0) s->m_kStencilRect = s->m_kPathRect;
    s->nClipType |= kClipStencil;
    JCBrennMesh2D* mesh = m_pQuads->getMesh();
    if (!m_bStencilOn) {
        JCDrawSurface* surface = m_pSurface;
        mesh->pushCmd([surface] {
            surface->needDepthStencil();
            glEnable(GL_STENCIL_TEST);
            glClear(GL_STENCIL_BUFFER_BIT);
        });
        m_bStencilOn = true;
    }
    // The mask counts up only where every outer mask holds (the value is the depth so
    // far), so that k marks exactly the pixels inside all k rectangles, and erasing the
    // innermost one later leaves no pixel outside the outer ones at the outer depth.
    queueStencilMask(GL_EQUAL, static_cast<int>(m_nStencilDepth), GL_INCR);
    const RectGeometry::VertexInfo* v = m_pQuads->getQuad().vertex;
    const float minX = std::min(std::min(v[0].x, v[1].x), std::min(v[2].x, v[3].x));
    const float maxX = std::max(std::max(v[0].x, v[1].x), std::max(v[2].x, v[3].x));
    const float minY = std::min(std::min(v[0].y, v[1].y), std::min(v[2].y, v[3].y));
    const float maxY = std::max(std::max(v[0].y, v[1].y), std::max(v[2].y, v[3].y));
    // The state may have moved with nothing in between, but read it again all the same.
    state()->m_kClipRect.setTo(minX, minY, maxX - minX, maxY - minY);
    ++state()->m_nStencilClips;
    ++m_nStencilDepth;
    queueStencilTest(static_cast<int>(m_nStencilDepth));
}

void JCCanvasClip::restoreLevel() {
    const ContextDataInfo* parent = m_pStates->below();
    if (parent == nullptr) return;
    JCBrennMesh2D* mesh = m_pQuads->getMesh();
    const uint16_t kind = state()->nClipType;
    // The scissor goes back to the outer level's first, so that the mask below is
    // counted down over every pixel it counted up, even when this level also narrowed
    // the scissor after making the mask.
    if ((kind & MASK_TYPE_SCISSOR) != 0) --m_nScissorCount;
    if ((parent->nClipType & MASK_TYPE_SCISSOR) != 0) {
        queueScissor(parent->m_kScissorRect);
    } else if (m_nScissorCount == 0) {
        if (m_bScissorOn) mesh->pushCmd([this] { glDisableScissor(); });
        m_bScissorOn = false;
    }
    if ((kind & kClipStencil) == 0) return;
    const int raised = state()->m_nStencilClips;
    if (m_nStencilDepth <= raised) {
        m_nStencilDepth = 0;
        if (m_bStencilOn) mesh->pushCmd([this] { glDisableStencil(); });
        m_bStencilOn = false;
        return;
    }
    // Every pixel above the outer depth was counted up by this level's clips, all inside
    // its first one: they go back to the outer depth, however many clips the level made.
    m_nStencilDepth -= raised;
    const int k = static_cast<int>(m_nStencilDepth);
    // The mask's own rectangle: a later scissor clip or rect of this level has moved the
    // path rectangle.
    state()->m_kPathRect = state()->m_kStencilRect;
    queueStencilMask(GL_LESS, k, GL_REPLACE);
    queueStencilTest(k);
}

}  // namespace omsa
