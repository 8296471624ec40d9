/*
 * Checks how a brennConfig fills itself while it is constructed: from config.ini in the main
 * bundle's resource directory and from two entries of the bundle's information. The tests are
 * tables of file texts, each written to a directory of its own and read by a new config. The
 * bundle's path or values must be set, and the log capture started, before the config is
 * constructed, since reading and logging happen in the constructor. The main bundle is shared by
 * the whole process, so each test sets what it changed to empty at its end.
 */
#include "platform/brennConfig.h"

#include <gtest/gtest.h>

#include "oskit/Home.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

// The defaulted comparison covers every member, so a case about one key also proves that the other
// settings kept their values. The tables fill this by position: four strings, three flags, three
// numbers.
struct Fields {
    std::string gameID, platformClassName, backgroundColor, omsa8Url;
    bool checkNetwork, notification, assistantTouch;
    int orientation, loginType, enterPlatformType;
    bool operator==(const Fields&) const = default;
};

// Must list the members in the order Fields declares them; two strings or two flags exchanged here
// would still compile.
Fields fieldsOf(const brennConfig& c) {
    return {c.m_sGameID, c.m_sPlatformClassName, c.m_sBackgroundcolor, c.m_sOmsa8Url,
            c.m_bCheckNetwork, c.m_bNotification, c.m_bShowAssistantTouch,
            c.m_nOrientationType.load(), c.m_nLoginType, c.m_nEnterPlatformType};
}

// What a config holds when no key is read. Orientation 30 is 2 + 4 + 8 + 16, all four
// orientations.
const Fields kDefaults{"", "", "#FFFFFF", "", true, false, false, 30, 0, 0};

// Each value differs from its default except checkNetwork=1, which is also the default; the case
// with checkNetwork=0 shows that this key is really read.
const char* const kAllKeys =
    "gameID=g1\nplatformClassName=MarketAppStore\nbackgroundColor=#000000\ncheckNetwork=1\n"
    "orientation=24\nloginType=2\nenterPlatformType=3\nOmsa8Url=http://x/\nnotification=1\nassistantTouch=1\n";

// Two log texts differ only by a space: "orientation错误" stands for a missing key, "orientation 错误"
// for the value 0, so the strings must be kept to the character. Orientation 33 is 32 + 1 and
// shares no bit with 30, hence it is read as 30.
TEST(brennConfig, ReadsTheTenKeysAndLogsEachMissingOne) {
    struct Case {
        std::string name;
        const char* ini;  // null: no config.ini in the bundle
        // What readIni returns: false only without the file; an empty file still counts as read.
        bool read;
        Fields want;
        // A logged entry must end its log line, while a notLogged entry may match anywhere, so a
        // mere prefix such as "读取ini" rules out a whole family of messages.
        std::vector<std::string> logged, notLogged;
    } cases[] = {
        {"no config.ini", nullptr, false, kDefaults, {}, {"读取ini"}},
        {"every key", kAllKeys, true,
         {"g1", "MarketAppStore", "#000000", "http://x/", true, true, true, 24, 2, 3}, {}, {"读取ini"}},
        {"empty file", "", true, kDefaults,
         {"读取ini gameID 错误", "读取ini PlatformClassName 错误", "读取ini backgroundColor 错误",
          "读取ini checkNetworkd 错误", "读取ini orientation错误", "读取ini loginType错误",
          "读取ini enterPlatformType错误", "读取ini Omsa8Url错误", "读取ini notification 错误",
          "读取ini assistantTouch 错误"},
         {"读取ini orientation 错误"}},
        {"orientation 0 is logged and read as all four", "orientation=0\n", true, kDefaults,
         {"读取ini orientation 错误"}, {"读取ini orientation错误"}},
        // A mask without a bit of the four orientations allows none either.
        {"orientation 1 is read as all four", "orientation=1\n", true, kDefaults, {},
         {"读取ini orientation错误", "读取ini orientation 错误"}},
        {"orientation 33 is read as all four", "orientation=33\n", true, kDefaults, {}, {}},
        {"a mask of one orientation is kept", "orientation=2\n", true,
         {"", "", "#FFFFFF", "", true, false, false, 2, 0, 0}, {}, {"allows no orientation"}},
        {"flags are numbers above 0", "checkNetwork=0\nnotification=yes\nassistantTouch=2\n", true,
         {"", "", "#FFFFFF", "", false, false, true, 30, 0, 0}, {}, {"读取ini checkNetworkd 错误", "读取ini notification 错误"}},
        {"names are case-sensitive", "GameID=g1\n", true, kDefaults, {"读取ini gameID 错误"}, {}},
        {"a name without a value is absent", "gameID=\n  loginType = 7 \r\n", true,
         {"", "", "#FFFFFF", "", true, false, false, 30, 7, 0}, {"读取ini gameID 错误"}, {"读取ini loginType错误"}},
        {"the first of two entries counts", "loginType=5\nloginType=6\n", true,
         {"", "", "#FFFFFF", "", true, false, false, 30, 5, 0}, {}, {}},
    };
    for (const auto& c : cases) {
        omsa_test::TempDir bundle;
        if (c.ini) omsa_test::writeFile(bundle / "config.ini", c.ini);
        oskit::Bundle::main().setResourcePath(bundle.path());
        omsa_test::LogCapture captured;
        brennConfig config;
        // Taken before readIni is called again below, so that only the constructor's messages are
        // checked.
        const std::string log = captured.text();
        EXPECT_TRUE(fieldsOf(config) == c.want) << c.name;
        EXPECT_EQ(config.readIni(), c.read) << c.name;
        for (const auto& line : c.logged) EXPECT_NE(log.find(line + "\n"), std::string::npos) << c.name << ": " << line;
        for (const auto& line : c.notLogged) EXPECT_EQ(log.find(line), std::string::npos) << c.name << ": " << line;
    }
    oskit::Bundle::main().setResourcePath("");
}

// What a developer wrote that is not read as meant is said with its line, key and value.
TEST(brennConfig, BadLinesAreSaidWithTheirLineKeyAndValue) {
    // Lines are counted as an editor shows them: blank ones count, \r\n ends one line and a lone
    // \r ends one too. The value -8 has the bits 8 and 16 set in two's complement (-8 & 30 is 24),
    // yet it must be refused, so testing the mask alone would not do.
    struct Case {
        const char* ini;
        // Part of the one message expected, which may stop before the message does; null when no
        // line may be complained about.
        const char* line;
    } cases[] = {
        {"gameID=g1\r\n\r\norientation=landscape\n",
         "config.ini line 3: orientation=landscape is not a whole number: 0 is used"},
        {"gameID=g1\norientation=0\n",
         "config.ini line 2: orientation=0 allows no orientation: the value adds up those allowed, 2 portrait, 4 "
         "upside down, 8 and 16 landscape; the game plays with 30, all four"},
        {"orientation=1\n",
         "config.ini line 1: orientation=1 allows no orientation: the value adds up those allowed, 2 portrait, 4 "
         "upside down, 8 and 16 landscape; the game plays with 30, all four"},
        {"\norientation=-8\n", "config.ini line 2: orientation=-8 allows no orientation"},
        {"orientation=64\n", "config.ini line 1: orientation=64 allows no orientation"},
        {"notification=yes\n", "config.ini line 1: notification=yes is not a whole number: 0 is used"},
        {"\n\nloginType=2a\n", "config.ini line 3: loginType=2a is not a whole number: 2 is used"},
        {"gameID=g1\rGameID=g2\n",
         "config.ini line 2: \"GameID\" is no key of config.ini (keys are written as "
         "\"gameID\"): the line is not read"},
        {"orientaton=24\n", "config.ini line 1: \"orientaton\" is no key of config.ini: the line is not read"},
        {"gameID g1\n", "config.ini line 1: \"gameID g1\" has no \"=\": the line is not read"},
        {"gameID=\n", "config.ini line 1: gameID has no value"},
        {"loginType=5\nloginType=6\n", "config.ini line 2: loginType is given again: only line 1 counts"},
        // A file that holds only keys, each once with a fitting value, has no such line.
        {"gameID=g1\nOmsa8Url=http://x/?q=1\norientation=24\n", nullptr},
    };
    for (const Case& c : cases) {
        omsa_test::TempDir bundle;
        omsa_test::writeFile(bundle / "config.ini", c.ini);
        oskit::Bundle::main().setResourcePath(bundle.path());
        omsa_test::LogCapture captured;
        brennConfig config;
        if (c.line != nullptr) {
            // Exactly once: a message repeated for the same line fails as well.
            EXPECT_EQ(captured.count(c.line), 1u) << c.ini << "\n" << captured.text();
        } else {
            EXPECT_EQ(captured.count("config.ini line"), 0u) << c.ini << "\n" << captured.text();
        }
    }
    // A line too long to read ends the reading; the keys after it are not seen.
    omsa_test::TempDir bundle;
    // The second line has 9 + 2000 = 2009 bytes, above the 1023 that can be read, so loginType=3
    // after it must leave the default 0.
    omsa_test::writeFile(bundle / "config.ini", "gameID=g1\nOmsa8Url=" + std::string(2000, 'u') + "\nloginType=3\n");
    oskit::Bundle::main().setResourcePath(bundle.path());
    omsa_test::LogCapture captured;
    brennConfig config;
    EXPECT_EQ(config.m_nLoginType, 0);
    EXPECT_TRUE(
        captured.contains("config.ini line 2 is longer than 1023 bytes: it and the lines after it are not read"))
        << captured.text();
    oskit::Bundle::main().setResourcePath("");
}

TEST(brennConfig, VersionsComeFromTheBundleInformation) {
    oskit::Bundle::main().setInfoValue("CFBundleShortVersionString", "1.2.3");
    oskit::Bundle::main().setInfoValue("CFBundleVersion", "45");
    omsa_test::LogCapture captured;
    brennConfig config;
    const std::string log = captured.text();
    EXPECT_EQ(config.m_sAppVersion, "1.2.3");
    EXPECT_EQ(config.m_sAppLocalVersion, "45");
    // The two messages use different colons, an ASCII one here and a full-width one for the local
    // version.
    EXPECT_NE(log.find("当前应用软件版本:1.2.3\n"), std::string::npos);
    EXPECT_NE(log.find("当前应用Local版本号码：45\n"), std::string::npos);
    oskit::Bundle::main().setInfoValue("CFBundleShortVersionString", "");
    oskit::Bundle::main().setInfoValue("CFBundleVersion", "");
}

}  // namespace OMSA_UNITY_ID
