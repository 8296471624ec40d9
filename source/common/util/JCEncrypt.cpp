/*
 * Derives a 32-byte XOR key from a host name and uses it to decipher marked resource data in
 * place. A replacement pass code has to be set before getpassCode, which mixes it into the key and
 * stores the result; decrypt then works with the stored key. Pass code and key are function-local
 * statics behind one mutex.
 */
#include "common/util/JCEncrypt.h"

#include <cstring>
#include <mutex>

#include "common/util/JCMD5.h"
#include "common/util/Log.h"

namespace omsa {

namespace {

constexpr int kKeyLength = 32;

// The pass code setting and the current key, guarded by one lock.
std::mutex& cipherLock() {
    static std::mutex lock;
    return lock;
}
std::string& passCodeSetting() {
    static std::string passCode(JCEncrypt::kDefaultPassCode, JCEncrypt::kPassCodeLength);
    return passCode;
}
std::string& currentKey() {
    static std::string key;
    return key;
}

}  // namespace

const char JCEncrypt::kDefaultPassCode[kPassCodeLength + 1] = "tK8#vR2q!Lm5^zW9";

bool JCEncrypt::setPassCode(const std::string& passCode) {
    if (passCode.size() != static_cast<size_t>(kPassCodeLength)) {
        LOGE("JCEncrypt::setPassCode error: the pass code must be %d bytes, got %d", kPassCodeLength,
             static_cast<int>(passCode.size()));
        return false;
    }
    std::lock_guard<std::mutex> hold(cipherLock());
    passCodeSetting() = passCode;
    return true;
}

std::string JCEncrypt::getpassCode(std::string host) {
    JCMD5 digest;
    digest.GenerateMD5(reinterpret_cast<const unsigned char*>(host.data()), host.size());
    std::string key = digest.ToString();
    std::lock_guard<std::mutex> hold(cipherLock());
    const std::string& passCode = passCodeSetting();
    // The digest text is twice as long as the pass code, so the pass code is used twice: key byte
    // 17 is XORed with pass-code byte 1.
    for (int i = 0; i < kKeyLength; ++i) key[i] = static_cast<char>(key[i] ^ passCode[i % kPassCodeLength]);
    currentKey() = key;
    return key;
}

bool JCEncrypt::decrypt(char* buf, int n) {
    // A block shorter than the marker cannot hold it; nothing past n is read.
    if (buf == nullptr || n < s_nPreLen || std::memcmp(buf, s_sPreCode, s_nPreLen) != 0) return false;
    char key[kKeyLength];
    {
        std::lock_guard<std::mutex> hold(cipherLock());
        const std::string& current = currentKey();
        if (current.size() != static_cast<size_t>(kKeyLength)) {
            LOGE("JCEncrypt::decrypt error: no key is set, the data stays enciphered");
            return false;
        }
        // Copying the key lets the XOR loop run without the lock, and a key change meanwhile
        // cannot mix two keys in one block.
        std::memcpy(key, current.data(), kKeyLength);
    }
    // Going upwards matters: each byte is read 10 places ahead of the write, before it is
    // overwritten. Byte 42 lands at 32 and uses key byte 0 again.
    for (int i = 0; i < n - s_nPreLen; ++i) buf[i] = static_cast<char>(buf[s_nPreLen + i] ^ key[i % kKeyLength]);
    return true;
}

}  // namespace omsa
