// Font strings: the whole input as the text a script gives as a font, read into a font
// description, which must always come out whole.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "render/text/JCFontInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    omsa::JCFontInfo font;
    font.buildFont(text);
    omsa_fuzz::check(font.m_nStyle >= 0 && font.m_nStyle <= 2, "the style is 0, 1 or 2");
    omsa_fuzz::check(font.m_nFontSize >= 0 && font.m_nFontSize <= 999, "a size has at most three digits");
    omsa_fuzz::check(font.m_nWeight >= 0 && font.m_nWeight <= 900, "a weight is a digit times 100");
    omsa_fuzz::check(font.m_nFamilyLength >= 0 && font.m_nFamilyLength < omsa::JCFontInfo::kFamilyCapacity,
                     "the face name fits its field");
    omsa_fuzz::check(std::memchr(font.m_sFamily, 0, omsa::JCFontInfo::kFamilyCapacity) != nullptr,
                     "the face name is terminated within its field");

    omsa::JCFontInfo::FamilyFields fields;
    omsa::JCFontInfo::parseFamily(text, fields);
    if (fields.m_vFamilies.empty()) {
        omsa_fuzz::check(fields.m_nBorderSize == 0 && fields.m_nDecoration == 0, "no names, no fields");
    }
    return 0;
}
