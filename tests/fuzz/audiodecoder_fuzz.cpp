// The music decoders: the input as the bytes of a music file, opened from memory. A
// file that is refused says why; an accepted one has one or two channels at a sane rate,
// and reading, seeking and reading again never hand back more than was asked for.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "oskit/AudioDecoder.h"

using omsa_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;  // fmemopen refuses an empty buffer
    std::string bytes(reinterpret_cast<const char*>(data), size);
    FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    if (file == nullptr) return 0;
    std::string error;
    std::unique_ptr<oskit::AudioDecoder> decoder = oskit::AudioDecoder::open(file, error);
    if (!decoder) {
        check(!error.empty(), "a refusal says why");
        return 0;
    }
    check(decoder->channels() == 1 || decoder->channels() == 2, "one or two channels");
    check(decoder->sampleRate() >= 1000 && decoder->sampleRate() <= 384000, "a sane rate");
    std::vector<int16_t> pcm(2 * 1024);
    long total = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 64; ++i) {
            const long got = decoder->read(pcm.data(), 1024);
            check(got <= 1024, "never more than asked for");
            if (got <= 0) break;
            total += got;
        }
        decoder->seek(pass == 0 ? 0.01 : 1e9);
    }
    (void)total;
    return 0;
}
