// The keychain and the user defaults on their JSON files: a damaged file is moved aside
// and never overwritten, a path that cannot be read is reported and left alone, and a
// file is read once and again only when it changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "oskit/Home.h"
#include "oskit/JsonFile.h"
#include "oskit/JsonText.h"
#include "oskit/Keychain.h"
#include "oskit/UserDefaults.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using nlohmann::json;

// One of the two stores, reached the same way.
struct Store {
    const char* name;
    std::function<std::string()> path;
    std::function<bool(const std::string&, const json&)> save;
    std::function<json(const std::string&)> load;  // null when absent
};

const Store kStores[] = {
    {"keychain", [] { return oskit::Keychain::path(); },
     [](const std::string& k, const json& v) { return oskit::Keychain::shared().save(k, v); },
     [](const std::string& k) {
         json v;
         return oskit::Keychain::shared().load(k, v) ? v : json();
     }},
    {"defaults", [] { return oskit::UserDefaults::path(); },
     [](const std::string& k, const json& v) { return oskit::UserDefaults::standard().setObject(k, v); },
     [](const std::string& k) { return oskit::UserDefaults::standard().objectForKey(k); }},
};

class JsonStores : public testing::Test {
protected:
    JsonStores() { oskit::setHomeDirectory(m_kDir.path()); }
    ~JsonStores() override { oskit::setHomeDirectory(""); }
    omsa_test::TempDir m_kDir;
};

TEST_F(JsonStores, ADamagedFileIsMovedAsideAndNeverOverwritten) {
    const std::string damaged[] = {
        "{\"TC_pwd\": \"pw\", \"TC_accounts\": [",  // cut short
        "[\"not\", \"an object\"]",
        "{\"TC_pwd\": \"\xff\xfe\"}",  // not UTF-8
        std::string(100000, '[') + std::string(100000, ']'),
    };
    for (const Store& store : kStores) {
        for (const std::string& text : damaged) {
            SCOPED_TRACE(std::string(store.name) + ": " + text.substr(0, 40));
            const std::string path = store.path();
            omsa_test::writeFile(path, text);
            std::filesystem::remove(path + ".corrupt");
            testing::internal::CaptureStderr();
            EXPECT_TRUE(store.load("TC_pwd").is_null());
            EXPECT_TRUE(store.save("deviceId", "D1"));
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_NE(said.find(path + " is damaged ("), std::string::npos) << said;
            EXPECT_NE(said.find("moved to " + path + ".corrupt"), std::string::npos) << said;
            EXPECT_EQ(omsa_test::readFile(path + ".corrupt"), text);
            EXPECT_EQ(json::parse(omsa_test::readFile(path)), json({{"deviceId", "D1"}}));
        }
    }
}

// Each damaged file is kept: a second one goes beside the first copy, numbered, never
// over it.
TEST_F(JsonStores, EachDamagedFileIsKeptBesideTheEarlierOnes) {
    for (const Store& store : kStores) {
        SCOPED_TRACE(store.name);
        const std::string path = store.path();
        const std::string damaged[] = {"{\"first\": ", "[\"second\"]", "{\"third"};
        for (const std::string& text : damaged) {
            omsa_test::writeFile(path, text);
            testing::internal::CaptureStderr();
            EXPECT_TRUE(store.load("TC_pwd").is_null());
            testing::internal::GetCapturedStderr();
        }
        EXPECT_EQ(omsa_test::readFile(path + ".corrupt"), damaged[0]);
        EXPECT_EQ(omsa_test::readFile(path + ".corrupt.2"), damaged[1]);
        EXPECT_EQ(omsa_test::readFile(path + ".corrupt.3"), damaged[2]);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

// With every numbered copy there already, a damaged keychain still goes aside: the
// oldest copy makes room, the others keep their order, and the save that found the
// damage is written, so that a login is remembered. (The defaults share the code.)
TEST_F(JsonStores, PastTheLastCopyTheOldestGoesAndTheSaveIsWritten) {
    const int most = oskit::JsonFile::kMostCopies;
    const std::string path = oskit::Keychain::path();
    const auto copy = [&path](int n) { return n == 1 ? path + ".corrupt" : path + ".corrupt." + std::to_string(n); };
    for (int n = 1; n <= most; ++n) omsa_test::writeFile(copy(n), "damage " + std::to_string(n));
    omsa_test::writeFile(path, "{\"TC_pwd\": ");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(oskit::Keychain::shared().save("TC_pwd", "pw"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("keychain: " + path + " is damaged ("), std::string::npos) << said;
    EXPECT_NE(said.find("; moved to " + copy(most) + " (" + std::to_string(most) + " copies at most: the oldest, " +
                        copy(1) + ", is dropped and the others are numbered one less)\n"),
              std::string::npos)
        << said;
    // The login is remembered: on the disk, and as the keychain answers.
    EXPECT_EQ(json::parse(omsa_test::readFile(path)), json({{"TC_pwd", "pw"}}));
    json pw;
    EXPECT_TRUE(oskit::Keychain::shared().load("TC_pwd", pw));
    EXPECT_EQ(pw, "pw");
    for (int n = 1; n < most; ++n) ASSERT_EQ(omsa_test::readFile(copy(n)), "damage " + std::to_string(n + 1)) << n;
    EXPECT_EQ(omsa_test::readFile(copy(most)), "{\"TC_pwd\": ");
    EXPECT_FALSE(std::filesystem::exists(copy(most + 1)));
}

TEST_F(JsonStores, APathThatCannotBeReadIsReportedAndLeftAlone) {
    for (const Store& store : kStores) {
        SCOPED_TRACE(store.name);
        const std::string path = store.path();
        std::filesystem::create_directories(path);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(store.load("TC_pwd").is_null());
        EXPECT_FALSE(store.save("deviceId", "D1"));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(path + " cannot be read (Is a directory)"), std::string::npos) << said;
        EXPECT_TRUE(std::filesystem::is_directory(path));
        std::filesystem::remove(path);
        EXPECT_TRUE(store.save("deviceId", "D1")) << "a store that can be read again is used again";
    }
}

TEST_F(JsonStores, AFileIsReadOnceAndAgainOnlyWhenItChanges) {
    for (const Store& store : kStores) {
        SCOPED_TRACE(store.name);
        const std::string path = store.path();
        ASSERT_TRUE(store.save("k", "a"));
        struct stat before {};
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        // The same bytes but one, the file's times put back: what was read is kept.
        std::string text = omsa_test::readFile(path);
        const size_t at = text.find("\"a\"");
        ASSERT_NE(at, std::string::npos);
        text[at + 1] = 'b';
        {
            std::ofstream out(path, std::ios::binary | std::ios::in);
            out << text;
        }
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        EXPECT_EQ(store.load("k"), "a");
        // A change another writer made, seen by its size: read again.
        omsa_test::writeFile(path, json({{"k", "changed"}}).dump());
        EXPECT_EQ(store.load("k"), "changed");
    }
}

// The nesting bound measures the text the parser reads, which ends at a zero byte: a
// short array before one is within the bound whatever follows, as the parser takes it.
TEST(JsonNesting, EndsWhereTheParserStops) {
    const std::string deep(600, '[');
    EXPECT_EQ(oskit::jsonNesting("[[1],[2]]"), 2u);
    EXPECT_GT(oskit::jsonNesting(deep), oskit::kMaxJsonDepth);
    EXPECT_EQ(oskit::jsonNesting(std::string("[\"a\",1]\0", 9) + deep), 1u);
    EXPECT_EQ(oskit::jsonNesting("[\"[[[\",{\"k\":[]}]"), 3u);
}

}  // namespace OMSA_UNITY_ID
