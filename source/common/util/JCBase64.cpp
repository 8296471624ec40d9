/*
 * Converts bytes to Base64 text and back by regrouping 24 bits as three bytes or as four 6-bit
 * values. Both directions advance a write pointer and take the length from it, leaving out the
 * final 0.
 */
#include "common/util/JCBase64.h"

namespace omsa {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

int base64Encode(char* out, const char* data, unsigned int n) {
    const auto* in = reinterpret_cast<const unsigned char*>(data);
    char* o = out;
    unsigned int i = 0;
    for (; i + 3 <= n; i += 3) {
        const unsigned int v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = kAlphabet[v & 63];
    }
    // One or two bytes remain. "M" (0x4D) gives v = 0x4D0000, whose first two 6-bit values are 19
    // and 16, so the text is "TQ==".
    if (i < n) {
        const bool two = n - i == 2;
        const unsigned int v = (in[i] << 16) | (two ? in[i + 1] << 8 : 0);
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = two ? kAlphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
    *o = 0;
    return static_cast<int>(o - out);
}

unsigned char decodeGetByte(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 26);
    if (c >= '0' && c <= '9') return static_cast<unsigned char>(c - '0' + 52);
    if (c == '+') return 62;
    if (c == '/') return 63;
    return 64;
}

int encodeGetChar(char* out, const char* text, unsigned int n) {
    char* o = out;
    for (unsigned int i = 0; i + 4 <= n; i += 4) {
        const unsigned char a = decodeGetByte(text[i]);
        const unsigned char b = decodeGetByte(text[i + 1]);
        *o++ = static_cast<char>((a << 2) | (b >> 4));
        // Padding ends only this group and the loop goes on with the next, so padded texts joined
        // together decode in full: "TQ==TQ==" gives "MM".
        if (text[i + 2] == '=') continue;
        const unsigned char c = decodeGetByte(text[i + 2]);
        *o++ = static_cast<char>((b << 4) | (c >> 2));
        if (text[i + 3] == '=') continue;
        const unsigned char d = decodeGetByte(text[i + 3]);
        *o++ = static_cast<char>((c << 6) | d);
    }
    *o = 0;
    return static_cast<int>(o - out);
}

}  // namespace omsa
