/*
 * Maps a font string to its parsed font, trying the last answer before the map.
 */
#include "render/text/JCFontManager.h"

namespace omsa {

JCFontInfo* JCFontManager::getFontInfoFromText(std::string_view text) {
    if (m_pLastFont != nullptr && text == m_sLastText) return m_pLastFont;
    std::unique_ptr<JCFontInfo>& font = m_mapFontInfo[std::string(text)];
    if (!font) {
        font = std::make_unique<JCFontInfo>();
        font->buildFont(std::string(text));
    }
    m_sLastText.assign(text);
    m_pLastFont = font.get();
    return m_pLastFont;
}

void JCFontManager::clearAllData() {
    // Without this, a repeat of the last text would return a deleted font.
    m_pLastFont = nullptr;
    m_mapFontInfo.clear();
}

}  // namespace omsa
