#pragma once
#include <string>

namespace omsa {

// The resource cipher. An enciphered resource is the 10-byte marker "!#$KELVRAD"
// followed by the body, each byte XORed with the key byte at its position in the body
// mod 32. The key is derived from the page's host and the engine's 16-byte pass code,
// so resources enciphered for one host cannot be read under another.
//
// Neither the pass code nor the key is ever logged. The key is set on the script thread
// and read by download threads, under a lock.
class JCEncrypt {
public:
    static constexpr char s_sPreCode[] = "!#$KELVRAD";  // the marker, no terminator in the data
    static constexpr int s_nPreLen = 10;

    static constexpr int kPassCodeLength = 16;
    // The pass code in force until setPassCode replaces it. Tools that encipher
    // resources must use the same value.
    static const char kDefaultPassCode[kPassCodeLength + 1];

    // The pass code setting: exactly 16 bytes, else refused (false, logged without the
    // value). Takes effect at the next getpassCode.
    static bool setPassCode(const std::string& passCode);

    // Derives the key of host (the 32 lower-case hexadecimal characters of its MD5,
    // each XORed with pass-code byte i mod 16), stores it as the current key and returns
    // it.
    static std::string getpassCode(std::string host);

    // Deciphers buf in place when it begins with the marker: the body moves 10 bytes
    // towards the start, deciphered, and the caller takes n - 10 as the new length; the
    // last 10 bytes keep their old values. True when the marker was present and the data
    // was deciphered. False, buf unchanged, for data without the marker, and for marked
    // data while no key is set (logged).
    static bool decrypt(char* buf, int n);
};

}  // namespace omsa
