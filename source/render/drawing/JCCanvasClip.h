#pragma once
// The clipping of a 2D canvas. A clip is the state's path rectangle (the last rect) under
// the current matrix: a GL scissor rectangle while the matrix keeps it axis-aligned,
// otherwise a mask counted up in the stencil buffer (stencil value k where k nested masks
// overlap). The GL state changes are queued in the canvas's mesh, so they happen between
// the draws before and after the clip when the mesh renders. Each save level remembers
// the kind of clip it made, and its restore undoes exactly that. The screen canvas
// renders with the depth and stencil buffers taken off, and a render target has none
// until it needs one: the stencil commands ask the surface for them first.
// Render thread only.
#include <cstdint>

#include "render/drawing/JCContextSaveData.h"
#include "render/geometry/Rectangle.h"

namespace omsa {

class JCDrawSurface;
class JCQuadEmitter;

class JCCanvasClip {
public:
    // Stencil clips nest at most this deep: the stencil buffer has 8 bits.
    static constexpr int64_t kMaxStencilDepth = 255;

    // The clips of the states' levels; a stencil mask is drawn through quads, and the
    // queued commands find the framebuffer through surface (not null).
    JCCanvasClip(JCContextSaveData* states, JCQuadEmitter* quads, JCDrawSurface* surface);
    JCCanvasClip(const JCCanvasClip&) = delete;
    JCCanvasClip& operator=(const JCCanvasClip&) = delete;

    // Clips to the state's path rectangle under its matrix, once a level until a new path
    // begins.
    void clip();
    // Undoes the clip of the current level, as the state stack is about to pop it. At the
    // bottom level nothing pops, and the clip made there stays, counters included.
    void restoreLevel();
    // The mesh renders from its start with neither clip test on.
    void testsOff() {
        m_bGLScissorOn = false;
        m_bScissorOn = false;
        m_bStencilOn = false;
    }

    // The queued GL-state commands, run while the mesh renders.
    void glEnableScissor();
    void glDisableScissor();
    void glScissor(float x, float y, float w, float h);
    void glDisableStencil();

    int32_t getScissorCount() const { return m_nScissorCount; }
    int64_t getStencilDepth() const { return m_nStencilDepth; }
    bool isScissorOn() const { return m_bScissorOn; }
    bool isStencilOn() const { return m_bStencilOn; }
    // The scissor test as the commands run so far left it, and its last rectangle (in
    // the pixels of the canvas drawn into).
    bool isGLScissorOn() const { return m_bGLScissorOn; }
    const Rectangle& getLastScissorRect() const { return m_kLastScissorRect; }

private:
    ContextDataInfo* state() const { return m_pStates->m_pCurrentContextData; }
    // Queues the scissor test on, when it is not, and the rectangle.
    void queueScissor(const Rectangle& r);
    // Queues the stencil function and operation that count the mask, then draws the
    // state's path rectangle as the mask.
    void queueStencilMask(int func, int ref, int op);
    // Queues drawing again, where the stencil holds depth.
    void queueStencilTest(int depth);

    JCContextSaveData* m_pStates;
    JCQuadEmitter* m_pQuads;
    JCDrawSurface* m_pSurface;
    // As the queued commands will leave the tests, and how many levels clip each way.
    bool m_bScissorOn = false;
    bool m_bStencilOn = false;
    int64_t m_nStencilDepth = 0;
    int32_t m_nScissorCount = 0;
    bool m_bGLScissorOn = false;
    Rectangle m_kLastScissorRect;
};

}  // namespace omsa
