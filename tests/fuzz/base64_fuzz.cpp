// Base64: any bytes encode and decode back to themselves; any text decodes into a block
// of the documented size without writing past it.
#include <cstdint>
#include <cstring>
#include <memory>

#include "common/util/JCBase64.h"
#include "fuzz/FuzzSupport.h"

using omsa_fuzz::check;

// Uses the same input twice: first as raw bytes for the round trip, then directly as encoded text,
// whatever characters it holds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    const auto* text = reinterpret_cast<const char*>(data);
    const auto n = static_cast<unsigned>(size);

    // Rounds up to whole groups: 4 input bytes give 4 * (6 / 3) = 8 characters, in a block of 9.
    auto encoded = std::make_unique<char[]>(4 * ((size + 2) / 3) + 1);
    const int length = omsa::base64Encode(encoded.get(), text, n);
    check(length == static_cast<int>(4 * ((size + 2) / 3)), "the encoded length is 4 per 3 bytes");
    auto decoded = std::make_unique<char[]>(3 * (static_cast<size_t>(length) / 4) + 1);
    const int back = omsa::encodeGetChar(decoded.get(), encoded.get(), static_cast<unsigned>(length));
    // The count is compared first, so memcmp runs only when all size bytes were decoded.
    check(back == static_cast<int>(size) && std::memcmp(decoded.get(), text, size) == 0, "bytes survive the trip");

    // Rounds down here: 7 characters allow at most 3 decoded bytes, in a block of 4.
    auto out = std::make_unique<char[]>(3 * (size / 4) + 1);
    const int got = omsa::encodeGetChar(out.get(), text, n);
    check(got >= 0 && static_cast<size_t>(got) <= 3 * (size / 4), "decoding stays inside its block");
    // The bound is inclusive, one above 63, the largest base64 digit.
    for (size_t i = 0; i < size; ++i) check(omsa::decodeGetByte(text[i]) <= 64, "a character value is 0 to 64");
    return 0;
}
