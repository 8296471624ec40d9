#pragma once
// One rasterised piece of text (normally one character) in one font, colour and scale,
// living in an atlas cell. Nothing is drawn when it is made: its first enable() draws it
// and places it in an atlas page, and so does every enable() after its page was cleared
// or collected.
//
// It is drawn twice: at scale 1, whose size (m_kLogicRect) is what layout uses, and at
// its own scale, whose pixels the atlas holds (m_kRect), so that text drawn under a
// scale stays sharp. Render thread only.
#include <string>

#include "render/images/JCInAtlasRes.h"
#include "render/geometry/Rectangle.h"

namespace omsa {

class JCAtlasManager;
class JCFontInfo;
class JCFreeTypeFontRender;

class JCWordRes final : public JCInAtlasRes {
public:
    // Borrows the atlas manager, the font renderer and the font, which must outlive it.
    // colour is 0x..RRGGBB.
    JCWordRes(JCAtlasManager* atlases, JCFreeTypeFontRender* render, JCFontInfo* font, int colour,
              const std::string& text, float scaleX, float scaleY);
    // Leaves its page's list when it has a page.
    ~JCWordRes() override;

    // The restore function: draws the text into the shared glyph bitmap at scale 1 and
    // at the word's scale and places the second drawing in an atlas page. False when a
    // drawing does not fit the glyph bitmap or no page can take it; the next enable()
    // tries again.
    bool gpuRestoreRes(JCDisplayRes* res);

    JCAtlasManager* m_pAtlasManager;
    JCFreeTypeFontRender* m_pFreeTypeRender;
    JCFontInfo* m_pFontInfo;
    int m_nColor;
    std::string m_sText;
    // The size drawn at scale 1 (x and y stay 0).
    Rectangle m_kLogicRect;
    // Where the atlas drawing (m_kRect) has ink, in its texels from its top-left corner:
    // the smallest rectangle holding every texel that is not all zero, grown by one texel
    // on each side (bilinear filtering reads the neighbour texel) and kept within the
    // drawing. Every texel outside it is zero, and so is every texel a sample outside it
    // reads. A drawing without ink has an empty rectangle. Valid while m_bInkKnown, which
    // the restore sets once it has looked at the drawing.
    Rectangle m_kInkRect;
    // The same before it is grown: the smallest rectangle holding every texel that is not
    // all zero. A quad that shows the drawing one pixel a texel at whole pixels samples
    // each texel at its centre and needs no margin. Valid with m_kInkRect.
    Rectangle m_kExactInkRect;
    bool m_bInkKnown = false;
    // A glyph quad cut to the exact ink, for a canvas drawing this word at whole pixels one
    // texel a pixel: the cut's sides from the quad's top-left corner and its texture
    // coordinates. The canvas works it out at the first such draw and keeps it while the
    // cell and the texture size it was worked out for stay; a restore forgets it.
    struct WholePixelCut {
        bool m_bKnown = false;
        bool m_bUsable = false;  // false: that draw takes the general cut
        Rectangle m_kCell;
        float m_fTextureWidth = 0.f;
        float m_fTextureHeight = 0.f;
        float m_fLeft = 0.f, m_fTop = 0.f, m_fRight = 0.f, m_fBottom = 0.f;
        float m_fUL = 0.f, m_fVT = 0.f, m_fUR = 0.f, m_fVB = 0.f;
    };
    WholePixelCut m_kWholePixelCut;
    float m_fScaleX;
    float m_fScaleY;
};

}  // namespace omsa
