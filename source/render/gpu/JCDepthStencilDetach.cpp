#include "render/gpu/JCDepthStencilDetach.h"

namespace omsa {

namespace {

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

}  // namespace

JCDepthStencilDetach::JCDepthStencilDetach() {
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    if (framebuffer == 0 || glIsEnabled(GL_DEPTH_TEST)) return;
    const GLuint depth = attachedRenderbuffer(GL_DEPTH_ATTACHMENT);
    const GLuint stencil = attachedRenderbuffer(GL_STENCIL_ATTACHMENT);
    // Only renderbuffers (or nothing) at both points: a texture there is left alone, and
    // then so is the other point, since the fast path needs both gone.
    if ((depth == 0 && attached(GL_DEPTH_ATTACHMENT)) || (stencil == 0 && attached(GL_STENCIL_ATTACHMENT))) return;
    if (depth == 0 && stencil == 0) return;
    m_nFramebuffer = static_cast<GLuint>(framebuffer);
    m_nDepth = depth;
    m_nStencil = stencil;
    if (depth != 0) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    if (stencil != 0) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    m_bDetached = true;
}

JCDepthStencilDetach::~JCDepthStencilDetach() { reattach(); }

void JCDepthStencilDetach::reattach() {
    if (!m_bDetached) return;
    m_bDetached = false;
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    const bool other = static_cast<GLuint>(bound) != m_nFramebuffer;
    // A framebuffer deleted meanwhile took its attachments with it.
    if (other && !glIsFramebuffer(m_nFramebuffer)) return;
    if (other) glBindFramebuffer(GL_FRAMEBUFFER, m_nFramebuffer);
    if (m_nDepth != 0) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_nDepth);
    if (m_nStencil != 0) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_nStencil);
    if (other) glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
}

}  // namespace omsa
