#include "render/gpu/JCDepthStencilDetach.h"

#include <cstring>

namespace omsa {

namespace {

constexpr GLenum kRasterizerDiscard = 0x8C89;
constexpr GLbitfield kDepthStencilBits = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;

// The renderbuffer at the attachment point of the bound framebuffer; 0 when there is
// none or the attachment is something else (a texture).
GLuint attachedRenderbuffer(GLenum attachment) {
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type != GL_RENDERBUFFER) return 0;
    GLint name = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    return static_cast<GLuint>(name);
}

// Whether the attachment point holds anything at all.
bool attached(GLenum attachment) {
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    return type != GL_NONE;
}

GLuint boundFramebuffer() {
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    return static_cast<GLuint>(framebuffer);
}

}  // namespace

JCDepthStencilDetach::~JCDepthStencilDetach() { attach(); }

void JCDepthStencilDetach::detach() {
    if (m_bDetached) return;
    const GLuint framebuffer = boundFramebuffer();
    if (framebuffer == 0 || glIsEnabled(GL_DEPTH_TEST) || glIsEnabled(GL_STENCIL_TEST)) return;
    const GLuint depth = attachedRenderbuffer(GL_DEPTH_ATTACHMENT);
    const GLuint stencil = attachedRenderbuffer(GL_STENCIL_ATTACHMENT);
    // Only renderbuffers (or nothing) at both points: a texture there is left alone, and
    // then so is the other point, since the fast path needs both gone.
    if ((depth == 0 && attached(GL_DEPTH_ATTACHMENT)) || (stencil == 0 && attached(GL_STENCIL_ATTACHMENT))) return;
    if (depth == 0 && stencil == 0) return;
    m_nFramebuffer = framebuffer;
    m_nDepth = depth;
    m_nStencil = stencil;
    if (depth != 0) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    if (stencil != 0) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    m_bDetached = true;
}

void JCDepthStencilDetach::attach() {
    m_bAsked = true;
    if (!m_bDetached) return;
    m_bDetached = false;
    const GLuint bound = boundFramebuffer();
    const bool other = bound != m_nFramebuffer;
    // A framebuffer deleted meanwhile took its attachments with it.
    if (other && !glIsFramebuffer(m_nFramebuffer)) {
        m_vPending.clear();
        return;
    }
    if (other) glBindFramebuffer(GL_FRAMEBUFFER, m_nFramebuffer);
    // A point that something else has taken meanwhile keeps what it has.
    if (m_nDepth != 0 && !attached(GL_DEPTH_ATTACHMENT)) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_nDepth);
    }
    if (m_nStencil != 0 && !attached(GL_STENCIL_ATTACHMENT)) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_nStencil);
    }
    runPendingClears();
    if (other) glBindFramebuffer(GL_FRAMEBUFFER, bound);
}

void JCDepthStencilDetach::beginFrame() {
    if (!m_bAsked) detach();
    m_bAsked = false;
}

void JCDepthStencilDetach::clear(GLbitfield mask) {
    if (m_bDetached && (mask & kDepthStencilBits) != 0 && boundFramebuffer() == m_nFramebuffer) {
        keepClear(mask & kDepthStencilBits);
    }
    glClear(mask);
}

bool JCDepthStencilDetach::rasterizerDiscardOn() {
    if (m_nEs3 < 0) {
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        m_nEs3 = version != nullptr && std::strncmp(version, "OpenGL ES 3", 11) == 0 ? 1 : 0;
    }
    return m_nEs3 == 1 && glIsEnabled(kRasterizerDiscard);
}

void JCDepthStencilDetach::keepClear(GLbitfield mask) {
    // GL clears nothing while the rasteriser discards, and writes only what the masks let
    // through.
    if (rasterizerDiscardOn()) return;
    PendingClear c;
    if ((mask & GL_DEPTH_BUFFER_BIT) != 0) {
        GLboolean write = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
        if (write == GL_TRUE) {
            c.m_nMask |= GL_DEPTH_BUFFER_BIT;
            glGetFloatv(GL_DEPTH_CLEAR_VALUE, &c.m_fDepth);
        }
    }
    if ((mask & GL_STENCIL_BUFFER_BIT) != 0) {
        GLint write = 0;
        glGetIntegerv(GL_STENCIL_WRITEMASK, &write);
        if ((static_cast<GLuint>(write) & 0xFFu) != 0) {
            c.m_nMask |= GL_STENCIL_BUFFER_BIT;
            c.m_nStencilWriteMask = static_cast<GLuint>(write);
            glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &c.m_nStencil);
        }
    }
    if (c.m_nMask == 0) return;
    c.m_bScissor = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    if (c.m_bScissor) glGetIntegerv(GL_SCISSOR_BOX, c.m_vScissor);
    // A clear of the whole buffer replaces what waits for the same buffer: a frame's
    // clear is one entry, however many frames go by with the buffers off.
    if (!c.m_bScissor) {
        GLbitfield replaced = c.m_nMask & GL_DEPTH_BUFFER_BIT;
        if ((c.m_nMask & GL_STENCIL_BUFFER_BIT) != 0 && (c.m_nStencilWriteMask & 0xFFu) == 0xFFu) {
            replaced |= GL_STENCIL_BUFFER_BIT;
        }
        for (PendingClear& p : m_vPending) p.m_nMask &= ~replaced;
        std::erase_if(m_vPending, [](const PendingClear& p) { return p.m_nMask == 0; });
    }
    m_vPending.push_back(c);
    if (m_vPending.size() > kMaxPending) attach();
}

void JCDepthStencilDetach::runPendingClears() {
    if (m_vPending.empty()) return;
    // The state the clears change, given back afterwards.
    const bool discard = rasterizerDiscardOn();
    const GLboolean scissorOn = glIsEnabled(GL_SCISSOR_TEST);
    GLint scissor[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    GLfloat depthValue = 1.f;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depthValue);
    GLint stencilWrite = 0, stencilValue = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilWrite);
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencilValue);

    if (discard) glDisable(kRasterizerDiscard);
    glDepthMask(GL_TRUE);
    for (const PendingClear& c : m_vPending) {
        if (c.m_bScissor) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(c.m_vScissor[0], c.m_vScissor[1], c.m_vScissor[2], c.m_vScissor[3]);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glClearDepthf(c.m_fDepth);
        glClearStencil(c.m_nStencil);
        glStencilMaskSeparate(GL_FRONT, c.m_nStencilWriteMask);
        glClear(c.m_nMask);
    }
    m_vPending.clear();

    if (discard) glEnable(kRasterizerDiscard);
    if (scissorOn == GL_TRUE) {
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    glDepthMask(depthWrite);
    glClearDepthf(depthValue);
    glClearStencil(stencilValue);
    glStencilMaskSeparate(GL_FRONT, static_cast<GLuint>(stencilWrite));
}

}  // namespace omsa
