// The GIF decoder: versions and block labels, transparency, frames placed on the logical
// screen, interlacing, data cut short, the dictionary limit and the bounds on sizes and
// colour lookups.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render/codecs/BitmapData.h"
#include "render/codecs/GifLoader.h"
#include "support/GifWriter.h"

namespace OMSA_UNITY_ID {

using omsa_test::GifBytes;
using omsa_test::GifFrame;
using omsa_test::GifPalette;
using Rgba = std::array<uint8_t, 4>;

// A decoded file: the frame count and the pixels, which it frees.
struct Decoded {
    // Decoding happens in the constructor, so a test reads frames first; 0 means failure, and then
    // there are no pixels for at() to read.
    explicit Decoded(const GifBytes& file) {
        frames = omsa::LoadGif(&bitmap, file.data(), static_cast<int>(file.size()));
    }
    ~Decoded() { bitmap.releaseData(); }
    // The destructor frees the pixels, so a copy would free them a second time.
    Decoded(const Decoded&) = delete;
    Decoded& operator=(const Decoded&) = delete;

    // Rows follow each other without gaps, four bytes a pixel: in a bitmap 5 wide, (2, 1) starts
    // at byte (1 x 5 + 2) x 4 = 28. Neither the position nor the pointer is checked.
    Rgba at(int x, int y) const {
        const auto* p = reinterpret_cast<const uint8_t*>(bitmap.m_pImageData) +
                        (static_cast<size_t>(y) * bitmap.m_nWidth + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    int frames = 0;
    omsa::BitmapData bitmap;
};

const GifPalette kPalette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

// Gives the pixel expected for an opaque index. The index must lie inside the palette, since it is
// not checked.
Rgba colourOf(int index, const GifPalette& palette = kPalette) {
    return {palette[index][0], palette[index][1], palette[index][2], 255};
}

// A width x height frame whose indices run through the palette in a pattern.
GifFrame patterned(int width, int height, int colours = 4) {
    GifFrame f;
    f.width = width;
    f.height = height;
    // The i / width term shifts each row against the one above. Without it a frame 64 wide with
    // four colours would have identical rows, as 64 x 7 is a multiple of 4, and misplaced rows
    // would go unnoticed.
    for (int i = 0; i < width * height; ++i) f.indices.push_back(static_cast<uint8_t>((i * 7 + i / width) % colours));
    return f;
}

// A file with one frame of hand-made code stream.
GifBytes rawFile(int width, int height, const GifBytes& codeStream) {
    GifBytes out = omsa_test::gifHeader(width, height, kPalette);
    out.push_back(0x2C);
    omsa_test::gifPut16(out, 0);
    omsa_test::gifPut16(out, 0);
    omsa_test::gifPut16(out, width);
    omsa_test::gifPut16(out, height);
    out.push_back(0);
    out.insert(out.end(), codeStream.begin(), codeStream.end());
    out.push_back(0x3B);
    return out;
}

TEST(GifLoader, AFrameComesOutOnTheScreenBitmapWithOpaqueColours) {
    const GifFrame frame = patterned(5, 3);
    Decoded d(omsa_test::gifFile(5, 3, kPalette, {frame}));
    ASSERT_EQ(d.frames, 1);
    EXPECT_EQ(d.bitmap.m_nWidth, 5);
    EXPECT_EQ(d.bitmap.m_nHeight, 3);
    EXPECT_EQ(d.bitmap.m_nBpp, 32);
    EXPECT_EQ(d.bitmap.m_fTextureWidth, 5.f);
    EXPECT_FALSE(d.bitmap.m_bPremultiplyAlpha);
    EXPECT_FALSE(d.bitmap.m_bCompressed);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(d.at(x, y), colourOf(frame.indices[y * 5 + x])) << x << "," << y;
}

TEST(GifLoader, VersionsUpTo89aAreTaken) {
    const std::vector<std::pair<std::string, int>> cases = {{"87a", 1}, {"89a", 1}, {"90a", 0}, {"89b", 0}};
    for (const auto& [version, frames] : cases) {
        Decoded d(omsa_test::gifFile(2, 2, kPalette, {patterned(2, 2)}, version));
        EXPECT_EQ(d.frames, frames) << version;
    }
    GifBytes notGif = omsa_test::gifFile(2, 2, kPalette, {patterned(2, 2)});
    // Breaks the signature and leaves the version valid, so the two checks are tested apart.
    notGif[2] = 'X';
    EXPECT_EQ(Decoded(notGif).frames, 0);
}

TEST(GifLoader, OnlyTheKnownExtensionsAndBlocksAreTaken) {
    struct Case {
        const char* name;
        GifBytes block;
        bool decodes;
    };
    // Each block stands between the header and a good frame. The frame is reached only if the
    // decoder steps over exactly the block's bytes: lengths and data up to a zero length. The
    // block with label 0x02 is formed just as well and fails for its label alone.
    const std::vector<Case> cases = {
        {"comment", {0x21, 0xFE, 3, 'a', 'b', 'c', 0}, true},
        {"application", {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0}, true},
        {"plain text", {0x21, 0x01, 2, 0, 0, 0}, true},
        {"graphic control", {0x21, 0xF9, 4, 0, 10, 0, 0, 0}, true},
        {"padding zeros", {0, 0, 0}, true},
        {"label 0x02", {0x21, 0x02, 1, 0, 0}, false},
        {"unknown block", {0x42}, false},
    };
    for (const Case& c : cases) {
        GifBytes file = omsa_test::gifHeader(2, 2, kPalette);
        file.insert(file.end(), c.block.begin(), c.block.end());
        omsa_test::gifPutFrame(file, patterned(2, 2));
        file.push_back(0x3B);
        EXPECT_EQ(Decoded(file).frames, c.decodes ? 1 : 0) << c.name;
    }
}

TEST(GifLoader, TheTransparentIndexHasAlphaZeroExactlyWhereItIs) {
    GifFrame frame = patterned(6, 4);
    frame.transparentIndex = 2;
    Decoded d(omsa_test::gifFile(6, 4, kPalette, {frame}));
    ASSERT_EQ(d.frames, 1);
    int transparent = 0;
    for (int i = 0; i < 24; ++i) {
        const Rgba p = d.at(i % 6, i / 6);
        if (frame.indices[i] == 2) {
            ++transparent;
            EXPECT_EQ(p[3], 0) << i;
            // Blue is full in palette entry 2, so a premultiplied result would have 0 here.
            EXPECT_EQ(p[2], 255) << "the colour stays, not premultiplied";
        } else {
            EXPECT_EQ(p, colourOf(frame.indices[i])) << i;
        }
    }
    // Makes sure that the transparent branch was taken at all.
    EXPECT_GT(transparent, 0);
}

TEST(GifLoader, AFrameSmallerThanTheScreenSitsAtItsPlaceOnTransparency) {
    GifFrame frame = patterned(10, 10);
    frame.left = 10;
    frame.top = 10;
    // A second frame is decoded too but never shown.
    GifFrame later = patterned(30, 30);
    Decoded d(omsa_test::gifFile(30, 30, kPalette, {frame, later}));
    // Both frames are counted, while the pixels below must come from the first. The second covers
    // the whole screen, so drawing it would change the transparent border at once.
    ASSERT_EQ(d.frames, 2);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
            // Screen positions are turned back into frame positions: (12, 11) is column 2 of row
            // 1, index 1 x 10 + 2 = 12.
            const Rgba expected = inside ? colourOf(frame.indices[(y - 10) * 10 + x - 10]) : Rgba{0, 0, 0, 0};
            ASSERT_EQ(d.at(x, y), expected) << x << "," << y;
        }
    }
    // A frame reaching past the screen is cut at its edge.
    frame.left = 25;
    Decoded clipped(omsa_test::gifFile(30, 30, kPalette, {frame}));
    ASSERT_EQ(clipped.frames, 1);
    // With left at 25, screen column 29 is the frame's column 4, and row 10 its first row. Columns
    // 5 to 9 fall outside and must not wrap into the next row.
    EXPECT_EQ(clipped.at(29, 10), colourOf(frame.indices[4]));
}

TEST(GifLoader, AnInterlacedFrameEqualsThePlainOne) {
    // The interlaced passes start at rows 0, 4, 2 and 1 with steps of 8, 8, 4 and 2. A height of 1
    // leaves three passes empty, 3 skips the second and gives the row order 0, 2, 1, while 8 and
    // 19 use all four.
    for (int height : {1, 3, 8, 19}) {
        GifFrame frame = patterned(7, height);
        Decoded plain(omsa_test::gifFile(7, height, kPalette, {frame}));
        frame.interlaced = true;
        Decoded interlaced(omsa_test::gifFile(7, height, kPalette, {frame}));
        ASSERT_EQ(plain.frames, 1);
        ASSERT_EQ(interlaced.frames, 1);
        const size_t bytes = static_cast<size_t>(7 * height * 4);
        EXPECT_EQ(std::vector<char>(interlaced.bitmap.m_pImageData, interlaced.bitmap.m_pImageData + bytes),
                  std::vector<char>(plain.bitmap.m_pImageData, plain.bitmap.m_pImageData + bytes))
            << height;
    }
}

TEST(GifLoader, DataCutBeforeItsEndCodeStillDecodesWhatCame) {
    const GifFrame frame = patterned(64, 64);
    const GifBytes whole = omsa_test::gifFile(64, 64, kPalette, {frame});
    // The cuts come off the end, so the first row survives even in the half file. The last pixel
    // is never reached and must stay cleared instead of holding leftover memory.
    for (size_t cut : {size_t{40}, size_t{200}, whole.size() / 2}) {
        const GifBytes part(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(cut));
        Decoded d(part);
        ASSERT_EQ(d.frames, 1) << cut;
        EXPECT_EQ(d.at(0, 0), colourOf(frame.indices[0]));
        EXPECT_EQ(d.at(63, 0), colourOf(frame.indices[63]));
        EXPECT_EQ(d.at(63, 63), (Rgba{0, 0, 0, 0})) << "nothing decoded there";
    }
    // Cut inside the descriptor: no whole frame.
    const size_t header = omsa_test::gifHeader(64, 64, kPalette).size();
    // The descriptor is 10 bytes with its 0x2C, so five of them end inside it. Unlike cut pixel
    // data, this gives no frame to keep.
    EXPECT_EQ(Decoded(GifBytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(header + 5))).frames, 0);
}

TEST(GifLoader, AFullDictionaryWithoutAClearCodeFails) {
    // Each code after the first adds an entry; codes 6 to 4095 fill the dictionary.
    auto stream = [](int repeats, bool clearHalfway) {
        omsa_test::GifCodePacker packer(2);
        // The first code only sets the previous string and adds no entry. From then on each code
        // adds one: 4095 - 6 + 1 = 4090 entries fit, so the 4091st repeat has no place.
        packer.emit(0);
        for (int i = 0; i < repeats; ++i) {
            // The clear comes after 3000 repeats, so each half stays below 4090 entries. Even 6001
            // indices fit in the 100 x 100 frame, which keeps this apart from the failure of too
            // many indices.
            if (clearHalfway && i == repeats / 2) packer.emit(packer.clearCode());
            packer.emit(0);
        }
        packer.emit(packer.endCode());
        return packer.finish();
    };
    EXPECT_EQ(Decoded(rawFile(100, 100, stream(4090, false))).frames, 1) << "exactly full";
    EXPECT_EQ(Decoded(rawFile(100, 100, stream(4091, false))).frames, 0) << "one entry too many";
    EXPECT_EQ(Decoded(rawFile(100, 100, stream(6000, true))).frames, 1) << "cleared before it filled";
}

TEST(GifLoader, CorruptCodeStreamsFail) {
    struct Case {
        const char* name;
        std::vector<int> codes;
        int minCodeSize;
        int frames;
    };
    // Code size 2: clear 4, end 5, first free entry 6.
    const std::vector<Case> cases = {
        {"plain", {4, 1, 2, 6, 5}, 2, 1},
        {"first code above the clear code", {4, 7, 5}, 2, 0},
        {"first code the end code", {4, 5}, 2, 0},
        {"a code beyond the next free entry", {4, 1, 7, 5}, 2, 0},
        {"the next free entry itself", {4, 1, 6, 5}, 2, 1},
        {"more indices than the frame holds", {4, 1, 1, 1, 1, 1, 5}, 2, 0},
    };
    for (const Case& c : cases) {
        omsa_test::GifCodePacker packer(c.minCodeSize);
        for (int code : c.codes) packer.emit(code);
        EXPECT_EQ(Decoded(rawFile(2, 2, packer.finish())).frames, c.frames) << c.name;
    }
    // The rest of the stream is a well-formed block of one byte, so only the minimum code size is
    // wrong.
    for (int minCodeSize : {0, 1, 12, 255}) {
        GifBytes stream = {static_cast<uint8_t>(minCodeSize), 1, 0, 0};
        EXPECT_EQ(Decoded(rawFile(2, 2, stream)).frames, 0) << "minimum code size " << minCodeSize;
    }
    // A damaged later frame fails the whole image.
    GifBytes file = omsa_test::gifHeader(2, 2, kPalette);
    omsa_test::gifPutFrame(file, patterned(2, 2));
    // Codes are 3 bits wide and packed from the low end, so 0x07 gives 7 as the first code, which
    // lies above the clear code.
    const GifBytes bad = rawFile(2, 2, {2, 1, 0x07, 0});
    const size_t header = omsa_test::gifHeader(2, 2, kPalette).size();
    // The second file's header is left out, so its descriptor, stream and trailer follow the first
    // frame as a second one.
    file.insert(file.end(), bad.begin() + static_cast<std::ptrdiff_t>(header), bad.end());
    EXPECT_EQ(Decoded(file).frames, 0);
}

TEST(GifLoader, ColourLookupsStayInsideTheTableInUse) {
    const GifPalette two = {{10, 20, 30}, {40, 50, 60}};
    GifFrame frame;
    frame.width = 4;
    frame.height = 1;
    frame.indices = {0, 1, 2, 3};  // 2 and 3 lie outside a table of two
    Decoded small(omsa_test::gifFile(4, 1, two, {frame}));
    ASSERT_EQ(small.frames, 1);
    EXPECT_EQ(small.at(1, 0), colourOf(1, two));
    // An index outside the table gives a clear black pixel and does not fail the image. The same
    // holds for all indices when there is no palette.
    EXPECT_EQ(small.at(2, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(small.at(3, 0), (Rgba{0, 0, 0, 0}));

    Decoded none(omsa_test::gifFile(4, 1, {}, {frame}));
    ASSERT_EQ(none.frames, 1);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(none.at(x, 0), (Rgba{0, 0, 0, 0}));

    // A frame's own palette takes the place of the global one, whose entry 3 would have given
    // white.
    frame.localPalette = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}};
    Decoded local(omsa_test::gifFile(4, 1, kPalette, {frame}));
    ASSERT_EQ(local.frames, 1);
    EXPECT_EQ(local.at(3, 0), (Rgba{4, 4, 4, 255}));
}

TEST(GifLoader, SizesBeyondTheLimitFailBeforeAllocating) {
    EXPECT_EQ(Decoded(omsa_test::gifFile(65535, 65535, kPalette, {patterned(2, 2)})).frames, 0);
    EXPECT_EQ(Decoded(omsa_test::gifFile(0, 5, kPalette, {patterned(2, 2)})).frames, 0);
    GifBytes hugeFrame = rawFile(4, 4, {2, 0});
    // After the header come the 0x2C and two bytes each for left and top, so the width is at
    // offsets 5 and 6, low byte first. The screen stays 4 x 4, which shows that the frame's size
    // is checked as well as the screen's.
    hugeFrame[omsa_test::gifHeader(4, 4, kPalette).size() + 5] = 0xFF;  // width 65535
    hugeFrame[omsa_test::gifHeader(4, 4, kPalette).size() + 6] = 0xFF;
    EXPECT_EQ(Decoded(hugeFrame).frames, 0);
    EXPECT_EQ(Decoded(GifBytes{'G', 'I', 'F', '8', '9', 'a'}).frames, 0);
}

TEST(GifLoader, ALargeFrameOfManyColoursRoundTrips) {
    GifPalette palette;
    for (int i = 0; i < 256; ++i) palette.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)});
    GifFrame frame;
    frame.width = 300;
    frame.height = 200;
    // A fixed seed and unsigned wrap-around give the same indices on each run, so a failure can be
    // repeated. The top byte is used because the low bits of such a generator repeat quickly.
    uint32_t seed = 12345;
    for (int i = 0; i < 300 * 200; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Runs of a colour now and then, noise otherwise: codes of every width and clears.
        frame.indices.push_back(static_cast<uint8_t>((i % 97 < 20) ? i / 97 : seed >> 24));
    }
    Decoded d(omsa_test::gifFile(300, 200, palette, {frame}));
    ASSERT_EQ(d.frames, 1);
    for (int i = 0; i < 300 * 200; ++i) ASSERT_EQ(d.at(i % 300, i / 300), colourOf(frame.indices[i], palette)) << i;
}

}  // namespace OMSA_UNITY_ID
