/*
 * Turns a text, its font and a colour into the list of glyph resources that draw it, kept until
 * something they depend on changes. The setters only store values and raise m_bDirty; getWordRes
 * reads the scale from the context's matrix and calls update when the flag is up or the scaled
 * font size has moved. update refills m_vWords and m_nWidth together, so both match the text only
 * after getWordRes has run.
 */
#include "render/graphics/JCGraphicsWordInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/util/JCCommonMethod.h"
#include "common/util/JCFloatToInt.h"
#include "render/canvas/JCHtml5Context.h"
#include "render/text/JCFontInfo.h"
#include "render/text/JCFontManager.h"
#include "render/text/JCTextManager.h"
#include "render/text/JCWordRes.h"

namespace omsa {

JCGraphicsWordInfo::JCGraphicsWordInfo(JCFontManager* fonts, JCTextManager*, const std::string& text,
                                       const std::string& font, int colour) {
    setTextInfo(fonts, text, font, colour);
}

void JCGraphicsWordInfo::setTextInfo(JCFontManager* fonts, const std::string& text, const std::string& font,
                                     int colour) {
    // Without a font manager the font stays null: fontSize then answers 12 and update lists
    // nothing but spaces.
    m_pFontInfo = fonts != nullptr ? fonts->getFontInfoFromText(font) : nullptr;
    m_nColor = colour;
    m_sText = text;
    m_bDirty = true;
}

void JCGraphicsWordInfo::modifyTextInfo(int colour) {
    // The old glyphs were fetched for the previous colour, so they are dropped at once; m_nWidth
    // keeps its old value until update runs.
    m_vWords.clear();
    m_nColor = colour;
    m_bDirty = true;
}

void JCGraphicsWordInfo::modifyTextInfo(const std::string& text) {
    m_vWords.clear();
    m_sText = text;
    m_bDirty = true;
}

int JCGraphicsWordInfo::fontSize() const { return m_pFontInfo != nullptr ? m_pFontInfo->m_nFontSize : 12; }

std::vector<JCWordRes*>& JCGraphicsWordInfo::getWordRes(JCHtml5Context* context, JCFontManager*,
                                                        JCTextManager* texts) {
    const Matrix32& m = context->state()->m_kMatrix;
    const float sx = m.getScaleX(), sy = m.getScaleY();
    const float size = static_cast<float>(fontSize());
    // The scaled size only tells a change of scale: a NaN or huge scale from the script
    // maps to the ends of its range instead of an undefined cast.
    auto scaled = [](float v) { return static_cast<int16_t>(std::clamp(floatToInt(v), INT16_MIN, INT16_MAX)); };
    // At size 12 a scale going from 1 to 2 moves the pair from 12, 12 to 24, 24 and forces a
    // rebuild; a change too small to alter either integer keeps the present glyphs.
    const int16_t w = scaled(sx * size), h = scaled(sy * size);
    if (w != m_nScaledSizeX || h != m_nScaledSizeY || m_bDirty) {
        m_nScaledSizeX = w;
        m_nScaledSizeY = h;
        update(texts, sx, sy);
        m_bDirty = false;
    }
    return m_vWords;
}

void JCGraphicsWordInfo::update(JCTextManager* texts, float sx, float sy) {
    m_vWords.clear();
    m_nWidth = 0;
    if (m_sText.empty()) return;
    const std::vector<std::string> characters = paserUTF8(m_sText, static_cast<long>(m_sText.size()));
    const int size = fontSize();
    for (const std::string& ch : characters) {
        // A space is a quarter of size + 1 wide, rounded down: size 12 gives floor(3.25) = 3.
        if (ch == " ") {
            // A null entry is a space to the glyph drawing: it moves the pen on and draws
            // nothing, so words stay apart.
            m_nWidth = floatToInt(static_cast<double>(m_nWidth) + std::floor(static_cast<float>(size + 1) * 0.25f));
            m_vWords.push_back(nullptr);
            continue;
        }
        if (texts == nullptr || m_pFontInfo == nullptr) continue;
        JCWordRes* glyph = texts->getWordRes(m_pFontInfo, m_nColor, ch.c_str(), sx, sy);
        if (glyph == nullptr || glyph->enable() == 0) continue;
        m_nWidth = floatToInt(static_cast<float>(m_nWidth) + glyph->m_kLogicRect.width);
        m_vWords.push_back(glyph);
    }
}

}  // namespace omsa
