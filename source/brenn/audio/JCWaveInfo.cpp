#include "brenn/audio/JCWaveInfo.h"

#include <algorithm>
#include <cstring>

#include "common/util/Log.h"

namespace omsa {

namespace {

uint32_t readU32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t readU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool isId(const unsigned char* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

}  // namespace

bool JCWaveInfo::LoadData(unsigned char* bytes, int length) {
    if (bytes == nullptr) {
        LOGE("JCWaveInfo::LoadData buffer == null");
        return false;
    }
    // Positions are 64-bit so that no chunk size, however large, wraps past the end.
    const int64_t end = std::max(length, 0);
    int64_t p = m_nReadPos;
    if (p < 0 || p + 12 > end || !isId(bytes + p, "RIFF") || !isId(bytes + p + 8, "WAVE")) {
        LOGE("JCWaveInfo::LoadData No a vaild wave file!\n");
        return false;
    }
    m_nRiffId = readU32(bytes + p);
    m_nRiffSize = readU32(bytes + p + 4);
    m_nWaveId = readU32(bytes + p + 8);
    if (p + 20 > end || !isId(bytes + p + 12, "fmt ")) {
        LOGE("JCWaveInfo::LoadData we only support follow format");
        return false;
    }
    m_nFmtId = readU32(bytes + p + 12);
    m_nFmtSize = readU32(bytes + p + 16);
    if (m_nFmtSize != 16 && m_nFmtSize != 18) {
        LOGE("JCWaveInfo::LoadData we only support Format: linear PCM  size = %d", static_cast<int>(m_nFmtSize));
        return false;
    }
    const unsigned char* fmt = bytes + p + 20;
    if (p + 20 + m_nFmtSize > end) {
        LOGE("JCWaveInfo::LoadData parse wav error");
        return false;
    }
    m_nFormatTag = readU16(fmt);
    m_nChannels = readU16(fmt + 2);
    m_nSamplesPerSec = readU32(fmt + 4);
    m_nAvgBytesPerSec = readU32(fmt + 8);
    m_nBlockAlign = readU16(fmt + 12);
    m_nBitsPerSample = readU16(fmt + 14);
    if (m_nFmtSize == 18) m_nExtraSize = readU16(fmt + 16);
    int64_t pos = p + 20 + m_nFmtSize;

    while (pos + 8 < end) {
        const uint32_t size = readU32(bytes + pos + 4);
        if (isId(bytes + pos, "data")) {
            m_nDataId = readU32(bytes + pos);
            m_nDataUnits = size / 2;
            pos += 8;
            // A chunk that claims more than the file holds is cut at its end; the last
            // byte of an odd length is dropped, as the copy goes by byte pairs.
            int64_t n = std::min<int64_t>(size, end - pos);
            n -= n % 2;
            m_nPCMLength = static_cast<int32_t>(n);
            m_pPCM = std::make_unique<unsigned char[]>(static_cast<size_t>(n));
            if (n > 0) std::memcpy(m_pPCM.get(), bytes + pos, static_cast<size_t>(n));
            m_nReadPos = static_cast<int32_t>(pos + n);
            return true;
        }
        // Chunks are padded to an even size; some writers leave the pad out, so the
        // unpadded position is taken when "data" starts there and not after the pad.
        const int64_t next = pos + 8 + size;
        int64_t padded = next + (size % 2);
        if (padded != next && next + 4 <= end && isId(bytes + next, "data") &&
            !(padded + 4 <= end && isId(bytes + padded, "data"))) {
            padded = next;
        }
        pos = padded;
    }
    LOGE("JCWaveInfo::LoadData parse wav error");
    return false;
}

}  // namespace omsa
