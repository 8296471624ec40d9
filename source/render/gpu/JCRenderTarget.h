#pragma once
// A texture that can be drawn into: it owns a GL framebuffer with the texture as its
// colour attachment, and a depth and stencil buffer only from the first turned clip
// that needs one (needStencil). Drawing is bracketed
// by beginSampler and endSampler, pixels come back with getPixels, and other canvases
// draw it like any texture. Its content is not kept when the GPU copy is dropped
// (eviction, loss of GL resources): it comes back cleared to transparent black.
//
// The drawable area is the width x height block of the texture storage that begins at
// GL row (texture height - height); with power-of-two storage a 300 x 100 target in
// 512 x 128 draws into the viewport (0, 28, 300, 100).
// Render thread only.
#include <cstdint>

#include "common/util/JCLogRateLimit.h"
#include "render/gpu/JCTexture.h"

namespace omsa {

class JCRenderTarget : public JCTexture {
public:
    // Storage of the given GL format and pixel type (GL_RGBA, GL_UNSIGNED_BYTE for the
    // canvas), made on the first use.
    JCRenderTarget(JCResManager* manager, int width, int height, int format, int type);
    ~JCRenderTarget() override;

    // Builds the texture and framebuffer and clears them; false (with an error, at most
    // once a second) when the framebuffer is not complete.
    int restoreRes() override;
    // Drops the texture and the framebuffer.
    void freeRes(bool) override;
    // Pixels are never merged into a render target.
    bool mergeBitmapDataToTexture(BitmapData*, BOARDER_TYPE, int, int) override { return false; }

    // Makes the target current for drawing, cleared, with its viewport; returns true.
    bool beginSampler();
    // Gives back the framebuffer and viewport that beginSampler found.
    void endSampler();
    // Reads the w x h block at (x, y) of the drawable area as RGBA bytes, bottom row
    // first as GL returns them. A target without storage has nothing drawn in it and
    // reads as transparent black. Leaves the pack alignment 1 and the unpack alignment 4.
    void getPixels(unsigned char* out, int x, int y, int w, int h);

    uint32_t getFramebuffer() const { return m_nFramebuffer; }

    // Gives the framebuffer a stencil buffer (with depth where GL offers the pair) the
    // size of the texture storage, when it has none of that size yet; the bindings stay
    // as they were. False, with an error at most once a second, when the target has no
    // storage yet or GL accepts no stencil buffer for it.
    bool needStencil();
    bool hasStencil() const { return m_nStencil != 0; }

private:
    // Takes the stencil buffer off the framebuffer and deletes it.
    void dropStencil();

    uint32_t m_nFramebuffer = 0;
    uint32_t m_nStencil = 0;
    int m_nStencilWidth = 0;
    int m_nStencilHeight = 0;
    JCLogRateLimit m_kStencilErrorLog;
    int32_t m_nPreviousFramebuffer = 0;
    int32_t m_nSavedViewport[4] = {0, 0, 0, 0};
    int32_t m_nInternalFormat;
    int32_t m_nPixelType;
    // A target that cannot be built fails again on every frame that draws it, and a game
    // may make a new one every frame (a canvas resized or made anew): one limit for all.
    static JCLogRateLimit s_kRestoreErrorLog;
};

}  // namespace omsa
