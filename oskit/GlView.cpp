// The headless GL view over EGL on Mesa (stands in for GLKView and EAGLContext); what it
// does and cannot do is said in GlView.h.
#include "oskit/GlView.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <dlfcn.h>
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "oskit/SanitizedBuild.h"
#include "oskit/Window.h"

namespace oskit {

struct GlView::Egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;  // a 1x1 pbuffer, only without surfaceless support
};

namespace {

// Mesa's software rasteriser takes the memory for a frame's binned geometry from malloc
// in 64 KB blocks and frees all of it once the frame is drawn. glibc handed the top of
// the heap back to the system at that free and took it again, page by page, in the next
// frame: with many triangles that cost more than the drawing, and far more while other
// processes keep the cores busy. The process keeps up to 64 MiB of freed heap instead.
// Blocks up to 32 MiB (glibc's largest threshold) come from the heap too, the drawable's
// and textures' storage among them, so that they reuse memory already touched.
void keepFreedHeapForFrames() {
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
    });
}

// On some machines (virtual machines whose host backs the memory lazily) the first touch
// of a fresh page costs 20 to 150 microseconds: the kernel's fault and then the host's.
// Giving the drawable and the first textures their zeroed storage and compiling the first
// shaders touch thousands of fresh heap pages, on the thread that draws. While the driver
// loads (hundreds of milliseconds on that thread), a thread of its own takes those faults
// for a block of the heap, which is held meanwhile so that no one else uses it; the block
// is then freed for the drawable, textures and shaders to come, which take it from its
// start. The end stops the touching where it is, so that the drawing thread never waits
// for it. Where a fault costs a microsecond or two, the drawing thread's own faults cost
// less than the warming would: its filling holds the process's memory map, which the
// driver's loading must take to map each of its files, and so makes that loading wait.
// The thread times its first faults and warms only where they are dear. Once per
// process: later views find the heap warm.
class WarmHeap {
public:
    static constexpr size_t kBytes = 30u << 20;
    static constexpr size_t kProbePages = 32;
    // A fault dearer than this is worth taking off the drawing thread.
    static constexpr std::chrono::microseconds kDearFault{5};

    WarmHeap() : m_pBlock(static_cast<char*>(std::malloc(kBytes))) {
        if (m_pBlock == nullptr) return;
        m_kToucher = std::jthread([block = m_pBlock](std::stop_token stop) {
            const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
            const size_t skip = (page - reinterpret_cast<uintptr_t>(block) % page) % page;
            volatile char* bytes = block;
            // The first pages are touched one by one, timed.
            const auto t0 = std::chrono::steady_clock::now();
            for (size_t i = 0; i < kProbePages; ++i) bytes[skip + i * page] = 0;
            const auto spent = std::chrono::steady_clock::now() - t0;
            if (spent < kProbePages * kDearFault) return;
            // Then in steps of 1 MiB: the kernel fills a step's pages at once (far
            // cheaper than a fault each), and a write to each then makes them the
            // process's own for the host as well.
            const size_t step = size_t(1) << 20;
            for (size_t at = skip + kProbePages * page; at + step <= kBytes && !stop.stop_requested(); at += step) {
                madvise(block + at, step, MADV_POPULATE_WRITE);
                for (size_t i = at; i < at + step; i += page) bytes[i] = 0;
            }
        });
    }
    ~WarmHeap() {
        if (m_kToucher.joinable()) {
            m_kToucher.request_stop();
            m_kToucher.join();
        }
        std::free(m_pBlock);
    }
    WarmHeap(const WarmHeap&) = delete;
    WarmHeap& operator=(const WarmHeap&) = delete;

private:
    char* m_pBlock;
    std::jthread m_kToucher;
};

bool hasExtension(const char* list, const char* name) {
    if (list == nullptr) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    }
    return false;
}

// The views of a process share one EGL display (EGL hands out the same one for the same
// platform): it is initialised for the first view. In a build with a sanitizer it is
// terminated when the last view goes: that ends the threads Mesa runs for the display
// (the software rasteriser's, the shader cache's), so that none outlives the views, since
// LeakSanitizer's scan at the end of the process stops every thread left, and its tracer
// has crashed on one of Mesa's ("Tracer caught signal 11"). Elsewhere the display stays to
// the end of the process, which takes those threads with it at once: terminating joins
// them, the shader cache's among them, which runs at the lowest priority and waits long
// for a core on a busy machine.
constexpr bool kTerminateDisplayWithLastView = kSanitizedBuild;
std::mutex g_displayMutex;
int g_displayViews = 0;
// Set once the program is ending (leaveContextsToProcessEnd).
std::atomic<bool> g_leaveContextsToProcessEnd{false};

// Mesa's driver (a *_dri.so that EGL loads with the display) stays loaded after the
// display is terminated: loading it again for every new display costs, and the memory
// the driver keeps to the end is then reported with its frames named.
void keepDriverLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (name.size() > 7 && name.compare(name.size() - 7, 7, "_dri.so") == 0) {
                dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

// Mesa's surfaceless platform needs no display server; the default display is the
// fallback for drivers without it. Called with g_displayMutex held.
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

// The name of EGL's last error on this thread, such as "EGL_BAD_MATCH".
std::string eglErrorName() {
    const EGLint code = eglGetError();
    switch (code) {
        case EGL_SUCCESS: return "EGL_SUCCESS";
        case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
        case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
        case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
        case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
        case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
        case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
        case EGL_BAD_CURRENT_SURFACE: return "EGL_BAD_CURRENT_SURFACE";
        case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
        case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
        case EGL_BAD_NATIVE_PIXMAP: return "EGL_BAD_NATIVE_PIXMAP";
        case EGL_BAD_NATIVE_WINDOW: return "EGL_BAD_NATIVE_WINDOW";
        case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
        case EGL_BAD_SURFACE: return "EGL_BAD_SURFACE";
        case EGL_CONTEXT_LOST: return "EGL_CONTEXT_LOST";
        default: {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%04x", static_cast<unsigned>(code));
            return std::string("EGL error ") + hex;
        }
    }
}

// A context of the version, or EGL_NO_CONTEXT with the reason in why. surfaceType is
// what the configuration must draw to besides the view's framebuffer: nothing, a
// pbuffer or a window.
EGLContext createContext(EGLDisplay d, int version, EGLint surfaceType, EGLConfig* config, std::string& why) {
    const EGLint renderable = version >= 3 ? EGL_OPENGL_ES3_BIT_KHR : EGL_OPENGL_ES2_BIT;
    const EGLint attrs[] = {EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                            EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8,
                            EGL_RENDERABLE_TYPE, renderable,
                            EGL_SURFACE_TYPE, surfaceType, EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(d, attrs, config, 1, &count)) {
        why = "eglChooseConfig failed with " + eglErrorName();
        return EGL_NO_CONTEXT;
    }
    if (count < 1) {
        why = "no EGL config with RGBA8, depth 24 and stencil 8";
        return EGL_NO_CONTEXT;
    }
    const EGLint ctxAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, version, EGL_NONE};
    EGLContext context = eglCreateContext(d, *config, EGL_NO_CONTEXT, ctxAttrs);
    if (context == EGL_NO_CONTEXT) why = "eglCreateContext failed with " + eglErrorName();
    return context;
}

}  // namespace

std::unique_ptr<GlView> GlView::create(const Options& options, std::string* error) {
    std::unique_ptr<GlView> view(new GlView());
    if (!view->init(options, error)) return nullptr;
    return view;
}

bool GlView::init(const Options& options, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (options.width <= 0 || options.height <= 0) return fail("the drawable size must be positive");
    keepFreedHeapForFrames();
    std::optional<WarmHeap> warmHeap;
    {
        static std::once_flag once;
        std::call_once(once, [&warmHeap] { warmHeap.emplace(); });
    }
    m_pEgl = std::make_unique<Egl>();
    Egl& egl = *m_pEgl;
    std::string why;
    // Windowed, the window comes first: without an X display there is nothing to show.
    if (options.window) {
        m_pWindow = XWindow::connect(why);
        if (!m_pWindow) return fail(why);
    }
    {
        std::lock_guard<std::mutex> lock(g_displayMutex);
        egl.display = openDisplay();
        if (egl.display != EGL_NO_DISPLAY && g_displayViews++ == 0) keepDriverLoaded();
    }
    if (egl.display == EGL_NO_DISPLAY) return fail("no EGL display (" + eglErrorName() + ")");
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail("EGL cannot bind OpenGL ES (" + eglErrorName() + ")");
    const bool surfaceless = hasExtension(eglQueryString(egl.display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    const EGLint surfaceType = surfaceless ? 0 : EGL_PBUFFER_BIT;

    // The reason names every version tried: "OpenGL ES 3: why; OpenGL ES 2: why".
    EGLConfig config = nullptr;
    for (int version : options.glesVersion == 2 ? std::vector<int>{2} : std::vector<int>{3, 2}) {
        std::string versionWhy;
        egl.context = createContext(egl.display, version, surfaceType, &config, versionWhy);
        if (egl.context != EGL_NO_CONTEXT) {
            m_nApiVersion = version;
            break;
        }
        why += (why.empty() ? "" : "; ") + std::string("OpenGL ES ") + std::to_string(version) + ": " + versionWhy;
    }
    if (egl.context == EGL_NO_CONTEXT) return fail("no context: " + why);
    if (!surfaceless) {
        const EGLint pbAttrs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        egl.surface = eglCreatePbufferSurface(egl.display, config, pbAttrs);
        if (egl.surface == EGL_NO_SURFACE) return fail("no EGL pbuffer (" + eglErrorName() + ")");
    }
    if (!eglMakeCurrent(egl.display, egl.surface, egl.surface, egl.context)) {
        return fail("cannot make the context current (" + eglErrorName() + ")");
    }
    // A drawable beyond the largest renderbuffer would only show as an incomplete
    // framebuffer: say what the limit is.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (options.width > maxSize || options.height > maxSize) {
        return fail("the drawable " + std::to_string(options.width) + "x" + std::to_string(options.height) +
                    " pixels is larger than OpenGL ES allows here (" + std::to_string(maxSize) + " a side)");
    }

    // The drawable's storage is the first to come from the warm block.
    warmHeap.reset();
    m_nWidth = options.width;
    m_nHeight = options.height;
    setFrame({0, 0, static_cast<double>(options.width), static_cast<double>(options.height)});
    glGenFramebuffers(1, &m_nFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_nFramebuffer);
    // The colour buffer is a BGRA texture where the driver renders into one: Mesa's
    // software rasteriser keeps its own pixels in that order and draws plain textured
    // quads into it on a far faster path than into RGBA. Pixels are read back as RGBA
    // from either.
    const char* glExts = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (hasExtension(glExts, "GL_EXT_texture_format_BGRA8888")) {
        glGenTextures(1, &m_nColorTexture);
        glBindTexture(GL_TEXTURE_2D, m_nColorTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, m_nWidth, m_nHeight, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_nColorTexture, 0);
        if (glGetError() != GL_NO_ERROR ||
            glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
            glDeleteTextures(1, &m_nColorTexture);
            m_nColorTexture = 0;
        }
    }
    if (m_nColorTexture == 0) {
        glGenRenderbuffers(1, &m_nColorBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_nColorBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, m_nWidth, m_nHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_nColorBuffer);
    }
    glGenRenderbuffers(1, &m_nDepthStencilBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_nDepthStencilBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, m_nWidth, m_nHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_nDepthStencilBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_nDepthStencilBuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return fail("the drawable framebuffer is incomplete");
    glViewport(0, 0, m_nWidth, m_nHeight);
    if (m_pWindow && !m_pWindow->create(options.width, options.height, options.title, why)) return fail(why);
    return true;
}

GlView::~GlView() {
    if (!m_pEgl || g_leaveContextsToProcessEnd.load()) return;
    Egl& egl = *m_pEgl;
    if (egl.context != EGL_NO_CONTEXT &&
        eglMakeCurrent(egl.display, egl.surface, egl.surface, egl.context)) {
        if (m_nFramebuffer) glDeleteFramebuffers(1, &m_nFramebuffer);
        if (m_nColorBuffer) glDeleteRenderbuffers(1, &m_nColorBuffer);
        if (m_nColorTexture) glDeleteTextures(1, &m_nColorTexture);
        if (m_nDepthStencilBuffer) glDeleteRenderbuffers(1, &m_nDepthStencilBuffer);
    }
    if (egl.display != EGL_NO_DISPLAY) {
        eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (egl.surface != EGL_NO_SURFACE) eglDestroySurface(egl.display, egl.surface);
        if (egl.context != EGL_NO_CONTEXT) eglDestroyContext(egl.display, egl.context);
        eglReleaseThread();
        std::lock_guard<std::mutex> lock(g_displayMutex);
        if (--g_displayViews == 0 && kTerminateDisplayWithLastView) eglTerminate(egl.display);
    }
}

bool GlView::endsDriverThreadsWithLastView() { return kTerminateDisplayWithLastView; }

void GlView::leaveContextsToProcessEnd() {
    if (!kSanitizedBuild) g_leaveContextsToProcessEnd.store(true);
}

int GlView::currentApiVersion() {
    const EGLContext context = eglGetCurrentContext();
    if (context == EGL_NO_CONTEXT) return 0;
    EGLint version = 0;
    if (!eglQueryContext(eglGetCurrentDisplay(), context, EGL_CONTEXT_CLIENT_VERSION, &version)) return 0;
    return version;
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
    // The window shows the frame just drawn: the very pixels a snapshot reads.
    if (m_pWindow) m_pWindow->present(screenRGBA(), m_nWidth, m_nHeight);
}

bool GlView::isWindowed() const { return m_pWindow != nullptr; }

void GlView::pollWindowEvents(const std::function<void(const WindowEvent&)>& handler) {
    if (m_pWindow) m_pWindow->poll(handler);
}

void GlView::setWindowKeyHandler(std::function<void(const KeyEvent&)> handler) {
    if (m_pWindow) m_pWindow->setKeyHandler(std::move(handler));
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

std::vector<uint8_t> GlView::screenRGBA() {
    std::vector<uint8_t> pixels = snapshotRGBA();
    // In a window, the screen is every shown window back to front; a view in none (a
    // test's) shows its own tree.
    const std::vector<std::shared_ptr<Window>> windows = Window::windows();
    std::vector<const View*> roots;
    if (Window::windowOf(*this) != nullptr) {
        for (const auto& window : windows) roots.push_back(window.get());
    } else {
        const View* root = this;
        while (root->superview() != nullptr) root = root->superview();
        roots.push_back(root);
    }
    if (!m_pPainter) m_pPainter = std::make_unique<ViewPainter>();
    const double scale = frame().width > 0 ? m_nWidth / frame().width : 1.0;
    m_pPainter->paint(roots, this, pixels.data(), m_nWidth, m_nHeight, scale);
    return pixels;
}

}  // namespace oskit
