// "AppCache" on a whole engine playing the "appcache" bundle: the directory of an
// application, the script's hash, the list of cached applications, writing cached files
// against the file table, reading cached texts, and a newer AppCache replacing an older
// one while the older is still called or already collected.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "EngineFixture.h"
#include "common/JCFileResManager.h"
#include "common/JCMemorySurvey.h"
#include "common/fileSystem/JCCachedFileSys.h"
#include "common/fileSystem/JCServerFileCache.h"
#include "servers/LoopbackServer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

// Exported by the engine library for tests: a full, synchronous collection.
extern "C" JS_EXPORT void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);

namespace OMSA_UNITY_ID {

namespace fs = std::filesystem;

std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", v);
    return text;
}

class AppCacheTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        startEngine("appcache");
        m_sRoot = eval("brenn.getCachePath()");
        // Resources that miss the cache are fetched from the application's server: a port
        // that refuses, so that no test reaches anything else.
        m_sAppUrl = m_refused.url("/game/");
        eval("var appUrl = " + js(m_sAppUrl) + "; 0");
    }

    // The directory of the application of url under the cache root.
    std::string appDir(const std::string& url) {
        char name[16];
        std::snprintf(name, sizeof name, "%08x", omsa::JCCachedFileSys::hashRaw(url.c_str()));
        return m_sRoot + "/" + name;
    }

    std::shared_ptr<omsa::JCServerFileCache> installed() {
        return onScript<std::shared_ptr<omsa::JCServerFileCache>>(
            [this] { return engine()->m_pFileResManager->getFileCache(); });
    }

    // The live AppCache objects made with a URL, counted by the memory survey.
    int liveAppCaches() {
        return onScript<int>([] {
            omsa::JCMemorySurvey* survey = omsa::JCMemorySurvey::GetInstance();
            survey->statisticsMemory();
            const auto* stats = survey->getMemoryStatistics("AppCache");
            return stats ? stats->count : 0;
        });
    }
    void collectGarbage() {
        onScript<bool>([] {
            JSSynchronousGarbageCollectForDebugging(omsa::__TlsData::GetCurContext());
            return true;
        });
    }

    omsa_test::RefusedPort m_refused;
    std::string m_sRoot;
    std::string m_sAppUrl;
};

TEST_F(AppCacheTest, TheApplicationDirectoryIsTheCrcOfTheUrlUnderTheWritableRoot) {
    EXPECT_EQ(eval("new AppCache('http://127.0.0.1:8080/game/').getCachePath()"), m_sRoot + "/7561a5a7");
    EXPECT_TRUE(fs::is_directory(m_sRoot + "/7561a5a7/files"));
    EXPECT_TRUE(fs::is_directory(m_sRoot + "/7561a5a7/sourceid"));
    // Without a URL the cache uses the directory "app".
    EXPECT_EQ(eval("new AppCache().getCachePath()"), m_sRoot + "/app");
    EXPECT_EQ(eval("var c = new AppCache(); JSON.stringify([c.cacheSize, c.enableCache, c.url2Local('x'),"
                   " c.getAppSize('x'), c.update('x', 1, function () { throw 1; }, null), c.delAllCache()])"),
              "[0,true,\"\",0,null,null]");
    EXPECT_EQ(eval("c.enableCache = false; c.enableCache"), "false");
}

TEST_F(AppCacheTest, HashstrIsTheSignedCrc32OfTheUtf8Text) {
    struct Case {
        std::string text;  // a script string literal's content
        std::string utf8;
    } cases[] = {{"abc", "abc"}, {"a", "a"}, {"", ""}, {"/res/a.png", "/res/a.png"}, {"\\u4e2d", "\xe4\xb8\xad"}};
    for (const Case& c : cases) {
        const int32_t crc = static_cast<int32_t>(omsa::JCCachedFileSys::hashRaw(c.utf8.c_str()));
        EXPECT_EQ(eval("new AppCache().hashstr('" + c.text + "')"), std::to_string(crc)) << c.text;
    }
    EXPECT_EQ(eval("new AppCache().hashstr('abc')"), "891568578");
    EXPECT_EQ(eval("new AppCache().hashstr('a')"), "-390611389");
}

TEST_F(AppCacheTest, TheAppListHasOneEntryPerApplicationDirectory) {
    omsa_test::writeFile(m_sRoot + "/aaaa1111/sourceid/appurl", "http://a.example/one/");
    fs::create_directories(m_sRoot + "/bbbb2222/files");
    omsa_test::writeFile(m_sRoot + "/cccc3333/sourceid/appurl", "");
    omsa_test::writeFile(m_sRoot + "/dddd4444/sourceid/appurl", std::string("http://d.example/\0junk", 22));
    omsa_test::writeFile(m_sRoot + "/notadir", "x");
    const std::string mine = fs::path(appDir(m_sAppUrl)).filename().string();
    eval("var c = new AppCache(appUrl); 0");
    auto listed = [this] {
        return eval("JSON.stringify(c.getAppList().sort(function (x, y) { return x.path < y.path ? -1 : 1; }))");
    };
    // Sorted by path, as listed() sorts them.
    std::map<std::string, std::string> entries = {
        {"aaaa1111", R"({"path":"aaaa1111","url":"http://a.example/one/"})"},
        {"bbbb2222", R"({"path":"bbbb2222","url":null})"},
        {"cccc3333", R"({"path":"cccc3333","url":null})"},
        {"dddd4444", R"({"path":"dddd4444","url":"http://d.example/"})"},
    };
    auto expected = [&entries] {
        std::string all;
        for (const auto& [path, entry] : entries) all += (all.empty() ? "[" : ",") + entry;
        return all + "]";
    };
    // The current application has no recorded URL until the script records one.
    entries[mine] = R"({"path":")" + mine + R"(","url":null})";
    EXPECT_EQ(listed(), expected());
    eval("c.setResourceID('appurl', appUrl); 0");
    entries[mine] = R"({"path":")" + mine + R"(","url":")" + m_sAppUrl + R"("})";
    EXPECT_EQ(listed(), expected());
}

TEST_F(AppCacheTest, UpdateFileWritesWhatIsForcedOrWhatTheTableExpects) {
    const std::string data = "cached text";
    const uint32_t sum = omsa::JCCachedFileSys::getChkSum(data.data(), static_cast<int>(data.size()));
    const uint32_t listed = omsa::JCCachedFileSys::hashRaw("/listed.txt");
    const uint32_t other = omsa::JCCachedFileSys::hashRaw("/other.txt");
    eval("var c = new AppCache(appUrl); var data = " + js(data) + ";"
         "c.setFileTable('" + hex(listed) + " " + hex(sum) + "\\n" + hex(other) + " 1234\\n'); 0");
    struct Case {
        std::string call;
        std::string result;
        std::string log;  // "" when nothing is logged
        std::string url;  // a resource that then reads back as data
    } cases[] = {
        {"c.updateFile(c.hashstr('/forced.txt'), 0, bytesOf(data), true)", "true", "", "forced.txt"},
        {"c.updateFile(c.hashstr('/listed.txt'), 0, bytesOf(data), false)", "true", "", "listed.txt"},
        {"c.updateFile(" + std::to_string(listed) + ", " + std::to_string(sum) + ", bytesOf(data).buffer, false)",
         "true", "", "listed.txt"},
        {"c.updateFile(c.hashstr('/other.txt'), 0, bytesOf(data), false)", "false",
         "updateFileErr:S:1234 R:" + hex(sum), ""},
        {"c.updateFile(c.hashstr('/unlisted.txt'), 0, bytesOf(data), false)", "false",
         "updateFile error, not in table:" + hex(omsa::JCCachedFileSys::hashRaw("/unlisted.txt")), ""},
        {"c.updateFile(c.hashstr('/forced.txt'), 0, new Uint8Array(0), true)", "false", "", ""},
        {"c.updateFile(c.hashstr('/forced.txt'), 0, 'not bytes', true)", "false", "", ""},
    };
    for (const Case& c : cases) {
        omsa_test::LogCapture log;
        EXPECT_EQ(eval(c.call), c.result) << c.call;
        if (c.log.empty()) {
            EXPECT_EQ(log.count("updateFile"), 0u) << c.call << "\n" << log.text();
        } else {
            EXPECT_EQ(log.count(c.log), 1u) << c.call << "\n" << log.text();
        }
        if (!c.url.empty()) {
            EXPECT_EQ(eval("c.loadCachedURL(appUrl + " + js(c.url) + ")"), data) << c.call;
        }
    }

    // A cached file that cannot be written: false, with the cache's own log.
    const uint32_t blocked = omsa::JCCachedFileSys::hashRaw("/blocked.txt");
    char sub[8];
    std::snprintf(sub, sizeof sub, "%02x", blocked >> 24);
    const std::string files = appDir(m_sAppUrl) + "/files/";
    fs::remove_all(files + sub);
    omsa_test::writeFile(files + sub, "a file where the directory belongs");
    omsa_test::LogCapture log;
    EXPECT_EQ(eval("c.updateFile(c.hashstr('/blocked.txt'), 0, bytesOf(data), true)"), "false");
    EXPECT_EQ(log.count("fopen error"), 1u) << log.text();
}

TEST_F(AppCacheTest, CachedTextsComeBackWithoutAByteOrderMark) {
    struct Case {
        std::string name;
        std::string bytes;  // written as the cached file; empty: never cached
        std::string text;
    } cases[] = {
        {"marked.txt", "\xEF\xBB\xBFhello", "hello"},
        {"onlymark.txt", "\xEF\xBB\xBF", ""},
        {"plain.txt", "plain \xE4\xB8\xAD", "plain \xE4\xB8\xAD"},
        {"short.txt", "\xEF\xBB", "\xEF\xBB"},
        {"absent.txt", "", ""},
    };
    eval("var c = new AppCache(appUrl); 0");
    for (const Case& c : cases) {
        if (!c.bytes.empty()) {
            std::string literal;
            for (unsigned char b : c.bytes) literal += "\\x" + hex(b | 0x100).substr(1);
            ASSERT_EQ(eval("c.updateFile(c.hashstr('/" + c.name + "'), 0, bytesOf('" + literal + "'), true)"), "true");
        }
        omsa_test::LogCapture log;
        const std::string read = eval("var t = c.loadCachedURL(appUrl + " + js(c.name) + "); t.length + ':' + t");
        if (c.name == "short.txt") {
            // Not text the script can hold: the two bytes are no UTF-8 character.
            EXPECT_EQ(read, "0:") << c.name;
        } else {
            EXPECT_EQ(read, eval("'" + c.text + "'.length") + ":" + c.text) << c.name;
        }
        EXPECT_EQ(log.count("JsAppCache::loadCachedURL Error, no cache data."), c.bytes.empty() ? 1u : 0u) << c.name;
    }
}

TEST_F(AppCacheTest, ANewerAppCacheReplacesTheOlderWhichThenActsAsIfNoCacheWereThere) {
    const std::string otherUrl = m_refused.url("/other/");
    eval("window.hooks = [];"
         "var a = new AppCache(appUrl); a.setResourceID('k', 'one'); a.saveFileTable('1 2\\n');"
         "a.transUrlToCachedUrl(function (u) { hooks.push('a'); return u; }); 0");
    const std::weak_ptr<omsa::JCServerFileCache> first = installed();
    ASSERT_FALSE(first.expired());
    EXPECT_EQ(eval("a.getResourceID('k') + ',' + a.isFileTableValid()"), "one,true");

    eval("var b = new AppCache(" + js(otherUrl) + "); 0");
    EXPECT_TRUE(first.expired()) << "the older cache is deleted";
    EXPECT_NE(installed(), nullptr);

    omsa_test::LogCapture log;
    EXPECT_EQ(eval("JSON.stringify([a.getResourceID('k'), a.getCachePath(), a.isFileTableValid(), a.getAppList(),"
                   " a.updateFile(1, 0, bytesOf('x'), true), a.delAppCache('x'), a.loadCachedURL(appUrl + 'k.txt'),"
                   " a.hashstr('a')])"),
              R"(["","",false,[],false,false,"",-390611389])");
    eval("a.setResourceID('k', 'two'); a.saveFileTable(''); a.setFileTable('5 6'); a.setUrlTransTable('x y', 32);"
         "a.delCurAppCache(); 0");
    EXPECT_EQ(omsa_test::readFile(appDir(m_sAppUrl) + "/sourceid/k"), "one");
    EXPECT_EQ(omsa_test::readFile(appDir(m_sAppUrl) + "/filetable.txt"), "1 2\n");

    // The newer one works, and loading goes through its cache without the older's hook.
    eval("b.setResourceID('k', 'bee');"
         "b.updateFile(b.hashstr('/b.txt'), 0, bytesOf('from b'), true); 0");
    EXPECT_EQ(eval("b.getResourceID('k') + ',' + b.loadCachedURL(" + js(otherUrl + "b.txt") + ")"), "bee,from b");
    EXPECT_EQ(eval("hooks.join()"), "");
    EXPECT_EQ(eval("b.getCachePath()"), appDir(otherUrl));
}

TEST_F(AppCacheTest, TheTranslationHookServesItsAppCacheAndNeverOneThatWasCollected) {
    onScript<bool>([] {
        omsa::JCMemorySurvey::GetInstance()->setEnable(true);
        return true;
    });
    eval("window.hooks = 0;"
         "(function () {"
         "  var c = new AppCache(appUrl);"
         "  c.updateFile(c.hashstr('/real.txt'), 0, bytesOf('the real one'), true);"
         "  c.transUrlToCachedUrl(function (u) { hooks++; return u.replace('alias', 'real'); });"
         "  window.viaAlias = c.loadCachedURL(appUrl + 'alias.txt');"
         // The cache's own table of URL paths to cached paths, after the hook.
         "  c.setUrlTransTable('/other.txt /nothing.txt\\n/table.txt /real.txt\\n', 32);"
         "  window.viaTable = c.loadCachedURL(appUrl + 'table.txt');"
         "})(); 0");
    EXPECT_EQ(eval("viaAlias + ',' + viaTable + ',' + hooks"), "the real one,the real one,2");
    bool collected = false;
    for (int i = 0; i < 10 && !collected; ++i) {
        collectGarbage();
        collected = liveAppCaches() == 0;
    }
    ASSERT_TRUE(collected) << "the AppCache object was not collected";
    ASSERT_NE(installed(), nullptr) << "its cache stays installed";

    // A load through the cache the collected object installed: no hook is called.
    const std::string url = m_sAppUrl + "another.txt";
    onScript<bool>([this, url] {
        engine()->m_pFileResManager->getRes(url);
        return true;
    });
    EXPECT_EQ(eval("hooks"), "2");

    // The same when the script thread ends with the AppCache alive: a reload finalises it
    // with its context, and its cache stays installed for the next generation.
    eval("window.kept = new AppCache(appUrl);"
         "kept.transUrlToCachedUrl(function (u) { hooks++; return u; }); kept.loadCachedURL(appUrl + 'k.txt'); 0");
    EXPECT_EQ(eval("hooks"), "3");
    const std::weak_ptr<omsa::JCServerFileCache> cache = installed();
    reload();
    EXPECT_EQ(liveAppCaches(), 0);
    ASSERT_FALSE(cache.expired());
    onScript<bool>([this, url] {
        engine()->m_pFileResManager->getRes(url + "?after-reload");
        return true;
    });
    EXPECT_EQ(eval("typeof window.hooks"), "undefined");
    onScript<bool>([] {
        omsa::JCMemorySurvey::GetInstance()->setEnable(false);
        return true;
    });
}

}  // namespace OMSA_UNITY_ID
