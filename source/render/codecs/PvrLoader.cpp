/*
 * Turns a PVR version 3 file in memory into a texture that stays compressed, ready for GL. The
 * header fields are read first and checked against a format table and the size limits, then the
 * metadata entries are walked for the image rectangle and the profile. Both are kept as values or
 * pointers into the input until every check has passed. Only then are the two arrays allocated and
 * filled, and out is written last, so a failure at any point leaves it untouched.
 */
#include "render/codecs/PvrLoader.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "common/util/ImageSignature.h"
#include "common/util/Log.h"
#include "render/codecs/BitmapData.h"
#include "render/codecs/ImageFormat.h"

namespace omsa {

namespace {

constexpr uint32_t kHeaderSize = 52;
constexpr uint32_t kEntryHeaderSize = 12;
// The engine's metadata: the letters O, M, S, A from the most significant byte down, so
// the file stores the bytes "ASMO".
constexpr uint32_t kEngineFourCC = uint32_t{'O'} << 24 | uint32_t{'M'} << 16 | uint32_t{'S'} << 8 | 'A';
constexpr uint32_t kKeyImageRect = 0;
constexpr uint32_t kKeyProfile = 1;
constexpr uint32_t kFlagPremultiplied = 0x02;

// One row pairs the container's format number with its GL constant; pvrtc only decides whether the
// not-square warning applies.
struct PvrFormat {
    uint32_t pvr;
    int gl;
    bool pvrtc;
};

constexpr PvrFormat kFormats[] = {
    {0, 0x8C01, true},    // GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG
    {1, 0x8C03, true},    // GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG
    {2, 0x8C00, true},    // GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG
    {3, 0x8C02, true},    // GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG
    {6, 0x8D64, false},   // GL_ETC1_RGB8_OES
    {22, 0x9274, false},  // GL_COMPRESSED_RGB8_ETC2
    {23, 0x9278, false},  // GL_COMPRESSED_RGBA8_ETC2_EAC
    {24, 0x9276, false},  // GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2
};

// Builds the value byte by byte, so neither the host's byte order nor the alignment of p matters:
// 34 00 00 00 (hex) gives 52.
uint32_t le32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, but 6 & 5 is 4.
// Zero is excluded separately.
bool isPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Returns false so that a failing check can log and leave in one statement.
bool invalid() {
    LOGE("Load PVR error! invalid pvrv3 file");
    return false;
}

}  // namespace

bool LoadPVRV3NewFromMem(BitmapData* out, const unsigned char* data, int length) {
    if (out == nullptr || data == nullptr || !isPvrV3(reinterpret_cast<const char*>(data), length)) return invalid();
    const uint32_t flags = le32(data + 4);
    const uint32_t formatLow = le32(data + 8);
    const uint32_t formatHigh = le32(data + 12);
    const uint32_t height = le32(data + 24);
    const uint32_t width = le32(data + 28);
    const uint32_t mipmaps = le32(data + 44);
    const uint32_t metaSize = le32(data + 48);

    const PvrFormat* format = nullptr;
    for (const PvrFormat& f : kFormats) {
        // A non-zero high word means the format field describes an uncompressed channel layout, so
        // the low word is then no table number.
        if (formatHigh == 0 && f.pvr == formatLow) format = &f;
    }
    if (format == nullptr) {
        LOGE("Load PVR error! format %d not supported", static_cast<int>(formatLow));
        return false;
    }
    if ((flags & kFlagPremultiplied) == 0) LOGW("Load PVR warning! pvrv3 file must exported premultiplied alpha");
    // Counts of 0 and 1 both pass as a single level.
    if (mipmaps >= 2) {
        LOGW("Load PVR error! mipmaps is not supported");
        return false;
    }
    if (format->pvrtc && width != height) LOGW("Load PVR warning: PVR Image must be square (height==width)");
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) {
        LOGW("Load PVR warning: Compress Image height and width must be a power of 2, or some deices may not "
             "supported");
    }
    size_t textureBytes = 0;
    // Called for its verdict alone: textureBytes is not used later, as the compressed size comes
    // from the file.
    if (!imageByteSize(static_cast<int>(width), static_cast<int>(height), 4, textureBytes)) return invalid();

    // The metadata lies inside the file and leaves texture data after it.
    const uint32_t bodySize = static_cast<uint32_t>(length) - kHeaderSize;
    // Equality is refused too, which keeps dataSize below at 1 or more.
    if (metaSize >= bodySize) return invalid();
    const unsigned char* meta = data + kHeaderSize;
    uint32_t imageX = 0, imageY = 0, imageW = width, imageH = height;
    const unsigned char* profile = nullptr;
    uint32_t profileSize = 0;
    bool haveRect = false;
    for (uint32_t pos = 0; pos < metaSize;) {
        if (metaSize - pos < kEntryHeaderSize) return invalid();
        const uint32_t fourCC = le32(meta + pos);
        const uint32_t key = le32(meta + pos + 4);
        const uint32_t size = le32(meta + pos + 8);
        // Subtracting on the right avoids the overflow that pos + size could hit; the check above
        // keeps the difference from going below zero. With metaSize 28 and pos 0, size may be at
        // most 16.
        if (size > metaSize - pos - kEntryHeaderSize) return invalid();
        const unsigned char* entry = meta + pos + kEntryHeaderSize;
        // The first rectangle wins, and likewise the first profile; later duplicates are stepped
        // over.
        if (fourCC == kEngineFourCC && key == kKeyImageRect && !haveRect) {
            if (size < 16) return invalid();
            imageX = le32(entry);
            imageY = le32(entry + 4);
            imageW = le32(entry + 8);
            imageH = le32(entry + 12);
            haveRect = true;
        } else if (fourCC == kEngineFourCC && key == kKeyProfile && profile == nullptr) {
            profile = entry;
            profileSize = size;
        }
        // Moves on by at least 12 bytes, so even empty entries cannot stall the loop.
        pos += kEntryHeaderSize + size;
    }
    // The sums are made in 64 bits: in 32, an imageX of 0xFFFFFFFF plus a width of 1 would wrap to
    // 0 and pass.
    if (imageW == 0 || imageH == 0 || uint64_t{imageX} + imageW > width || uint64_t{imageY} + imageH > height) {
        return invalid();
    }

    const uint32_t dataSize = bodySize - metaSize;
    char* pixels = new (std::nothrow) char[dataSize];
    char* extra = profile != nullptr ? new (std::nothrow) char[size_t{profileSize} + 1] : nullptr;
    if (pixels == nullptr || (profile != nullptr && extra == nullptr)) {
        delete[] pixels;
        delete[] extra;
        LOGE("Load PVR error! out of memory");
        return false;
    }
    std::memcpy(pixels, meta + metaSize, dataSize);
    if (extra != nullptr) {
        std::memcpy(extra, profile, profileSize);
        // The added zero is not counted in m_nExtraLength, so an empty profile yields a one-byte
        // array with length 0.
        extra[profileSize] = '\0';
    }

    out->m_bCompressed = true;
    out->m_nGLFormat = format->gl;
    out->m_nBpp = 32;
    out->m_nWidth = static_cast<int>(imageW);
    out->m_nHeight = static_cast<int>(imageH);
    out->m_fOffsetX = static_cast<float>(imageX);
    out->m_fOffsetY = static_cast<float>(imageY);
    out->m_fTextureWidth = static_cast<float>(width);
    out->m_fTextureHeight = static_cast<float>(height);
    // Ownership of both arrays passes to out here; its former pointers are overwritten without
    // being freed.
    out->m_pImageData = pixels;
    out->m_nCompressedSize = static_cast<int>(dataSize);
    out->m_bPremultiplyAlpha = false;
    out->m_pExtra = extra;
    out->m_nExtraLength = extra != nullptr ? static_cast<int>(profileSize) : 0;
    return true;
}

}  // namespace omsa
