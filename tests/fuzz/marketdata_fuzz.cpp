// The platform channel's data files: the input as a file's bytes. What comes back is the
// length the file gives, at most 1023 bytes, and the bytes that follow it.
#include <cstdint>
#include <cstring>
#include <string>

#include "brenn/JSWrapper/OmsaWrap/JSMarket.h"
#include "fuzz/FuzzSupport.h"

using omsa_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text;
    bool tooLarge = false;
    const bool ok = omsa::JSMarket::decodeMarketData(reinterpret_cast<const char*>(data), size, text, tooLarge);
    if (!ok) {
        check(text.empty(), "a refused file gives no text");
        return 0;
    }
    check(!tooLarge && text.size() <= static_cast<size_t>(omsa::JSMarket::kMaxDataLength), "the text fits");
    check(size >= 4 + text.size() && std::memcmp(data + 4, text.data(), text.size()) == 0,
          "the text is the bytes after the length");
    const uint32_t length = uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 |
                            uint32_t{data[3]} << 24;
    check(length == text.size(), "the text is as long as the file says");
    return 0;
}
