#pragma once
// Stands in for GLKView with its EAGLContext. On Linux it is real OpenGL ES through EGL
// on Mesa, headless: a surfaceless context (a 1x1 pbuffer where the driver cannot go
// without a surface) that draws into the view's own framebuffer object of the requested
// pixel size, with an 8-bit colour buffer (a BGRA texture where the driver renders into
// one, else an RGBA renderbuffer) and a depth 24 / stencil 8 renderbuffer, as GLKView's
// drawable does. It asks for OpenGL ES 3 and falls back to ES 2, or asks for ES 2 only
// when forced. Headless nothing is shown on a screen: what was drawn is read back with
// snapshotRGBA(), RGBA whatever the colour buffer's order. Windowed (Options::window),
// everything is drawn the same way, and after every frame the pixels a snapshot would
// read (the screen, views drawn over the game) are put into an X11 window of the drawable's size (one read-back a frame); the
// window reports the left mouse button and its close (pollWindowEvents). The context
// belongs to the thread that created the view.
// As a view it is the root of the overlays the platform layer puts over the game; its
// frame is in points and starts as the drawable's size (scale 1). The overlays are drawn
// only where the screen is read (screenRGBA): headless play without a snapshot pays
// nothing for them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oskit/View.h"
#include "oskit/ViewPainter.h"
#include "oskit/XWindow.h"

namespace oskit {

class GlView : public View {
public:
    const char* className() const override { return "GlView"; }
    struct Options {
        int width = 1024;      // drawable size in pixels
        int height = 768;
        int glesVersion = 3;   // 3: ES 3, else ES 2; 2: ES 2 only
        bool window = false;   // shown in an X11 window on $DISPLAY
        std::string title = "tarkoBT";
    };

    // Creates the context, makes it current on the calling thread and builds the
    // drawable. Null, with the reason in *error, when no context can be had.
    static std::unique_ptr<GlView> create(const Options& options, std::string* error = nullptr);
    ~GlView() override;
    GlView(const GlView&) = delete;
    GlView& operator=(const GlView&) = delete;

    // The OpenGL ES version the view's context was created for (3 or 2).
    int apiVersion() const { return m_nApiVersion; }
    // The same for the context current on the calling thread, whoever made it (as
    // EAGLContext's API); 0 when none is current. Mesa grants ES 3.2 even to a context
    // asked for ES 2, so this, not the GL version string, tells an ES 2 context.
    static int currentApiVersion();
    int drawableWidth() const { return m_nWidth; }
    int drawableHeight() const { return m_nHeight; }
    static constexpr int drawableDepthBits() { return 24; }
    static constexpr int drawableStencilBits() { return 8; }
    // Whether the driver's threads end when the last view goes (builds with a sanitizer,
    // whose leak check at the end stops every thread left), or stay to the end of the
    // process, which ends them at once.
    static bool endsDriverThreadsWithLastView();
    // Called by a program that is about to end: from now on a view that goes leaves its
    // GL context and objects to the end of the process, which frees them at once, instead
    // of having the driver free them piece by piece. Builds with a sanitizer keep the
    // ordinary end, which their leak check needs.
    static void leaveContextsToProcessEnd();

    void makeCurrent();
    // Binds the view's framebuffer and sets the viewport to the whole drawable.
    void bindDrawable();
    // The draw callback (GLKView's delegate drawInRect:); display() calls it.
    void setDrawHandler(std::function<void()> draw) { m_fnDraw = std::move(draw); }
    // Makes the context current, binds the drawable, calls the draw callback and
    // finishes the frame.
    void display();

    // The drawable's pixels, RGBA8, rows from the top row down (GL reads bottom-up).
    std::vector<uint8_t> snapshotRGBA();
    // What the screen shows: the drawable's pixels with the visible views in front of the
    // GL view drawn over them (ViewPainter.h): its subviews, what lies over it in its
    // window and the shown windows in front of that one (in no window: what lies over it
    // in its tree), at the view's scale: its drawable's width over its frame's, in
    // points. This is what a snapshot saves and what the window shows every frame.
    std::vector<uint8_t> screenRGBA();
    // What the last screen read could not draw (ViewPainter.h); empty before the first.
    PaintReport lastPaintReport() const { return m_pPainter ? m_pPainter->lastReport() : PaintReport{}; }

    // Whether the view is shown in a window.
    bool isWindowed() const;
    // Windowed: hands every waiting window event to the handler (coordinates in drawable
    // pixels), without blocking; nothing headless.
    void pollWindowEvents(const std::function<void(const WindowEvent&)>& handler);
    // Windowed: where pollWindowEvents hands the keys typed into the window.
    void setWindowKeyHandler(std::function<void(const KeyEvent&)> handler);

    // GLKViewController's preferredFramesPerSecond; the display link caps it at the
    // display's rate.
    void setPreferredFramesPerSecond(int fps) { m_nPreferredFps = fps; }
    int preferredFramesPerSecond() const { return m_nPreferredFps; }

private:
    struct Egl;
    GlView() = default;
    bool init(const Options& options, std::string* error);

    std::unique_ptr<XWindow> m_pWindow;  // windowed only
    std::unique_ptr<Egl> m_pEgl;
    int m_nApiVersion = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    unsigned m_nFramebuffer = 0;
    unsigned m_nColorBuffer = 0;   // the RGBA colour renderbuffer, where there is no colour texture
    unsigned m_nColorTexture = 0;  // the BGRA colour texture
    unsigned m_nDepthStencilBuffer = 0;
    int m_nPreferredFps = 30;
    std::function<void()> m_fnDraw;
    std::unique_ptr<ViewPainter> m_pPainter;  // made at the first screen read
};

}  // namespace oskit
