/*
 * Turns GIF bytes in memory into one RGBA bitmap of the first frame. Constructing a GifLoader runs
 * open(), which reads the header and global colours, walks the blocks once to count the images,
 * rewinds, then walks them again to decode each into colour indices. LoadGifInfo then maps the
 * first frame's indices through its colour table onto a zeroed canvas. The parsing methods share
 * one stream cursor, so each must leave it where the next starts reading. A graphic control block
 * met on the way waits in m_kPendingControl until the next frame takes it.
 */
#include "render/codecs/GifLoader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "render/codecs/BitmapData.h"
#include "render/codecs/ImageFormat.h"

namespace omsa {

namespace {

constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kGraphicControlLabel = 0xF9;
constexpr uint8_t kCommentLabel = 0xFE;
constexpr uint8_t kApplicationLabel = 0xFF;
constexpr uint8_t kPlainTextLabel = 0x01;

// Labels whose contents the decoder ignores. Any label that is neither one of these nor graphic
// control makes nextImage fail.
bool isSkippedExtension(uint8_t label) {
    return label == kCommentLabel || label == kApplicationLabel || label == kPlainTextLabel;
}

bool sideAccepted(int side) { return side > 0 && side <= kMaxImageSide; }

// For each row of an interlaced frame, the position at which it is stored: the four
// passes take every eighth row from 0, every eighth from 4, every fourth from 2 and
// every second from 1.
std::vector<int> interlacedStorage(int height) {
    // With height 10, rows 0 and 8 get positions 0 and 1, row 4 gets 2, rows 2 and 6 get 3 and 4,
    // and the odd rows get 5 to 9. Together the passes visit each row exactly once.
    std::vector<int> storedAt(static_cast<size_t>(height));
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    int stored = 0;
    for (int pass = 0; pass < 4; ++pass) {
        for (int row = kStart[pass]; row < height; row += kStep[pass]) storedAt[static_cast<size_t>(row)] = stored++;
    }
    return storedAt;
}

}  // namespace

// ---- BufferIOStream ----

BufferIOStream::BufferIOStream(const unsigned char* data, int length)
    : m_pData(data), m_nLength(data != nullptr && length > 0 ? length : 0) {}

bool BufferIOStream::read(void* out, int n) {
    // Comparing n with what is left, instead of adding it to the position, cannot overflow for a
    // huge n.
    if (n < 0 || n > remaining()) return false;
    // m_pData may be null when the stream is empty, and memcpy must not be given a null pointer
    // even for zero bytes.
    if (n > 0) std::memcpy(out, m_pData + m_nPosition, static_cast<size_t>(n));
    m_nPosition += n;
    return true;
}

bool BufferIOStream::readByte(uint8_t& out) { return read(&out, 1); }

bool BufferIOStream::readU16(uint16_t& out) {
    uint8_t b[2];
    if (!read(b, 2)) return false;
    // The bytes 0x40 0x01 give 0x0140, which is 320.
    out = static_cast<uint16_t>(b[0] | b[1] << 8);
    return true;
}

bool BufferIOStream::skip(int n) {
    if (n < 0 || n > remaining()) return false;
    m_nPosition += n;
    return true;
}

// ---- GifLoader ----

GifLoader::GifLoader(const unsigned char* data, int length) : m_kStream(data, length) { open(); }

GifLoader::~GifLoader() { close(); }

// clear() alone would keep the capacity, hence shrink_to_fit. m_bFailed is not touched, so a
// loader whose open() failed still says so afterwards.
void GifLoader::close() {
    m_vFrames.clear();
    m_vFrames.shrink_to_fit();
    m_vCodeBytes.clear();
    m_vCodeBytes.shrink_to_fit();
    m_bOpened = false;
}

bool GifLoader::open() {
    // Failure is assumed from the start, so each early return below reports it without further
    // work; only the last lines clear it.
    m_bFailed = true;
    char signature[3];
    if (!m_kStream.read(signature, 3) || std::memcmp(signature, "GIF", 3) != 0) return false;
    // The comparison is by byte order: "87a" and "89a" pass, "90a" does not. The fourth byte of
    // m_sVersion stays zero and ends the string.
    if (!m_kStream.read(m_sVersion, 3) || std::memcmp(m_sVersion, "89a", 3) > 0) return false;

    uint8_t packed = 0;
    if (!m_kStream.readU16(m_nScreenWidth) || !m_kStream.readU16(m_nScreenHeight) || !m_kStream.readByte(packed) ||
        !m_kStream.readByte(m_nBackgroundIndex) || !m_kStream.readByte(m_nPixelAspectRatio)) {
        return false;
    }
    if (!sideAccepted(m_nScreenWidth) || !sideAccepted(m_nScreenHeight)) return false;
    // For packed = 0xF7 there is a global table, the colour resolution is 8, the sort flag is off
    // and the table has 256 entries.
    m_bGlobalColorTable = (packed & 0x80) != 0;
    m_nColorResolution = ((packed >> 4) & 7) + 1;
    m_bSort = (packed & 0x08) != 0;
    m_nGlobalColorTableSize = 1 << ((packed & 7) + 1);
    if (m_bGlobalColorTable) {
        uint8_t rgb[256 * 3];
        if (!m_kStream.read(rgb, 3 * m_nGlobalColorTableSize)) return false;
        for (int i = 0; i < m_nGlobalColorTableSize; ++i) {
            m_kGlobalColorTable[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
        }
        // Set only once the whole table has been read, because colorTableOf takes a null pointer
        // to mean that there is no global table.
        m_pGlobalColorTable = m_kGlobalColorTable;
    }

    if (!countFrames() || m_nFrameCount == 0) return false;
    // The count comes from descriptors actually present, each at least ten bytes with its
    // separator, so the length of the data limits this allocation.
    m_vFrames.resize(m_nFrameCount);
    m_kPendingControl = {};
    for (m_nNextFrame = 0; m_nNextFrame < m_nFrameCount; ++m_nNextFrame) {
        // The second walk has to find every image the first one counted. If a frame fails, the
        // frames already decoded are freed too and m_bFailed stays true.
        if (nextImage(true) != Walk::Image || !decodeFrame(m_vFrames[m_nNextFrame])) {
            close();
            return false;
        }
    }
    m_bFailed = false;
    m_bOpened = true;
    return true;
}

void GifLoader::skipSubBlocks() {
    uint8_t size = 0;
    while (m_kStream.readByte(size) && size != 0) {
        if (!m_kStream.skip(size)) {
            // A sub-block that claims more bytes than remain moves the cursor to the end, so its
            // partial contents are not parsed as blocks.
            m_kStream.m_nPosition = m_kStream.m_nLength;
            return;
        }
    }
}

GifLoader::Walk GifLoader::nextImage(bool decode) {
    uint8_t block = 0;
    while (m_kStream.readByte(block)) {
        // Stray zero bytes between blocks, such as a surplus terminator, are passed over.
        if (block == 0x00) continue;
        if (block == kTrailer) return Walk::End;
        if (block == kImageSeparator) return Walk::Image;
        if (block != kExtensionIntroducer) return Walk::Failed;
        uint8_t label = 0;
        // Running out of data only ends the walk, while an unknown block or label fails it.
        if (!m_kStream.readByte(label)) return Walk::End;
        if (label == kGraphicControlLabel && decode) {
            uint8_t size = 0;
            while (m_kStream.readByte(size) && size != 0) {
                uint8_t fields[4];
                // When fewer than four bytes are left, read() consumes nothing and the skip below
                // fails as well, which ends the walk. A first field of 0x09 means disposal method
                // 2, no user input and a transparent index.
                if (size == 4 && m_kStream.read(fields, 4)) {
                    m_kPendingControl.m_bHasControl = true;
                    m_kPendingControl.m_nDisposalMethod = (fields[0] >> 2) & 7;
                    m_kPendingControl.m_bUserInput = ((fields[0] >> 1) & 1) != 0;
                    m_kPendingControl.m_bTransparency = (fields[0] & 1) != 0;
                    m_kPendingControl.m_nDelay = static_cast<uint16_t>(fields[1] | fields[2] << 8);
                    m_kPendingControl.m_nTransparentIndex = fields[3];
                } else if (!m_kStream.skip(size)) {
                    return Walk::End;
                }
            }
        } else if (label == kGraphicControlLabel || isSkippedExtension(label)) {
            skipSubBlocks();
        } else {
            return Walk::Failed;
        }
    }
    return Walk::End;
}

bool GifLoader::countFrames() {
    const int start = m_kStream.m_nPosition;
    m_nFrameCount = 0;
    bool ok = true;
    for (;;) {
        const Walk walk = nextImage(false);
        if (walk == Walk::Failed) ok = false;
        if (walk != Walk::Image) break;
        // A frame counts once its descriptor is whole; its data may end early.
        uint8_t descriptor[9];
        if (!m_kStream.read(descriptor, 9)) break;
        ++m_nFrameCount;
        // The frame is already counted when its table turns out to be cut short; decodeFrame then
        // leaves it without colours.
        if ((descriptor[8] & 0x80) != 0 && !m_kStream.skip(3 * (1 << ((descriptor[8] & 7) + 1)))) break;
        // This byte is the LZW minimum code size, which extractData reads on the second walk.
        if (!m_kStream.skip(1)) break;
        skipSubBlocks();
    }
    // Back to the first block, so that open() can walk the same bytes again to decode them.
    m_kStream.m_nPosition = start;
    return ok;
}

bool GifLoader::readColorTable(std::vector<GifRgb>& table, int size) {
    // Checked before the resize, so a short table leaves the vector empty and colorTableOf answers
    // null for that frame.
    if (3 * size > m_kStream.remaining()) return false;
    table.resize(static_cast<size_t>(size));
    const unsigned char* rgb = m_kStream.current();
    for (int i = 0; i < size; ++i) table[static_cast<size_t>(i)] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    m_kStream.skip(3 * size);
    return true;
}

// Expects the cursor just after the 0x2C separator. Malformed data returns false and fails the
// file; image data that merely ends early returns true with fewer indices or none.
bool GifLoader::decodeFrame(FRAME& frame) {
    uint8_t packed = 0;
    if (!m_kStream.readU16(frame.m_nLeft) || !m_kStream.readU16(frame.m_nTop) || !m_kStream.readU16(frame.m_nWidth) ||
        !m_kStream.readU16(frame.m_nHeight) || !m_kStream.readByte(packed)) {
        return false;
    }
    // Only the size is checked here. The position may put the frame partly or wholly off the
    // screen, and LoadGifInfo clips it.
    if (!sideAccepted(frame.m_nWidth) || !sideAccepted(frame.m_nHeight)) return false;
    frame.m_bLocalColorTable = (packed & 0x80) != 0;
    frame.m_bInterlace = (packed & 0x40) != 0;
    frame.m_bSort = (packed & 0x20) != 0;
    // Computed even without a local table, so test m_bLocalColorTable and not this size.
    frame.m_nLocalColorTableSize = 1 << ((packed & 7) + 1);
    frame.m_kControl = m_kPendingControl;
    // Cleared at once, so a control block applies to one image only.
    m_kPendingControl = {};
    // A local table cut short by the end of the data leaves the frame without colours.
    if (frame.m_bLocalColorTable && !readColorTable(frame.m_vLocalColorTable, frame.m_nLocalColorTableSize)) {
        // countFrames stopped at this same point, so no later frame is expected.
        m_kStream.m_nPosition = m_kStream.m_nLength;
        return true;
    }
    return extractData(frame);
}

bool GifLoader::extractData(FRAME& frame) {
    uint8_t minCodeSize = 0;
    // Data that ends here leaves the frame without indices.
    if (!m_kStream.readByte(minCodeSize)) return true;
    if (minCodeSize < 2 || minCodeSize > kMaxCodeBits - 1) return false;

    m_vCodeBytes.clear();
    uint8_t size = 0;
    while (m_kStream.readByte(size) && size != 0) {
        // A last sub-block that is cut short still contributes the bytes it has.
        const int take = std::min<int>(size, m_kStream.remaining());
        m_vCodeBytes.insert(m_vCodeBytes.end(), m_kStream.current(), m_kStream.current() + take);
        m_kStream.skip(take);
    }

    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    // Single-byte entries need no real prefix, since writeString stops on reaching one. The slots
    // of the clear and end codes are never read.
    for (int i = 0; i < clearCode; ++i) {
        m_kDictionary[i] = {1, 0, static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
    }
    // A minimum size of 8 gives clear code 256, end code 257, first free entry 258 and codes of 9
    // bits.
    int codeBits = minCodeSize + 1;
    int nextCode = clearCode + 2;
    // Negative means that no code has followed the last clear. The dictionary is already seeded,
    // so a stream need not begin with a clear code.
    int previous = -1;

    const uint8_t* bytes = m_vCodeBytes.data();
    const size_t byteCount = m_vCodeBytes.size();
    size_t bytePos = 0;
    uint32_t bitBuffer = 0;
    int bitCount = 0;

    std::vector<uint8_t>& out = frame.m_vIndices;
    const size_t limit = static_cast<size_t>(frame.m_nWidth) * frame.m_nHeight;
    size_t written = 0;
    // Room for n more indices; false when they would pass the frame.
    auto reserve = [&](size_t n) {
        if (written + n > limit) return false;
        // Grows by doubling plus 4096, capped at the frame. For 100 x 100 the size goes from 0 to
        // 4096 and then to 10000, so a large declared frame with little data stays cheap.
        if (written + n > out.size()) out.resize(std::min(limit, std::max(written + n, out.size() * 2 + 4096)));
        return true;
    };
    // Writes the string of entry code at the current position.
    auto writeString = [&](int code) {
        const int length = m_kDictionary[code].m_nLength;
        // Following prefixes yields the last byte first, so the string is filled from its end
        // backwards. This ends because a prefix is always a lower entry than the one that uses it.
        uint8_t* p = out.data() + written + length;
        for (int c = code;; c = m_kDictionary[c].m_nPrefix) {
            *--p = m_kDictionary[c].m_nSuffix;
            if (c < clearCode) break;
        }
        written += static_cast<size_t>(length);
    };

    bool ok = true;
    for (;;) {
        while (bitCount < codeBits && bytePos < byteCount) {
            // Codes are packed from the lowest bit up, so a new byte goes above the bits still
            // held. At most 11 are held before a refill, so 32 bits suffice.
            bitBuffer |= static_cast<uint32_t>(bytes[bytePos++]) << bitCount;
            bitCount += 8;
        }
        // The data ended before the end code: what was decoded stands.
        if (bitCount < codeBits) break;
        const int code = static_cast<int>(bitBuffer & ((1u << codeBits) - 1));
        bitBuffer >>= codeBits;
        bitCount -= codeBits;

        if (code == clearCode) {
            // Old entries need no erasing: the check against nextCode keeps them out of reach
            // until they are rewritten.
            codeBits = minCodeSize + 1;
            nextCode = clearCode + 2;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            // The first code of a dictionary must be a single byte (not even the end code).
            if (code > clearCode || !reserve(1)) {
                ok = false;
                break;
            }
            // There is no earlier string to extend yet, so this code adds no dictionary entry.
            out[written++] = static_cast<uint8_t>(code);
            previous = code;
            continue;
        }
        if (code == endCode) break;
        // A code beyond the next free entry cannot be told from corrupt data.
        if (code > nextCode || nextCode >= kDictionarySize) {
            ok = false;
            break;
        }
        // This reference stays good through the store below, because previous is always less than
        // nextCode.
        const STRING_TABLE_ENTRY& prev = m_kDictionary[previous];
        uint8_t first = 0;
        if (code < nextCode) {
            if (!reserve(static_cast<size_t>(m_kDictionary[code].m_nLength))) {
                ok = false;
                break;
            }
            writeString(code);
            first = m_kDictionary[code].m_nFirst;
        } else {
            // Not in the dictionary yet: the previous string and its own first byte.
            if (!reserve(static_cast<size_t>(prev.m_nLength) + 1)) {
                ok = false;
                break;
            }
            writeString(previous);
            first = prev.m_nFirst;
            out[written++] = first;
        }
        m_kDictionary[nextCode] = {prev.m_nLength + 1, static_cast<uint16_t>(previous), first, prev.m_nFirst};
        ++nextCode;
        // After entry 7 is added with 3-bit codes, nextCode is 8 and the next code is read with 4
        // bits. At 12 bits the width stops growing.
        if (nextCode == (1 << codeBits) && codeBits < kMaxCodeBits) ++codeBits;
        previous = code;
    }
    // Drops the spare room, so the vector's size is the number of indices decoded, which
    // LoadGifInfo tests against.
    out.resize(written);
    return ok;
}

// A frame whose own table was cut short gets null and size 0; it does not fall back to the global
// table.
const GifRgb* GifLoader::colorTableOf(const FRAME& frame, int& size) const {
    if (frame.m_bLocalColorTable) {
        size = static_cast<int>(frame.m_vLocalColorTable.size());
        return size > 0 ? frame.m_vLocalColorTable.data() : nullptr;
    }
    size = m_pGlobalColorTable != nullptr ? m_nGlobalColorTableSize : 0;
    return m_pGlobalColorTable;
}

// ---- Composition ----

int LoadGifInfo(BitmapData* out, GifLoader& loader) {
    if (out == nullptr || loader.isFailed() || !loader.isOpened() || loader.m_vFrames.empty()) return 0;
    const int screenW = loader.m_nScreenWidth;
    const int screenH = loader.m_nScreenHeight;
    size_t bytes = 0;
    if (!imageByteSize(screenW, screenH, 4, bytes)) return 0;
    // The trailing parentheses zero the buffer, which is what gives skipped pixels their (0, 0, 0,
    // 0).
    char* pixels = new (std::nothrow) char[bytes]();
    if (pixels == nullptr) return 0;

    const FRAME& frame = loader.m_vFrames[0];
    int tableSize = 0;
    const GifRgb* table = loader.colorTableOf(frame, tableSize);
    // The index counts only when this flag is set; it defaults to 0 and would otherwise make
    // colour 0 transparent.
    const bool keyed = frame.m_kControl.m_bTransparency;
    const int key = frame.m_kControl.m_nTransparentIndex;
    const int frameW = frame.m_nWidth;
    const std::vector<int> storedAt =
        frame.m_bInterlace ? interlacedStorage(frame.m_nHeight) : std::vector<int>();
    const size_t decoded = frame.m_vIndices.size();

    const int x0 = frame.m_nLeft;
    // A frame 20 wide at left 90 on a screen 100 wide fills columns 90 to 99. One that starts
    // beyond the edge gives an empty range.
    const int x1 = std::min(screenW, x0 + frameW);
    const int y1 = std::min(screenH, frame.m_nTop + frame.m_nHeight);
    auto* rgba = reinterpret_cast<uint8_t*>(pixels);
    for (int y = frame.m_nTop; y < y1; ++y) {
        const int row = y - frame.m_nTop;
        const size_t stored = static_cast<size_t>(frame.m_bInterlace ? storedAt[static_cast<size_t>(row)] : row);
        for (int x = x0; x < x1; ++x) {
            const size_t at = stored * static_cast<size_t>(frameW) + static_cast<size_t>(x - x0);
            // Skips the pixel without ending the loops: in a truncated interlaced frame, row 1 may
            // be missing while row 2, stored earlier, is present.
            if (at >= decoded) continue;
            const int index = frame.m_vIndices[at];
            if (table == nullptr || index >= tableSize) continue;
            uint8_t* p = rgba + (static_cast<size_t>(y) * static_cast<size_t>(screenW) + static_cast<size_t>(x)) * 4;
            p[0] = table[index].r;
            p[1] = table[index].g;
            p[2] = table[index].b;
            p[3] = keyed && index == key ? 0 : 255;
        }
    }

    // out is written only from here on, after the last early return.
    out->m_nWidth = screenW;
    out->m_nHeight = screenH;
    out->m_nBpp = 32;
    out->m_nGLFormat = 0x1908;  // GL_RGBA
    out->m_bCompressed = false;
    out->m_nCompressedSize = 0;
    out->m_fOffsetX = out->m_fOffsetY = 0.f;
    out->m_fTextureWidth = static_cast<float>(screenW);
    out->m_fTextureHeight = static_cast<float>(screenH);
    // Ownership of the array, allocated with new[], passes to out.
    out->m_pImageData = pixels;
    // Pixels at the transparent index keep their table colour beside alpha 0, so the data is not
    // premultiplied.
    out->m_bPremultiplyAlpha = false;
    return static_cast<int>(loader.m_nFrameCount);
}

int LoadGif(BitmapData* out, const unsigned char* data, int length) {
    if (out == nullptr || data == nullptr || length <= 0) return 0;
    // Every frame's indices are kept while the file is decoded; a file whose frames do
    // not fit in memory fails like any other.
    try {
        // The loader holds its dictionary in place, which is better kept off the stack.
        auto loader = std::make_unique<GifLoader>(data, length);
        // The loader and its frames are freed on return; the bitmap has its own pixel array.
        return LoadGifInfo(out, *loader);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

}  // namespace omsa
