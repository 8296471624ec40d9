#pragma once
// What the drawing parts of a canvas ask of the canvas they draw for. The GL commands
// they queue in the canvas's mesh run when the mesh renders, and only then is the canvas
// known whose pixels the draws land in: a memory canvas's pixels land in whichever canvas
// draws it. The canvas context implements it.
namespace omsa {

struct JCFilterMatrix;
class Rectangle;

class JCDrawSurface {
public:
    virtual ~JCDrawSurface() = default;

    // The colour matrix and offset the groups drawn after this point are drawn with.
    virtual void setColorMatrix(const JCFilterMatrix& filter) = 0;
    // A scissor rectangle of the canvas (whole pixels), moved to where its draws land (a
    // memory canvas's into the pixels of the canvas drawing it, cut to its clip there),
    // and that in GL window coordinates of the framebuffer drawn into.
    virtual void placeScissor(Rectangle& r, Rectangle& window) = 0;
    // Puts back the depth and stencil buffers the framebuffer drawn into is without, for
    // a stencil clip.
    virtual void needDepthStencil() = 0;
};

}  // namespace omsa
