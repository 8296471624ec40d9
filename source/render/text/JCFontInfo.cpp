/*
 * Turns a font string into the fields of a JCFontInfo. parse pulls tokens from a FontToken and
 * sets style, weight and size as they come, so a later word overrides an earlier one of the same
 * kind. The face name token holds all the rest of the string and goes to parseFamily, which peels
 * the extension fields off its end and splits the names. The first name is then stored through
 * setFamily.
 */
#include "render/text/JCFontInfo.h"

#include <algorithm>
#include <cstring>

#include "common/util/JCCommonMethod.h"
#include "common/util/Log.h"
#include "render/text/FontToken.h"
#include "render/geometry/JCColor.h"

namespace omsa {

std::atomic<int32_t> JCFontInfo::ms_nID{0};

namespace {

constexpr int kDefaultWeight = 400;
constexpr int kDefaultSize = 16;
constexpr int kMaxFields = 4;

bool isFieldChar(char c) {
    return c == '#' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

void JCFontInfo::buildFont(const std::string& text) {
    // fetch_add gives the value before the addition, so two threads building fonts at once get
    // different ids.
    m_nFontId = ms_nID.fetch_add(1);
    parse(text);
}

void JCFontInfo::setFamily(std::string_view name) {
    // One byte is kept back for the terminating zero, because the font renderer reads m_sFamily as
    // a C string.
    const size_t length = std::min(name.size(), static_cast<size_t>(kFamilyCapacity - 1));
    std::memcpy(m_sFamily, name.data(), length);
    m_sFamily[length] = 0;
    m_nFamilyLength = static_cast<int16_t>(length);
}

bool JCFontInfo::parse(const std::string& text) {
    // These three start afresh; border, decoration and family change only when a face name is
    // reached.
    m_nStyle = 0;
    m_nWeight = kDefaultWeight;
    m_nFontSize = kDefaultSize;
    FontToken scanner(text.data(), text.size());
    for (;;) {
        const char* start = nullptr;
        int length = 0;
        switch (scanner.getToken(start, length)) {
            case FontToken::TOKEN_SPACE:
            case FontToken::TOKEN_NORMAL:
            case FontToken::TOKEN_INHERIT:
            case FontToken::TOKEN_SMALL_CAPS:
            case FontToken::TOKEN_LIGHT:
            case FontToken::TOKEN_LIGHTER:
                break;
            case FontToken::TOKEN_ITALIC:
                m_nStyle = 1;
                break;
            case FontToken::TOKEN_OBLIQUE:
                m_nStyle = 2;
                break;
            case FontToken::TOKEN_BOLD:
            case FontToken::TOKEN_BOLDER:
                m_nWeight = 700;
                break;
            case FontToken::TOKEN_SMALL:
                m_nFontSize = 13;
                break;
            case FontToken::TOKEN_SMALLER:
            case FontToken::TOKEN_MEDIUM:
            case FontToken::TOKEN_LARGER:
            case FontToken::TOKEN_SIZE_PERCENT:
                // A percentage is not computed: "120% " gives 16 too.
                m_nFontSize = 16;
                break;
            case FontToken::TOKEN_LARGE:
                m_nFontSize = 19;
                break;
            case FontToken::TOKEN_SIZE_PX: {
                // Sizes of more than three digits are not believed (nor summed: a long
                // run of digits would overflow).
                int size = 0;
                for (int i = 0; i < length && i < 3; ++i) size = size * 10 + (start[i] - '0');
                m_nFontSize = static_cast<int16_t>(length <= 3 ? size : kDefaultSize);
                break;
            }
            case FontToken::TOKEN_WEIGHT:
                // Three digits name a weight by their first digit: "450" is 400.
                m_nWeight = static_cast<int16_t>(length == 3 ? (start[0] - '0') * 100 : kDefaultWeight);
                break;
            case FontToken::TOKEN_FACE_NAME: {
                FamilyFields fields;
                parseFamily(std::string_view(start, static_cast<size_t>(length)), fields);
                m_nBorderSize = fields.m_nBorderSize;
                m_nBorderColor = fields.m_nBorderColor;
                m_nDecoration = fields.m_nDecoration;
                m_nDecorationColor = fields.m_nDecorationColor;
                // "16px #fff" has a face name part but no name in it, and falls back to Arial.
                setFamily(fields.m_vFamilies.empty() ? std::string_view("Arial") : fields.m_vFamilies.front());
                return true;
            }
            case FontToken::TOKEN_END:
                return true;
            case FontToken::TOKEN_ERROR:
                LOGE("getToken Error1");
                return true;
        }
    }
}

void JCFontInfo::parseFamily(std::string_view text, FamilyFields& out) {
    out = FamilyFields();
    // Backwards over the trailing words: each word made only of field characters is a
    // field; the first word that holds anything else belongs to the names, whole.
    std::string_view fields[kMaxFields];
    int count = 0;
    size_t end = text.size();
    for (;;) {
        while (end > 0 && text[end - 1] == ' ') --end;
        if (end == 0 || count == kMaxFields) break;
        size_t begin = end;
        while (begin > 0 && text[begin - 1] != ' ' && isFieldChar(text[begin - 1])) --begin;
        // With "Arial2" the walk back takes the 2 and stops at the l, which is no space, so the
        // word stays whole with the names.
        if (begin > 0 && text[begin - 1] != ' ') break;  // a name word
        if (begin == 0) {
            end = 0;  // the whole text is fields: it names nothing
            break;
        }
        fields[count++] = text.substr(begin, end - begin);
        end = begin;
    }
    if (end == 0) return;

    // Left to right: border size, border colour, decoration, decoration colour.
    for (int i = 0; i < count; ++i) {
        // The words were gathered from the right, so the last one found is the leftmost: for
        // "Arial 1 #000000" fields[1] is "1" and is read first, as the border size. The copy into
        // a string gives the terminating zero that the converters need and a view lacks.
        const std::string field(fields[count - 1 - i]);
        switch (i) {
            case 0:
                out.m_nBorderSize = stringToInt(field.c_str());
                break;
            case 1:
                out.m_nBorderColor = JCColor::getColorUintFromString(field.c_str());
                break;
            case 2:
                out.m_nDecoration = static_cast<int16_t>(stringToInt(field.c_str()));
                break;
            default:
                out.m_nDecorationColor = JCColor::getColorUintFromString(field.c_str());
                break;
        }
    }
    // splitString takes a writable buffer, so the names are copied out of the caller's text first;
    // emplace_back then copies each piece, and none refers to this local after the return.
    std::string names(text.substr(0, end));
    std::vector<char*> pieces;
    splitString(pieces, names.data(), ',');
    for (char* piece : pieces) out.m_vFamilies.emplace_back(piece);
}

}  // namespace omsa
