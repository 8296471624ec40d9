#pragma once

namespace omsa {

// What the platform host calls on the renderer, on its GL (main) thread: onGLReady once
// the GL view is ready, renderFrame from every draw of the view.
class JCIGLRender {
public:
    virtual void onGLReady() = 0;
    // Draws one frame; false when nothing was drawn, so the host keeps what is shown.
    virtual bool renderFrame(long, bool) = 0;
    virtual void invalidGLRes() = 0;

protected:
    // Never deleted through the interface.
    ~JCIGLRender() = default;
};

}  // namespace omsa
