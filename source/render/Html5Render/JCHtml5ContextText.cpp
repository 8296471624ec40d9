// The text operations of JCHtml5Context: every character becomes a glyph resource of
// the text manager (rasterised once in its colour and scale into a glyph atlas) drawn as
// one pixel-snapped textured quad.
#include <cmath>
#include <string>

#include "common/util/JCCommonMethod.h"
#include "render/Html5Render/JCHtml5Context.h"
#include "render/JCFontInfo.h"
#include "render/JCFontManager.h"
#include "render/JCTextManager.h"
#include "render/JCTexture.h"
#include "render/JCWordRes.h"

namespace omsa {

namespace {

// The fraction of a glyph's height drawn above y, by baseline code.
float baselineFactor(TEXT_BASE_LINE_TYPE baseline) {
    // Codes not listed, 1 among them, give 0, so the glyph's top edge sits on y. Code 3 puts half
    // the height above y and half below.
    switch (static_cast<int>(baseline)) {
        case 0: return 0.85f;
        case 2: return 0.3f;
        case 3: return 0.5f;
        case 4: return 0.9f;
        case 5: return 1.0f;
        default: return 0.f;
    }
}

// What a space advances in a font of that size.
int spaceAdvance(int fontSize) { return static_cast<int>(std::floor(static_cast<float>(fontSize + 1) * 0.25f)); }

}  // namespace

void JCHtml5Context::fillText(const char* text, float x, float y) {
    if (text == nullptr) return;
    const ContextDataInfo* s = state();
    xDrawText(text, x, y, s->m_sFont, static_cast<int>(s->m_nFillColor),
              static_cast<TEXT_BASE_LINE_TYPE>(s->m_nTextBaseLineType),
              static_cast<TEXT_ALIGN_TYPE>(s->m_nTextAlignType));
}

void JCHtml5Context::fillText4(const char* text, float x, float y, int) { fillText(text, x, y); }

// Uses the same glyph quads as fillText and differs in the colour alone, so no outline is traced.
void JCHtml5Context::strokeText(const char* text, float x, float y) {
    if (text == nullptr) return;
    const ContextDataInfo* s = state();
    xDrawText(text, x, y, s->m_sFont, static_cast<int>(s->m_nStrokeColor),
              static_cast<TEXT_BASE_LINE_TYPE>(s->m_nTextBaseLineType),
              static_cast<TEXT_ALIGN_TYPE>(s->m_nTextAlignType));
}

void JCHtml5Context::strokeText4(const char* text, float x, float y, int) { strokeText(text, x, y); }

// Writes font, fill colour, alignment and a top baseline into the current state, then draws
// through the plain fillText, which reads them back. Nothing is restored afterwards, so later text
// uses these settings until they change.
void JCHtml5Context::fillText(const char* text, const char* font, float x, float y, int colour,
                              TEXT_ALIGN_TYPE align) {
    ContextDataInfo* s = state();
    s->setFont(font);
    setFillStyle(static_cast<uint32_t>(colour));
    s->m_nTextAlignType = static_cast<uint16_t>(align);
    s->m_nTextBaseLineType = TEXT_BASE_LINE_TOP;
    if (m_pFontManager != nullptr) m_pFontManager->getFontInfoFromText(s->m_sFont);
    fillText(text, x, y);
}

// Works in two passes: this one turns characters into glyphs and sums their widths, and
// xDrawWordRes then places the quads. The sum has to be complete before the first quad is placed,
// because right and centred text start at a point that depends on it.
void JCHtml5Context::xDrawText(const char* text, float x, float y, const char* font, int colour,
                               TEXT_BASE_LINE_TYPE baseline, TEXT_ALIGN_TYPE align) {
    if (m_pFontManager == nullptr || m_pTextManager == nullptr || text == nullptr || font == nullptr) return;
    JCFontInfo* fontInfo = m_pFontManager->getFontInfoFromText(font);
    if (text[0] == '\0') return;
    const std::string all(text);
    const std::vector<std::string> characters = paserUTF8(all, static_cast<long>(all.size()));
    const Matrix32& m = state()->m_kMatrix;
    const float sx = m.getScaleX(), sy = m.getScaleY();
    const int fontSize = fontInfo->m_nFontSize;
    int total = 0;
    for (const std::string& ch : characters) {
        if (ch == " ") {
            // A null entry stands for a space, which needs no glyph; xDrawWordRes gives it the
            // same advance. At font size 19 that is floor(20 * 0.25) = 5 pixels.
            m_vWordRes.push_back(nullptr);
            total += spaceAdvance(fontSize);
            continue;
        }
        JCWordRes* glyph = m_pTextManager->getWordRes(fontInfo, colour, ch.c_str(), sx, sy);
        if (glyph == nullptr || glyph->enable() == 0) continue;
        // The sum drops its fraction after each glyph: two widths of 7.6 give 7 and then 14, not
        // 15. xDrawWordRes cuts its advance the same way; keep both in step or aligned text
        // shifts.
        total = static_cast<int>(static_cast<float>(total) + glyph->m_kLogicRect.width);
        m_vWordRes.push_back(glyph);
    }
    xDrawWordRes(m_vWordRes, total, fontSize, static_cast<int>(x), static_cast<int>(y), baseline, align);
    // The vector is a member reused between calls; left filled, it would draw these glyphs again
    // with the next text.
    m_vWordRes.clear();
}

void JCHtml5Context::xDrawWordRes(std::vector<JCWordRes*>& glyphs, int totalWidth, int fontSize, int x, int y,
                                  TEXT_BASE_LINE_TYPE baseline, TEXT_ALIGN_TYPE align) {
    const float factor = baselineFactor(baseline);
    // With x = 100 and a total width of 41, right or end alignment starts at 59, centred text at
    // 80 because 41 / 2 is cut to 20, and other alignments at 100.
    int pen = x;
    if (align == TEXT_ALIGN_END || align == TEXT_ALIGN_RIGHT) {
        pen = x - totalWidth;
    } else if (align == TEXT_ALIGN_CENTER) {
        pen = x - totalWidth / 2;
    }
    int advance = 0;
    for (JCWordRes* glyph : glyphs) {
        if (glyph == nullptr) {
            advance += spaceAdvance(fontSize);
            continue;
        }
        if (glyph->enable() == 0) continue;
        const float w = glyph->m_kLogicRect.width, h = glyph->m_kLogicRect.height;
        JCTexture* texture = glyph->getTexture();
        if (texture != nullptr) {
            // The top edge is cut to a whole pixel: y = 100, a height of 21 and a factor of 0.5
            // give 89.5 and so 89.
            const int gy = static_cast<int>(static_cast<float>(y) - factor * h);
            const Rectangle& r = glyph->m_kRect;
            const float tw = texture->getTextureWidth(), th = texture->getTextureHeight();
            const float gx = static_cast<float>(pen + advance), fy = static_cast<float>(gy);
            // Pixel positions in the atlas become 0..1 texture coordinates: x = 64 and width 16 in
            // a 256 wide texture give 0.25 and 0.3125.
            const float uL = r.x / tw, vT = r.y / th, uR = (r.x + r.width) / tw, vB = (r.y + r.height) / th;
            // Glyphs honour the state's colour filter the way images do.
            switch (state()->m_nFilterType) {
                case 2:
                    xDrawFilterMatrixTexturePixelPerfect(glyph, gx, fy, w, h, uL, vT, uR, vB, JCFilterMatrix{});
                    break;
                case 1: {
                    const float* f = state()->m_fFilter;
                    xDrawFilterTexturePixelPerfect(glyph, gx, fy, w, h, uL, vT, uR, vB,
                                                   JCFilter{f[0], f[1], f[2], f[3]});
                    break;
                }
                default: xDrawTexturePixelPerfect(glyph, gx, fy, w, h, uL, vT, uR, vB); break;
            }
        }
        advance = static_cast<int>(static_cast<float>(advance) + w);
    }
}

}  // namespace omsa
