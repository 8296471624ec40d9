/*
 * Decodes a whole Ogg Vorbis file held in memory: GetWaveInfo reads PCM piece by piece into
 * m_pChunk, copyBuffer appends each piece to m_pBuffer, and the result is copied into a clip of
 * its exact size. Each decode restarts m_nUsed at 0 but keeps the buffer's grown capacity, so
 * decodes share state and must not overlap.
 */
#include "brenn/audio/JCOggParser.h"

#include <vorbis/vorbisfile.h>

#include <climits>
#include <cstring>

#include "common/util/JCHugePages.h"
#include "common/util/Log.h"

namespace omsa {

namespace {
// The most bytes one ov_read may give, and the first size of m_pBuffer, so it must equal
// m_nCapacity's initial value.
constexpr int kStep = 44100;
}

JCOggParser::JCOggParser()
    : m_pBuffer(static_cast<char*>(std::malloc(kStep))), m_pChunk(std::make_unique<char[]>(kStep)) {
    // Capacity 0 makes the first copyBuffer grow the buffer, and realloc of null allocates anew.
    if (!m_pBuffer) m_nCapacity = 0;
}

JCOggParser* JCOggParser::GetInstance() {
    static JCOggParser* s_pInstance = new JCOggParser();
    return s_pInstance;
}

bool JCOggParser::copyBuffer(char* bytes, int length) {
    if (bytes == nullptr || length < 1) return false;
    // Compared by subtraction, so that the sum below cannot overflow.
    if (length > INT_MAX - m_nUsed) return false;
    if (m_nUsed + length > m_nCapacity) {
        const int needed = m_nUsed + length;
        const int doubled = m_nCapacity > INT_MAX / 2 ? INT_MAX : 2 * m_nCapacity;
        // With 44000 of 44100 bytes used, 4096 more need 48096, and doubling gives 88200; from
        // capacity 0 the need wins.
        const int capacity = doubled > needed ? doubled : needed;
        // A large block is remapped in place of a copy.
        char* grown = static_cast<char*>(std::realloc(m_pBuffer.get(), static_cast<size_t>(capacity)));
        // A failed realloc leaves the old block intact and still owned by m_pBuffer.
        if (grown == nullptr) return false;
        (void)m_pBuffer.release();
        // realloc has already disposed of the old block, which is why it was released above, not
        // freed again.
        m_pBuffer.reset(grown);
        m_nCapacity = capacity;
        adviseHugePages(grown, static_cast<size_t>(capacity));
    }
    std::memcpy(m_pBuffer.get() + m_nUsed, bytes, static_cast<size_t>(length));
    m_nUsed += length;
    return true;
}

JCWaveInfo* JCOggParser::GetWaveInfo(const char* path, unsigned char* bytes, int length) {
    (void)path;
    m_nUsed = 0;
    OggVorbis_File vf;
    // Zeroed so that ov_clear below is valid even when null or empty input skipped the open.
    std::memset(&vf, 0, sizeof vf);
    // No data source: the whole file is the initial data, and the default callbacks
    // then read nothing more and cannot seek, so the stream is read once from its start.
    if (bytes == nullptr || length < 1 ||
        ov_open_callbacks(nullptr, &vf, reinterpret_cast<const char*>(bytes), length, OV_CALLBACKS_DEFAULT) < 0) {
        ov_clear(&vf);
        LOGE("JCOggParser::GetWaveInfo error 0");
        return nullptr;
    }
    const vorbis_info* info = ov_info(&vf, -1);
    const int channels = info != nullptr ? info->channels : 0;
    const long rate = info != nullptr ? info->rate : 0;

    int64_t total = 0;
    long got = 0;
    int section = 0;
    // The arguments ask for little-endian, 2-byte, signed samples, matching the 16 bits set on the
    // clip.
    while ((got = ov_read(&vf, m_pChunk.get(), kStep, 0, 2, 1, &section)) > 0) {
        // A refused copy is not checked here: total then runs ahead of m_nUsed, and the comparison
        // after the loop catches it.
        copyBuffer(m_pChunk.get(), static_cast<int>(got));
        total += got;
    }
    if (got < 0) {
        ov_clear(&vf);
        LOGE("JCOggParser::GetWaveInfo error 1");
        return nullptr;
    }
    if (total == 0) {
        ov_clear(&vf);
        LOGE("JCOggParser::GetWaveInfo error 2");
        return nullptr;
    }
    if (total != m_nUsed) {
        // A copy was refused: the clip would be larger than a buffer can be.
        ov_clear(&vf);
        LOGE("JCOggParser::GetWaveInfo error 3");
        return nullptr;
    }
    auto clip = std::make_unique<JCWaveInfo>();
    clip->m_nPCMLength = m_nUsed;
    clip->m_pPCM = std::make_unique_for_overwrite<unsigned char[]>(static_cast<size_t>(m_nUsed));
    adviseHugePages(clip->m_pPCM.get(), static_cast<size_t>(m_nUsed));
    std::memcpy(clip->m_pPCM.get(), m_pBuffer.get(), static_cast<size_t>(m_nUsed));
    clip->m_nSamplesPerSec = static_cast<uint32_t>(rate);
    clip->m_nChannels = static_cast<uint16_t>(channels);
    clip->m_nBitsPerSample = 16;
    ov_clear(&vf);
    return clip.release();
}

}  // namespace omsa
