// The text converters: UTF-8 to 16-bit text and back, the UTF-8 walkers, URL encoding
// and decoding, the hexadecimal and number readers and the path and extension helpers,
// over a text (up to the first zero byte) and the raw rest of the input. 16-bit text
// survives a trip through UTF-8, and so does every code point up to 0x7FFFFFFF. The raw
// rest is also decoded as a browser decodes text.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/util/JCCommonMethod.h"
#include "fuzz/FuzzSupport.h"

using omsa_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    omsa_fuzz::FuzzInput in(data, size);
    const uint32_t number = in.u32();
    const std::string text = in.part();
    const std::string raw = in.rest();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.c_str());

    // UTF-8 in.
    for (const unsigned char* p = bytes; *p != 0;) {
        int cp = 0;
        const int length = omsa::UTF8ToUnicode(p, &cp);
        check(length >= 1 && length <= 6, "a character takes 1 to 6 bytes");
        p += length;
    }
    std::vector<unsigned short> units(text.size() + 1);
    const int n = omsa::UTF8StrToUnicodeStr(bytes, units.data(), static_cast<int>(text.size()));
    check(n >= 0 && n <= static_cast<int>(text.size()), "no more units than bytes");
    omsa::utf8_unicode(text.c_str());
    const long limit = static_cast<long>(number % (text.size() + 8)) - 4;
    for (const std::string& c : omsa::paserUTF8(text, limit)) check(!c.empty() && c.size() <= 6, "a character is 1 to 6 bytes");

    // 16-bit text out and back: the units of the raw bytes, up to the first zero unit.
    std::vector<short> wide;
    for (size_t i = 0; i + 1 < raw.size(); i += 2) {
        const auto unit = static_cast<unsigned short>(static_cast<unsigned char>(raw[i]) |
                                                      static_cast<unsigned char>(raw[i + 1]) << 8);
        if (unit == 0) break;
        wide.push_back(static_cast<short>(unit));
    }
    wide.push_back(0);
    std::vector<char> utf8(wide.size() * 3 + 1);
    int count = 0, used = 0;
    if (omsa::UnicodeStrToUTF8Str(wide.data(), utf8.data(), static_cast<int>(utf8.size()), count, used) != nullptr) {
        check(count == static_cast<int>(wide.size()) - 1, "every unit is one character");
        std::vector<unsigned short> back(wide.size() + 1);
        const int m = omsa::UTF8StrToUnicodeStr(reinterpret_cast<const unsigned char*>(utf8.data()), back.data(),
                                                static_cast<int>(wide.size()));
        check(m == count, "the trip gives as many units");
        for (int i = 0; i < m; ++i) check(back[i] == static_cast<unsigned short>(wide[i]), "the trip gives the units");
    }
    // A single smaller buffer: too small is refused, never overrun.
    std::vector<char> small(1 + number % 8);
    omsa::UnicodeStrToUTF8Str(wide.data(), small.data(), static_cast<int>(small.size()), count, used);

    // The decoding a browser does: a unit for each byte at most, and U+FFFD only where
    // the bytes are ill-formed (or are U+FFFD themselves); cutting at a character keeps a
    // well-formed text well-formed.
    std::u16string decodedText;
    const bool wellFormed = omsa::utf8ToUtf16(raw.data(), raw.size(), &decodedText);
    check(decodedText.size() <= raw.size(), "no more units than bytes");
    if (raw.find("\xEF\xBF\xBD") == std::string::npos) {
        check(wellFormed == (decodedText.find(u'\uFFFD') == std::u16string::npos), "U+FFFD marks what is ill-formed");
    }
    if (wellFormed) {
        const std::string cut = omsa::cutUTF8(raw, number % (raw.size() + 1));
        check(omsa::utf8ToUtf16(cut.data(), cut.size(), nullptr), "a cut at a character stays well-formed");
    }

    // One code point out and back.
    const unsigned cp = number & 0x7FFFFFFFu;
    char encoded[8] = {};
    const char* end = omsa::UnicodeToUTF8(cp, encoded);
    check(end > encoded && end <= encoded + 6, "a code point takes 1 to 6 bytes");
    int decoded = -1;
    omsa::UTF8ToUnicode(reinterpret_cast<const unsigned char*>(encoded), &decoded);
    check(static_cast<unsigned>(decoded) == cp, "a code point survives the trip");

    // URL encoding, numbers, paths.
    const std::string encodedUrl = omsa::UrlEncode(text.c_str());
    check(encodedUrl.find_first_of(" \"<>\\^`{}") == std::string::npos, "an encoded text holds no such byte");
    omsa::UrlDecode(text.c_str());
    omsa::UrlDecode(encodedUrl.c_str());
    omsa::hexStringToInt(text.c_str());
    omsa::stringToInt(text.c_str());
    omsa::stringToFloat(text.c_str());
    omsa::hashstr(text.c_str());
    omsa::mathCeilPowerOfTwo(static_cast<int>(number));
    omsa::getLowercaseExtOfUrl(text.c_str());
    std::vector<std::string> parts;
    omsa::splitPath(text.c_str(), parts);
    for (const std::string& part : parts) check(!part.empty(), "a path part is never empty");
    std::string copy = text;
    omsa::getExtName(copy.data());
    copy = text;
    std::vector<char*> pieces;
    omsa::splitString(pieces, copy.data(), static_cast<char>(number >> 8));
    copy = text;
    omsa::UTF8ToLowercase(copy.data());
    std::string replaced = text;
    omsa::stringReplace(replaced, text.substr(0, number % 4), text.substr(0, (number >> 4) % 4));
    for (unsigned char c : raw) omsa::_FromHex(c);
    return 0;
}
