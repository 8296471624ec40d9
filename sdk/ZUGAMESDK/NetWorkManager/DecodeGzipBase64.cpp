// The platform wire codec; see DecodeGzipBase64.h.
#include "sdk/ZUGAMESDK/NetWorkManager/DecodeGzipBase64.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "sdk/ZUGAMESDK/NetWorkManager/qdlLFCGzipUtillity.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/SDKSettings.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The alphabet position of every byte; -1 for the bytes outside the alphabet.
constexpr std::array<int8_t, 256> kAlphabetIndex = [] {
    std::array<int8_t, 256> index{};
    index.fill(-1);
    for (int k = 0; k < 64; ++k) index[static_cast<unsigned char>(kAlphabet[k])] = static_cast<int8_t>(k);
    return index;
}();

// The part's integer value: an optional sign and digits, as the system reads a text
// number; anything else is 0.
int64_t partValue(const char* b, const char* e) {
    while (b < e && (*b == ' ' || *b == '\t' || *b == '\n' || *b == '\r')) ++b;
    bool negative = false;
    if (b < e && (*b == '-' || *b == '+')) negative = *b++ == '-';
    int64_t v = 0;
    for (; b < e && *b >= '0' && *b <= '9'; ++b) {
        if (v > (INT64_MAX - 9) / 10) return negative ? INT64_MIN : INT64_MAX;
        v = v * 10 + (*b - '0');
    }
    return negative ? -v : v;
}

// Length of the UTF-8 sequence that starts with c; 0 for a byte that starts none.
size_t sequenceLength(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c >> 5) == 6) return 2;
    if ((c >> 4) == 14) return 3;
    if ((c >> 3) == 30) return 4;
    return 0;
}

bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        // Runs of ASCII, the whole of a coded reply, eight bytes at a time.
        if (i + 8 <= s.size()) {
            uint64_t word;
            std::memcpy(&word, s.data() + i, sizeof word);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const size_t n = sequenceLength(static_cast<unsigned char>(s[i]));
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
        }
        i += n;
    }
    return true;
}

// A reply is a dictionary or an array; anything else fails as a parse error does.
nlohmann::json parseLogged(const std::string& text) {
    const nlohmann::json value = JSONValue::parse(text);
    if (value.is_discarded()) {
        SDKLOG("JSON序列化失败----%s", "the text is no JSON");
        return nullptr;
    }
    if (value.is_object() || value.is_array()) return value;
    SDKLOG("JSON序列化失败----%s", "the JSON text is no object or array");
    return nullptr;
}

}  // namespace

std::string DecodeGzipBase64::base64Lines(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() / 3 * 4 + bytes.size() / 24 + 8);
    size_t lineLength = 0;
    auto put = [&](char c) {
        if (lineLength == 64) {
            out += "\r\n";
            lineLength = 0;
        }
        out.push_back(c);
        ++lineLength;
    };
    size_t i = 0;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = (b[i] << 16) | (b[i + 1] << 8) | b[i + 2];
        put(kAlphabet[v >> 18]);
        put(kAlphabet[(v >> 12) & 63]);
        put(kAlphabet[(v >> 6) & 63]);
        put(kAlphabet[v & 63]);
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        const uint32_t v = (b[i] << 16) | (rest == 2 ? b[i + 1] << 8 : 0);
        put(kAlphabet[v >> 18]);
        put(kAlphabet[(v >> 12) & 63]);
        put(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
        put('=');
    }
    return out;
}

std::optional<std::string> DecodeGzipBase64::base64DecodeStrict(const std::string& text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out(text.size() / 4 * 3, '\0');
    char* o = out.data();
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = 0;
    // Every group of four but the last is four alphabet characters.
    for (; i + 4 < text.size(); i += 4) {
        const int a = kAlphabetIndex[t[i]], b = kAlphabetIndex[t[i + 1]];
        const int c = kAlphabetIndex[t[i + 2]], d = kAlphabetIndex[t[i + 3]];
        if ((a | b | c | d) < 0) return std::nullopt;
        const uint32_t n = (a << 18) | (b << 12) | (c << 6) | d;
        *o++ = static_cast<char>(n >> 16);
        *o++ = static_cast<char>((n >> 8) & 0xff);
        *o++ = static_cast<char>(n & 0xff);
    }
    if (i < text.size()) {
        // The last group may end in one or two "=".
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            if (t[i + k] == '=' && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            if (pad > 0) return std::nullopt;  // a character after padding
            v[k] = kAlphabetIndex[t[i + k]];
            if (v[k] < 0) return std::nullopt;
        }
        const uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        *o++ = static_cast<char>(n >> 16);
        if (pad < 2) *o++ = static_cast<char>((n >> 8) & 0xff);
        if (pad < 1) *o++ = static_cast<char>(n & 0xff);
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

std::string DecodeGzipBase64::scramble(const std::string& base64, const std::string& table) {
    if (table.size() != 64) return std::string();
    // A sum of two bytes has at most three digits: "x", then up to four characters a
    // number with its "_", then "y".
    std::string out(base64.size() * 4 + 2, '\0');
    char* o = out.data();
    *o++ = 'x';
    for (size_t i = 0; i < base64.size(); ++i) {
        if (i > 0) *o++ = '_';
        const unsigned code = static_cast<unsigned char>(base64[i]) + static_cast<unsigned char>(table[i % 64]);
        if (code >= 100) *o++ = static_cast<char>('0' + code / 100);
        if (code >= 10) *o++ = static_cast<char>('0' + code / 10 % 10);
        *o++ = static_cast<char>('0' + code % 10);
    }
    *o++ = 'y';
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

std::optional<std::string> DecodeGzipBase64::unscramble(const std::string& text, const std::string& table) {
    if (table.size() != 64 || text.size() < 2) return std::nullopt;
    // Drop the first and the last character, whatever they are; a text that does not
    // start with a whole UTF-8 character has no first character to drop.
    const size_t begin = sequenceLength(static_cast<unsigned char>(text[0]));
    if (begin == 0 || begin >= text.size()) return std::nullopt;
    size_t end = text.size();
    do {
        --end;
    } while (end > begin && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80);
    const char* p = text.data() + begin;
    const char* const last = text.data() + end;
    std::string out(static_cast<size_t>(std::count(p, last, '_')) + 1, '\0');
    char* o = out.data();
    for (size_t i = 0;; ++i) {
        // The usual part is a few digits up to the "_"; anything else is read as a
        // number is.
        int64_t n = 0;
        const char* q = p;
        while (q < last && *q >= '0' && *q <= '9' && q - p < 18) n = n * 10 + (*q++ - '0');
        if (q < last && *q != '_') {
            q = static_cast<const char*>(std::memchr(q, '_', static_cast<size_t>(last - q)));
            if (q == nullptr) q = last;
            n = partValue(p, q);
        }
        const auto unit = static_cast<uint16_t>(static_cast<uint64_t>(n) - static_cast<unsigned char>(table[i % 64]));
        if (unit > 0x7f) return std::nullopt;  // no base64 character
        *o++ = static_cast<char>(unit);
        if (q == last) break;
        p = q + 1;
    }
    return out;
}

std::optional<std::string> DecodeGzipBase64::codingJSON(const nlohmann::json& dictionary, const std::string& table) {
    if (table.size() != 64) return std::nullopt;
    std::string json;
    try {
        json = dictionary.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception& e) {
        SDKLOG("JSON序列化失败----%s", e.what());
        return std::nullopt;
    }
    return qdlLFCGzipUtillity::gzipData(scramble(base64Lines(json), table));
}

std::optional<std::string> DecodeGzipBase64::codingJSON(const nlohmann::json& dictionary) {
    return codingJSON(dictionary, SDKSettings::shared().scrambleTable());
}

nlohmann::json DecodeGzipBase64::decodingJSON(const std::string& data, const std::string& table) {
    if (table.size() != 64) return nullptr;
    const std::optional<std::string> text = qdlLFCGzipUtillity::uncompressZippedData(data);
    if (!text || text->empty() || !validUtf8(*text)) return nullptr;
    // Shorter than two characters: nothing between the frame.
    if (text->size() < 2 || sequenceLength(static_cast<unsigned char>((*text)[0])) >= text->size()) return nullptr;
    const std::optional<std::string> base64 = unscramble(*text, table);
    if (!base64) return nullptr;
    const std::optional<std::string> json = base64DecodeStrict(*base64);
    if (!json || !validUtf8(*json)) return nullptr;
    return parseLogged(*json);
}

nlohmann::json DecodeGzipBase64::decodingJSON(const std::string& data) {
    return decodingJSON(data, SDKSettings::shared().scrambleTable());
}

nlohmann::json DecodeGzipBase64::qdl_decodingJSON(const std::string& data) {
    const std::optional<std::string> text = qdlLFCGzipUtillity::uncompressZippedData(data);
    if (!text || text->empty()) return nullptr;
    return parseLogged(*text);
}

std::vector<std::string> DecodeGzipBase64::getArray() {
    return getArrayFromStr(SDKSettings::shared().scrambleTable());
}

std::vector<std::string> DecodeGzipBase64::getArrayFromStr(const std::string& text) {
    std::vector<std::string> out;
    for (char c : text) out.emplace_back(1, c);
    return out;
}
