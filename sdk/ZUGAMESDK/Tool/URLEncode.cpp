// Text utilities of the platform SDK; see URLEncode.h.
#include "sdk/ZUGAMESDK/Tool/URLEncode.h"

#include <iconv.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <regex>

#include "common/util/JCMD5.h"
#include "oskit/AdvertisingIdentifier.h"
#include "oskit/Home.h"
#include "oskit/Label.h"
#include "sdk/ZUGAMESDK/Tool/Decimal.h"
#include "sdk/ZUGAMESDK/Tool/ResourceBundles.h"
#include "sdk/ZUGAMESDK/Tool/SDKSettings.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"
#include "sdk/ZUGAMESDK/Tool/TCKeyChain.h"

namespace {

// Names the keychain item createUUID loads and saves; under another name the stored identifier is
// not found and the device gets a new one.
const char* const kDeviceIdentifierItem = "zad.ivazizovo.rir.evuv";
// The platform's resource bundle: every picture of its screens.
const char* const kPlatformBundle = "VURIZ";

// UTF-8 to one wide character per code point, so that patterns count characters; bytes
// that are not UTF-8 become U+FFFD.
std::wstring wide(const std::string& s) {
    std::wstring out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes the lead byte announces, 0 to 3; -1 marks a byte
        // that cannot start a character, such as a stray 0x80.
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0) {
            out.push_back(L'\uFFFD');
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: 0x1f for n = 1, 0x0f for 2, 0x07 for
        // 3. "é" is C3 A9, so C3 gives 3 and the loop makes (3 << 6) | 0x29 = 0xE9.
        uint32_t cp = n == 0 ? c : c & (0x3f >> n);
        bool ok = true;
        for (int k = 1; k <= n; ++k) {
            // The bound is tested before the byte is read, so a sequence cut off by the end of the
            // text fails here instead of reading past it.
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
        }
        // Only the lead byte is skipped, and the bytes after it are judged afresh. A cut-off E2 82
        // therefore gives two U+FFFD, and a valid character after a broken one is kept.
        if (!ok) {
            out.push_back(L'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(cp));
        i += n + 1;
    }
    return out;
}

bool matchesWhole(const std::string& text, const wchar_t* pattern) {
    // Keyed by the pointer, not by the pattern's text, so callers must pass literals or other
    // storage that lives on unchanged. Being thread_local it needs no lock, and each thread
    // compiles a pattern on first use.
    static thread_local std::map<const wchar_t*, std::wregex> cache;
    auto it = cache.find(pattern);
    if (it == cache.end()) it = cache.emplace(pattern, std::wregex(pattern)).first;
    // regex_match has to cover the complete text, so a pattern without ^ and $ is anchored all the
    // same.
    return std::regex_match(wide(text), it->second);
}

bool isSpace(char c) { return c == ' ' || c == '\t'; }
bool isSpaceOrNewline(char c) { return isSpace(c) || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Narrows the half-open range [b, e) from both ends while drop accepts the character. A text made
// only of dropped characters ends with b == e and gives an empty string; inner blanks stay.
std::string trimmed(const std::string& s, bool (*drop)(char)) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && drop(s[b])) ++b;
    while (e > b && drop(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Wall-clock seconds with their fraction; callers choose how to cut or round them.
double secondsSince1970() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string URLEncode::stringFromBytes(const unsigned char* bytes, size_t length) {
    std::string out;
    // Two hex digits and the terminating NUL. The digits are lower case with a leading zero, 0x0a
    // giving "0a", and the sign comparison depends on that spelling.
    char two[3];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        out += two;
    }
    return out;
}

std::string URLEncode::md5String(const std::string& text) {
    omsa::JCMD5 digest;
    digest.GenerateMD5(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    // The digest has 16 bytes, so the result has 32 characters.
    return stringFromBytes(digest.bytes(), 16);
}

std::string URLEncode::trimmedWhitespaceString(const std::string& text) { return trimmed(text, isSpace); }
std::string URLEncode::trimmedWhitespaceAndNewlineString(const std::string& text) {
    return trimmed(text, isSpaceOrNewline);
}
// Drops spaces and tabs only, so a text holding just a line break does not count as empty.
bool URLEncode::isEmptyOrWhitespace(const std::string& text) { return trimmed(text, isSpace).empty(); }

std::string URLEncode::getBundlePath() {
    const std::string sdk = ResourceBundles::path(kPlatformBundle);
    return !sdk.empty() ? sdk : oskit::Bundle::main().resourcePath();
}

std::vector<oskit::TextRun> URLEncode::getPriceAttribute(const std::string& text, const oskit::SystemFont& firstFont) {
    const std::u32string cps = oskit::codePoints(text);
    if (cps.empty()) return {};
    // The run starts at 0 and its length counts UTF-16 units: a first character above U+FFFF, such
    // as U+1F600, takes 2, others 1.
    return {{0, cps[0] > 0xFFFF ? 2u : 1u, firstFont, std::nullopt}};
}

std::string URLEncode::getImagePath(const std::string& name) {
    const std::string image = ResourceBundles::imageName(kPlatformBundle, name);
    return !image.empty() ? image : name;
}

std::string URLEncode::getOrderNumber(double millisecondsSince1970, uint32_t random) {
    // The tail lies in 0 to 9999 and is printed without padding, so the number's length varies:
    // random 9500 gives 10500 % 10000 = 500, which adds three digits.
    const uint32_t tail = (random + 1000u) % 10000u;  // unsigned: wraps at 2^32
    char text[64];
    std::snprintf(text, sizeof text, "%.f%ld", millisecondsSince1970, static_cast<long>(tail));
    return text;
}

std::string URLEncode::getOrderNumber() {
    std::random_device device;
    // Floored to whole milliseconds first, because "%.f" would round a fraction to the nearest
    // number.
    return getOrderNumber(std::floor(secondsSince1970() * 1000), static_cast<uint32_t>(device()));
}

std::string URLEncode::getNowTimeTimestamp() {
    char text[32];
    // The floor keeps the stamp from running ahead: 1.7 seconds print as "1", where the format
    // alone would give "2".
    std::snprintf(text, sizeof text, "%0.f", std::floor(secondsSince1970()));
    return text;
}

bool URLEncode::isNumber(const std::string& text) {
    // A character check, not a parse: "1.2.3" passes, while an empty text, "-1" and "1e5" fail.
    return !text.empty() && text.find_first_not_of("0123456789.") == std::string::npos;
}

bool URLEncode::isURL(const std::string& text) { return matchesWhole(text, L"[a-zA-z]+://[^\\s]*"); }

bool URLEncode::isTelephone(const std::string& text) {
    // Static literals, so their addresses stay the same between calls and matchesWhole finds its
    // compiled patterns again.
    static const wchar_t* const patterns[] = {
        L"^1(3[0-9]|5[0-35-9]|8[025-9])\\d{8}$",
        L"^1(34[0-8]|(3[5-9]|5[017-9]|8[278])\\d)\\d{7}$",
        L"^1(3[0-2]|5[256]|8[56])\\d{8}$",
        L"^1((33|53|8[09])[0-9]|349)\\d{7}$",
        L"^0(10|2[0-5789]|\\d{3})\\d{7,8}$",
    };
    // One match is enough. "13912345678" passes at the first pattern; "01012345678" passes only at
    // the last, as 0, then 10, then eight digits.
    for (const wchar_t* p : patterns) {
        if (matchesWhole(text, p)) return true;
    }
    return false;
}

bool URLEncode::isEmail(const std::string& text) {
    std::string lower = text;
    // The pattern lists lower-case letters only, so capitals are folded first. Only A to Z change,
    // which leaves the bytes of multi-byte characters intact.
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return matchesWhole(
        lower,
        L"(?:[a-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\\.[a-z0-9!#$%&'*+/=?^_`{|}~-]+)*|\"(?:[\\x01-\\x08\\x0b\\x0c\\x0e-\\x1f"
        L"\\x21\\x23-\\x5b\\x5d-\\x7f]|\\\\[\\x01-\\x09\\x0b\\x0c\\x0e-\\x7f])*\")@(?:(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])"
        L"?\\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?|\\[(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(?:25[0-5]|2[0-4]"
        L"[0-9]|[01]?[0-9][0-9]?|[a-z0-9-]*[a-z0-9]:(?:[\\x01-\\x08\\x0b\\x0c\\x0e-\\x1f\\x21-\\x5a\\x53-\\x7f]|\\\\["
        L"\\x01-\\x09\\x0b\\x0c\\x0e-\\x7f])+)\\])");
}

bool URLEncode::isWeakPswd(const std::string& text) {
    // The two lookaheads demand a digit and an ASCII letter anywhere, then the length must be 6 to
    // 20 characters: "abc123" gives true, "abcdef" and "123456" give false.
    return matchesWhole(text, L"^(?=.*\\d.*)(?=.*[a-zA-Z].*).{6,20}$");
}

double URLEncode::getHeightWithText(const std::string& text, double width, double fontSize) {
    oskit::SystemFont font;
    font.size = fontSize > 0 ? fontSize : 13;
    const oskit::Size size = oskit::Label::boundingSize(text.empty() ? "无" : text, font, width < 0 ? 0 : width);
    // Narrowing to float before the ceiling drops tiny excesses of the double: 20.0000001 becomes
    // 20 and stays 20, where the double would be raised to 21.
    return std::ceil(static_cast<float>(size.height));
}

std::string URLEncode::calculateMoney(const std::string& a, const std::string& b, const std::string& way) {
    Decimal result;
    if (way == "-") {
        result = Decimal::parse(a) - Decimal::parse(b);
    } else if (way == "*") {
        result = Decimal::parse(a) * Decimal::parse(b);
    } else {
        return "(null)";
    }
    // Rounding is applied once, to the finished result: 0.1 × 0.25 = 0.025 becomes 0.03.
    return result.rounded(2, Decimal::Rounding::Up).toString();
}

std::string URLEncode::createUUID() {
    const nlohmann::json stored = TCKeyChain::load(kDeviceIdentifierItem);
    // The type is checked first because get_ref throws when the JSON value is not a string. An
    // absent, empty or non-string item leads to a new identifier, which is saved and then returned
    // on later calls.
    if (stored.is_string() && !stored.get_ref<const std::string&>().empty()) return stored.get<std::string>();
    const std::string uuid = oskit::AdvertisingIdentifier::createUUID();
    TCKeyChain::save(kDeviceIdentifierItem, uuid);
    return uuid;
}

std::string URLEncode::URLEncodedString(const std::string& text) {
    std::string bytes;
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        // iconv takes a writable input pointer and moves it forward, so it works on a copy.
        std::string in = text;
        char* inPtr = in.data();
        size_t inLeft = in.size();
        // GB 18030 needs at most four bytes per character and a character takes at least one byte
        // of UTF-8, so the output cannot run out of room.
        std::string out(in.size() * 4 + 4, '\0');
        char* outPtr = out.data();
        size_t outLeft = out.size();
        // Text that cannot be converted leaves bytes empty, and the result is then an empty
        // string. On success outLeft is the unused rest: "中" fills two bytes, D6 D0, and becomes
        // "%D6%D0".
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) {
            bytes.assign(out.data(), out.size() - outLeft);
        }
        iconv_close(cd);
    }
    return percentEscaped(bytes, "-._");
}

std::string URLEncode::percentEscaped(const std::string& bytes, const char* keep) {
    const std::string kept = keep;
    std::string escaped;
    char three[4];
    // Read as unsigned char so that a byte from 0x80 up prints as two digits; a negative char
    // would widen to eight and overrun the meaning of "%XX".
    for (unsigned char c : bytes) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           (c != 0 && kept.find(static_cast<char>(c)) != std::string::npos);
        if (plain) {
            escaped.push_back(static_cast<char>(c));
        } else {
            std::snprintf(three, sizeof three, "%%%02X", c);
            escaped += three;
        }
    }
    return escaped;
}

bool URLEncode::isSignWithUserName(const std::string& sign, const std::string& user, const std::string& appkey,
                                   const std::string& sinceTime) {
    // The field order and names must stay the same as in getWebViewURLArgument, which signs the
    // same text; the comparison is exact, so an upper-case sign fails.
    return sign == md5String("username=" + user + "&appkey=" + appkey + "&logintime=" + sinceTime);
}

std::string URLEncode::getWebViewURLArgument() {
    ShareVale& store = ShareVale::sharedInstance();
    char seconds[32];
    // Printed once and used for both the sign and the query, so that the signed time and the sent
    // time are the same text. The user name is shared likewise, "(null)" included.
    std::snprintf(seconds, sizeof seconds, "%.0f", secondsSince1970());
    // An absent value prints as the system prints nil.
    const std::string user = store.userName().value_or("(null)");
    const std::string sign =
        md5String("username=" + user + "&appkey=" + SDKSettings::shared().webViewURLKey() + "&logintime=" + seconds);
    const std::string game = store.gameID().value_or("(null)");
    return "?gid=" + game + "&gameid=" + game + "&sid=" + store.sid().value_or("(null)") + "&username=" + user + "&logintime=" + seconds +
           "&sign=" + sign + "&device=ios";
}
