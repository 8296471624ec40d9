// The headless GL view over EGL on Mesa (stands in for GLKView and EAGLContext); what it
// does and cannot do is said in GlView.h.
#include "oskit/GlView.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>

namespace oskit {

struct GlView::Egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;  // a 1x1 pbuffer, only without surfaceless support
};

namespace {

bool hasExtension(const char* list, const char* name) {
    if (list == nullptr) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    }
    return false;
}

// Mesa's surfaceless platform needs no display server; the default display is the
// fallback for drivers without it.
EGLDisplay openDisplay() {
    const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hasExtension(clientExts, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay != nullptr) {
            EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
        }
    }
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
    return EGL_NO_DISPLAY;
}

EGLContext createContext(EGLDisplay d, int version, bool surfaceless, EGLConfig* config) {
    const EGLint renderable = version >= 3 ? EGL_OPENGL_ES3_BIT_KHR : EGL_OPENGL_ES2_BIT;
    const EGLint attrs[] = {EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                            EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8,
                            EGL_RENDERABLE_TYPE, renderable,
                            EGL_SURFACE_TYPE, surfaceless ? 0 : EGL_PBUFFER_BIT, EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(d, attrs, config, 1, &count) || count < 1) return EGL_NO_CONTEXT;
    const EGLint ctxAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, version, EGL_NONE};
    return eglCreateContext(d, *config, EGL_NO_CONTEXT, ctxAttrs);
}

}  // namespace

std::unique_ptr<GlView> GlView::create(const Options& options, std::string* error) {
    std::unique_ptr<GlView> view(new GlView());
    if (!view->init(options, error)) return nullptr;
    return view;
}

bool GlView::init(const Options& options, std::string* error) {
    auto fail = [error](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (options.width <= 0 || options.height <= 0) return fail("the drawable size must be positive");
    m_pEgl = std::make_unique<Egl>();
    Egl& egl = *m_pEgl;
    egl.display = openDisplay();
    if (egl.display == EGL_NO_DISPLAY) return fail("no EGL display");
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail("EGL cannot bind OpenGL ES");
    const bool surfaceless = hasExtension(eglQueryString(egl.display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");

    EGLConfig config = nullptr;
    for (int version : options.glesVersion == 2 ? std::vector<int>{2} : std::vector<int>{3, 2}) {
        egl.context = createContext(egl.display, version, surfaceless, &config);
        if (egl.context != EGL_NO_CONTEXT) {
            m_nApiVersion = version;
            break;
        }
    }
    if (egl.context == EGL_NO_CONTEXT) return fail("no OpenGL ES 3 or 2 context");
    if (!surfaceless) {
        const EGLint pbAttrs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        egl.surface = eglCreatePbufferSurface(egl.display, config, pbAttrs);
        if (egl.surface == EGL_NO_SURFACE) return fail("no EGL pbuffer");
    }
    if (!eglMakeCurrent(egl.display, egl.surface, egl.surface, egl.context)) return fail("cannot make the context current");

    m_nWidth = options.width;
    m_nHeight = options.height;
    setFrame({0, 0, static_cast<double>(options.width), static_cast<double>(options.height)});
    glGenFramebuffers(1, &m_nFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_nFramebuffer);
    glGenRenderbuffers(1, &m_nColorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_nColorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, m_nWidth, m_nHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_nColorBuffer);
    glGenRenderbuffers(1, &m_nDepthStencilBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_nDepthStencilBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, m_nWidth, m_nHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_nDepthStencilBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_nDepthStencilBuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return fail("the drawable framebuffer is incomplete");
    glViewport(0, 0, m_nWidth, m_nHeight);
    return true;
}

GlView::~GlView() {
    if (!m_pEgl) return;
    Egl& egl = *m_pEgl;
    if (egl.context != EGL_NO_CONTEXT &&
        eglMakeCurrent(egl.display, egl.surface, egl.surface, egl.context)) {
        if (m_nFramebuffer) glDeleteFramebuffers(1, &m_nFramebuffer);
        if (m_nColorBuffer) glDeleteRenderbuffers(1, &m_nColorBuffer);
        if (m_nDepthStencilBuffer) glDeleteRenderbuffers(1, &m_nDepthStencilBuffer);
    }
    if (egl.display != EGL_NO_DISPLAY) {
        eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (egl.surface != EGL_NO_SURFACE) eglDestroySurface(egl.display, egl.surface);
        if (egl.context != EGL_NO_CONTEXT) eglDestroyContext(egl.display, egl.context);
        eglReleaseThread();
    }
}

void GlView::makeCurrent() {
    eglMakeCurrent(m_pEgl->display, m_pEgl->surface, m_pEgl->surface, m_pEgl->context);
}

void GlView::bindDrawable() {
    glBindFramebuffer(GL_FRAMEBUFFER, m_nFramebuffer);
    glViewport(0, 0, m_nWidth, m_nHeight);
}

void GlView::display() {
    makeCurrent();
    bindDrawable();
    if (m_fnDraw) m_fnDraw();
    glFlush();
}

std::vector<uint8_t> GlView::snapshotRGBA() {
    makeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, m_nFramebuffer);
    const size_t row = static_cast<size_t>(m_nWidth) * 4;
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(m_nHeight));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_nWidth, m_nHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    for (int y = 0; y < m_nHeight; ++y) {
        std::memcpy(&topDown[static_cast<size_t>(y) * row],
                    &bottomUp[static_cast<size_t>(m_nHeight - 1 - y) * row], row);
    }
    return topDown;
}

}  // namespace oskit
