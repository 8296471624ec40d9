#pragma once
// Takes the depth and stencil renderbuffers off the bound framebuffer for a stretch of
// 2D drawing that tests neither, and puts them back when the stretch ends or as soon as
// something within it needs them (a turned canvas clip counting in the stencil buffer).
// Mesa's software rasteriser draws plain textured quads into a BGRA colour buffer
// without depth or stencil on a much faster path than with them. A renderbuffer taken
// off keeps its contents: depth and stencil values written before the stretch are there
// again after it.
//
// Nothing is taken off from the default framebuffer, from a framebuffer whose depth or
// stencil is not a renderbuffer, or while the depth test is on (drawing would then be
// tested against the depth buffer). Render thread only.
#include <GLES2/gl2.h>

namespace omsa {

class JCDepthStencilDetach {
public:
    // Takes them off the framebuffer bound now, where it may.
    JCDepthStencilDetach();
    // Puts back what is still off.
    ~JCDepthStencilDetach();
    JCDepthStencilDetach(const JCDepthStencilDetach&) = delete;
    JCDepthStencilDetach& operator=(const JCDepthStencilDetach&) = delete;

    // Puts them back on the framebuffer they came from, whichever framebuffer is bound
    // now (the binding stays as it is); nothing when they are on.
    void reattach();
    // Whether they are off.
    bool isDetached() const { return m_bDetached; }

private:
    GLuint m_nFramebuffer = 0;
    GLuint m_nDepth = 0;
    GLuint m_nStencil = 0;
    bool m_bDetached = false;
};

}  // namespace omsa
