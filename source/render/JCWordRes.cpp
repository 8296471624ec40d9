/*
 * Keeps a text with its font, colour and scale and turns it into atlas pixels when the restore
 * callback runs. The text is drawn twice into one shared glyph buffer: at scale 1 for the logical
 * size, then at the real scale for the pixels. Only the second drawing reaches the atlas manager.
 */
#include "render/JCWordRes.h"

#include "render/BitmapData.h"
#include "render/JCAtlas.h"
#include "render/JCAtlasManager.h"
#include "render/JCFreeTypeFontRender.h"

namespace omsa {

namespace {

// The shared glyph bitmap at its full capacity.
void describeWordBuff(BitmapData& bitmap) {
    bitmap.m_nWidth = JCFreeTypeFontRender::kWordBuffSize;
    bitmap.m_nHeight = JCFreeTypeFontRender::kWordBuffSize;
    bitmap.m_pImageData = reinterpret_cast<char*>(JCFreeTypeFontRender::m_pWordBuff);
    bitmap.m_bPremultiplyAlpha = false;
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
    // The callback holds this object's address and ignores its argument, so it must not be called
    // after the object is gone.
    m_fnRestore = [this](JCDisplayRes* res) { return gpuRestoreRes(res); };
}

JCWordRes::~JCWordRes() {
    if (m_pAtlas != nullptr) m_pAtlas->removeInAtlasRes(this);
}

bool JCWordRes::gpuRestoreRes(JCDisplayRes*) {
    if (m_pFreeTypeRender == nullptr || m_pAtlasManager == nullptr || m_pFontInfo == nullptr) return false;
    BitmapData bitmap;
    describeWordBuff(bitmap);
    if (!m_pFreeTypeRender->getTextBitmapData(m_sText.c_str(), &bitmap, m_nColor, m_pFontInfo, 1.0f, 1.0f)) {
        return false;
    }
    m_kLogicRect.width = static_cast<float>(bitmap.m_nWidth);
    m_kLogicRect.height = static_cast<float>(bitmap.m_nHeight);

    // The first pass replaced the bitmap's size with the text's, so the full capacity is set again
    // before the second.
    describeWordBuff(bitmap);
    if (!m_pFreeTypeRender->getTextBitmapData(m_sText.c_str(), &bitmap, m_nColor, m_pFontInfo, m_fScaleX,
                                              m_fScaleY)) {
        return false;
    }
    m_kRect.width = static_cast<float>(bitmap.m_nWidth);
    m_kRect.height = static_cast<float>(bitmap.m_nHeight);
    // Must follow the scaled pass directly, while the shared buffer still holds this text; only an
    // answer of 1 counts as success.
    return m_pAtlasManager->pushData(this, &bitmap) == 1;
}

}  // namespace omsa
