/*
 * Checks a file cache that stores each entry under a numeric id, as a 48-byte header followed by
 * the data. The fixture points a JCCachedFileSys at a temporary directory; entries are written
 * with updateAFile, createShell and createLink and read back with the load overloads. Helpers
 * build and decode headers, so that tests can compare files byte by byte or forge them. Beyond
 * round trips, the tests cover incomplete files, failed writes, read-only access, and files
 * changed outside the cache, where a remembered size no longer fits.
 */
#include "common/fileSystem/JCCachedFileSys.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using omsa::fileShell;
using omsa::JCCachedFileSys;
using omsa::JCSharedBuffer;
using omsa_test::readFile;
using omsa_test::TempDir;
using omsa_test::writeFile;

// Zero bytes survive, because the string grows by push_back and is not read from a C string.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s.push_back(static_cast<char>(b));
    return s;
}

// Goes through toBytes, so it cannot reveal a mistake in the layout itself; the golden-bytes test
// spells the layout out by hand for that.
std::string header(uint32_t flags, uint32_t chksum, int64_t time = 0) {
    fileShell h;
    h.m_nFlags = flags;
    h.m_nChkSum = chksum;
    h.m_nTime = time;
    unsigned char raw[fileShell::kSize];
    h.toBytes(raw);
    return std::string(reinterpret_cast<char*>(raw), sizeof raw);
}

// fromBytes gets a pointer and no length, so the caller must make sure that the file holds a whole
// header.
uint32_t flagsOf(const std::string& file) {
    fileShell h;
    h.fromBytes(reinterpret_cast<const unsigned char*>(file.data()));
    return h.m_nFlags;
}

// The cache root is a subdirectory of the temporary directory, so a test can remove the whole root
// while dir stays. dir is declared before fs and therefore outlives it.
class CachedFileSys : public testing::Test {
protected:
    void SetUp() override { fs.setCachePath((dir.path() + "/files/").c_str()); }
    std::string pathOf(uint32_t id) {
        std::string sub;
        // The false keeps the lookup from creating the subdirectory.
        return fs.fileToPath(id, sub, false);
    }
    TempDir dir;
    JCCachedFileSys fs;
};

// The eight hex digits of an id split into two and six: 0x1A2B3C4D becomes 1a/2b3c4d, with leading
// zeros kept.
TEST_F(CachedFileSys, IdsNameATwoDigitDirectoryAndASixDigitFile) {
    const std::string root = dir.path() + "/files/";
    struct {
        uint32_t id;
        const char* sub;
        const char* file;
    } cases[] = {{0x00000000, "00/", "000000"}, {0xFFFFFFFF, "ff/", "ffffff"}, {0x1A2B3C4D, "1a/", "2b3c4d"}};
    for (const auto& c : cases) {
        std::string sub;
        EXPECT_EQ(fs.fileToPath(c.id, sub, false), root + c.sub + c.file);
        EXPECT_EQ(sub, root + c.sub);
        EXPECT_FALSE(std::filesystem::exists(sub));
        fs.fileToPath(c.id, sub, true);
        EXPECT_TRUE(std::filesystem::is_directory(sub));
    }
    // The flag picks the notation: eight padded hex digits, or plain decimal, where 0xAB is 171.
    EXPECT_EQ(JCCachedFileSys::fileToStr(0xAB, true), "000000ab");
    EXPECT_EQ(JCCachedFileSys::fileToStr(0xAB, false), "171");
}

// Bytes 1 to 8 form the words 0x04030201 and 0x08070605, whose XOR is 0x0C040404. A ninth byte
// 0xFF changes only the low byte: 0x04 ^ 0xFF = 0xFB. The same eight bytes twice cancel out to 0.
TEST(CachedFileSysChecksum, XorsLittleEndianWordsThenTailBytesIntoTheLowByte) {
    struct {
        std::string data;
        uint32_t sum;
    } cases[] = {
        {"", 0},
        {"A", 0x41},
        {bytes({1, 2, 3, 4, 5, 6, 7, 8}), 0x0C040404},
        {bytes({1, 2, 3, 4, 5, 6, 7, 8, 0xFF}), 0x0C0404FB},
        {bytes({1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8}), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JCCachedFileSys::getChkSum(c.data.data(), static_cast<int>(c.data.size())), c.sum);
        // The data need not be aligned.
        std::string shifted = "x" + c.data;
        EXPECT_EQ(JCCachedFileSys::getChkSum(shifted.data() + 1, static_cast<int>(c.data.size())), c.sum);
    }
}

TEST(CachedFileSysHash, IsTheZlibCrc32OfTheText) {
    // 0xCBF43926 is the well-known check value of CRC-32 for this text; null hashes like the empty
    // text.
    EXPECT_EQ(JCCachedFileSys::hashRaw("123456789"), 0xCBF43926u);
    EXPECT_EQ(JCCachedFileSys::hashRaw(""), 0u);
    EXPECT_EQ(JCCachedFileSys::hashRaw(nullptr), 0u);
}

TEST_F(CachedFileSys, WrittenFileMatchesGoldenBytes) {
    const std::string path = fs.updateAFile(0x1A2B3C4D, "hello", 5, 0x12345678, false, 0, false);
    ASSERT_EQ(path, dir.path() + "/files/1a/2b3c4d");
    // After four fixed bytes come the flags 0x01083002 and the checksum 0x12345678, both
    // little-endian. The 36 zero bytes fill the header up to 48, and the data follows directly.
    const std::string golden = bytes({0xFF, 0xEE, 0x88, 0x77, 0x02, 0x30, 0x08, 0x01, 0x78, 0x56, 0x34, 0x12}) +
                               std::string(36, '\0') + "hello";
    EXPECT_EQ(readFile(path), golden);
}

// Each row starts from 0x01083002. ver adds 0x04000000 and unverified adds 0x10000000. A time adds
// 0x08000000 only when the checksum is 0 and ver is false: with time 7, checksum 3 leaves the base
// value, and ver gives 0x05083002.
TEST_F(CachedFileSys, FlagsFollowTheWritersArguments) {
    struct {
        uint32_t chksum;
        bool ver;
        int64_t time;
        bool unverified;
        uint32_t flags;
    } cases[] = {
        {5, false, 0, false, 0x01083002}, {5, true, 0, false, 0x05083002},  {0, false, 0, true, 0x11083002},
        {0, false, 7, false, 0x09083002}, {0, true, 7, false, 0x05083002},  {3, false, 7, false, 0x01083002},
    };
    for (const auto& c : cases) {
        const std::string path = fs.updateAFile(42, "x", 1, c.chksum, c.ver, c.time, c.unverified);
        const std::string file = readFile(path);
        // 48 header bytes and one data byte; stopping here also keeps the header from being
        // decoded out of a shorter file.
        ASSERT_EQ(file.size(), 49u);
        EXPECT_EQ(flagsOf(file), c.flags) << c.chksum << c.ver << c.time << c.unverified;
        fileShell h;
        h.fromBytes(reinterpret_cast<const unsigned char*>(file.data()));
        // The time is stored even where its flag is not set, as in the row with checksum 3 and
        // time 7.
        EXPECT_EQ(h.m_nTime, c.time);
        EXPECT_EQ(h.m_nChkSum, c.chksum);
    }
}

// A shell lacks the bit 0x00080000 that a finished file carries, so it later loads as a miss. A
// link has that bit and 0x00100000 as well.
TEST_F(CachedFileSys, ShellsAndLinksAreHeaderOnly) {
    ASSERT_TRUE(fs.createShell(7, 0xABCD));
    EXPECT_EQ(readFile(pathOf(7)), header(0x01003002, 0xABCD));
    std::string sub;
    // createLink gets a path and no id, so the subdirectory is made here by passing true.
    const std::string link = fs.fileToPath(8, sub, true);
    ASSERT_TRUE(fs.createLink(link.c_str(), 0x1234));
    EXPECT_EQ(readFile(link), header(0x01183002, 0x1234));
}

TEST_F(CachedFileSys, LoadReturnsDataHeaderAndModificationTime) {
    const std::string path = fs.updateAFile(9, "payload", 7, 0x55, false, 0, false);
    // A fixed time in the past cannot be mistaken for the moment of writing or for the header's
    // own time, which is 0.
    ASSERT_TRUE(omsa_test::setFileTime(path, 1500000000));
    JCSharedBuffer buf;
    fileShell h;
    int64_t mtime = 0;
    ASSERT_TRUE(fs.load(path.c_str(), buf, h, mtime));
    EXPECT_EQ(std::string(buf.m_pPtr.get(), buf.m_nLen), "payload");
    EXPECT_EQ(h.m_nChkSum, 0x55u);
    EXPECT_EQ(mtime, 1500000000);

    uint32_t chk = 0;
    JCSharedBuffer byId;
    ASSERT_TRUE(fs.load(9, chk, byId));
    EXPECT_EQ(chk, 0x55u);
    EXPECT_EQ(byId.m_nLen, 7);

    // By id, with the size known, the time is still read from the file when asked for.
    JCSharedBuffer timed;
    // Cleared, so the next check cannot pass on the value left by the first load.
    mtime = 0;
    ASSERT_TRUE(fs.load(9, path.c_str(), timed, h, &mtime));
    EXPECT_EQ(mtime, 1500000000);
    EXPECT_EQ(std::string(timed.m_pPtr.get(), timed.m_nLen), "payload");
}

// Files a reader must treat as present or absent.
TEST_F(CachedFileSys, OnlyCompleteFilesLoad) {
    struct {
        const char* what;
        std::string content;
        bool hit;
        int len;  // the buffer's length afterwards (it starts as "keep")
    } cases[] = {
        {"complete, no data", header(0x01083002, 1), true, 4},
        {"complete with data", header(0x01083002, 1) + "ab", true, 2},
        {"shell", header(0x01003002, 1), false, 4},
        {"torn write", header(0x01003002, 1) + "abc", false, 4},
        {"short header", header(0x01083002, 1).substr(0, 47), false, 4},
        {"link", header(0x01183002, 1), true, 4},
    };
    for (const auto& c : cases) {
        const std::string path = dir / "f";
        writeFile(path, c.content);
        JCSharedBuffer buf;
        // No case has four bytes of data, so a length of 4 afterwards shows an untouched buffer.
        buf.create(4);
        fileShell h;
        int64_t mtime = 0;
        EXPECT_EQ(fs.load(path.c_str(), buf, h, mtime), c.hit) << c.what;
        EXPECT_EQ(buf.m_nLen, c.len) << c.what;
    }
    JCSharedBuffer buf;
    fileShell h;
    int64_t mtime = 0;
    EXPECT_FALSE(fs.load((dir / "missing").c_str(), buf, h, mtime));
}

// A failed write reports -6 through the hook. The subdirectory is remembered only once
// it exists, so writes work again when the obstacle is gone.
TEST_F(CachedFileSys, FailedWriteCallsHookAndLaterWritesRetryTheDirectory) {
    // Static, so the lambda can reach them without capturing. They are set again by hand because a
    // repeated run in the same process would find the old values.
    static int s_code = 0;
    static int s_calls = 0;
    s_code = 0;
    s_calls = 0;
    omsa::global_onCreateFileError = [](int* code) {
        s_code = *code;
        ++s_calls;
    };
    // A file where the subdirectory should be.
    writeFile(dir / "files/1a", "in the way");
    EXPECT_EQ(fs.updateAFile(0x1A000001, "x", 1, 1, false, 0, false), "");
    EXPECT_FALSE(fs.createShell(0x1A000002, 1));
    EXPECT_FALSE(fs.createLink((dir / "files/1a/000003").c_str(), 1));
    EXPECT_EQ(s_calls, 3);
    EXPECT_EQ(s_code, -6);
    // The hook is global: left in place, it would also be called for failed writes in later tests.
    omsa::global_onCreateFileError = nullptr;

    std::filesystem::remove(dir / "files/1a");
    EXPECT_EQ(fs.updateAFile(0x1A000001, "x", 1, 1, false, 0, false), dir.path() + "/files/1a/000001");

    // Forgetting the set makes the next write create a removed directory again.
    std::filesystem::remove_all(dir / "files");
    // The write before this one made the cache remember 1a as created, so it does not make the
    // directory again and the write fails.
    EXPECT_EQ(fs.updateAFile(0x1A000001, "x", 1, 1, false, 0, false), "");
    fs.clearDirCreated();
    EXPECT_EQ(fs.updateAFile(0x1A000001, "x", 1, 1, false, 0, false), dir.path() + "/files/1a/000001");
}

// Reading a cache file never asks for write access: an immutable file (which even root
// cannot open for writing) still loads.
TEST_F(CachedFileSys, LoadOpensReadOnly) {
    const std::string path = fs.updateAFile(11, "ro", 2, 1, false, 0, false);
    int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int attrs = 0;
    // Not every file system has these attributes, and setting the immutable one needs privileges,
    // so either failure skips the test.
    if (ioctl(fd, FS_IOC_GETFLAGS, &attrs) != 0) {
        close(fd);
        GTEST_SKIP() << "file attributes not supported here";
    }
    const int immutable = attrs | FS_IMMUTABLE_FL;
    if (ioctl(fd, FS_IOC_SETFLAGS, &immutable) != 0) {
        close(fd);
        GTEST_SKIP() << "cannot make a file immutable here";
    }
    JCSharedBuffer buf;
    fileShell h;
    int64_t mtime = 0;
    const bool loaded = fs.load(path.c_str(), buf, h, mtime);
    // Restored before the assertion can leave the test: an immutable file cannot be deleted, and
    // the temporary directory would stay behind.
    ioctl(fd, FS_IOC_SETFLAGS, &attrs);
    close(fd);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(std::string(buf.m_pPtr.get(), buf.m_nLen), "ro");
}

TEST_F(CachedFileSys, DelFromCacheRemovesTheFile) {
    const std::string path = fs.updateAFile(12, "x", 1, 1, false, 0, false);
    ASSERT_TRUE(std::filesystem::exists(path));
    fs.delFromCache(12);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A load by id reads the size the cache last wrote or read in one go; a file changed
// behind its back (by another writer, or a copy restored over it) must still load as
// it is now, on the first load after the change and on the next.
TEST_F(CachedFileSys, LoadByIdReadsAFileThatChangedBehindTheCacheAsItIsNow) {
    const std::string complete = header(0x01083002, 7);
    // The cache remembers a file of 48 + 7 = 55 bytes. The contents match that size, miss it by
    // one byte either way, go far beyond it, or end before the header does.
    struct {
        const char* what;
        std::string content;  // written over the file after the cache wrote "payload"
        bool hit;
        std::string data;
    } cases[] = {
        {"same size", complete + "PAYLOAD", true, "PAYLOAD"},
        {"one byte longer", complete + "payload!", true, "payload!"},
        {"much longer", complete + std::string(70000, 'x'), true, std::string(70000, 'x')},
        {"one byte shorter", complete + "payloa", true, "payloa"},
        {"header only", complete, true, ""},
        {"torn write", header(0x01003002, 7) + "payload", false, ""},
        {"short header", complete.substr(0, 20), false, ""},
    };
    for (const auto& c : cases) {
        // Writing through the cache again resets the remembered size to that of "payload",
        // whatever the previous case left.
        const std::string path = fs.updateAFile(21, "payload", 7, 7, false, 0, false);
        ASSERT_FALSE(path.empty());
        JCSharedBuffer first;
        fileShell h;
        ASSERT_TRUE(fs.load(21, path.c_str(), first, h, nullptr)) << c.what;
        ASSERT_EQ(std::string(first.m_pPtr.get(), first.m_nLen), "payload") << c.what;
        writeFile(path, c.content);
        // The first round meets the outdated size, the second whatever the first one left behind,
        // so a wrong correction shows up as well.
        for (int round = 0; round < 2; ++round) {
            JCSharedBuffer buf;
            EXPECT_EQ(fs.load(21, path.c_str(), buf, h, nullptr), c.hit) << c.what << ", load " << round;
            if (c.hit) {
                EXPECT_EQ(std::string(buf.m_pPtr.get(), buf.m_nLen), c.data) << c.what << ", load " << round;
            }
        }
    }
    // A removed file is a miss, and a file made again under the id loads in full.
    fs.updateAFile(21, "payload", 7, 7, false, 0, false);
    fs.delFromCache(21);
    JCSharedBuffer buf;
    fileShell h;
    EXPECT_FALSE(fs.load(21, pathOf(21).c_str(), buf, h, nullptr));
    // Written past the cache, which last saw this id deleted and has to find the new file by
    // itself.
    writeFile(pathOf(21), complete + "again");
    ASSERT_TRUE(fs.load(21, pathOf(21).c_str(), buf, h, nullptr));
    EXPECT_EQ(std::string(buf.m_pPtr.get(), buf.m_nLen), "again");
}

}  // namespace OMSA_UNITY_ID
