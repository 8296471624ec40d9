// Clipping of JCHtml5Context: a clip is the last rect under the current matrix, a GL
// scissor rectangle while the matrix keeps it axis-aligned, otherwise a mask counted up
// in the stencil buffer (stencil value k where k nested masks overlap). The GL state
// changes are queued in the mesh, so they happen between the draws before and after the
// clip when the mesh renders. Each save level remembers the kind of clip it made, and
// restore undoes exactly that. The screen canvas renders with the depth and stencil
// buffers taken off, and a render target has none until it needs one: the stencil
// commands put them back or make them first.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "common/JCSystemConfig.h"
#include "common/util/JCFloatToInt.h"
#include "common/util/Log.h"
#include "render/gpu/JCBrennMesh2D.h"
#include "render/canvas/JCHtml5Context.h"

#include <cstdint>
#include "render/gpu/JCDepthStencilDetach.h"
#include "render/gpu/JCRenderTarget.h"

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

// ---- Queued GL-state commands ----

void JCHtml5Context::openGLEnableScissor() {
    glEnable(GL_SCISSOR_TEST);
    m_bGLScissorOn = true;
}

void JCHtml5Context::openGLDisableScissor() {
    glDisable(GL_SCISSOR_TEST);
    m_bGLScissorOn = false;
}

void JCHtml5Context::openGLScissor(float x, float y, float w, float h) {
    Rectangle r;
    r.setTo(static_cast<float>(floatToInt(x)), static_cast<float>(floatToInt(y)),
            static_cast<float>(floatToInt(w)), static_cast<float>(floatToInt(h)));
    if (m_nCanvasType == CANVAS_TYPE_MEMORY) {
        // A memory canvas draws through the matrix its target is drawing it with, so its
        // scissor rectangle moves with that matrix into the target's pixels.
        if (m_pTarget != nullptr) r.applyMatrix(&m_pTarget->m_kMemoryCanvasMatrix);
        if (m_bMemoryCanvasClip) r.intersectionThis(&m_kMemoryCanvasClipRect);
    }
    m_kLastScissorRect = r;
    Rectangle out;
    calcScissorRect(r, out);
    // Clips that do not overlap leave nothing to draw: GL refuses a negative size.
    glScissor(floatToInt(out.x), floatToInt(out.y), std::max(0, floatToInt(out.width)),
              std::max(0, floatToInt(out.height)));
}

void JCHtml5Context::openGLDisableStencil() { glDisable(GL_STENCIL_TEST); }

void JCHtml5Context::needDepthStencil() {
    JCHtml5Context* target = drawTarget();
    if (target->m_pDepthStencilOff != nullptr) target->m_pDepthStencilOff->attach();
    // A render target has no stencil buffer until the first turned clip drawn into it.
    if (target->m_nCanvasType == CANVAS_TYPE_RENDER_TARGET && target->m_pRenderTarget) {
        target->m_pRenderTarget->needStencil();
    }
}

// ---- Scissor arithmetic ----

void JCHtml5Context::calcScissorRect(const Rectangle& r, Rectangle& out) const {
    const JCHtml5Context* g = m_pTarget != nullptr ? m_pTarget : this;
    const float sx = g->m_fScaleX, sy = g->m_fScaleY, ox = g->m_fOffsetX, oy = g->m_fOffsetY;
    if (g->m_nCanvasType == CANVAS_TYPE_MAIN) {
        out.y = static_cast<float>(floatToInt(static_cast<float>(g_nInnerHeight.load()) - (r.y + r.height) * sy - oy));
    } else {
        // GL counts rows from the bottom of the texture, which may be taller than the
        // canvas.
        const int c = g->m_nHeight;
        const float h = g->m_pRenderTarget ? g->m_pRenderTarget->getTextureHeight() : static_cast<float>(c);
        // In 64 bits: the clip's part may already be the largest int.
        out.y = static_cast<float>(static_cast<int64_t>(floatToInt(h)) - c +
                                   floatToInt(static_cast<float>(c) - (r.y + r.height)));
    }
    out.x = static_cast<float>(floatToInt(r.x * sx + ox));
    out.width = static_cast<float>(floatToInt(sx * r.width));
    out.height = static_cast<float>(floatToInt(sy * r.height));
}

void JCHtml5Context::calcScissorRect(int x, int y, int w, int h, Rectangle& out) const {
    Rectangle r;
    r.setTo(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
    calcScissorRect(r, out);
}

// ---- clip, clipRect, restore ----

void JCHtml5Context::clip() {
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
        if (!m_bScissorOn) {
            m_pMesh->pushCmd([this] { openGLEnableScissor(); });
            m_bScissorOn = true;
        }
        const float cx = c.x, cy = c.y, cw = c.width, ch = c.height;
        m_pMesh->pushCmd([this, cx, cy, cw, ch] { openGLScissor(cx, cy, cw, ch); });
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
    if (!m_bStencilOn) {
        m_pMesh->pushCmd([this] {
            needDepthStencil();
            glEnable(GL_STENCIL_TEST);
            glClear(GL_STENCIL_BUFFER_BIT);
        });
        m_bStencilOn = true;
    }
    // The mask counts up only where every outer mask holds (the value is the depth so
    // far), so that k marks exactly the pixels inside all k rectangles, and erasing the
    // innermost one later leaves no pixel outside the outer ones at the outer depth.
    const int outer = static_cast<int>(m_nStencilDepth);
    m_pMesh->pushCmd([this, outer] {
        needDepthStencil();
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glStencilFunc(GL_EQUAL, outer, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    });
    drawStencilQuad();
    const RectGeometry::VertexInfo* v = m_pRectGeometry->vertex;
    const float minX = std::min(std::min(v[0].x, v[1].x), std::min(v[2].x, v[3].x));
    const float maxX = std::max(std::max(v[0].x, v[1].x), std::max(v[2].x, v[3].x));
    const float minY = std::min(std::min(v[0].y, v[1].y), std::min(v[2].y, v[3].y));
    const float maxY = std::max(std::max(v[0].y, v[1].y), std::max(v[2].y, v[3].y));
    // The state may have moved with nothing in between, but read it again all the same.
    state()->m_kClipRect.setTo(minX, minY, maxX - minX, maxY - minY);
    ++state()->m_nStencilClips;
    ++m_nStencilDepth;
    const int k = static_cast<int>(m_nStencilDepth);
    m_pMesh->pushCmd([k] {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilFunc(GL_EQUAL, k, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    });
}

void JCHtml5Context::clipRect(float x, float y, float w, float h) {
    forgetCurrentPoint();
    cleareAllPath();
    state()->m_bClipApplied = 0;
    rect(x, y, w, h);
    clip();
}

void JCHtml5Context::setMemoryCanvasClip(bool on) {
    if (m_nCanvasType == CANVAS_TYPE_MEMORY) m_bMemoryCanvasClip = on;
}

void JCHtml5Context::restore() {
    // At the bottom level nothing pops: the clip made there and its counters stay as
    // they are, and the state stack reports the unpaired restore.
    ContextDataInfo* parent = m_pContextData->below();
    if (parent == nullptr) {
        m_pContextData->restore();
        return;
    }
    const uint16_t kind = state()->nClipType;
    // The scissor goes back to the outer level's first, so that the mask below is
    // counted down over every pixel it counted up, even when this level also narrowed
    // the scissor after making the mask.
    if ((kind & MASK_TYPE_SCISSOR) != 0) --m_nScissorCount;
    if ((parent->nClipType & MASK_TYPE_SCISSOR) != 0) {
        if (!m_bScissorOn) {
            m_pMesh->pushCmd([this] { openGLEnableScissor(); });
            m_bScissorOn = true;
        }
        const Rectangle& c = parent->m_kScissorRect;
        const float cx = c.x, cy = c.y, cw = c.width, ch = c.height;
        m_pMesh->pushCmd([this, cx, cy, cw, ch] { openGLScissor(cx, cy, cw, ch); });
    } else if (m_nScissorCount == 0) {
        if (m_bScissorOn) m_pMesh->pushCmd([this] { openGLDisableScissor(); });
        m_bScissorOn = false;
    }
    if ((kind & kClipStencil) != 0) {
        const int raised = state()->m_nStencilClips;
        if (m_nStencilDepth <= raised) {
            m_nStencilDepth = 0;
            if (m_bStencilOn) m_pMesh->pushCmd([this] { openGLDisableStencil(); });
            m_bStencilOn = false;
        } else {
            // Every pixel above the outer depth was counted up by this level's clips, all
            // inside its first one: they go back to the outer depth, however many clips
            // the level made.
            m_nStencilDepth -= raised;
            const int k = static_cast<int>(m_nStencilDepth);
            m_pMesh->pushCmd([this, k] {
                needDepthStencil();
                glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
                glStencilFunc(GL_LESS, k, 0xFF);
                glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
            });
            // The mask's own rectangle: a later scissor clip or rect of this level has
            // moved the path rectangle.
            state()->m_kPathRect = state()->m_kStencilRect;
            drawStencilQuad();
            m_pMesh->pushCmd([k] {
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                glStencilFunc(GL_EQUAL, k, 0xFF);
                glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            });
        }
    }
    m_pContextData->restore();
}

}  // namespace omsa
