// The system font copy: the bridge rebuilds the system font as a font file from its
// tables, the platform's font source writes it to ios.ttf in the writable root, and the
// font renderer opens that copy when a script names no default font.
#include "platform/JCIOSFreeType.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "brenn/JCProcessPaths.h"
#include "common/util/Log.h"
#include "oskit/Font.h"
#include "platform/CToObjectC.h"
#include "render/text/JCFontInfo.h"
#include "render/text/JCFreeTypeFontRender.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using omsa_test::readFile;
using omsa_test::TempDir;
using omsa_test::writeFile;
using Table = std::pair<std::string, std::string>;  // tag, bytes

const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

uint32_t u32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

uint16_t u16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) << 8 | static_cast<unsigned char>(b[at + 1]));
}

std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A font file with these tables, stored back to back in reverse order behind the
// directory; a table may claim more bytes than the file has (extra).
std::string fontFile(const std::vector<Table>& tables, uint32_t extra = 0) {
    const uint16_t n = static_cast<uint16_t>(tables.size());
    std::string head = be32(0x00010000u) + std::string{static_cast<char>(n >> 8), static_cast<char>(n)} +
                       std::string(6, '\0');
    std::string records, data;
    uint32_t offset = 12 + 16 * n;
    std::vector<std::string> recs(n);
    for (size_t i = n; i-- > 0;) {
        recs[i] = tables[i].first + be32(0) + be32(offset) + be32(static_cast<uint32_t>(tables[i].second.size()) +
                                                                  (i == 0 ? extra : 0));
        data += tables[i].second;
        offset += static_cast<uint32_t>(tables[i].second.size());
    }
    for (const auto& r : recs) records += r;
    return head + records + data;
}

// Sets the system font file and the writable root for one test, and puts them back.
class SystemFontTest : public testing::Test {
protected:
    void SetUp() override {
        m_sOldRoot = gRedistPath;
        gRedistPath = m_root.path() + "/";
    }
    void TearDown() override {
        gRedistPath = m_sOldRoot;
        oskit::Font::setSystemFontFile(oskit::Font::kDefaultSystemFontFile);
    }

    // The rebuilt system font for a font file with these bytes.
    std::string rebuild(const std::string& file) {
        writeFile(m_root / "system.ttf", file);
        oskit::Font::setSystemFontFile(m_root / "system.ttf");
        int64_t size = -1;
        std::unique_ptr<char[]> bytes = CToObjectCGetFontBuffer(size);
        if (!bytes) return size == -1 ? "<null>" : "<null with a size>";
        return std::string(bytes.get(), static_cast<size_t>(size));
    }

    TempDir m_root;
    std::string m_sOldRoot;
};

TEST_F(SystemFontTest, TheDirectoryHeaderFollowsTheTableCount) {
    struct Case {
        int tables;
        uint16_t searchRange, entrySelector, rangeShift;
    };
    for (const Case& c : {Case{1, 16, 0, 0}, Case{2, 32, 1, 0}, Case{3, 32, 1, 16}, Case{4, 64, 2, 0},
                          Case{5, 64, 2, 16}, Case{16, 256, 4, 0}, Case{17, 256, 4, 16}}) {
        SCOPED_TRACE(c.tables);
        std::vector<Table> tables;
        for (int i = 0; i < c.tables; ++i) tables.push_back({std::string("t").append(std::to_string(100 + i)), "data"});
        const std::string font = rebuild(fontFile(tables));
        ASSERT_EQ(font.size(), 12u + 16u * c.tables + 4u * c.tables);
        EXPECT_EQ(u32(font, 0), 0x00010000u);
        EXPECT_EQ(u16(font, 4), c.tables);
        EXPECT_EQ(u16(font, 6), c.searchRange);
        EXPECT_EQ(u16(font, 8), c.entrySelector);
        EXPECT_EQ(u16(font, 10), c.rangeShift);
    }
}

TEST_F(SystemFontTest, TablesArePaddedToFourBytesInListOrderWithTheirChecksums) {
    const std::string font = rebuild(fontFile({{"head", "abcde"}, {"CFF ", "xyz"}, {"glyf", "12345678"}}));
    // CFF outlines: "OTTO".
    EXPECT_EQ(font.substr(0, 4), "OTTO");
    ASSERT_EQ(font.size(), 12u + 48 + 8 + 4 + 8);
    struct Expect {
        const char* tag;
        uint32_t offset, length;
        std::string padded;
    };
    const Expect expect[] = {{"head", 60, 5, std::string("abcde\0\0\0", 8)},
                             {"CFF ", 68, 3, std::string("xyz\0", 4)},
                             {"glyf", 72, 8, "12345678"}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expect[i].tag);
        const size_t record = 12 + 16 * i;
        EXPECT_EQ(font.substr(record, 4), expect[i].tag);
        EXPECT_EQ(u32(font, record + 8), expect[i].offset);
        EXPECT_EQ(u32(font, record + 12), expect[i].length);
        EXPECT_EQ(font.substr(expect[i].offset, expect[i].padded.size()), expect[i].padded);
        uint32_t sum = 0;
        for (size_t w = 0; w < expect[i].padded.size(); w += 4) sum += u32(expect[i].padded, w);
        EXPECT_EQ(u32(font, record + 4), sum);
    }
    // TrueType outlines: 00 01 00 00. A table whose bytes lie outside the file counts as empty.
    const std::string plain = rebuild(fontFile({{"glyf", "abcd"}, {"loca", "efgh"}}, 100));
    EXPECT_EQ(u32(plain, 0), 0x00010000u);
    EXPECT_EQ(u32(plain, 12 + 12), 0u);
    EXPECT_EQ(u32(plain, 12 + 16 + 12), 4u);
    EXPECT_EQ(plain.size(), 12u + 32 + 4);
}

TEST_F(SystemFontTest, NoSystemFontGivesNoBlock) {
    EXPECT_EQ(rebuild("this is no font file"), "<null>");
    oskit::Font::setSystemFontFile(m_root / "missing.ttf");
    int64_t size = -1;
    EXPECT_EQ(CToObjectCGetFontBuffer(size), nullptr);
    EXPECT_EQ(size, -1);
}

TEST_F(SystemFontTest, TheCopyIsWrittenToIosTtfInTheWritableRoot) {
    omsa::JCIOSFreeType platform;
    EXPECT_EQ(platform.getIOSFontTTFPath(), m_root / "ios.ttf");

    int64_t size = 0;
    std::unique_ptr<char[]> expected = omsa::JCIOSFreeType::getFontBuffer(size);
    ASSERT_NE(expected, nullptr);
    omsa_test::LogCapture captured;
    EXPECT_EQ(platform.writeIOSFontTTF(), m_root / "ios.ttf");
    EXPECT_TRUE(captured.contains("wirteIOSFontTTF size=" + std::to_string(size))) << captured.text();
    EXPECT_EQ(readFile(m_root / "ios.ttf"), std::string(expected.get(), static_cast<size_t>(size)));

    // Nowhere to write, or nothing to write: no path.
    gRedistPath = m_root / "no/such/dir/";
    EXPECT_EQ(platform.writeIOSFontTTF(), "");
    gRedistPath = m_root.path() + "/";
    std::filesystem::remove(m_root / "ios.ttf");
    oskit::Font::setSystemFontFile(m_root / "missing.ttf");
    EXPECT_EQ(platform.writeIOSFontTTF(), "");
    EXPECT_FALSE(std::filesystem::exists(m_root / "ios.ttf"));
}

TEST_F(SystemFontTest, TheFontRendererWritesTheCopyOnceAndOpensItLater) {
    omsa::JCIOSFreeType platform;
    omsa::JCFontInfo font;
    font.m_nFontSize = 16;
    int sansWidth = 0, sansHeight = 0;
    {
        omsa::JCFreeTypeFontRender reference;
        ASSERT_TRUE(reference.initDefaultFont(kSans.c_str()));
        reference.measureText("W", &font, sansWidth, sansHeight);
    }
    {
        // The first start: no copy yet, so it is written from the system font.
        omsa::JCFreeTypeFontRender fonts;
        fonts.setIOSFTInterface(&platform);
        EXPECT_TRUE(fonts.initDefaultFont(""));
        EXPECT_TRUE(std::filesystem::exists(m_root / "ios.ttf"));
        int w = 0, h = 0;
        fonts.measureText("W", &font, w, h);
        EXPECT_EQ(w, sansWidth);
        EXPECT_EQ(h, sansHeight);
    }
    {
        // A later start opens the copy without the system font.
        oskit::Font::setSystemFontFile(m_root / "missing.ttf");
        omsa::JCFreeTypeFontRender fonts;
        fonts.setIOSFTInterface(&platform);
        EXPECT_TRUE(fonts.initDefaultFont(""));
        int w = 0, h = 0;
        fonts.measureText("W", &font, w, h);
        EXPECT_EQ(w, sansWidth);
    }
}

}  // namespace OMSA_UNITY_ID
