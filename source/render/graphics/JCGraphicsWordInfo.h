#pragma once
// The text of one text command of a retained graphics list, with the glyph resources
// that draw it. The glyphs depend on the text, the colour and the font size in pixels
// under the context's scale, so they are looked up again only when one of those
// changes; replaying the list at the same scale reuses them. Render thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace omsa {

class JCFontInfo;
class JCFontManager;
class JCHtml5Context;
class JCTextManager;
class JCWordRes;

class JCGraphicsWordInfo {
public:
    JCGraphicsWordInfo(JCFontManager* fonts, JCTextManager* texts, const std::string& text, const std::string& font,
                       int colour);

    // A new text, font and colour; the glyphs are looked up on the next draw.
    void setTextInfo(JCFontManager* fonts, const std::string& text, const std::string& font, int colour);
    // A new colour or text; the glyphs are looked up on the next draw.
    void modifyTextInfo(int colour);
    void modifyTextInfo(const std::string& text);
    // The glyphs for the context's current scale: rebuilt when the info changed or the
    // font size under the scale differs from the last one.
    std::vector<JCWordRes*>& getWordRes(JCHtml5Context* context, JCFontManager* fonts, JCTextManager* texts);
    // Rebuilds the glyphs and the width at the scale. A space adds its advance and no
    // glyph; a character the text manager cannot give a usable glyph for adds nothing.
    void update(JCTextManager* texts, float sx, float sy);
    // The font size in pixels at scale 1 (12 without a font).
    int fontSize() const;

    std::string m_sText;
    JCFontInfo* m_pFontInfo = nullptr;
    int32_t m_nColor = 0;
    int32_t m_nWidth = 0;
    std::vector<JCWordRes*> m_vWords;
    bool m_bDirty = true;
    int16_t m_nScaledSizeX = 0;
    int16_t m_nScaledSizeY = 0;
};

}  // namespace omsa
