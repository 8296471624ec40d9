#pragma once
// GIF files, versions 87a and 89a, decoded by the engine's own decoder from bytes in
// memory. The loader parses the whole file and LZW-decodes every frame into colour
// indices; LoadGif turns the first frame into one RGBA bitmap the size of the logical
// screen. Animation is not played, but a damaged later frame still fails the image.
//
// Bounds: the logical screen and every frame are at most kMaxImageSide (ImageFormat.h)
// a side and the screen is not empty; the LZW minimum code size is 2 to 11, so that the
// clear code lies inside the 4096-entry dictionary; a frame's indices grow with the data
// actually decoded, never to more than its width x height.
#include <cstdint>
#include <vector>

namespace omsa {

class BitmapData;

// A read cursor over bytes in memory. A read that would pass the end reads nothing,
// leaves its target unchanged and returns false.
class BufferIOStream {
public:
    BufferIOStream(const unsigned char* data, int length);

    bool read(void* out, int n);
    bool readByte(uint8_t& out);
    // Little-endian.
    bool readU16(uint16_t& out);
    bool skip(int n);
    bool atEnd() const { return m_nPosition >= m_nLength; }
    int remaining() const { return m_nLength - m_nPosition; }
    // The next n bytes in place (only valid when remaining() >= n).
    const unsigned char* current() const { return m_pData + m_nPosition; }

    const unsigned char* m_pData;
    int m_nLength;
    int m_nPosition = 0;
};

struct GifRgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
};

// The fields of a graphic control extension, which apply to the image after it.
struct GifGraphicControl {
    bool m_bHasControl = false;
    int m_nDisposalMethod = 0;
    bool m_bUserInput = false;
    bool m_bTransparency = false;
    // Hundredths of a second.
    uint16_t m_nDelay = 0;
    uint8_t m_nTransparentIndex = 0;
};

// One image of the file.
struct FRAME {
    uint16_t m_nLeft = 0;
    uint16_t m_nTop = 0;
    uint16_t m_nWidth = 0;
    uint16_t m_nHeight = 0;
    uint8_t m_bLocalColorTable = 0;
    uint8_t m_bInterlace = 0;
    uint8_t m_bSort = 0;
    int32_t m_nLocalColorTableSize = 0;
    // Empty when the frame has no local table.
    std::vector<GifRgb> m_vLocalColorTable;
    // The colour indices in stored row order (interlaced frames store their rows in the
    // four passes). Shorter than width x height when the data ended before the end code.
    std::vector<uint8_t> m_vIndices;
    GifGraphicControl m_kControl;
};

// An entry of the LZW dictionary: its string is the string of entry m_nPrefix followed
// by the byte m_nSuffix; the entries below the clear code are the single bytes.
struct STRING_TABLE_ENTRY {
    int32_t m_nLength = 0;
    uint16_t m_nPrefix = 0;
    uint8_t m_nSuffix = 0;
    // The string's first byte.
    uint8_t m_nFirst = 0;
};

// The state of one decode. The constructor runs open(); the destructor close().
class GifLoader {
public:
    static constexpr int kDictionarySize = 4096;
    static constexpr int kMaxCodeBits = 12;

    GifLoader(const unsigned char* data, int length);
    ~GifLoader();
    GifLoader(const GifLoader&) = delete;
    GifLoader& operator=(const GifLoader&) = delete;

    // Parses the header, the logical screen and the global colour table, counts the
    // frames and decodes them all. False on any structural error: a signature other than
    // "GIF", a version above "89a", a block or extension label that is not known, an
    // LZW stream that is corrupt, fills the dictionary without a clear code or gives more
    // indices than its frame holds.
    bool open();
    // Frees the frames.
    void close();

    bool isOpened() const { return m_bOpened; }
    bool isFailed() const { return m_bFailed; }
    // The colour table a frame's indices refer to: its own or the global one; null when
    // neither exists. size receives the number of entries.
    const GifRgb* colorTableOf(const FRAME& frame, int& size) const;

    std::vector<FRAME> m_vFrames;
    unsigned m_nFrameCount = 0;
    uint16_t m_nScreenWidth = 0;
    uint16_t m_nScreenHeight = 0;
    bool m_bGlobalColorTable = false;
    int m_nColorResolution = 0;
    bool m_bSort = false;
    int m_nGlobalColorTableSize = 0;
    uint8_t m_nBackgroundIndex = 0;
    uint8_t m_nPixelAspectRatio = 0;
    GifRgb m_kGlobalColorTable[256];
    // Null when the file has no global table.
    const GifRgb* m_pGlobalColorTable = nullptr;
    // The last graphic control extension, waiting for its image.
    GifGraphicControl m_kPendingControl;
    char m_sVersion[4] = {};
    BufferIOStream m_kStream;
    unsigned m_nNextFrame = 0;
    bool m_bOpened = false;
    bool m_bFailed = false;

private:
    enum class Walk { Image, End, Failed };
    // Steps over blocks up to the next image descriptor (its 0x2C read), the trailer or
    // the end of the data. With decode set, graphic control extensions are kept.
    Walk nextImage(bool decode);
    // Skips data sub-blocks up to and including the empty one (or the end of the data).
    void skipSubBlocks();
    bool countFrames();
    bool decodeFrame(FRAME& frame);
    bool readColorTable(std::vector<GifRgb>& table, int size);
    // LZW-decodes the image data that follows the descriptor into frame's indices.
    bool extractData(FRAME& frame);

    STRING_TABLE_ENTRY m_kDictionary[kDictionarySize];
    // The concatenated data sub-blocks of the image being decoded.
    std::vector<uint8_t> m_vCodeBytes;
};

// Composes the loader's first frame on an RGBA bitmap the size of the logical screen:
// outside the frame, and where its data ended early, (0, 0, 0, 0); inside, the colour of
// the index with alpha 255, or alpha 0 at the transparent index; an index outside the
// colour table in use, or with no table at all, gives (0, 0, 0, 0). Not premultiplied.
// Returns the frame count; 0 (out left as it was) when the loader failed or has no
// frame.
int LoadGifInfo(BitmapData* out, GifLoader& loader);
// Decodes a GIF file from memory into out (which should hold no arrays); the frame
// count, 0 on failure with out left as it was.
int LoadGif(BitmapData* out, const unsigned char* data, int length);

}  // namespace omsa
