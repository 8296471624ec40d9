// The facade's text and device helpers; see CharacterTools.h.
#include "sdk/ZUGAMESDK/Src/Tools/CharacterTools.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <vector>

#include "common/util/JCBase64.h"
#include "oskit/Device.h"
#include "oskit/Home.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/URLEncode.h"

namespace {

// The UTF-16 code units of UTF-8 text; nullopt when it is no UTF-8.
std::optional<std::vector<uint32_t>> codeUnits(const std::string& text) {
    std::vector<uint32_t> units;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t cp = 0;
        size_t extra = 0;
        // The lead byte tells how many bytes follow and which of its bits count. For C3 A9, C3
        // gives 3 and one extra byte, and the loop below makes (3 << 6) | 0x29 = 0xE9.
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            // A continuation byte or 0xF8 and above cannot start a character.
            return std::nullopt;
        }
        for (size_t k = 1; k <= extra; ++k) {
            // Text that ends in the middle of a character is refused before the read would pass
            // its end.
            if (i + k >= text.size()) return std::nullopt;
            const unsigned char n = static_cast<unsigned char>(text[i + k]);
            if ((n & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (n & 0x3F);
        }
        // The smallest code point that needs each number of extra bytes. A smaller one is an
        // overlong form, such as C0 80 for 0, and is no valid UTF-8.
        static const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        // Past U+FFFF a character takes two units. U+1F600 leaves 0xF600, whose upper ten bits
        // 0x3D give 0xD83D and whose lower ten 0x200 give 0xDE00.
        if (cp > 0xFFFF) {
            cp -= 0x10000;
            units.push_back(0xD800 + (cp >> 10));
            units.push_back(0xDC00 + (cp & 0x3FF));
        } else {
            units.push_back(cp);
        }
        i += extra + 1;
    }
    return units;
}

std::string day(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    // The reentrant form fills a local tm, so calls on several threads share no buffer.
    localtime_r(&t, &local);
    char out[16];
    std::strftime(out, sizeof out, "%Y-%m-%d", &local);
    return out;
}

}  // namespace

std::string CharacterTools::encodeBase64(const std::string& text) {
    // Base64 writes four characters for every three bytes begun, plus one spare byte here: 4 bytes
    // of text reserve 4 * 2 + 1 = 9. The resize below cuts the text to the count the encoder
    // returned.
    std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
    const int n = omsa::base64Encode(out.data(), text.data(), static_cast<unsigned int>(text.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string CharacterTools::identifierStr() { return oskit::Device::current().identifierForVendor(); }

std::string CharacterTools::getCurrentTime() {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
    char out[64];
    std::snprintf(out, sizeof out, "%f", ms);
    return out;
}

bool CharacterTools::isTextViewString(const std::string& text) {
    const std::optional<std::vector<uint32_t>> units = codeUnits(text);
    if (!units) return false;
    for (uint32_t u : *units) {
        // Surrogates, 0xD800 to 0xDFFF, fall between the two ranges, so one character past U+FFFF
        // fails the whole text.
        const bool fits = u == 0x9 || u == 0xA || u == 0xD || u == 0 || (u >= 0x20 && u <= 0xD7FF) ||
                          (u >= 0xE000 && u <= 0xFFFD);
        if (!fits) return false;
    }
    return true;
}

bool CharacterTools::IsChinese(const std::string& text) {
    const std::optional<std::vector<uint32_t>> units = codeUnits(text);
    if (!units) return false;
    for (uint32_t u : *units) {
        // Characters past U+FFFF arrive as surrogates, which lie above this range and so never
        // match.
        if (u >= 0x4E01 && u <= 0x9FFE) return true;
    }
    return false;
}

bool CharacterTools::isMobileNumber(const std::string& text) {
    // Static, so the pattern is compiled once, on the first call.
    static const std::regex pattern("^1(3|4|5|7|8)[0-9]{9}$");
    return std::regex_match(text, pattern);
}

bool CharacterTools::isAllNum(const std::string& text) {
    for (char c : text) {
        // The first character that is no digit decides, and the rest goes unread: "12.5" is true
        // at the ".", "1a.5" is false at the "a". The empty text never gets here and is true.
        if (c < '0' || c > '9') return c == '.';
    }
    return true;
}

std::string CharacterTools::getCurrentDay() { return day(std::chrono::system_clock::now()); }

std::string CharacterTools::getBeforeOrAfterDay(int64_t days) {
    // A negative count goes back in time. The shift is made on the moment itself, and only the
    // result is turned into a local date.
    return day(std::chrono::system_clock::now() + std::chrono::seconds(days * 86400));
}

std::string CharacterTools::urlEncode(const std::string& text) { return URLEncode::percentEscaped(text, "-._~"); }

std::string CharacterTools::URLDecodedString(const std::string& text) {
    std::string out;
    // Gives -1 for anything but a hexadecimal digit, which the loop uses to tell an escape from a
    // plain "%".
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must exist and be valid; otherwise the "%" is copied as it stands, as in
        // "100%" or "%zz". "%41" gives 4 * 16 + 1 = 65, the letter A. A "+" stays a "+".
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            // Skips the two digits; the loop's own step passes the "%".
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string CharacterTools::getTxtContent() {
    std::ifstream in(oskit::Bundle::main().resourcePath() + "/sdkInfo.txt", std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    std::string out;
    for (char c : text.str()) {
        // Only line feeds go; a carriage return from a CRLF file stays in the text.
        if (c != '\n') out.push_back(c);
    }
    return out;
}

std::string CharacterTools::deviceVersion(const std::string& machine) {
    static const std::pair<const char*, const char*> names[] = {
        {"iPhone1,1", "iPhone 1G"},     {"iPhone1,2", "iPhone 3G"},     {"iPhone2,1", "iPhone 3GS"},
        {"iPhone3,1", "iPhone 4"},      {"iPhone3,2", "Verizon iPhone 4"}, {"iPhone4,1", "iPhone 4S"},
        {"iPhone5,1", "iPhone 5"},      {"iPhone5,2", "iPhone 5"},      {"iPhone5,3", "iPhone 5C"},
        {"iPhone5,4", "iPhone 5C"},     {"iPhone6,1", "iPhone 5S"},     {"iPhone6,2", "iPhone 5S"},
        {"iPhone7,1", "iPhone 6 Plus"}, {"iPhone7,2", "iPhone 6"},      {"iPhone8,1", "iPhone 6s"},
        {"iPhone8,2", "iPhone 6s Plus"}, {"iPhone9,1", "iPhone7"},      {"iPhone9,2", "iPhone7Plus"},
    };
    for (const auto& [id, name] : names) {
        // Identifiers must match in full, as machine is a std::string and compares by content.
        if (machine == id) return name;
    }
    return machine;
}

void CharacterTools::interfaceOrientation(int orientation) {
    // The range is checked before the device is touched, so a refused value leaves its orientation
    // as it was.
    if (orientation < 1 || orientation > 4) {
        SDKLOG("CharacterTools interfaceOrientation: %d is no interface orientation", orientation);
        return;
    }
    oskit::Device::current().setOrientation(orientation);
}
