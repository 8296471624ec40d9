// The platform wire codec; see DecodeGzipBase64.h.
#include "sdk/ZUGAMESDK/NetWorkManager/DecodeGzipBase64.h"

#include <cstdint>

#include "sdk/ZUGAMESDK/NetWorkManager/qdlLFCGzipUtillity.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/SDKSettings.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int alphabetIndex(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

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
    nlohmann::json value;
    try {
        value = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        SDKLOG("JSON序列化失败----%s", e.what());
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
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const unsigned char c = static_cast<unsigned char>(text[i + k]);
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            if (pad > 0) return std::nullopt;  // a character after padding
            v[k] = alphabetIndex(c);
            if (v[k] < 0) return std::nullopt;
        }
        const uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out.push_back(static_cast<char>(n >> 16));
        if (pad < 2) out.push_back(static_cast<char>((n >> 8) & 0xff));
        if (pad < 1) out.push_back(static_cast<char>(n & 0xff));
    }
    return out;
}

std::string DecodeGzipBase64::scramble(const std::string& base64, const std::string& table) {
    if (table.size() != 64) return std::string();
    std::string out;
    out.reserve(base64.size() * 4 + 2);
    out.push_back('x');
    for (size_t i = 0; i < base64.size(); ++i) {
        if (i > 0) out.push_back('_');
        const unsigned code = static_cast<unsigned char>(base64[i]) + static_cast<unsigned char>(table[i % 64]);
        out += std::to_string(code);
    }
    out.push_back('y');
    return out;
}

std::optional<std::string> DecodeGzipBase64::unscramble(const std::string& text, const std::string& table) {
    if (table.size() != 64 || text.size() < 2) return std::nullopt;
    // Drop the first and the last character, whatever they are.
    size_t begin = sequenceLength(static_cast<unsigned char>(text[0]));
    size_t end = text.size();
    do {
        --end;
    } while (end > begin && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80);
    std::string out;
    out.reserve((end - begin) / 3 + 1);
    size_t i = 0;
    size_t start = begin;
    while (true) {
        size_t stop = text.find('_', start);
        if (stop == std::string::npos || stop > end) stop = end;
        const int64_t n = partValue(text.data() + start, text.data() + stop);
        const auto unit = static_cast<uint16_t>(static_cast<uint64_t>(n) - static_cast<unsigned char>(table[i % 64]));
        if (unit > 0x7f) return std::nullopt;  // no base64 character
        out.push_back(static_cast<char>(unit));
        ++i;
        if (stop == end) break;
        start = stop + 1;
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
