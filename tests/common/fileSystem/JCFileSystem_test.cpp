/*
 * Runs whole-file reads and writes, and the millisecond clock, against the real system. The
 * fixture turns short names into paths inside a temporary directory, and its put and get go
 * through the test support helpers, so the code under test is checked from outside. Two tests do
 * their writing in a forked child that is killed or hits a size limit, and the parent then
 * inspects the directory left behind. Refused writes are counted through a process-wide hook with
 * static counters, so only one hook object may be alive at a time.
 */
#include "common/fileSystem/JCFileSystem.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "common/fileSystem/JCCachedFileSys.h"
#include "common/util/JCTime.h"
#include "oskit/TemporaryFile.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

namespace fs = std::filesystem;
using omsa::JCBuffer;

class WholeFiles : public testing::Test {
protected:
    // gtest skips the test body when an ASSERT fails in SetUp, so no test goes on without its
    // directory.
    void SetUp() override { ASSERT_FALSE(m_dir.path().empty()); }

    std::string path(const char* name) const { return m_dir / name; }
    void put(const char* name, const std::string& bytes) const { omsa_test::writeFile(path(name), bytes); }
    std::string get(const char* name) const { return omsa_test::readFile(path(name)); }
    const char* dir() const { return m_dir.path().c_str(); }

    // gtest builds a new fixture for each test, so the directory starts empty and the tests can
    // count its entries exactly.
    omsa_test::TempDir m_dir;
};

// Counts the file-creation errors offered to the process-wide hook during its life.
class CreateErrorHook {
public:
    // The lambda captures nothing and reaches the counters as statics, so they are zeroed here to
    // keep an earlier hook's counts out of this one.
    CreateErrorHook() {
        s_nCalls = 0;
        s_nLastCode = 0;
        omsa::global_onCreateFileError = [](int* code) {
            ++s_nCalls;
            s_nLastCode = *code;
        };
    }
    // Clears the hook and does not bring back an earlier one, so hooks must not be nested.
    ~CreateErrorHook() { omsa::global_onCreateFileError = nullptr; }
    static inline int s_nCalls = 0;
    static inline int s_nLastCode = 0;
};

TEST_F(WholeFiles, ReadWithAndWithoutTerminator) {
    put("ten", "0123456789");
    JCBuffer buf;
    // The last argument asks for a zero byte after the content, and that byte counts in the
    // length: 10 bytes read give 11. With 0 the same file gives 10.
    ASSERT_TRUE(omsa::readFileSync(path("ten").c_str(), buf, 1));
    EXPECT_EQ(buf.length(), 11);
    EXPECT_EQ(std::string(buf.m_pPtr, 10), "0123456789");
    EXPECT_EQ(buf.m_pPtr[10], '\0');
    ASSERT_TRUE(omsa::readFileSync(path("ten").c_str(), buf, 0));
    EXPECT_EQ(buf.length(), 10);

    put("empty", "");
    // An empty file is a successful read; with the terminator its length is 1.
    ASSERT_TRUE(omsa::readFileSync(path("empty").c_str(), buf, 1));
    EXPECT_EQ(buf.length(), 1);
    EXPECT_EQ(buf.m_pPtr[0], '\0');
}

TEST_F(WholeFiles, FailedReadsLeaveTheBufferAlone) {
    JCBuffer buf(3);
    // The address is compared later to show that a failed read neither replaces the block nor
    // changes its length.
    char* before = buf.m_pPtr;
    EXPECT_FALSE(omsa::readFileSync(path("missing").c_str(), buf, 1));
    EXPECT_FALSE(omsa::readFileSync(nullptr, buf, 1));
    EXPECT_EQ(buf.m_pPtr, before);
    EXPECT_EQ(buf.length(), 3);
    // A directory opens but holds no bytes to read.
    EXPECT_FALSE(omsa::readFileSync(dir(), buf, 0));
}

TEST_F(WholeFiles, ReadAsTextStopsAtTheFirstZero) {
    // The explicit length of 7 is needed: built from the literal alone, the string would end at
    // the first zero and hold only 3 bytes.
    put("text", std::string("abc\0def", 7));
    EXPECT_EQ(omsa::readFileSync1(path("text").c_str(), "utf8"), "abc");
    put("plain", "hello");
    EXPECT_EQ(omsa::readFileSync1(path("plain").c_str(), nullptr), "hello");
    // A missing file comes back as an empty string, so this form gives the caller no separate sign
    // of failure.
    EXPECT_EQ(omsa::readFileSync1(path("missing").c_str(), nullptr), "");
}

TEST_F(WholeFiles, WriteCreatesOrTruncates) {
    // The old content is longer than the new, so a write that did not cut the file would leave a
    // visible tail.
    put("out", "a much longer old content");
    char data[] = "new";
    EXPECT_TRUE(omsa::writeFileSync1(path("out").c_str(), data, 3, 0));
    EXPECT_EQ(get("out"), "new");

    // The count comes from the buffer, not from the array: 2 of the 3 letters are written, giving
    // "ne".
    JCBuffer buf(data, 2, false, false);
    EXPECT_TRUE(omsa::writeFileSync(path("fromBuffer").c_str(), buf, 0));
    EXPECT_EQ(get("fromBuffer"), "ne");

    // Null data is accepted when the count is 0 and makes an empty file; RefusedWrites shows null
    // with a count of 4 being refused.
    EXPECT_TRUE(omsa::writeFileSync1(path("empty").c_str(), nullptr, 0, 0));
    EXPECT_TRUE(fs::exists(path("empty")));
    EXPECT_EQ(fs::file_size(path("empty")), 0u);
}

// A write replaces the file whole: through a link, keeping the file's permissions, and
// leaving nothing beside it.
TEST_F(WholeFiles, AWriteReplacesTheFileWhole) {
    put("save.json", "old");
    // Owner read and write plus group read is 0640, unlike the 0600 or 0644 a new file usually
    // gets, so a lost mode would show.
    fs::permissions(path("save.json"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(path("save.json"), path("link"));
    char data[] = "new content";
    ASSERT_TRUE(omsa::writeFileSync1(path("link").c_str(), data, 11, 0));
    EXPECT_TRUE(fs::is_symlink(path("link")));
    EXPECT_EQ(get("save.json"), "new content");
    EXPECT_EQ(fs::status(path("save.json")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The two entries are save.json and link; a temporary left behind would make three.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 2);
}

// Killed in the middle of a write, the process leaves the old file whole, and beside it
// a temporary named as the home's next start knows to remove (the dead writer's).
TEST_F(WholeFiles, AKilledWriteLeavesTheOldFileWhole) {
    // Forked, not run again from the start: the writer works in this test's directory.
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string old(4 << 20, 'o');
    put("save.json", old);
    const std::string file = path("save.json");
    // The statement runs in the child. The flush moves the half-written text out of the stdio
    // buffer into the file before the kill, and SIGKILL cannot be caught, so no cleanup code runs
    // in the child.
    EXPECT_EXIT(omsa::replaceFile(file.c_str(),
                                  [](FILE* f) {
                                      std::fputs("{\"half\":", f);
                                      std::fflush(f);
                                      std::raise(SIGKILL);
                                      return true;
                                  }),
                testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(get("save.json"), old);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir())) {
        const std::string name = entry.path().filename().string();
        if (name != "save.json") left.push_back(name);
    }
    ASSERT_EQ(left.size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(left[0].rfind(".save.json.", 0), 0u) << left[0];
    const long owner = oskit::temporaryOwner(left[0]);
    EXPECT_GT(owner, 0) << left[0];
    // The name must carry the child's process id; the parent's own would mark the file as
    // belonging to a live writer.
    EXPECT_NE(owner, static_cast<long>(::getpid())) << left[0];
}

// A write that fails (here the file size limit stands for a full disk) leaves the old
// file whole, and no part of the new one behind.
TEST_F(WholeFiles, AFailedWriteLeavesTheOldFileAndNothingElse) {
    GTEST_FLAG_SET(death_test_style, "fast");
    put("save.json", "the old save");
    const std::string file = path("save.json");
    // Called only inside EXPECT_EXIT, so the signal setting and the limit change the child and not
    // the test process.
    auto writePastTheLimit = [&file] {
        // By default SIGXFSZ ends the process. Ignored, it lets the write call return an error,
        // which is the path to be tested.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        // The limit is 1 MiB and the data 4 MiB, so the write fails after part of it could already
        // be on disk.
        limit.rlim_cur = limit.rlim_max = 1 << 20;
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string big(4 << 20, 'n');
        // The exit code is turned round: 0 means that the write reported failure, as the parent
        // expects.
        std::exit(omsa::writeFileSync1(file.c_str(), big.data(), static_cast<int>(big.size()), 0) ? 1 : 0);
    };
    EXPECT_EXIT(writePastTheLimit(), testing::ExitedWithCode(0), "");
    EXPECT_EQ(get("save.json"), "the old save");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 1);
}

TEST_F(WholeFiles, RefusedWrites) {
    char data[] = "x";
    const std::string inMissingDir = path("no/such/dir/file");
    const std::string kept = path("kept");
    // createError separates two kinds of refusal: bad arguments fail without calling the hook,
    // while errors met in creating or writing the file call it once.
    struct { const char* path; char* data; int n; bool createError; } cases[] = {
        {"/", data, 1, false}, {"", data, 1, false}, {nullptr, data, 1, false},
        {kept.c_str(), data, -1, false}, {kept.c_str(), nullptr, 4, false},
        {inMissingDir.c_str(), data, 1, true}, {dir(), data, 1, true},
        {"/dev/full", data, 1, true},  // the device refuses every byte: the flush must fail the write
    };
    put("kept", "old");
    for (auto c : cases) {
        // A new hook for each case resets the counters, so each count belongs to one write.
        CreateErrorHook hook;
        EXPECT_FALSE(omsa::writeFileSync1(c.path, c.data, c.n, 0)) << (c.path ? c.path : "null");
        EXPECT_EQ(CreateErrorHook::s_nCalls, c.createError ? 1 : 0) << (c.path ? c.path : "null");
        if (c.createError) {
            EXPECT_EQ(CreateErrorHook::s_nLastCode, -6);
        }
    }
    // Both refused writes to this path, the negative count and the null data, must leave its
    // content as it was.
    EXPECT_EQ(get("kept"), "old");
    EXPECT_FALSE(omsa::writeFileSync1(inMissingDir.c_str(), data, 1, 0));  // no hook installed
}

TEST(Clock, MillisecondsOfTheMonotonicClock) {
    // The two readings enclose a direct reading of CLOCK_MONOTONIC, so a wrong unit or another
    // clock would break the order before <= reference <= after.
    double before = omsa::tmGetCurms();
    timespec now{};
    ASSERT_EQ(clock_gettime(CLOCK_MONOTONIC, &now), 0);
    double after = omsa::tmGetCurms();
    // Seconds and nanoseconds both become milliseconds: 12 s and 345,000,000 ns give 12345.0.
    double reference = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    EXPECT_GT(before, 0.0);
    // The slack of 1e-6 ms is one nanosecond and absorbs floating-point rounding.
    EXPECT_LE(before, reference + 1e-6);
    EXPECT_LE(reference, after + 1e-6);
}

}  // namespace OMSA_UNITY_ID
