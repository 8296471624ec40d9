// The PVR version 3 loader: the format table, the engine's image rectangle and profile
// metadata, the texts it logs, and files whose fields or sizes run past their bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/codecs/BitmapData.h"
#include "render/codecs/PvrLoader.h"
#include "support/LogCapture.h"
#include "support/PvrWriter.h"

namespace OMSA_UNITY_ID {

using omsa_test::PvrBytes;
using omsa_test::PvrEntry;
using omsa_test::PvrHeader;

// After a true result the record holds data that the caller gives back with releaseData; the
// refusal tests check that a false one leaves the image pointer null.
bool load(const PvrBytes& file, omsa::BitmapData& out) {
    return omsa::LoadPVRV3NewFromMem(&out, file.data(), static_cast<int>(file.size()));
}

// The step of 13 is odd, so the values repeat only after 256 bytes, and a copy that starts a few
// bytes off does not compare equal.
PvrBytes textureBytes(size_t n) {
    PvrBytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 13 + 1);
    return b;
}

TEST(PvrLoader, TheEngineRectanglePlacesTheImageInsideTheTexture) {
    PvrHeader h;
    h.format = 3;
    h.width = h.height = 256;
    // Half a byte per pixel: 256 x 256 / 2 = 32768 bytes.
    const PvrBytes texture = textureBytes(256 * 256 / 2);
    const PvrBytes file = omsa_test::pvrFile(h, {omsa_test::pvrImageRect(2, 2, 100, 60)}, texture);
    omsa::BitmapData out;
    ASSERT_TRUE(load(file, out));
    EXPECT_TRUE(out.m_bCompressed);
    EXPECT_EQ(out.m_nGLFormat, 0x8C02);
    EXPECT_EQ(out.m_nWidth, 100);
    EXPECT_EQ(out.m_nHeight, 60);
    EXPECT_EQ(out.m_fOffsetX, 2.f);
    EXPECT_EQ(out.m_fOffsetY, 2.f);
    EXPECT_EQ(out.m_fTextureWidth, 256.f);
    EXPECT_EQ(out.m_fTextureHeight, 256.f);
    // The 80 bytes before the texture are the 52-byte header and one 28-byte entry: 12 bytes of
    // FourCC, key and size, then four 32-bit values for the rectangle.
    EXPECT_EQ(out.m_nCompressedSize, static_cast<int>(file.size()) - 80);
    EXPECT_EQ(PvrBytes(out.m_pImageData, out.m_pImageData + out.m_nCompressedSize), texture);
    EXPECT_EQ(out.m_pExtra, nullptr);
    out.releaseData();
}

TEST(PvrLoader, EachAcceptedFormatMapsToItsGlFormat) {
    const std::vector<std::pair<uint32_t, int>> table = {{0, 0x8C01},  {1, 0x8C03},  {2, 0x8C00},  {3, 0x8C02},
                                                         {6, 0x8D64},  {22, 0x9274}, {23, 0x9278}, {24, 0x9276}};
    for (const auto& [pvr, gl] : table) {
        PvrHeader h;
        h.format = pvr;
        h.width = h.height = 8;
        omsa::BitmapData out;
        ASSERT_TRUE(load(omsa_test::pvrFile(h, {}, textureBytes(32)), out)) << pvr;
        EXPECT_EQ(out.m_nGLFormat, gl) << pvr;
        // Without the engine rectangle the image is the whole texture.
        EXPECT_EQ(out.m_nWidth, 8);
        EXPECT_EQ(out.m_fOffsetX, 0.f);
        out.releaseData();
    }
}

TEST(PvrLoader, RefusalsLogTheirTexts) {
    struct Case {
        const char* name;
        PvrBytes file;
        const char* text;
    };
    PvrHeader format7;
    format7.format = 7;
    PvrHeader channelOrder;  // a format given by its channels: upper word set
    // The lower word keeps the default format 22, which is accepted by itself, so the refusal
    // comes from the upper word alone. The logged text still names 22.
    channelOrder.formatHigh = 0x08080808;
    PvrHeader twoLevels;
    twoLevels.mipmaps = 2;
    PvrBytes shortHeader = omsa_test::pvrFile({}, {}, {});
    // One byte short of the 52-byte header.
    shortHeader.resize(51);
    const std::vector<Case> cases = {
        {"format 7", omsa_test::pvrFile(format7, {}, textureBytes(8)), "Load PVR error! format 7 not supported"},
        {"channel order", omsa_test::pvrFile(channelOrder, {}, textureBytes(8)), "Load PVR error! format 22 not supported"},
        {"two mipmap levels", omsa_test::pvrFile(twoLevels, {}, textureBytes(8)), "Load PVR error! mipmaps is not supported"},
        {"51 bytes", shortHeader, "Load PVR error! invalid pvrv3 file"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the expected text has to come from this load and not
        // from an earlier one.
        omsa_test::LogCapture log;
        omsa::BitmapData out;
        EXPECT_FALSE(load(c.file, out)) << c.name;
        EXPECT_EQ(out.m_pImageData, nullptr) << c.name;
        EXPECT_TRUE(log.contains(c.text)) << c.name << ": " << log.text();
    }
    // The counterpart to the refusals: the same default header, unchanged, loads, so each case
    // above fails through the one thing it alters.
    PvrHeader oneLevel;
    omsa::BitmapData out;
    ASSERT_TRUE(load(omsa_test::pvrFile(oneLevel, {}, textureBytes(8)), out));
    out.releaseData();
}

TEST(PvrLoader, FieldsRunningPastTheirBoundsAreRefused) {
    struct Case {
        const char* name;
        PvrBytes file;
    };
    PvrHeader metaPastEnd;
    // Only 8 bytes follow the header, far fewer than the 1000 declared.
    metaPastEnd.declaredMetaSize = 1000;
    PvrHeader metaToEnd;
    metaToEnd.declaredMetaSize = 28;  // the rectangle entry, and no texture data after it
    PvrEntry longEntry = omsa_test::pvrImageRect(0, 0, 4, 4);
    // The declared size goes past the metadata block, while the block's own size still fits the
    // file.
    longEntry.declaredSize = 5000;
    PvrEntry hugeEntry = omsa_test::pvrProfile({'a'});
    // Added up in 32 bits, the end of this entry would be 52 + 12 + 0xFFFFFFF0, which wraps to 48
    // and lies before the entry's own start. A bounds check on such a sum would let it through.
    hugeEntry.declaredSize = 0xFFFFFFF0;
    PvrEntry shortRect = omsa_test::pvrImageRect(0, 0, 4, 4);
    shortRect.data.resize(8);
    // Metadata of 8 bytes: a FourCC and a key, no size.
    PvrBytes cutHeader = omsa_test::pvrFile({}, {}, textureBytes(8));
    // Byte 48 is the low byte of the little-endian metadata size, the last header field. The other
    // three bytes are already 0, as the file was built without entries.
    cutHeader[48] = 8;
    // Eight real bytes back the declared size and the texture data stays behind them, so the only
    // fault left is an entry header shorter than its 12 bytes.
    cutHeader.insert(cutHeader.begin() + 52, 8, 0);
    PvrHeader wide;
    wide.width = 65536;
    PvrHeader empty;
    empty.width = 0;
    // The rectangle at x = 2 with width 4 ends at 6, outside the default texture of width 4,
    // although its size alone would fit.
    const std::vector<Case> cases = {
        {"metadata past the end", omsa_test::pvrFile(metaPastEnd, {}, textureBytes(8))},
        {"metadata up to the end", omsa_test::pvrFile(metaToEnd, {omsa_test::pvrImageRect(0, 0, 4, 4)}, {})},
        {"no texture data", omsa_test::pvrFile({}, {}, {})},
        {"entry past the metadata", omsa_test::pvrFile({}, {longEntry}, textureBytes(8))},
        {"entry size wrapping around", omsa_test::pvrFile({}, {hugeEntry}, textureBytes(8))},
        {"entry header cut", cutHeader},
        {"rectangle of two values", omsa_test::pvrFile({}, {shortRect}, textureBytes(8))},
        {"rectangle outside the texture", omsa_test::pvrFile({}, {omsa_test::pvrImageRect(2, 0, 4, 4)}, textureBytes(8))},
        {"empty rectangle", omsa_test::pvrFile({}, {omsa_test::pvrImageRect(0, 0, 0, 4)}, textureBytes(8))},
        {"texture beyond the side limit", omsa_test::pvrFile(wide, {}, textureBytes(8))},
        {"texture of width 0", omsa_test::pvrFile(empty, {}, textureBytes(8))},
    };
    for (const Case& c : cases) {
        omsa_test::LogCapture log;
        omsa::BitmapData out;
        EXPECT_FALSE(load(c.file, out)) << c.name;
        EXPECT_EQ(out.m_pImageData, nullptr) << c.name;
        // No profile may stay behind after a refusal, as the caller has no reason to release a
        // record that failed to load.
        EXPECT_EQ(out.m_pExtra, nullptr) << c.name;
        EXPECT_TRUE(log.contains("Load PVR error! invalid pvrv3 file")) << c.name << ": " << log.text();
    }
}

TEST(PvrLoader, TheProfileEntryBecomesTheExtraBytesWhereverItStands) {
    const PvrBytes profile = {'{', '"', 'a', '"', ':', '1', '}'};
    PvrEntry other;
    other.fourCC = 0x03525650;  // someone else's metadata
    other.key = 3;
    other.data = {1, 2, 3};
    // The profile comes first, last and behind a foreign entry, so the loader has to step over
    // each entry by its size and go on, whatever it found before.
    const std::vector<std::vector<PvrEntry>> layouts = {
        {omsa_test::pvrProfile(profile), omsa_test::pvrImageRect(0, 0, 4, 4)},
        {omsa_test::pvrImageRect(0, 0, 4, 4), omsa_test::pvrProfile(profile)},
        {other, omsa_test::pvrProfile(profile)},
    };
    for (size_t i = 0; i < layouts.size(); ++i) {
        omsa::BitmapData out;
        ASSERT_TRUE(load(omsa_test::pvrFile({}, layouts[i], textureBytes(8)), out)) << i;
        ASSERT_NE(out.m_pExtra, nullptr) << i;
        EXPECT_EQ(out.m_nExtraLength, static_cast<int>(profile.size()));
        // Building the string from the bare pointer relies on a zero after the 7 profile bytes,
        // which m_nExtraLength does not count.
        EXPECT_EQ(std::string(out.m_pExtra), "{\"a\":1}") << "zero-terminated";
        // The metadata is not counted as texture data, whichever entries stand before it.
        EXPECT_EQ(out.m_nCompressedSize, 8);
        out.releaseData();
    }
    // A foreign entry and a rectangle without a profile load as well, and the foreign bytes must
    // not be taken for extra bytes.
    omsa::BitmapData none;
    ASSERT_TRUE(load(omsa_test::pvrFile({}, {other, omsa_test::pvrImageRect(0, 0, 4, 4)}, textureBytes(8)), none));
    EXPECT_EQ(none.m_pExtra, nullptr);
    none.releaseData();
}

TEST(PvrLoader, DoubtfulFilesLoadWithAWarning) {
    struct Case {
        const char* name;
        PvrHeader header;
        const char* text;
    };
    PvrHeader straight;
    straight.flags = 0;
    PvrHeader oblong;
    oblong.format = 2;
    // Both sides are powers of two, so the unequal sides are the only thing to warn about.
    oblong.width = 16;
    oblong.height = 8;
    PvrHeader odd;
    // 12 is a multiple of the 4-pixel block but not a power of two.
    odd.width = 12;
    const std::vector<Case> cases = {
        {"not premultiplied", straight, "Load PVR warning! pvrv3 file must exported premultiplied alpha"},
        {"oblong PVRTC", oblong, "Load PVR warning: PVR Image must be square (height==width)"},
        {"width of 12", odd,
         "Load PVR warning: Compress Image height and width must be a power of 2, or some deices may not supported"},
    };
    for (const Case& c : cases) {
        omsa_test::LogCapture log;
        omsa::BitmapData out;
        // These files must load: a warning is logged, but the result stays true. The 64 bytes are
        // what a 16 x 8 ETC texture takes, 8 blocks of 8 bytes.
        ASSERT_TRUE(load(omsa_test::pvrFile(c.header, {}, textureBytes(64)), out)) << c.name;
        EXPECT_TRUE(log.contains(c.text)) << c.name << ": " << log.text();
        out.releaseData();
    }
    // An oblong ETC texture is fine.
    PvrHeader etc;
    etc.width = 16;
    etc.height = 8;
    omsa_test::LogCapture log;
    omsa::BitmapData out;
    ASSERT_TRUE(load(omsa_test::pvrFile(etc, {}, textureBytes(64)), out));
    // No line at all may be logged, which also shows that the default flags and format raise no
    // warning of their own in the cases above.
    EXPECT_TRUE(log.lines().empty()) << log.text();
    out.releaseData();
}

}  // namespace OMSA_UNITY_ID
