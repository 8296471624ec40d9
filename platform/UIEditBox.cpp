/*
 * Checks input text against a pattern: setRegular compiles it and IsInputValid searches the text
 * with it, both through toWide so that they compare the same units. With no compiled pattern every
 * text passes, but a check that cannot be carried out refuses the text.
 */
#include "platform/UIEditBox.h"

#include "common/util/Log.h"

namespace {

// Code points, so that a pattern's character classes and ranges see whole characters;
// an unpaired surrogate stays as it is.
std::wstring toWide(const std::u16string& text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, which needs a wchar_t
            // wider than 16 bits.
            out.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00)));
            ++i;
        } else {
            out.push_back(static_cast<wchar_t>(unit));
        }
    }
    return out;
}

}  // namespace

void UIEditBox::setRegular(const std::string& pattern) {
    m_sRegular = pattern;
    // Dropped before anything can fail, so that a refused pattern does not leave the previous one
    // in force.
    m_pRegular.reset();
    const std::u16string units = utf8ToUtf16(pattern);
    if (units.size() > kMaxPatternLength) {
        LOGE("UIEditBox::setRegular the pattern of %zu characters is longer than %zu: no pattern is checked",
             units.size(), kMaxPatternLength);
        return;
    }
    try {
        m_pRegular = std::make_unique<std::wregex>(toWide(units), std::regex::ECMAScript | std::regex::icase);
    } catch (const std::regex_error& e) {
        LOGE("UIEditBox::setRegular the pattern does not compile (%s): no pattern is checked", e.what());
    }
}

bool UIEditBox::IsInputValid(const std::u16string& text) const {
    if (!m_pRegular) return true;
    if (text.size() > kMaxCheckedLength) {
        LOGE("UIEditBox::IsInputValid a text of %zu characters is longer than %zu: refused", text.size(),
             kMaxCheckedLength);
        return false;
    }
    try {
        // A match anywhere is enough, and case is ignored: "[0-9]+" accepts "a1". To bind the
        // whole text, a pattern needs its own ^ and $.
        return std::regex_search(toWide(text), *m_pRegular);
    } catch (const std::regex_error& e) {
        LOGE("UIEditBox::IsInputValid the pattern check failed (%s): refused", e.what());
        return false;
    }
}
