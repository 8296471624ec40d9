#pragma once
// Writes PowerVR texture containers of version 3 for tests: the 52-byte header, metadata
// entries and the texture bytes, each field settable so that a test can make a file that
// is wrong in one place.
#include <cstdint>
#include <vector>

namespace omsa_test {

using PvrBytes = std::vector<uint8_t>;

// The engine's metadata FourCC (stored as the bytes "ASMO").
constexpr uint32_t kPvrEngineFourCC = uint32_t{'O'} << 24 | uint32_t{'M'} << 16 | uint32_t{'S'} << 8 | 'A';

struct PvrEntry {
    uint32_t fourCC = kPvrEngineFourCC;
    uint32_t key = 0;
    PvrBytes data;
    // The data size written; the real size when negative.
    int64_t declaredSize = -1;
};

struct PvrHeader {
    uint32_t flags = 0x02;  // premultiplied
    uint32_t format = 22;   // ETC2 RGB
    uint32_t formatHigh = 0;
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t mipmaps = 1;
    // The metadata size written; the real size when negative.
    int64_t declaredMetaSize = -1;
};

inline void pvrPut32(PvrBytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Key 0: the image's place and size inside the texture.
inline PvrEntry pvrImageRect(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    PvrEntry entry;
    for (uint32_t v : {x, y, w, h}) pvrPut32(entry.data, v);
    return entry;
}

// Key 1: the profile record.
inline PvrEntry pvrProfile(const PvrBytes& bytes) {
    PvrEntry entry;
    entry.key = 1;
    entry.data = bytes;
    return entry;
}

inline PvrBytes pvrFile(const PvrHeader& header, const std::vector<PvrEntry>& meta, const PvrBytes& texture) {
    PvrBytes metadata;
    for (const PvrEntry& entry : meta) {
        pvrPut32(metadata, entry.fourCC);
        pvrPut32(metadata, entry.key);
        pvrPut32(metadata, static_cast<uint32_t>(entry.declaredSize >= 0 ? entry.declaredSize : entry.data.size()));
        metadata.insert(metadata.end(), entry.data.begin(), entry.data.end());
    }
    PvrBytes out;
    pvrPut32(out, 0x03525650u);
    pvrPut32(out, header.flags);
    pvrPut32(out, header.format);
    pvrPut32(out, header.formatHigh);
    pvrPut32(out, 0);  // colour space
    pvrPut32(out, 0);  // channel type
    pvrPut32(out, header.height);
    pvrPut32(out, header.width);
    pvrPut32(out, 1);  // depth
    pvrPut32(out, 1);  // surfaces
    pvrPut32(out, 1);  // faces
    pvrPut32(out, header.mipmaps);
    pvrPut32(out, static_cast<uint32_t>(header.declaredMetaSize >= 0 ? header.declaredMetaSize : metadata.size()));
    out.insert(out.end(), metadata.begin(), metadata.end());
    out.insert(out.end(), texture.begin(), texture.end());
    return out;
}

}  // namespace omsa_test
