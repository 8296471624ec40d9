#pragma once
// Writes GIF files for tests and benchmarks: a header, a logical screen with an optional
// global colour table, and frames with optional graphic control, local colour table and
// interlacing, their indices compressed by a plain LZW encoder that sends a clear code
// whenever the dictionary is full. The pieces are public so that a test can put together
// a file that is wrong in one place.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace omsa_test {

using GifBytes = std::vector<uint8_t>;
using GifPalette = std::vector<std::array<uint8_t, 3>>;

struct GifFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // width x height indices, rows top to bottom (the writer reorders them when
    // interlaced).
    std::vector<uint8_t> indices;
    GifPalette localPalette;  // none when empty
    bool interlaced = false;
    int transparentIndex = -1;  // a graphic control extension when 0 or above
    int minCodeSize = 8;
};

// Appends v as a little-endian 16-bit value.
inline void gifPut16(GifBytes& out, int v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// The packed size field of a colour table of n entries (2 to 256, a power of two).
inline int gifTableBits(size_t n) {
    int bits = 0;
    while ((size_t{2} << bits) < n) ++bits;
    return bits;
}

inline void gifPutPalette(GifBytes& out, const GifPalette& palette) {
    const size_t size = size_t{2} << gifTableBits(palette.size());
    for (size_t i = 0; i < size; ++i) {
        const std::array<uint8_t, 3> c = i < palette.size() ? palette[i] : std::array<uint8_t, 3>{0, 0, 0};
        out.insert(out.end(), c.begin(), c.end());
    }
}

// "GIF" + version, the logical screen descriptor and the global table.
inline GifBytes gifHeader(int width, int height, const GifPalette& global, const std::string& version = "89a") {
    GifBytes out = {'G', 'I', 'F'};
    for (char c : version) out.push_back(static_cast<uint8_t>(c));
    gifPut16(out, width);
    gifPut16(out, height);
    out.push_back(global.empty() ? 0 : static_cast<uint8_t>(0x80 | 0x70 | gifTableBits(global.size())));
    out.push_back(0);  // background
    out.push_back(0);  // aspect ratio
    if (!global.empty()) gifPutPalette(out, global);
    return out;
}

// Packs LZW codes least-significant bit first at the width a decoder reads them: the
// width grows when the decoder's next free entry reaches the next power of two, and a
// clear code resets it. Used on its own to write streams an encoder would not.
class GifCodePacker {
public:
    explicit GifCodePacker(int minCodeSize)
        : m_nMinCodeSize(minCodeSize), m_nClear(1 << minCodeSize), m_nWidth(minCodeSize + 1),
          m_nDecoderNext(m_nClear + 2) {}

    int clearCode() const { return m_nClear; }
    int endCode() const { return m_nClear + 1; }

    void emit(int code) {
        m_nBits |= static_cast<uint32_t>(code) << m_nBitCount;
        m_nBitCount += m_nWidth;
        while (m_nBitCount >= 8) {
            m_vCodes.push_back(static_cast<uint8_t>(m_nBits & 0xFF));
            m_nBits >>= 8;
            m_nBitCount -= 8;
        }
        if (code == m_nClear) {
            m_nWidth = m_nMinCodeSize + 1;
            m_nDecoderNext = m_nClear + 2;
            m_bAfterClear = true;
        } else if (code != endCode()) {
            // The decoder adds an entry for every code but the first after a clear.
            if (!m_bAfterClear && ++m_nDecoderNext == (1 << m_nWidth) && m_nWidth < 12) ++m_nWidth;
            m_bAfterClear = false;
        }
    }

    // The minimum code size byte and the codes as data sub-blocks, ending with the empty
    // one.
    GifBytes finish() {
        std::vector<uint8_t> codes = m_vCodes;
        if (m_nBitCount > 0) codes.push_back(static_cast<uint8_t>(m_nBits & 0xFF));
        GifBytes out = {static_cast<uint8_t>(m_nMinCodeSize)};
        for (size_t i = 0; i < codes.size(); i += 255) {
            const size_t n = std::min<size_t>(255, codes.size() - i);
            out.push_back(static_cast<uint8_t>(n));
            out.insert(out.end(), codes.begin() + static_cast<std::ptrdiff_t>(i),
                       codes.begin() + static_cast<std::ptrdiff_t>(i + n));
        }
        out.push_back(0);
        return out;
    }

private:
    int m_nMinCodeSize;
    int m_nClear;
    int m_nWidth;
    int m_nDecoderNext;
    bool m_bAfterClear = true;
    uint32_t m_nBits = 0;
    int m_nBitCount = 0;
    std::vector<uint8_t> m_vCodes;
};

// The indices LZW-compressed: a clear code first and whenever the dictionary is full.
inline GifBytes gifLzw(const std::vector<uint8_t>& indices, int minCodeSize) {
    GifCodePacker packer(minCodeSize);
    const int clear = packer.clearCode();
    // The encoder's dictionary: (prefix code, byte) to code, and the slots in use, which
    // are emptied again before it returns, so that the table is made once a thread.
    static thread_local std::vector<int> table(4096 * 256, -1);
    std::vector<size_t> used;
    int next = clear + 2;
    packer.emit(clear);
    int current = -1;
    for (uint8_t c : indices) {
        if (current < 0) {
            current = c;
            continue;
        }
        const size_t slot = static_cast<size_t>(current) * 256 + c;
        if (table[slot] >= 0) {
            current = table[slot];
            continue;
        }
        packer.emit(current);
        if (next < 4096) {
            used.push_back(slot);
            table[slot] = next++;
        } else {
            packer.emit(clear);
            for (size_t u : used) table[u] = -1;
            used.clear();
            next = clear + 2;
        }
        current = c;
    }
    if (current >= 0) packer.emit(current);
    packer.emit(packer.endCode());
    for (size_t u : used) table[u] = -1;
    return packer.finish();
}

// The frame's rows in stored order: as given, or in the four interlace passes.
inline std::vector<uint8_t> gifStoredRows(const GifFrame& frame) {
    if (!frame.interlaced) return frame.indices;
    std::vector<uint8_t> stored;
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = kStart[pass]; y < frame.height; y += kStep[pass]) {
            const auto row = frame.indices.begin() + static_cast<std::ptrdiff_t>(y) * frame.width;
            stored.insert(stored.end(), row, row + frame.width);
        }
    }
    return stored;
}

// A graphic control extension (when the frame has a transparent index), the image
// descriptor, the local table and the image data.
inline void gifPutFrame(GifBytes& out, const GifFrame& frame) {
    if (frame.transparentIndex >= 0) {
        out.insert(out.end(), {0x21, 0xF9, 4, 0x01, 0, 0, static_cast<uint8_t>(frame.transparentIndex), 0});
    }
    out.push_back(0x2C);
    gifPut16(out, frame.left);
    gifPut16(out, frame.top);
    gifPut16(out, frame.width);
    gifPut16(out, frame.height);
    uint8_t packed = frame.interlaced ? 0x40 : 0;
    if (!frame.localPalette.empty()) packed |= static_cast<uint8_t>(0x80 | gifTableBits(frame.localPalette.size()));
    out.push_back(packed);
    if (!frame.localPalette.empty()) gifPutPalette(out, frame.localPalette);
    const GifBytes data = gifLzw(gifStoredRows(frame), frame.minCodeSize);
    out.insert(out.end(), data.begin(), data.end());
}

// A whole file: header, frames, trailer.
inline GifBytes gifFile(int width, int height, const GifPalette& global, const std::vector<GifFrame>& frames,
                        const std::string& version = "89a") {
    GifBytes out = gifHeader(width, height, global, version);
    for (const GifFrame& frame : frames) gifPutFrame(out, frame);
    out.push_back(0x3B);
    return out;
}

}  // namespace omsa_test
