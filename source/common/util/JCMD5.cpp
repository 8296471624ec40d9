#include "common/util/JCMD5.h"

#include <cstring>

namespace omsa {

namespace {

inline uint32_t load32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline void store32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

inline uint32_t rotl(uint32_t v, int s) { return (v << s) | (v >> (32 - s)); }

// The four auxiliary functions of RFC 1321, written so that the terms that do not need
// b (the word computed by the step before) come first: the chain from one step to the
// next stays short.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_H(x, y, z) ((x) ^ ((y) ^ (z)))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
#define MD5_STEP(f, a, b, c, d, x, s, t)  \
    do {                                  \
        (a) += (x) + (t);                 \
        (a) += f((b), (c), (d));          \
        (a) = (b) + rotl((a), (s));       \
    } while (0)
// G(b, c, d) = (b & d) | (c & ~d): the two terms never overlap, so they can be added,
// and c & ~d is ready before b is.
#define MD5_GSTEP(a, b, c, d, x, s, t)    \
    do {                                  \
        (a) += (x) + (t) + ((c) & ~(d));  \
        (a) += (b) & (d);                 \
        (a) = (b) + rotl((a), (s));       \
    } while (0)

// Processes count 64-byte blocks from data.
void processBlocks(uint32_t state[4], const unsigned char* data, size_t count) {
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; count > 0; --count, data += 64) {
        uint32_t x[16];
        for (int i = 0; i < 16; ++i) x[i] = load32(data + 4 * i);
        const uint32_t aa = a, bb = b, cc = c, dd = d;

        MD5_STEP(MD5_F, a, b, c, d, x[0], 7, 0xd76aa478);
        MD5_STEP(MD5_F, d, a, b, c, x[1], 12, 0xe8c7b756);
        MD5_STEP(MD5_F, c, d, a, b, x[2], 17, 0x242070db);
        MD5_STEP(MD5_F, b, c, d, a, x[3], 22, 0xc1bdceee);
        MD5_STEP(MD5_F, a, b, c, d, x[4], 7, 0xf57c0faf);
        MD5_STEP(MD5_F, d, a, b, c, x[5], 12, 0x4787c62a);
        MD5_STEP(MD5_F, c, d, a, b, x[6], 17, 0xa8304613);
        MD5_STEP(MD5_F, b, c, d, a, x[7], 22, 0xfd469501);
        MD5_STEP(MD5_F, a, b, c, d, x[8], 7, 0x698098d8);
        MD5_STEP(MD5_F, d, a, b, c, x[9], 12, 0x8b44f7af);
        MD5_STEP(MD5_F, c, d, a, b, x[10], 17, 0xffff5bb1);
        MD5_STEP(MD5_F, b, c, d, a, x[11], 22, 0x895cd7be);
        MD5_STEP(MD5_F, a, b, c, d, x[12], 7, 0x6b901122);
        MD5_STEP(MD5_F, d, a, b, c, x[13], 12, 0xfd987193);
        MD5_STEP(MD5_F, c, d, a, b, x[14], 17, 0xa679438e);
        MD5_STEP(MD5_F, b, c, d, a, x[15], 22, 0x49b40821);

        MD5_GSTEP(a, b, c, d, x[1], 5, 0xf61e2562);
        MD5_GSTEP(d, a, b, c, x[6], 9, 0xc040b340);
        MD5_GSTEP(c, d, a, b, x[11], 14, 0x265e5a51);
        MD5_GSTEP(b, c, d, a, x[0], 20, 0xe9b6c7aa);
        MD5_GSTEP(a, b, c, d, x[5], 5, 0xd62f105d);
        MD5_GSTEP(d, a, b, c, x[10], 9, 0x02441453);
        MD5_GSTEP(c, d, a, b, x[15], 14, 0xd8a1e681);
        MD5_GSTEP(b, c, d, a, x[4], 20, 0xe7d3fbc8);
        MD5_GSTEP(a, b, c, d, x[9], 5, 0x21e1cde6);
        MD5_GSTEP(d, a, b, c, x[14], 9, 0xc33707d6);
        MD5_GSTEP(c, d, a, b, x[3], 14, 0xf4d50d87);
        MD5_GSTEP(b, c, d, a, x[8], 20, 0x455a14ed);
        MD5_GSTEP(a, b, c, d, x[13], 5, 0xa9e3e905);
        MD5_GSTEP(d, a, b, c, x[2], 9, 0xfcefa3f8);
        MD5_GSTEP(c, d, a, b, x[7], 14, 0x676f02d9);
        MD5_GSTEP(b, c, d, a, x[12], 20, 0x8d2a4c8a);

        MD5_STEP(MD5_H, a, b, c, d, x[5], 4, 0xfffa3942);
        MD5_STEP(MD5_H, d, a, b, c, x[8], 11, 0x8771f681);
        MD5_STEP(MD5_H, c, d, a, b, x[11], 16, 0x6d9d6122);
        MD5_STEP(MD5_H, b, c, d, a, x[14], 23, 0xfde5380c);
        MD5_STEP(MD5_H, a, b, c, d, x[1], 4, 0xa4beea44);
        MD5_STEP(MD5_H, d, a, b, c, x[4], 11, 0x4bdecfa9);
        MD5_STEP(MD5_H, c, d, a, b, x[7], 16, 0xf6bb4b60);
        MD5_STEP(MD5_H, b, c, d, a, x[10], 23, 0xbebfbc70);
        MD5_STEP(MD5_H, a, b, c, d, x[13], 4, 0x289b7ec6);
        MD5_STEP(MD5_H, d, a, b, c, x[0], 11, 0xeaa127fa);
        MD5_STEP(MD5_H, c, d, a, b, x[3], 16, 0xd4ef3085);
        MD5_STEP(MD5_H, b, c, d, a, x[6], 23, 0x04881d05);
        MD5_STEP(MD5_H, a, b, c, d, x[9], 4, 0xd9d4d039);
        MD5_STEP(MD5_H, d, a, b, c, x[12], 11, 0xe6db99e5);
        MD5_STEP(MD5_H, c, d, a, b, x[15], 16, 0x1fa27cf8);
        MD5_STEP(MD5_H, b, c, d, a, x[2], 23, 0xc4ac5665);

        MD5_STEP(MD5_I, a, b, c, d, x[0], 6, 0xf4292244);
        MD5_STEP(MD5_I, d, a, b, c, x[7], 10, 0x432aff97);
        MD5_STEP(MD5_I, c, d, a, b, x[14], 15, 0xab9423a7);
        MD5_STEP(MD5_I, b, c, d, a, x[5], 21, 0xfc93a039);
        MD5_STEP(MD5_I, a, b, c, d, x[12], 6, 0x655b59c3);
        MD5_STEP(MD5_I, d, a, b, c, x[3], 10, 0x8f0ccc92);
        MD5_STEP(MD5_I, c, d, a, b, x[10], 15, 0xffeff47d);
        MD5_STEP(MD5_I, b, c, d, a, x[1], 21, 0x85845dd1);
        MD5_STEP(MD5_I, a, b, c, d, x[8], 6, 0x6fa87e4f);
        MD5_STEP(MD5_I, d, a, b, c, x[15], 10, 0xfe2ce6e0);
        MD5_STEP(MD5_I, c, d, a, b, x[6], 15, 0xa3014314);
        MD5_STEP(MD5_I, b, c, d, a, x[13], 21, 0x4e0811a1);
        MD5_STEP(MD5_I, a, b, c, d, x[4], 6, 0xf7537e82);
        MD5_STEP(MD5_I, d, a, b, c, x[11], 10, 0xbd3af235);
        MD5_STEP(MD5_I, c, d, a, b, x[2], 15, 0x2ad7d2bb);
        MD5_STEP(MD5_I, b, c, d, a, x[9], 21, 0xeb86d391);

        a += aa;
        b += bb;
        c += cc;
        d += dd;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

#undef MD5_F
#undef MD5_GSTEP
#undef MD5_H
#undef MD5_I
#undef MD5_STEP

}  // namespace

void md5_starts(md5_context* ctx) {
    ctx->total[0] = 0;
    ctx->total[1] = 0;
    ctx->state[0] = 0x67452301;
    ctx->state[1] = 0xefcdab89;
    ctx->state[2] = 0x98badcfe;
    ctx->state[3] = 0x10325476;
}

void md5_process(md5_context* ctx, const unsigned char data[64]) { processBlocks(ctx->state, data, 1); }

void md5_update(md5_context* ctx, const unsigned char* input, unsigned long length) {
    if (length == 0) return;
    size_t used = (ctx->total[0] >> 3) & 63;
    const uint64_t bits = (static_cast<uint64_t>(ctx->total[1]) << 32 | ctx->total[0]) + static_cast<uint64_t>(length) * 8;
    ctx->total[0] = static_cast<uint32_t>(bits);
    ctx->total[1] = static_cast<uint32_t>(bits >> 32);

    if (used > 0) {
        const size_t fill = 64 - used;
        if (length < fill) {
            std::memcpy(ctx->buffer + used, input, length);
            return;
        }
        std::memcpy(ctx->buffer + used, input, fill);
        md5_process(ctx, ctx->buffer);
        input += fill;
        length -= fill;
    }
    processBlocks(ctx->state, input, length / 64);
    input += length & ~63ul;
    length &= 63;
    if (length > 0) std::memcpy(ctx->buffer, input, length);
}

void md5_finish(md5_context* ctx, unsigned char digest[16]) {
    static const unsigned char kPadding[64] = {0x80};
    unsigned char count[8];
    store32(count, ctx->total[0]);
    store32(count + 4, ctx->total[1]);
    const size_t used = (ctx->total[0] >> 3) & 63;
    const size_t pad = used < 56 ? 56 - used : 120 - used;
    md5_update(ctx, kPadding, pad);
    md5_update(ctx, count, 8);
    for (int i = 0; i < 4; ++i) store32(digest + 4 * i, ctx->state[i]);
}

JCMD5::JCMD5() : m_nData{} {}

JCMD5::JCMD5(const unsigned long* p) : m_nData{} {
    if (p != nullptr) std::memcpy(m_nData, p, 16);
}

JCMD5::JCMD5(const char* hex) : m_nData{} {
    if (hex == nullptr) return;
    auto* out = reinterpret_cast<unsigned char*>(m_nData);
    for (int i = 0; i < 16 && hex[0] != 0; ++i) {
        const char pair[3] = {hex[0], hex[1], 0};
        out[i] = static_cast<unsigned char>(_httoi(pair));
        hex += hex[1] == 0 ? 1 : 2;
    }
}

void JCMD5::GenerateMD5(const unsigned char* data, unsigned long n) {
    md5_context ctx;
    md5_starts(&ctx);
    md5_update(&ctx, data, n);
    std::memset(m_nData, 0, sizeof m_nData);
    md5_finish(&ctx, reinterpret_cast<unsigned char*>(m_nData));
}

std::string JCMD5::ToString() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(32, '0');
    const unsigned char* b = bytes();
    for (int i = 0; i < 16; ++i) {
        text[2 * i] = kDigits[b[i] >> 4];
        text[2 * i + 1] = kDigits[b[i] & 15];
    }
    return text;
}

JCMD5 JCMD5::operator+(const JCMD5& other) const {
    JCMD5 sum;
    auto* out = reinterpret_cast<unsigned char*>(sum.m_nData);
    for (int i = 0; i < 16; ++i) out[i] = bytes()[i] ^ other.bytes()[i];
    return sum;
}

bool JCMD5::operator==(const JCMD5& other) const { return std::memcmp(m_nData, other.m_nData, 16) == 0; }

unsigned long JCMD5::_httoi(const char* text) {
    if (text == nullptr) return 0;
    if (text[0] == '0' && text[1] == 'X') text += 2;
    unsigned long value = 0;
    for (;; ++text) {
        if (*text >= '0' && *text <= '9') {
            value = value * 16 + static_cast<unsigned long>(*text - '0');
        } else if (*text >= 'a' && *text <= 'f') {
            value = value * 16 + static_cast<unsigned long>(*text - 'a' + 10);
        } else {
            break;
        }
    }
    return value;
}

}  // namespace omsa
