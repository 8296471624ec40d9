#include "common/util/JCIniFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace OMSA_UNITY_ID {

using omsa::JCIniFile;

// Builds a parser over a heap copy of text, as loadFile does.
std::unique_ptr<JCIniFile> parse(const std::string& text) {
    char* buffer = new char[text.size() + 1];
    std::memcpy(buffer, text.data(), text.size() + 1);
    return std::make_unique<JCIniFile>(buffer, text.size());
}

std::string valueOf(const JCIniFile& ini, const char* name) {
    const char* v = ini.GetValue(name);
    return v == nullptr ? "<null>" : v;
}

TEST(JCIniFile, PairsAreTrimmedAndLookupIsExact) {
    auto ini = parse("gameID=abc\n\n   orientation = landscape \t\nflag\n");
    ASSERT_TRUE(ini->IsReady());
    EXPECT_EQ(valueOf(*ini, "gameID"), "abc");
    EXPECT_EQ(valueOf(*ini, "orientation"), "landscape");
    EXPECT_EQ(valueOf(*ini, "flag"), "<null>");
    EXPECT_EQ(valueOf(*ini, "GameID"), "<null>");
    EXPECT_EQ(valueOf(*ini, "missing"), "<null>");
    EXPECT_EQ(ini->GetValue(nullptr), nullptr);
}

TEST(JCIniFile, LineShapes) {
    struct Case {
        const char* text;
        const char* name;
        const char* value;  // null: no value
    };
    const Case cases[] = {
        {"a = b = c", "a", "b = c"},           // only the first "=" splits
        {"key=1\nkey=2", "key", "1"},          // the first pair wins
        {"[section]", "[section]", nullptr},   // no sections
        {"# note=x", "# note", "x"},           // no comments
        {"==x=y", "x", "y"},                   // leading "=" are skipped
        {"empty =   ", "empty", nullptr},      // an empty value is null
        {"crlf=yes\r\n\r\nnext=1", "crlf", "yes"},
        {"\r\n\x01\x02 last=no line end", "last", "no line end"},
        {"title=\xE4\xB8\xAD\xE6\x96\x87", "title", "\xE4\xB8\xAD\xE6\x96\x87"},  // bytes >= 0x80 stay
        {"x=\xC2\xA0", "x", "\xC2\xA0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto ini = parse(c.text);
        ASSERT_TRUE(ini->IsReady());
        if (c.value == nullptr) {
            EXPECT_EQ(ini->GetValue(c.name), nullptr);
        } else {
            EXPECT_EQ(valueOf(*ini, c.name), c.value);
        }
    }
}

TEST(JCIniFile, LinesWithoutAPairAreSkipped) {
    auto ini = parse("===\n \t \n\n");
    EXPECT_FALSE(ini->IsReady());
    auto empty = parse("");
    EXPECT_FALSE(empty->IsReady());
}

TEST(JCIniFile, ALineOf1024BytesEndsTheParse) {
    const std::string longest(1023, 'v');
    auto fits = parse("a=1\n" + longest + "\nb=2\n");
    EXPECT_EQ(valueOf(*fits, "a"), "1");
    EXPECT_EQ(valueOf(*fits, longest.c_str()), "<null>");
    EXPECT_EQ(valueOf(*fits, "b"), "2");

    auto stops = parse("a=1\n" + std::string(1024, 'v') + "\nb=2\n");
    EXPECT_EQ(valueOf(*stops, "a"), "1");
    EXPECT_EQ(stops->GetValue("b"), nullptr);
}

TEST(JCIniFile, TrimHelpers) {
    char text[] = " \t\x01x y \r\n";
    char* left = JCIniFile::_TrimLeft(text);
    EXPECT_EQ(left, text + 3);
    EXPECT_STREQ(JCIniFile::_TrimRight(left), "x y");
    char blank[] = "  ";
    EXPECT_STREQ(JCIniFile::_TrimRight(blank), "");
}

TEST(JCIniFile, LoadFile) {
    const auto dir = std::filesystem::path(testing::TempDir()) / "JCIniFile_LoadFile";
    std::filesystem::create_directories(dir);
    const auto path = dir / "config.ini";
    {
        std::ofstream out(path, std::ios::binary);
        out << "gameID=42\r\norientation=landscape\r\n";
    }
    std::unique_ptr<JCIniFile> ini(JCIniFile::loadFile(path.c_str()));
    ASSERT_NE(ini, nullptr);
    EXPECT_EQ(valueOf(*ini, "gameID"), "42");
    EXPECT_EQ(valueOf(*ini, "orientation"), "landscape");

    EXPECT_EQ(JCIniFile::loadFile(nullptr), nullptr);
    EXPECT_EQ(JCIniFile::loadFile((dir / "missing.ini").c_str()), nullptr);
    EXPECT_EQ(JCIniFile::loadFile(dir.c_str()), nullptr);  // a directory is no text file
    std::filesystem::remove_all(dir);
}

}  // namespace OMSA_UNITY_ID
