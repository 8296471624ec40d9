/*
 * Builds each distinct font description once and hands out the stored object, which the map keeps
 * owning.
 */
#include "render/JCFontManager.h"

namespace omsa {

JCFontInfo* JCFontManager::getFontInfoFromText(const std::string& text) {
    std::unique_ptr<JCFontInfo>& font = m_mapFontInfo[text];
    if (!font) {
        font = std::make_unique<JCFontInfo>();
        font->buildFont(text);
    }
    return font.get();
}

}  // namespace omsa
