/*
 * Follows a resource cache through an application's life: switching to its URL, turning URLs into
 * ids, loading an id from its cache file or else from the packaged assets, and keeping tables and
 * resource names on disk. The cache path is set first, then switchToApp is called before any load,
 * because the directories and the assets folder depend on the URL. Cache files are planted through
 * the file store or as raw header bytes, and results are checked both in return values and on
 * disk. The session cache type is a static shared by all caches, so the fixture resets it after
 * each test.
 */
#include "common/fileSystem/JCServerFileCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "common/util/JCEncrypt.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using omsa::fileShell;
using omsa::JCBuffer;
using omsa::JCCachedFileSys;
using omsa::JCFileSource;
using omsa::JCServerFileCache;
using omsa::JCSharedBuffer;
using omsa_test::readFile;
using omsa_test::TempDir;
using omsa_test::writeFile;

constexpr const char* kAppUrl = "http://game.test:8080/g1/";
constexpr const char* kAssetFolder = "game.test.8080_g1";

uint32_t crc(const std::string& s) { return JCCachedFileSys::hashRaw(s.c_str()); }

// Gives eight lowercase digits with leading zeros, as used for application directories and asset
// files: 5 becomes "00000005".
std::string hex8(uint32_t id) {
    char name[16];
    std::snprintf(name, sizeof name, "%08x", id);
    return name;
}

// Builds the header bytes of a cache file. Fields other than the flags and the checksum keep
// fileShell's defaults.
std::string hdr(uint32_t flags, uint32_t chksum) {
    fileShell h;
    h.m_nFlags = flags;
    h.m_nChkSum = chksum;
    unsigned char raw[fileShell::kSize];
    h.toBytes(raw);
    return std::string(reinterpret_cast<char*>(raw), sizeof raw);
}

uint32_t chk(const std::string& s) { return JCCachedFileSys::getChkSum(s.data(), static_cast<int>(s.size())); }

// A null block gives "", the same as empty content, so tests must check the load's result as well.
std::string text(const JCSharedBuffer& b) { return b.m_pPtr ? std::string(b.m_pPtr.get(), b.m_nLen) : ""; }

// A package whose files can be made unreadable.
class FakeSource : public JCFileSource {
public:
    std::map<std::string, std::optional<std::string>> files;  // nullopt: listed but unreadable

    // A file listed as nullopt exists here yet has size 0 and fails to load, which is how a test
    // gets an unreadable file.
    bool isFileExist(const char* name) override { return files.count(name) != 0; }
    int getFileSize(const char* name) override {
        auto it = files.find(name);
        return it != files.end() && it->second ? static_cast<int>(it->second->size()) : 0;
    }
    bool loadFileContent(const char* name, AllocFunc alloc, void* user, int& len) override {
        auto it = files.find(name);
        if (it == files.end() || !it->second) return false;
        // The length is set before the allocation, so it stays set even when the allocator
        // refuses.
        len = static_cast<int>(it->second->size());
        char* block = alloc(len, user);
        if (!block) return false;
        std::memcpy(block, it->second->data(), it->second->size());
        return true;
    }
    bool loadFileContent(const char* name, char*& data, int& len) override {
        auto it = files.find(name);
        if (it == files.end() || !it->second) return false;
        len = static_cast<int>(it->second->size());
        // One byte more than the content holds a closing zero, which len leaves out. The block
        // passes to the caller, who must release it with delete[].
        data = new char[it->second->size() + 1];
        std::memcpy(data, it->second->data(), it->second->size());
        data[len] = 0;
        return true;
    }
};

class ServerFileCache : public testing::Test {
protected:
    void SetUp() override {
        cache.setCachePath((tmp / "appCache").c_str());
    }
    void TearDown() override {
        JCServerFileCache::s_bSessionCacheType = 1;
    }
    std::string appDir() { return tmp / ("appCache/" + hex8(crc(kAppUrl))); }
    std::string assetPath(uint32_t id) { return tmp / (std::string("assets/") + kAssetFolder + "/" + hex8(id)); }
    // Asks the file store for the path instead of repeating its layout, so tests can plant raw
    // bytes exactly where a load will look.
    std::string cachePath(uint32_t id) {
        std::string sub;
        return cache.getCachedFileSys().fileToPath(id, sub, false);
    }
    // Uses a new buffer for each call and fills out on a miss too, so nothing from an earlier load
    // can pass for a result.
    bool load(uint32_t id, uint32_t expected, std::string* out = nullptr, bool ver = false, bool check = true) {
        JCSharedBuffer buf;
        const bool ok = cache.load(id, expected, buf, ver, check);
        if (out) *out = text(buf);
        return ok;
    }

    // Must be declared before the cache, whose initializer uses it. Members are destroyed in
    // reverse order, so the directory also outlives the cache.
    TempDir tmp;
    JCServerFileCache cache{tmp / "assets"};
};

TEST_F(ServerFileCache, SwitchToAppLaysOutTheApplicationDirectory) {
    cache.switchToApp(kAppUrl);
    // The directory name is the CRC of the URL exactly as passed, in eight hexadecimal digits.
    EXPECT_EQ(cache.getAppName(), hex8(crc(kAppUrl)));
    EXPECT_EQ(cache.getAppPath(), appDir());
    EXPECT_EQ(cache.getFilesPath(), appDir() + "/files/");
    EXPECT_TRUE(std::filesystem::is_directory(appDir() + "/files"));
    EXPECT_TRUE(std::filesystem::is_directory(appDir() + "/sourceid"));
    EXPECT_GT(cache.getSwitchTime(), 0);

    // Without the final '/' the name differs (hashed as passed) but the URL does not.
    JCServerFileCache other(tmp / "assets");
    other.setCachePath((tmp / "appCache").c_str());
    other.switchToApp("http://game.test:8080/g1");
    EXPECT_NE(other.getAppName(), cache.getAppName());
    EXPECT_EQ(other.getAppUrl(), kAppUrl);
    // Both find the same package.
    writeFile(assetPath(5), "asset five");
    std::string got;
    JCSharedBuffer buf;
    // An expected checksum of 0 means that none is known, so the asset is accepted whatever its
    // content.
    EXPECT_TRUE(other.load(5, 0, buf, false, true));
    EXPECT_EQ(text(buf), "asset five");
}

TEST_F(ServerFileCache, AssetFolderNameFollowsTheApplicationUrl) {
    struct {
        const char* url;
        const char* folder;
    } cases[] = {
        {"http://h:81/dir/", "h.81_dir"},
        {"https://h/x/", "https.__h_x"},
        {"http://h/a/b\\", "h_a_b"},
    };
    for (const auto& c : cases) {
        // Each file holds its own URL, so the text loaded shows which folder was searched.
        writeFile(tmp / (std::string("assets/") + c.folder + "/00000001"), c.url);
        JCServerFileCache fc(tmp / "assets");
        fc.setCachePath((tmp / "appCache").c_str());
        fc.switchToApp(c.url);
        JCSharedBuffer buf;
        EXPECT_TRUE(fc.load(1, 0, buf, false, true)) << c.url;
        EXPECT_EQ(text(buf), c.url);
    }
}

TEST_F(ServerFileCache, FileIdIsTheCrcOfThePathRelativeToTheApplication) {
    cache.switchToApp(kAppUrl);
    omsa_test::LogCapture captured;
    // The application's prefix is removed but the query stays in the hash, so another "?v=" value
    // gives another id.
    EXPECT_EQ(cache.getFileID("http://game.test:8080/g1/img/a.png?v=2"), crc("/img/a.png?v=2"));
    // A missing leading slash is added before hashing, so "img/a.png" and "/img/a.png" share one
    // id.
    EXPECT_EQ(cache.getFileID("img/a.png"), crc("/img/a.png"));
    EXPECT_EQ(cache.getFileID("/img/a.png"), crc("/img/a.png"));
    EXPECT_EQ(cache.getFileID(nullptr), 0u);
    // Names inside the application and the null must log nothing; only the foreign URL below is
    // reported.
    EXPECT_EQ(captured.text(), "");

    // A URL of another host is hashed whole, so it still gets an id, along with the error message.
    EXPECT_EQ(cache.getFileID("http://elsewhere/img/a.png"), crc("http://elsewhere/img/a.png"));
    EXPECT_TRUE(captured.contains("Error: http://elsewhere/img/a.png[] does not belong to the same app domain: "
                                  "http://game.test:8080/g1/"))
        << captured.text();

    EXPECT_EQ(cache.hashURLR("a/b"), crc("/a/b"));
    EXPECT_EQ(cache.hashURLR("/a/b"), crc("/a/b"));
    EXPECT_EQ(cache.hashURLR(nullptr), 0u);
}

TEST_F(ServerFileCache, TranslationHookAndTableRedirectIds) {
    cache.switchToApp(kAppUrl);
    std::string target = "http://game.test:8080/g1/shared/skin.png";
    cache.setTransUrlFunc(
        [](void* data, const char* url) -> const char* {
            // Handing back the pointer it was given tells the cache that the URL has no
            // translation.
            if (std::strstr(url, "skin") == nullptr) return url;  // no translation
            return static_cast<std::string*>(data)->c_str();
        },
        &target);
    // The relative name is replaced by the absolute target, which then loses the application
    // prefix like any other URL.
    EXPECT_EQ(cache.getFileID("other/skin.png"), crc("/shared/skin.png"));
    EXPECT_EQ(cache.getFileID("plain.png"), crc("/plain.png"));

    omsa_test::LogCapture captured;
    // Lines may end in CR LF or LF. The second "/a.png" replaces the first, and the last line,
    // having no separator, adds no redirect.
    cache.setUrlTransTable("/a.png|cache/x\r\n/b.png|cache/y\n/a.png|cache/z\n/last.png", '|');
    const std::string log = captured.text();
    // The key is hashed as written; the value replaces the id by its own CRC-32.
    EXPECT_EQ(cache.getFileID("a.png"), crc("cache/z"));
    EXPECT_EQ(cache.getFileID("b.png"), crc("cache/y"));
    EXPECT_EQ(cache.getFileID("last.png"), crc("/last.png"));
    size_t first = log.find("路径重复");
    ASSERT_NE(first, std::string::npos);
    // One path is repeated once, so the duplicate message must appear exactly once.
    EXPECT_EQ(log.find("路径重复", first + 1), std::string::npos);
    // target is a local that dies before the fixture's cache, so the hook holding its address is
    // removed first.
    cache.setTransUrlFunc(nullptr, nullptr);
}

// Loading an id from its cache file under the check rules.
TEST_F(ServerFileCache, CachedFilesAreUsedUnderTheCheckRules) {
    cache.switchToApp(kAppUrl);
    auto& fs = cache.getCachedFileSys();
    const int64_t switched = cache.getSwitchTime();
    struct {
        const char* what;
        // The value stored in the header is what a load compares, not a checksum worked out from
        // the content: 0x77 is accepted for "cached".
        uint32_t storedChk;
        bool storedVer;
        int64_t age;  // seconds before the switch (0: after it)
        uint32_t expected;
        bool ver;
        bool check;
        // Matters when a check is asked for and no checksum is expected: 0 accepts the file at any
        // age, 1 only if it was written after the switch, and 2 not even then.
        int session;
        bool hit;
    } cases[] = {
        {"table checksum matches", 0x77, false, 0, 0x77, false, true, 1, true},
        {"table checksum differs", 0x78, false, 0, 0x77, false, true, 1, false},
        {"no check takes anything", 0x78, false, 0, 0x77, false, false, 1, true},
        {"version matches", 0x99, true, 0, 0x99, true, true, 1, true},
        {"version without its flag", 0x99, false, 0, 0x99, true, true, 1, false},
        {"no checksum, written after switch", 0, false, 0, 0, false, true, 1, true},
        {"no checksum, written before switch", 0, false, 100, 0, false, true, 1, false},
        {"no checksum, session type 0", 0, false, 100, 0, false, true, 0, true},
        {"no checksum, session type 2", 0, false, 0, 0, false, true, 2, false},
    };
    for (const auto& c : cases) {
        JCServerFileCache::s_bSessionCacheType = c.session;
        // Each row writes id 20 again, so no row depends on the file left by the one before.
        const std::string path = fs.updateAFile(20, "cached", 6, c.storedChk, c.storedVer, 0, false);
        ASSERT_FALSE(path.empty());
        // An age of 100 puts the file 100 seconds before the switch; an age of 0 puts it one
        // second after, which avoids a tie.
        ASSERT_TRUE(omsa_test::setFileTime(path, c.age ? switched - c.age : switched + 1));
        std::string got;
        EXPECT_EQ(load(20, c.expected, &got, c.ver, c.check), c.hit) << c.what;
        if (c.hit) {
            EXPECT_EQ(got, "cached") << c.what;
        }
    }
}

TEST_F(ServerFileCache, UnusableCacheFileIsAMissWithoutTryingTheAssets) {
    cache.switchToApp(kAppUrl);
    writeFile(assetPath(30), "asset");
    writeFile(cachePath(30), hdr(0x01083003, 0) + "v3");  // complete but of another version
    // The asset would satisfy this load, but a complete cache file that cannot be used ends the
    // search before the assets are tried.
    EXPECT_FALSE(load(30, 0));
    // A not-complete file is absent: the asset is used.
    writeFile(cachePath(30), hdr(0x01003002, 0) + "torn");
    std::string got;
    EXPECT_TRUE(load(30, 0, &got));
    EXPECT_EQ(got, "asset");
}

TEST_F(ServerFileCache, PackagedAssetIsLinkedThenReadThroughTheLink) {
    cache.switchToApp(kAppUrl);
    const std::string asset = "packaged bytes";
    writeFile(assetPath(40), asset);
    std::string got;
    // With no cache file yet, the asset itself is checked against the expected checksum, and
    // success also writes a link file in the cache.
    ASSERT_TRUE(load(40, chk(asset), &got));
    EXPECT_EQ(got, asset);
    // The link is a header alone: it carries the asset's checksum and none of its bytes.
    EXPECT_EQ(readFile(cachePath(40)), hdr(0x01183002, chk(asset)));  // the link file
    // Through the link: the asset must still match an expected checksum.
    ASSERT_TRUE(load(40, chk(asset), &got));
    EXPECT_EQ(got, asset);
    // Flipping the lowest bit gives a checksum that surely differs, so the load must fail even
    // though the link and the asset both exist.
    EXPECT_FALSE(load(40, chk(asset) ^ 1));
    EXPECT_TRUE(load(40, 0));
    // A link whose asset is gone fails, so the caller downloads.
    std::filesystem::remove(assetPath(40));
    EXPECT_FALSE(load(40, 0));
}

TEST_F(ServerFileCache, AssetWithAnotherChecksumOrNoAssetFails) {
    cache.switchToApp(kAppUrl);
    writeFile(assetPath(50), "old asset");
    EXPECT_FALSE(load(50, chk("new asset")));
    // A rejected asset must leave no link, or later loads would start from a cache entry for
    // content that was refused.
    EXPECT_FALSE(std::filesystem::exists(cachePath(50)));
    // Id 51 has neither a cache file nor an asset.
    EXPECT_FALSE(load(51, 0));
}

// A link that cannot be written does not spoil a good asset load; it is logged.
TEST_F(ServerFileCache, AssetLoadSucceedsWhenItsLinkCannotBeWritten) {
    cache.switchToApp(kAppUrl);
    writeFile(assetPath(60), "asset");
    // A directory with the link's own name makes the write fail without touching permissions.
    std::filesystem::create_directories(cachePath(60));  // a directory where the link goes
    omsa_test::LogCapture captured;
    std::string got;
    EXPECT_TRUE(load(60, 0, &got));
    const std::string log = captured.text();
    EXPECT_EQ(got, "asset");
    EXPECT_NE(log.find("link file"), std::string::npos);
}

// Into a JCBuffer (a copy) and into a shared block (the block read); a miss leaves the
// shared block as it was.
TEST_F(ServerFileCache, LoadByIdUsesTheFileTable) {
    cache.switchToApp(kAppUrl);
    const uint32_t id = cache.getFileID("data.bin");
    cache.getCachedFileSys().updateAFile(id, "good", 4, 0x1234, false, 0, false);
    char table[64];
    // Both columns are hexadecimal, so "1234" in the text is the 0x1234 stored with the file.
    std::snprintf(table, sizeof table, "%x 1234\n", id);
    ASSERT_EQ(cache.setFileTables(table), 1);
    uint32_t expected = 0;
    // Shows that the entry is in the table before the loads by id, which take their expected
    // checksum from there.
    ASSERT_TRUE(cache.getFileInfo(id, expected));
    EXPECT_EQ(expected, 0x1234u);
    JCBuffer buf;
    ASSERT_TRUE(cache.load(id, buf, true));
    EXPECT_EQ(std::string(buf.m_pPtr, buf.length()), "good");
    JCSharedBuffer shared;
    ASSERT_TRUE(cache.load(id, shared, true));
    EXPECT_EQ(text(shared), "good");

    // Only the table changes. The stored 0x1234 no longer matches 0x1235, so the file just loaded
    // is now out of date.
    std::snprintf(table, sizeof table, "%x 1235\n", id);
    cache.setFileTables(table);
    JCBuffer miss;
    EXPECT_FALSE(cache.load(id, miss, true));
    EXPECT_FALSE(cache.load(id, shared, true));
    // The shared block still holds the earlier content, so callers must go by the result and not
    // by the buffer.
    EXPECT_EQ(text(shared), "good");
}

TEST_F(ServerFileCache, FileTableIsSavedAndReloaded) {
    cache.switchToApp(kAppUrl);
    uint32_t none = 5;
    EXPECT_FALSE(cache.getFileInfo(1, none));
    EXPECT_EQ(none, 5u);  // no table: untouched
    // The text is written to disk as given; the reload then parses it and returns its 2 pairs.
    cache.saveFileTable("1 2\n3 4\n");
    EXPECT_EQ(readFile(appDir() + "/filetable.txt"), "1 2\n3 4\n");
    EXPECT_EQ(cache.reloadDccFile(), 2);
    // A new switch reads the saved table back.
    JCServerFileCache again(tmp / "assets");
    again.setCachePath((tmp / "appCache").c_str());
    again.switchToApp(kAppUrl);
    uint32_t sum = 0;
    EXPECT_TRUE(again.getFileInfo(3, sum));
    EXPECT_EQ(sum, 4u);
}

TEST_F(ServerFileCache, ResourceIdsLiveUnderSourceId) {
    cache.switchToApp(kAppUrl);
    cache.setResourceID("version", "1.2.3");
    EXPECT_EQ(readFile(appDir() + "/sourceid/version"), "1.2.3");
    EXPECT_EQ(cache.getResourceID("version"), "1.2.3");
    EXPECT_EQ(cache.getResourceID("missing"), "");
    // A null value writes nothing and does not erase the stored one.
    cache.setResourceID("version", nullptr);
    EXPECT_EQ(cache.getResourceID("version"), "1.2.3");
}

// Names from a script that would leave the sourceid directory are refused.
TEST_F(ServerFileCache, ResourceIdNamesThatEscapeAreRefused) {
    cache.switchToApp(kAppUrl);
    // Lies one level above sourceid, exactly where "../filetable.txt" would lead, so an escaping
    // read or write would show.
    writeFile(appDir() + "/filetable.txt", "secret");
    for (const char* bad : {"", "/etc/passwd", "../filetable.txt", "..", "a/b", "a\\b"}) {
        omsa_test::LogCapture quiet;  // the refusals it logs
        cache.setResourceID(bad, "x");
        // Reading is refused like writing: even the names of existing files give an empty string.
        EXPECT_EQ(cache.getResourceID(bad), "") << bad;
    }
    EXPECT_EQ(readFile(appDir() + "/filetable.txt"), "secret");
    // Writing "a/b" must not have created a directory on the way.
    EXPECT_FALSE(std::filesystem::exists(appDir() + "/a"));
    EXPECT_EQ(cache.getResourceID(nullptr), "");
}

TEST_F(ServerFileCache, PackageTableIsInstalledOncePerPackageIdentity) {
    cache.switchToApp(kAppUrl);
    auto* pkg = new FakeSource;
    // assetsid.txt holds the package's identity. It is compared with the one saved under sourceid
    // to decide whether the package's table is installed.
    pkg->files["assetsid.txt"] = "pkg-1";
    pkg->files["filetable.txt"] = "a 1\n";
    cache.setAssets(pkg);
    EXPECT_EQ(readFile(appDir() + "/filetable.txt"), "a 1\n");
    EXPECT_EQ(cache.getResourceID("assetsid"), "pkg-1");

    // The script saves its own table; the same package does not overwrite it.
    cache.saveFileTable("b 2\n");
    auto* same = new FakeSource;
    same->files["assetsid.txt"] = "pkg-1";
    // Differs from the saved "b 2\n", so a second install would be noticed.
    same->files["filetable.txt"] = "a 1\n";
    cache.setAssets(same);
    EXPECT_EQ(readFile(appDir() + "/filetable.txt"), "b 2\n");

    // A package without an identity is known by the CRC-32 of its table.
    auto* anon = new FakeSource;
    anon->files["filetable.txt"] = "c 3\n";
    cache.setAssets(anon);
    EXPECT_EQ(readFile(appDir() + "/filetable.txt"), "c 3\n");
    char id[16];
    // Printed without hex8's leading zeros: a CRC of 0x0012ab34 would be saved as "12ab34".
    std::snprintf(id, sizeof id, "%x", crc("c 3\n"));
    EXPECT_EQ(cache.getResourceID("assetsid"), id);
}

// A new package whose table is missing or unreadable leaves the saved table alone.
TEST_F(ServerFileCache, PackageWithoutReadableTableKeepsTheSavedTable) {
    cache.switchToApp(kAppUrl);
    cache.saveFileTable("b 2\n");
    // The first pass has no table listed, the second lists one that cannot be read. Both bring an
    // identity not seen before, so the cache has reason to try an install.
    for (bool listed : {false, true}) {
        auto* pkg = new FakeSource;
        pkg->files["assetsid.txt"] = listed ? "pkg-2" : "pkg-3";
        if (listed) pkg->files["filetable.txt"] = std::nullopt;
        omsa_test::LogCapture captured;
        cache.setAssets(pkg);
        const std::string log = captured.text();
        EXPECT_EQ(readFile(appDir() + "/filetable.txt"), "b 2\n");
        // The identity is not recorded when no table was installed, so the package does not count
        // as already installed.
        EXPECT_EQ(cache.getResourceID("assetsid"), "");
        if (listed) {
            EXPECT_NE(log.find("read the file which names filetable.txt error!"), std::string::npos);
        }
    }
}

TEST_F(ServerFileCache, ClearAllCachedFileEmptiesFilesAndWritesWorkAfterwards) {
    cache.switchToApp(kAppUrl);
    auto& fs = cache.getCachedFileSys();
    // Puts a file and its subdirectory in place, so that the clearing has something to remove.
    ASSERT_FALSE(fs.updateAFile(0x1A000001, "x", 1, 1, false, 0, false).empty());
    cache.clearAllCachedFile();
    EXPECT_TRUE(std::filesystem::is_directory(appDir() + "/files"));
    EXPECT_TRUE(std::filesystem::is_empty(appDir() + "/files"));
    // The removed subdirectory is created again by the next write.
    EXPECT_FALSE(fs.updateAFile(0x1A000001, "y", 1, 1, false, 0, false).empty());
    std::string got;
    // The checksum is 1 both times, so the content "y" is what proves that the second write is the
    // one read.
    EXPECT_TRUE(load(0x1A000001, 1, &got));
    EXPECT_EQ(got, "y");
}

TEST(ServerFileCacheClear, RefusesAShortRoot) {
    TempDir tmp;
    const auto cwd = std::filesystem::current_path();
    // A root this short has to be relative, so the working directory moves into the temporary one.
    // That setting belongs to the whole process.
    std::filesystem::current_path(tmp.path());
    omsa_test::writeFile("ab/app/files/00/000001", "kept");
    JCServerFileCache fc;
    fc.setCachePath("ab");  // "ab/": three characters
    omsa_test::LogCapture captured;
    fc.clearAllCachedFile();
    const std::string log = captured.text();
    // Put back before the checks and before the temporary directory is removed, so later tests do
    // not run from a directory that is gone.
    std::filesystem::current_path(cwd);
    EXPECT_NE(log.find("clearAllCachedFile error！"), std::string::npos);
    // The refusal must come before any deletion, so the planted file is still there.
    EXPECT_TRUE(std::filesystem::exists(tmp / "ab/app/files/00/000001"));
}

TEST_F(ServerFileCache, EncipheredDataIsDecipheredOnLoad) {
    cache.switchToApp(kAppUrl);
    // The key is derived from the application's host and port, without the scheme or the path.
    const std::string key = omsa::JCEncrypt::getpassCode("game.test:8080");
    const std::string plain = "the plain resource bytes";
    std::string enciphered = "!#$KELVRAD";
    // The key repeats every 32 bytes, counted from the first byte after the marker. The 24 bytes
    // of this text use key bytes 0 to 23.
    for (size_t i = 0; i < plain.size(); ++i) enciphered.push_back(static_cast<char>(plain[i] ^ key[i % 32]));
    // The 9 stored here only has to equal the 9 expected by the load; it is not worked out from
    // the enciphered bytes.
    cache.getCachedFileSys().updateAFile(70, enciphered.data(), static_cast<int>(enciphered.size()), 9, false, 0, false);
    std::string got;
    ASSERT_TRUE(load(70, 9, &got));
    EXPECT_EQ(got, plain);
    // Packaged assets are deciphered the same way.
    writeFile(assetPath(71), enciphered);
    ASSERT_TRUE(load(71, 0, &got));
    EXPECT_EQ(got, plain);
}

}  // namespace OMSA_UNITY_ID
