/*
 * Builds and frees the GL objects behind an off-screen canvas and brackets drawing into it. The
 * texture and framebuffer are made together on first use, while the stencil buffer is added later
 * on request and follows the storage size. Work on the framebuffer saves the current binding and
 * puts it back, so it can happen in the middle of other drawing. Between beginSampler and
 * endSampler the target stays bound, and the saved framebuffer and viewport wait in the object.
 */
#include "render/gpu/JCRenderTarget.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "common/util/Log.h"

namespace omsa {

JCLogRateLimit JCRenderTarget::s_kRestoreErrorLog;

JCRenderTarget::JCRenderTarget(JCResManager* manager, int width, int height, int format, int type)
    : JCTexture(manager, TEXTURE_TYPE_RENDERTARGET, width, height, format, nullptr),
      m_nInternalFormat(format),
      m_nPixelType(type) {}

namespace {

// GL_DEPTH24_STENCIL8 (ES 3, or OES_packed_depth_stencil).
constexpr GLenum kDepth24Stencil8 = 0x88F0;

}  // namespace

JCRenderTarget::~JCRenderTarget() {
    if (m_nStencil != 0) glDeleteRenderbuffers(1, &m_nStencil);
    m_nStencil = 0;
    if (m_nFramebuffer != 0) glDeleteFramebuffers(1, &m_nFramebuffer);
    m_nFramebuffer = 0;
}

bool JCRenderTarget::needStencil() {
    if (m_nFramebuffer == 0 || m_nGpuTexture == 0) return false;
    const int w = static_cast<int>(m_fTextureWidth), h = static_cast<int>(m_fTextureHeight);
    // A buffer that already fits is accepted without a GL call; after a change of storage size the
    // same renderbuffer name gets new storage below.
    if (m_nStencil != 0 && w == m_nStencilWidth && h == m_nStencilHeight) return true;
    GLint framebuffer = 0, renderbuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_nFramebuffer);
    if (m_nStencil == 0) glGenRenderbuffers(1, &m_nStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, m_nStencil);
    // The pair first, as the screen has it; a stencil buffer alone where GL refuses it.
    bool complete = false;
    for (const GLenum format : {kDepth24Stencil8, static_cast<GLenum>(GL_STENCIL_INDEX8)}) {
        glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
        const bool pair = format == kDepth24Stencil8;
        // On the second pass this takes off the depth attachment left by the refused pair;
        // otherwise the stencil-only buffer would still be attached as depth and the framebuffer
        // would stay incomplete.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, pair ? m_nStencil : 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_nStencil);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
            complete = true;
            break;
        }
    }
    if (complete) {
        m_nStencilWidth = w;
        m_nStencilHeight = h;
    } else {
        LOGE_LIMITED(m_kStencilErrorLog, "JCRenderTarget::needStencil no stencil buffer for %d x %d; turned clips "
                                         "in this canvas are not applied", w, h);
        // Leaves the framebuffer usable for colour alone, and with the name back at 0 the next
        // request tries again from the start.
        dropStencil();
    }
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    return complete;
}

void JCRenderTarget::dropStencil() {
    if (m_nStencil == 0) return;
    if (m_nFramebuffer != 0) {
        GLint framebuffer = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_nFramebuffer);
        // Detached by hand because deleting a renderbuffer detaches it only from the framebuffer
        // bound at that moment, which may be another one here.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    }
    glDeleteRenderbuffers(1, &m_nStencil);
    m_nStencil = 0;
    m_nStencilWidth = m_nStencilHeight = 0;
}

int JCRenderTarget::restoreRes() {
    // With a texture present nothing is rebuilt or cleared: the content stays and the target is
    // only marked ready.
    if (m_nGpuTexture == 0) {
        const int texW = static_cast<int>(m_fTextureWidth);
        const int texH = static_cast<int>(m_fTextureHeight);
        createGpuTexture();
        allocVMemFormat(texW, texH, m_nInternalFormat, m_nPixelType);
        // A framebuffer that is still held is reused, and the new texture takes the place of the
        // old colour attachment.
        if (m_nFramebuffer == 0) glGenFramebuffers(1, &m_nFramebuffer);
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_FRAMEBUFFER, m_nFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_nGpuTexture, 0);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            LOGE_LIMITED(s_kRestoreErrorLog, "JCRenderTarget::restoreRes failed! %d %d %d %d %d",
                         static_cast<int>(status), texW, texH, static_cast<int>(m_nWidth), static_cast<int>(m_nHeight));
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
            // Without its texture the next enable tries the whole build again instead
            // of taking the incomplete framebuffer for a ready one.
            freeGLResource();
            return 0;
        }
        glClearColor(0.f, 0.f, 0.f, 0.f);
        // Newly allocated storage has undefined content, so it is cleared before anything can
        // sample it.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        m_nPreviousFramebuffer = previous;
    }
    m_bRestored = true;
    setState(STATE_READY);
    return 1;
}

void JCRenderTarget::freeRes(bool destroying) {
    JCTexture::freeRes(destroying);
    // No detaching is needed, since the framebuffer goes as well. restoreRes does not bring the
    // stencil buffer back; needStencil has to be called again after a rebuild.
    if (m_nStencil != 0) glDeleteRenderbuffers(1, &m_nStencil);
    m_nStencil = 0;
    m_nStencilWidth = m_nStencilHeight = 0;
    if (m_nFramebuffer != 0) glDeleteFramebuffers(1, &m_nFramebuffer);
    m_nFramebuffer = 0;
}

bool JCRenderTarget::beginSampler() {
    // Comes first because it may build the storage, and the framebuffer bound below has to exist
    // by then.
    enable();
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    // There is one slot for the saved state, so a second begin on the same target before its end
    // would lose the outer framebuffer and viewport. Different targets may nest if they end in
    // reverse order.
    m_nPreviousFramebuffer = previous;
    glBindFramebuffer(GL_FRAMEBUFFER, m_nFramebuffer);
    glClearColor(0.f, 0.f, 0.f, 0.f);
    // The viewport does not limit a clear, so the storage rows outside the drawable area are
    // cleared too.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glGetIntegerv(GL_VIEWPORT, m_nSavedViewport);
    glViewport(0, static_cast<GLint>(m_fTextureHeight) - m_nHeight, m_nWidth, m_nHeight);
    return true;
}

void JCRenderTarget::endSampler() {
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_nPreviousFramebuffer));
    glViewport(m_nSavedViewport[0], m_nSavedViewport[1], m_nSavedViewport[2], m_nSavedViewport[3]);
}

void JCRenderTarget::getPixels(unsigned char* out, int x, int y, int w, int h) {
    if (out == nullptr || w <= 0 || h <= 0) return;
    if (m_nFramebuffer == 0 || m_nGpuTexture == 0) {
        // Nothing was ever drawn into storage that does not exist (framebuffer 0 would
        // be read instead): the content of a cleared target.
        std::memset(out, 0, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        return;
    }
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, m_nFramebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Shifts y by the same offset as the viewport: with height 100 in storage 128 high, y = 10
    // reads from GL row 38.
    glReadPixels(x, y + static_cast<int>(m_fTextureHeight) - m_nHeight, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

}  // namespace omsa
