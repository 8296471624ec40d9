#pragma once
// One decoded sound clip: the headers of its RIFF/WAVE file as read, and its whole PCM
// in memory, ready to hand to OpenAL. The sound-effect player keeps clips in its cache
// by URL. An OGG clip sets only the channels, rate, bits and PCM.
#include <cstdint>
#include <memory>
#include <string>

namespace omsa {

class JCWaveInfo {
public:
    JCWaveInfo() = default;
    JCWaveInfo(const JCWaveInfo&) = delete;
    JCWaveInfo& operator=(const JCWaveInfo&) = delete;

    // Reads a WAVE file of PCM from the read position: a 16- or 18-byte "fmt " chunk
    // right after the RIFF header, then the first "data" chunk found by scanning the
    // chunks after it. Every read stays inside the length; a data chunk that claims more
    // than is left is cut at the end of the bytes. False, logged, when the bytes are no
    // such file.
    bool LoadData(unsigned char* bytes, int length);

    uint32_t m_nRiffId = 0;
    uint32_t m_nRiffSize = 0;
    uint32_t m_nWaveId = 0;
    uint32_t m_nFmtId = 0;
    uint32_t m_nFmtSize = 0;
    uint16_t m_nFormatTag = 0;
    uint16_t m_nChannels = 0;
    uint32_t m_nSamplesPerSec = 0;
    uint32_t m_nAvgBytesPerSec = 0;
    uint16_t m_nBlockAlign = 0;
    uint16_t m_nBitsPerSample = 0;
    uint16_t m_nExtraSize = 0;
    uint32_t m_nDataId = 0;
    uint32_t m_nDataUnits = 0;
    int32_t m_nPCMLength = 0;
    std::unique_ptr<unsigned char[]> m_pPCM;
    int32_t m_nReadPos = 0;
    // Recorded by the cache (the sound object that first asked); never read.
    void* m_pOwner = nullptr;
    std::string m_sUrl;
    // Engine-clock milliseconds of the clip's caching or last play.
    double m_dLastUse = 0;
};

}  // namespace omsa
