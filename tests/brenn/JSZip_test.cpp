// "ZipFile" from script over archives that Python's zipfile wrote: listing, reading,
// closing, libzip's open errors, and entries that must not be handed out (bad CRC, data
// that does not inflate, sizes beyond an ArrayBuffer).
#include "brenn/JSWrapper/OmsaWrap/JSZip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JSCTestContext.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCRun.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/ZipFixtures.h"

namespace omsa::test {
namespace OMSA_UNITY_ID {

class ZipFileTest : public JSCContextTest {
protected:
    // The archives are written once for the suite; no test changes them.
    static void SetUpTestSuite() {
        s_pDir = new omsa_test::TempDir();
        s_bMade = omsa_test::makeZipFixtures(s_pDir->path());
    }
    static void TearDownTestSuite() {
        delete s_pDir;
        s_pDir = nullptr;
    }

    void SetUp() override {
        JSCContextTest::SetUp();
        ASSERT_TRUE(s_bMade);
        JSZip::exportJS();
        eval("var dir = '" + s_pDir->path() + "'; var zip = new ZipFile();");
    }

    // The archive's listing as forEach reports it: "index:name:isDir:size" per entry.
    std::string listing() {
        return evalString("var seen = []; zip.forEach(function (i, name, isDir, size) {"
                          "  seen.push(i + ':' + name + ':' + isDir + ':' + size); }); seen.join(' ')");
    }
    // Entry i as text, or "null".
    std::string entryText(int i) {
        return evalString("(function () { var b = zip.readFile(" + std::to_string(i) +
                          "); return b === null ? 'null' : String.fromCharCode.apply(null, new Uint8Array(b)); })()");
    }

    static inline omsa_test::TempDir* s_pDir = nullptr;
    static inline bool s_bMade = false;
    omsa_test::TempDir m_dir;  // the test's own files
};

TEST_F(ZipFileTest, ListsEveryEntryWithItsIndexNameFolderFlagAndSize) {
    ASSERT_TRUE(evalBool("zip.setSrc(dir + '/sample.zip')"));
    EXPECT_EQ(listing(), "0:a.txt:false:11 1:big.txt:false:11000 2:empty.txt:false:0 3:dir/:true:0 "
                         "4:dir/inner.txt:false:5");
    // The callback runs with the ZipFile as this.
    EXPECT_TRUE(evalBool("var self = null; zip.forEach(function () { self = this; }); self === zip"));
}

TEST_F(ZipFileTest, ReadsStoredDeflatedEmptyAndFolderEntries) {
    ASSERT_TRUE(evalBool("zip.setSrc(dir + '/sample.zip')"));
    EXPECT_EQ(entryText(0), "stored text");
    std::string big;
    for (int i = 0; i < 1000; ++i) big += "deflate me ";
    EXPECT_EQ(entryText(1), big);
    EXPECT_TRUE(evalBool("var e = zip.readFile(2); e instanceof ArrayBuffer && e.byteLength === 0"));
    EXPECT_TRUE(evalBool("var d = zip.readFile(3); d instanceof ArrayBuffer && d.byteLength === 0"));
    EXPECT_EQ(entryText(4), "inner");
    // readFile1 is the same read.
    EXPECT_TRUE(evalBool("new Uint8Array(zip.readFile1(4))[0] === 'i'.charCodeAt(0)"));
}

TEST_F(ZipFileTest, IndexesOutsideTheArchiveReadNull) {
    ASSERT_TRUE(evalBool("zip.setSrc(dir + '/sample.zip')"));
    for (const char* index : {"-1", "5", "1e9", "-1e12"}) {
        EXPECT_TRUE(evalBool(std::string("zip.readFile(") + index + ") === null")) << index;
    }
}

TEST_F(ZipFileTest, AfterCloseNothingIsReadOrListed) {
    ASSERT_TRUE(evalBool("zip.setSrc(dir + '/sample.zip')"));
    eval("zip.close(); zip.close();");
    EXPECT_TRUE(evalBool("zip.readFile(0) === null"));
    EXPECT_EQ(listing(), "");
    // A new ZipFile has no archive either.
    EXPECT_TRUE(evalBool("new ZipFile().readFile(0) === null"));
}

TEST_F(ZipFileTest, OpenFailuresLogLibzipsReasonAndLeaveNoArchiveOpen) {
    ASSERT_TRUE(evalBool("zip.setSrc(dir + '/sample.zip')"));
    struct Case {
        const char* file;
        const char* line;
    } cases[] = {
        {"missing.zip", "JSZip::openZip The file specified by path does not exist and ZIP_CREATE is not set [9]"},
        {"notzip.txt", "JSZip::openZip The file specified by path is not a zip archive [19]"},
    };
    for (const Case& c : cases) {
        omsa_test::LogCapture log;
        EXPECT_FALSE(evalBool(std::string("zip.setSrc(dir + '/") + c.file + "')")) << c.file;
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        // The archive opened before was closed first.
        EXPECT_TRUE(evalBool("zip.readFile(0) === null")) << c.file;
    }
}

TEST_F(ZipFileTest, TheWalkGoesOnAfterACallbackThrows) {
    ASSERT_TRUE(evalBool("zip.setSrc(dir + '/sample.zip')"));
    EXPECT_EQ(evalString("var names = []; zip.forEach(function (i, name) { names.push(name);"
                         "  if (i === 1) throw new Error('boom'); }); names.join(',')"),
              "a.txt,big.txt,empty.txt,dir/,dir/inner.txt");
}

TEST_F(ZipFileTest, AWalkWithoutAFunctionCallsNothingAndOneThatClosesTheArchiveStops) {
    ASSERT_TRUE(evalBool("zip.setSrc(dir + '/sample.zip')"));
    eval("zip.forEach(42); zip.forEach(undefined); zip.forEach(null); zip.forEach({});");
    EXPECT_EQ(evalString("var calls = 0; zip.forEach(function () { calls++; zip.close(); }); String(calls)"), "1");
    // A callback that opens another archive ends the walk of the first one too.
    ASSERT_TRUE(evalBool("zip.setSrc(dir + '/sample.zip')"));
    EXPECT_EQ(evalString("var n = 0; zip.forEach(function () { n++; zip.setSrc(dir + '/crc.zip'); }); String(n)"),
              "1");
}

// Entries that are broken or cannot be held read as null; the others of the archive
// still read.
TEST_F(ZipFileTest, EntriesThatFailTheirChecksReadNull) {
    struct Case {
        const char* file;
        int broken;
        int intact;
        const char* intactText;
        const char* line;  // logged, or null for no line
    } cases[] = {
        {"crc.zip", 0, 4, "inner", nullptr},
        {"inflate.zip", 1, 0, "stored text", nullptr},
        {"oversized.zip", 0, 4, "inner",
         "JSZip::readFile the entry a.txt is too large to read (2147483648 bytes; at most 268435456)"},
        {"lying.zip", 0, 4, "inner", "JSZip::readFile the entry a.txt is too large to read (1073741824 bytes"},
        {"overlimit.zip", 0, 4, "inner", "JSZip::readFile the entry a.txt is too large to read (268435457 bytes"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(evalBool(std::string("zip.setSrc(dir + '/") + c.file + "')")) << c.file;
        omsa_test::LogCapture log;
        EXPECT_EQ(entryText(c.broken), "null") << c.file;
        EXPECT_EQ(entryText(c.intact), c.intactText) << c.file;
        if (c.line) {
            EXPECT_TRUE(log.contains(c.line)) << c.file << "\n" << log.text();
        }
    }
}

// Archives damaged in other ways, read natively: opening fails or entries read null;
// nothing is read out of bounds (AddressSanitizer) and nothing crashes.
TEST_F(ZipFileTest, MalformedArchivesFailCleanly) {
    const std::string sample = omsa_test::readFile(*s_pDir / "sample.zip");
    const size_t central = sample.find("PK\x01\x02");
    const size_t end = sample.find("PK\x05\x06");
    ASSERT_NE(central, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    auto patched = [&](size_t at, const std::string& bytes) {
        std::string copy = sample;
        copy.replace(at, bytes.size(), bytes);
        return copy;
    };
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"end record only", sample.substr(end)},
        {"cut in the central directory", sample.substr(0, central + 20)},
        {"cut before the end record", sample.substr(0, end)},
        {"central directory offset beyond the file", patched(end + 16, std::string("\xFF\xFF\xFF\x7F", 4))},
        {"entry count beyond the directory", patched(end + 8, std::string("\xFF\x00\xFF\x00", 4))},
        {"local header offset beyond the file", patched(central + 42, std::string("\xFF\xFF\xFF\x00", 4))},
        {"name length beyond the directory", patched(central + 28, std::string("\xFF\xFF", 2))},
        {"compressed size beyond the file", patched(central + 20, std::string("\xFF\xFF\xFF\x00", 4))},
        {"unknown compression method", patched(central + 10, std::string("\x63\x00", 2))},
        {"garbage", std::string(4096, '\xA5')},
    };
    for (const Case& c : cases) {
        const std::string path = m_dir / "malformed.zip";
        omsa_test::writeFile(path, c.bytes);
        JSZip zip;
        if (!zip.setSrc(path.c_str())) continue;
        for (int64_t i = -1; i <= zip.entryCount(); ++i) {
            std::vector<char> out;
            JSZip::EntryInfo info;
            if (zip.readEntry(i, out)) {
                ASSERT_TRUE(zip.entryInfo(i, info)) << c.name;
                EXPECT_EQ(out.size(), info.size) << c.name << " entry " << i;
            } else {
                EXPECT_TRUE(out.empty()) << c.name;
            }
        }
    }
}

}  // namespace OMSA_UNITY_ID
}  // namespace omsa::test
