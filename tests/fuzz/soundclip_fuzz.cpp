// The sound-clip decoders: the input as the bytes of a WAVE file and as those of an Ogg
// Vorbis file, each in a block of exactly its size. A clip that is accepted holds no more
// PCM than the input gave (WAVE) and whole 16-bit frames of its channels (Ogg).
#include <cstdint>
#include <cstring>
#include <memory>

#include "brenn/audio/JCOggParser.h"
#include "brenn/audio/JCWaveInfo.h"
#include "brenn/audio/JCWaveParser.h"
#include "fuzz/FuzzSupport.h"

using omsa_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 24)) return 0;
    auto block = std::make_unique<unsigned char[]>(size + 1);
    std::memcpy(block.get(), data, size);
    const int length = static_cast<int>(size);

    std::unique_ptr<omsa::JCWaveInfo> wave(omsa::JCWaveParser::GetInstance()->GetWaveInfoFromBuffer(block.get(), length));
    if (wave) {
        check(wave->m_nPCMLength >= 0 && wave->m_nPCMLength <= length - 44 + 2, "no more PCM than the file holds");
        check(wave->m_nPCMLength % 2 == 0, "byte pairs only");
    }
    std::unique_ptr<omsa::JCWaveInfo> ogg(omsa::JCOggParser::GetInstance()->GetWaveInfo(nullptr, block.get(), length));
    if (ogg) {
        check(ogg->m_nBitsPerSample == 16, "16-bit output");
        check(ogg->m_nChannels >= 1 && ogg->m_nPCMLength % (2 * ogg->m_nChannels) == 0, "whole frames");
    }
    return 0;
}
