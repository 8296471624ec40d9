/*
 * Turns one piece of text into atlas pixels. The constructor only stores its arguments and
 * installs gpuRestoreRes, so the work happens when that function runs. It draws the text into one
 * static buffer twice, so the size from the first drawing must be copied out before the second
 * overwrites it. The ink is then measured, and the atlas manager gets the pixels while the buffer
 * still holds the second drawing.
 */
#include "render/text/JCWordRes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "render/codecs/BitmapData.h"
#include "render/images/JCAtlas.h"
#include "render/images/JCAtlasManager.h"
#include "render/text/JCFreeTypeFontRender.h"

namespace omsa {

namespace {

// The shared glyph bitmap at its full capacity.
void describeWordBuff(BitmapData& bitmap) {
    bitmap.m_nWidth = JCFreeTypeFontRender::kWordBuffSize;
    bitmap.m_nHeight = JCFreeTypeFontRender::kWordBuffSize;
    bitmap.m_pImageData = reinterpret_cast<char*>(JCFreeTypeFontRender::m_pWordBuff);
    bitmap.m_bPremultiplyAlpha = false;
}

// The texels of the drawing that are not all zero: the smallest rectangle holding them
// (exact) and that rectangle grown by one texel on each side and clamped to the drawing
// (grown); both empty (0 x 0) when there are none.
void inkBox(const BitmapData& bitmap, Rectangle& exact, Rectangle& grown) {
    const int width = bitmap.m_nWidth, height = bitmap.m_nHeight;
    const auto* texels = reinterpret_cast<const uint32_t*>(bitmap.m_pImageData);
    // The box starts inside out, so the first inked row replaces every side, and right still at -1
    // after the loop means no ink at all.
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = texels + static_cast<size_t>(y) * width;
        int first = 0;
        while (first < width && row[first] == 0) ++first;
        if (first == width) continue;
        // Needs no lower bound: row[first] is not zero, so the walk stops there at the latest.
        int last = width - 1;
        while (row[last] == 0) --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (right < 0) {
        exact = grown = Rectangle(0.f, 0.f, 0.f, 0.f);
        return;
    }
    exact = Rectangle(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right - left + 1),
                      static_cast<float>(bottom - top + 1));
    // In a drawing 20 wide and 12 high with ink in columns 0 to 5 and rows 3 to 9, exact is 6 x 7
    // at (0, 3). The left side cannot grow, so grown is 7 x 9 at (0, 2).
    left = std::max(0, left - 1);
    top = std::max(0, top - 1);
    right = std::min(width - 1, right + 1);
    bottom = std::min(height - 1, bottom + 1);
    grown = Rectangle(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right - left + 1),
                      static_cast<float>(bottom - top + 1));
}

}  // namespace

JCWordRes::JCWordRes(JCAtlasManager* atlases, JCFreeTypeFontRender* render, JCFontInfo* font, int colour,
                     const std::string& text, float scaleX, float scaleY)
    : m_pAtlasManager(atlases),
      m_pFreeTypeRender(render),
      m_pFontInfo(font),
      m_nColor(colour),
      m_sText(text),
      m_fScaleX(scaleX),
      m_fScaleY(scaleY) {
    // The lambda holds this object's address, so it is valid only while the object stays where it
    // was built.
    m_fnRestore = [this](JCDisplayRes* res) { return gpuRestoreRes(res); };
}

JCWordRes::~JCWordRes() {
    if (m_pAtlas != nullptr) m_pAtlas->removeInAtlasRes(this);
}

bool JCWordRes::gpuRestoreRes(JCDisplayRes*) {
    // Both are forgotten before anything can fail, so a failed drawing never leaves measurements
    // of the previous one marked as valid.
    m_bInkKnown = false;
    m_kWholePixelCut.m_bKnown = false;
    if (m_pFreeTypeRender == nullptr || m_pAtlasManager == nullptr || m_pFontInfo == nullptr) return false;
    BitmapData bitmap;
    describeWordBuff(bitmap);
    if (!m_pFreeTypeRender->getTextBitmapData(m_sText.c_str(), &bitmap, m_nColor, m_pFontInfo, 1.0f, 1.0f)) {
        return false;
    }
    m_kLogicRect.width = static_cast<float>(bitmap.m_nWidth);
    m_kLogicRect.height = static_cast<float>(bitmap.m_nHeight);

    // The first drawing shrank the bitmap's size to its own, so the full capacity is set again;
    // otherwise a larger scale would find too little room.
    describeWordBuff(bitmap);
    if (!m_pFreeTypeRender->getTextBitmapData(m_sText.c_str(), &bitmap, m_nColor, m_pFontInfo, m_fScaleX,
                                              m_fScaleY)) {
        return false;
    }
    m_kRect.width = static_cast<float>(bitmap.m_nWidth);
    m_kRect.height = static_cast<float>(bitmap.m_nHeight);
    // A drawing without texels shows whatever its quad happens to sample: its ink is not
    // known.
    if (bitmap.m_nWidth > 0 && bitmap.m_nHeight > 0) {
        inkBox(bitmap, m_kExactInkRect, m_kInkRect);
        m_bInkKnown = true;
    }
    return m_pAtlasManager->pushData(this, &bitmap) == 1;
}

}  // namespace omsa
