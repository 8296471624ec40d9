// The resource cipher: a pass code and a host from the input make the key, then the
// rest is deciphered in place as a resource would be. Bytes enciphered with the key
// decipher back to themselves; bytes without the marker stay as they are.
#include <cstdint>
#include <cstring>
#include <string>

#include "common/fileSystem/JCServerFileCache.h"
#include "common/util/JCEncrypt.h"
#include "fuzz/FuzzSupport.h"

using omsa::JCEncrypt;
using omsa_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    omsa_fuzz::FuzzInput in(data, size);
    const std::string passCode = in.part();
    const std::string host = in.part();
    const std::string body = in.rest();

    JCEncrypt::setPassCode(passCode);  // refused unless 16 bytes
    const std::string key = JCEncrypt::getpassCode(host);
    check(key.size() == 32, "a key has 32 bytes");

    std::string buffer = body;
    const bool marked = body.size() >= 10 && std::memcmp(body.data(), JCEncrypt::s_sPreCode, 10) == 0;
    const bool deciphered = JCEncrypt::decrypt(buffer.data(), static_cast<int>(buffer.size()));
    check(deciphered == marked, "exactly the marked bytes are deciphered");
    if (!deciphered) check(buffer == body, "unmarked bytes stay as they are");

    std::string sealed(JCEncrypt::s_sPreCode, 10);
    for (size_t i = 0; i < body.size(); ++i) sealed.push_back(static_cast<char>(body[i] ^ key[i % 32]));
    check(JCEncrypt::decrypt(sealed.data(), static_cast<int>(sealed.size())), "enciphered bytes are deciphered");
    check(sealed.compare(0, body.size(), body) == 0, "enciphered bytes decipher to themselves");

    std::string cached = body;
    char* out = nullptr;
    int outLength = 0;
    if (omsa::_after_cache_loaded(nullptr, cached.data(), static_cast<int>(cached.size()), out, outLength)) {
        check(out == cached.data() && outLength == static_cast<int>(body.size()) - 10, "a cache load drops the marker");
    }
    JCEncrypt::setPassCode(std::string(JCEncrypt::kDefaultPassCode, JCEncrypt::kPassCodeLength));
    return 0;
}
