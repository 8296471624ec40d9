// URL text helpers; see URLComponents.h.
#include "oskit/URLComponents.h"

namespace oskit {

namespace {

// The digit's value from 0 to 15 in either case, or -1 for any other character.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string URLComponents::percentDecoded(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Both digits must lie within the text, so a trailing "%4" is copied as it stands.
        const int hi = s[i] == '%' && i + 2 < s.size() ? hexValue(s[i + 1]) : -1;
        const int lo = hi >= 0 ? hexValue(s[i + 2]) : -1;
        // For "%2F", hi is 2 and lo is 15, which gives byte 47, "/". Decoded bytes are not looked
        // at again: "%2541" becomes "%41".
        if (lo >= 0) {
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

std::string URLComponents::percentEncoded(const std::string& s) {
    static const char* const digits = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned so that c >> 4 stays a valid index from 0 to 15 for bytes
    // above 127: 0xC3 becomes "%C3".
    for (unsigned char c : s) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

std::map<std::string, std::string> URLComponents::queryItems(const std::string& url) {
    std::map<std::string, std::string> items;
    const size_t q = url.find('?');
    if (q == std::string::npos) return items;
    std::string query = url.substr(q + 1);
    query = query.substr(0, query.find('#'));
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        if (!pair.empty()) {
            // The pair is split at its first "=" before decoding, so an encoded "%3D" or "%26"
            // stays part of its name or value. "a=1&b&a=b=c" gives a the value "b=c" and b an
            // empty one.
            const size_t eq = pair.find('=');
            items[percentDecoded(pair.substr(0, eq))] =
                eq == std::string::npos ? std::string() : percentDecoded(pair.substr(eq + 1));
        }
        start = end + 1;
    }
    return items;
}

}  // namespace oskit
