#pragma once
#include <cstdint>
#include <string>

namespace omsa {

// The running state of one MD5 computation.
struct md5_context {
    uint32_t total[2];          // bits hashed so far: low word, high word
    uint32_t state[4];
    unsigned char buffer[64];   // input gathered towards the next 64-byte block
};

void md5_starts(md5_context* ctx);
void md5_update(md5_context* ctx, const unsigned char* input, unsigned long length);
void md5_finish(md5_context* ctx, unsigned char digest[16]);
// Runs the compression function over one 64-byte block.
void md5_process(md5_context* ctx, const unsigned char data[64]);

// An MD5 digest value (RFC 1321). Only the first 16 bytes of the storage are the digest;
// the rest stays 0.
class JCMD5 {
public:
    JCMD5();
    // Copies 16 bytes from p.
    explicit JCMD5(const unsigned long* p);
    // Reads up to 32 lower-case hexadecimal characters, two a byte; reading stops at the
    // end of the text, and the bytes not reached stay 0.
    explicit JCMD5(const char* hex);

    // The digest of n bytes.
    void GenerateMD5(const unsigned char* data, unsigned long n);
    // 32 lower-case hexadecimal characters.
    std::string ToString() const;
    // The byte-wise XOR of both digests.
    JCMD5 operator+(const JCMD5& other) const;
    bool operator==(const JCMD5& other) const;

    // The value of a lower-case hexadecimal text, optionally after "0X"; reading stops at
    // the first other character.
    static unsigned long _httoi(const char* text);

    const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(m_nData); }

    unsigned long m_nData[4];
};

}  // namespace omsa
