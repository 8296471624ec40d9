// The floor of a start: the GL view's kind of context (EGL on Mesa, surfaceless where
// it can be, else a 1x1 pbuffer; RGBA8, depth 24, stencil 8, OpenGL ES 3) with a drawable
// of the screen's size (a BGRA colour texture and a depth-stencil buffer), a
// JavaScriptCore context that runs one statement, one frame cleared and flushed, and the
// same clean end as a run: the script context released, the GL objects and the context
// destroyed. Once the frame is shown it says "frame shown" on standard error. Usage:
// bare_start [WIDTHxHEIGHT] [--until-sigterm] (1024x768). With --until-sigterm the end
// waits, after the frame, for SIGTERM, as a run stopped by it does. Exit status 0 when
// the frame was drawn.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <JavaScriptCore/JavaScript.h>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

bool hasExtension(const char* list, const char* name) {
    if (list == nullptr) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    }
    return false;
}

EGLDisplay openDisplay() {
    if (hasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_MESA_platform_surfaceless")) {
        auto get = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (get != nullptr) {
            EGLDisplay d = get(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
        }
    }
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    return d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr) ? d : EGL_NO_DISPLAY;
}

int fail(const char* what) {
    std::fprintf(stderr, "bare_start: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 1024, height = 768;
    bool untilSigterm = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--until-sigterm") == 0) {
            untilSigterm = true;
        } else if (std::sscanf(argv[i], "%dx%d", &width, &height) != 2) {
            return fail("usage: bare_start [WIDTHxHEIGHT] [--until-sigterm]");
        }
    }
    // SIGTERM is taken by sigwait, in every thread the drivers start as well.
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    if (untilSigterm) pthread_sigmask(SIG_BLOCK, &term, nullptr);

    EGLDisplay display = openDisplay();
    if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_ES_API)) return fail("no EGL display");
    const bool surfaceless = hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    const EGLint attrs[] = {EGL_RED_SIZE,   8,  EGL_GREEN_SIZE,   8, EGL_BLUE_SIZE,       8,
                            EGL_ALPHA_SIZE, 8,  EGL_DEPTH_SIZE,   24, EGL_STENCIL_SIZE,   8,
                            EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT_KHR, EGL_SURFACE_TYPE,
                            surfaceless ? 0 : EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, attrs, &config, 1, &count) || count < 1) return fail("no EGL config");
    const EGLint ctxAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, ctxAttrs);
    if (context == EGL_NO_CONTEXT) return fail("no context");
    EGLSurface surface = EGL_NO_SURFACE;
    if (!surfaceless) {
        const EGLint pb[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, pb);
    }
    if (!eglMakeCurrent(display, surface, surface, context)) return fail("cannot make the context current");

    GLuint framebuffer = 0, color = 0, depthStencil = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, width, height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glGenRenderbuffers(1, &depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return fail("incomplete framebuffer");

    JSGlobalContextRef js = JSGlobalContextCreate(nullptr);
    JSStringRef source = JSStringCreateWithUTF8CString("var frames = 1;");
    JSEvaluateScript(js, source, nullptr, nullptr, 1, nullptr);
    JSStringRelease(source);

    glViewport(0, 0, width, height);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFlush();
    // The frame is on screen once its pixels can be read.
    unsigned char pixel[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    const bool drawn = pixel[3] == 255;
    if (drawn) std::fputs("frame shown\n", stderr);
    int signal = 0;
    if (untilSigterm) sigwait(&term, &signal);

    JSGlobalContextRelease(js);
    glDeleteRenderbuffers(1, &depthStencil);
    glDeleteTextures(1, &color);
    glDeleteFramebuffers(1, &framebuffer);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    eglDestroyContext(display, context);
    return drawn ? 0 : fail("the cleared frame did not read back");
}
