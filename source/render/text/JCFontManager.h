#pragma once
// One parsed font per distinct font string, kept until clearAllData: the same string
// always gives the same font (and id); two strings for the same font give two fonts
// with different ids. One manager serves one thread: the script runtime has one for
// measuring, the renderer one for drawing. Nothing is ever evicted, so pointers handed
// out stay valid until clearAllData or the manager's end.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "render/text/JCFontInfo.h"

namespace omsa {

class JCFontManager {
public:
    JCFontManager() = default;
    ~JCFontManager() = default;
    JCFontManager(const JCFontManager&) = delete;
    JCFontManager& operator=(const JCFontManager&) = delete;

    // The font of text, built and kept at its first request.
    JCFontInfo* getFontInfoFromText(std::string_view text);
    // Deletes every font.
    void clearAllData();
    size_t size() const { return m_mapFontInfo.size(); }

private:
    std::unordered_map<std::string, std::unique_ptr<JCFontInfo>> m_mapFontInfo;
    // The font last handed out and its text: a canvas asks for the same font at every
    // text it draws, and a match spares building and hashing a key. Null after
    // clearAllData.
    std::string m_sLastText;
    JCFontInfo* m_pLastFont = nullptr;
};

}  // namespace omsa
