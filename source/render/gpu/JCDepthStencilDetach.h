#pragma once
// Keeps the depth and stencil renderbuffers off a framebuffer while nothing tests them,
// and puts them back when something asks for them (a WebGL depth or stencil test, a
// turned canvas clip counting in the stencil buffer). Mesa's software rasteriser draws
// plain textured quads into a BGRA colour buffer without depth or stencil on a much
// faster path than with them, and runs a clear as a pass of its own when the
// attachments change between the clear and the draws after it: kept off across frames,
// the frame's clear and its drawing stay one pass.
//
// A renderbuffer taken off keeps its contents. A depth or stencil clear of the
// framebuffer while they are off waits, with the state it was given in (clear value,
// write mask, scissor box), until they are back on, so that what a later test reads is
// what it would have read had they never been off.
//
// Nothing is taken off from the default framebuffer, from a framebuffer whose depth or
// stencil is not a renderbuffer, or while the depth or stencil test is on (drawing would
// then be tested against them). Render thread only.
#include <GLES2/gl2.h>

#include <cstddef>
#include <vector>

namespace omsa {

class JCDepthStencilDetach {
public:
    JCDepthStencilDetach() = default;
    // Puts back what is still off.
    ~JCDepthStencilDetach();
    JCDepthStencilDetach(const JCDepthStencilDetach&) = delete;
    JCDepthStencilDetach& operator=(const JCDepthStencilDetach&) = delete;

    // Takes them off the framebuffer bound now, where it may; nothing while they are off.
    void detach();
    // Puts them back on the framebuffer they came from, whichever framebuffer is bound
    // now (the binding stays as it is), and runs the clears they missed; nothing when
    // they are on. Counts as asking for them in this frame.
    void attach();
    // glClear(mask) on the bound framebuffer; for the framebuffer whose buffers are off,
    // its depth and stencil part waits for attach().
    void clear(GLbitfield mask);
    // At a frame's start: takes them off unless the last frame asked for them, so a
    // scene that tests depth every frame keeps them on.
    void beginFrame();
    // Whether they are off.
    bool isDetached() const { return m_bDetached; }

private:
    // A depth or stencil clear waiting for the buffers to come back.
    struct PendingClear {
        GLbitfield m_nMask = 0;  // GL_DEPTH_BUFFER_BIT and/or GL_STENCIL_BUFFER_BIT
        GLfloat m_fDepth = 1.f;
        GLint m_nStencil = 0;
        GLuint m_nStencilWriteMask = ~0u;
        bool m_bScissor = false;
        GLint m_vScissor[4] = {};
    };
    // More waiting clears than this (scissored ones that do not replace each other)
    // bring the buffers back at once.
    static constexpr std::size_t kMaxPending = 8;

    void keepClear(GLbitfield mask);
    void runPendingClears();
    bool rasterizerDiscardOn();

    std::vector<PendingClear> m_vPending;
    GLuint m_nFramebuffer = 0;
    GLuint m_nDepth = 0;
    GLuint m_nStencil = 0;
    bool m_bDetached = false;
    bool m_bAsked = false;
    int m_nEs3 = -1;  // whether the context is ES 3 (rasteriser discard exists); -1 unknown
};

}  // namespace omsa
