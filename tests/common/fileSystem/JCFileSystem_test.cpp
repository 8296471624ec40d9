#include "common/fileSystem/JCFileSystem.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "common/fileSystem/JCCachedFileSys.h"
#include "common/util/JCTime.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

namespace fs = std::filesystem;
using omsa::JCBuffer;

class WholeFiles : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_dir.path().empty()); }

    std::string path(const char* name) const { return m_dir / name; }
    void put(const char* name, const std::string& bytes) const { omsa_test::writeFile(path(name), bytes); }
    std::string get(const char* name) const { return omsa_test::readFile(path(name)); }
    const char* dir() const { return m_dir.path().c_str(); }

    omsa_test::TempDir m_dir;
};

// Counts the file-creation errors offered to the process-wide hook during its life.
class CreateErrorHook {
public:
    CreateErrorHook() {
        s_nCalls = 0;
        s_nLastCode = 0;
        omsa::global_onCreateFileError = [](int* code) {
            ++s_nCalls;
            s_nLastCode = *code;
        };
    }
    ~CreateErrorHook() { omsa::global_onCreateFileError = nullptr; }
    static inline int s_nCalls = 0;
    static inline int s_nLastCode = 0;
};

TEST_F(WholeFiles, ReadWithAndWithoutTerminator) {
    put("ten", "0123456789");
    JCBuffer buf;
    ASSERT_TRUE(omsa::readFileSync(path("ten").c_str(), buf, 1));
    EXPECT_EQ(buf.length(), 11);
    EXPECT_EQ(std::string(buf.m_pPtr, 10), "0123456789");
    EXPECT_EQ(buf.m_pPtr[10], '\0');
    ASSERT_TRUE(omsa::readFileSync(path("ten").c_str(), buf, 0));
    EXPECT_EQ(buf.length(), 10);

    put("empty", "");
    ASSERT_TRUE(omsa::readFileSync(path("empty").c_str(), buf, 1));
    EXPECT_EQ(buf.length(), 1);
    EXPECT_EQ(buf.m_pPtr[0], '\0');
}

TEST_F(WholeFiles, FailedReadsLeaveTheBufferAlone) {
    JCBuffer buf(3);
    char* before = buf.m_pPtr;
    EXPECT_FALSE(omsa::readFileSync(path("missing").c_str(), buf, 1));
    EXPECT_FALSE(omsa::readFileSync(nullptr, buf, 1));
    EXPECT_EQ(buf.m_pPtr, before);
    EXPECT_EQ(buf.length(), 3);
    // A directory opens but holds no bytes to read.
    EXPECT_FALSE(omsa::readFileSync(dir(), buf, 0));
}

TEST_F(WholeFiles, ReadAsTextStopsAtTheFirstZero) {
    put("text", std::string("abc\0def", 7));
    EXPECT_EQ(omsa::readFileSync1(path("text").c_str(), "utf8"), "abc");
    put("plain", "hello");
    EXPECT_EQ(omsa::readFileSync1(path("plain").c_str(), nullptr), "hello");
    EXPECT_EQ(omsa::readFileSync1(path("missing").c_str(), nullptr), "");
}

TEST_F(WholeFiles, WriteCreatesOrTruncates) {
    put("out", "a much longer old content");
    char data[] = "new";
    EXPECT_TRUE(omsa::writeFileSync1(path("out").c_str(), data, 3, 0));
    EXPECT_EQ(get("out"), "new");

    JCBuffer buf(data, 2, false, false);
    EXPECT_TRUE(omsa::writeFileSync(path("fromBuffer").c_str(), buf, 0));
    EXPECT_EQ(get("fromBuffer"), "ne");

    EXPECT_TRUE(omsa::writeFileSync1(path("empty").c_str(), nullptr, 0, 0));
    EXPECT_TRUE(fs::exists(path("empty")));
    EXPECT_EQ(fs::file_size(path("empty")), 0u);
}

TEST_F(WholeFiles, RefusedWrites) {
    char data[] = "x";
    const std::string inMissingDir = path("no/such/dir/file");
    const std::string kept = path("kept");
    struct { const char* path; char* data; int n; bool createError; } cases[] = {
        {"/", data, 1, false}, {"", data, 1, false}, {nullptr, data, 1, false},
        {kept.c_str(), data, -1, false}, {kept.c_str(), nullptr, 4, false},
        {inMissingDir.c_str(), data, 1, true}, {dir(), data, 1, true},
        {"/dev/full", data, 1, true},  // the device refuses every byte: the flush must fail the write
    };
    put("kept", "old");
    for (auto c : cases) {
        CreateErrorHook hook;
        EXPECT_FALSE(omsa::writeFileSync1(c.path, c.data, c.n, 0)) << (c.path ? c.path : "null");
        EXPECT_EQ(CreateErrorHook::s_nCalls, c.createError ? 1 : 0) << (c.path ? c.path : "null");
        if (c.createError) {
            EXPECT_EQ(CreateErrorHook::s_nLastCode, -6);
        }
    }
    EXPECT_EQ(get("kept"), "old");
    EXPECT_FALSE(omsa::writeFileSync1(inMissingDir.c_str(), data, 1, 0));  // no hook installed
}

TEST(Clock, MillisecondsOfTheMonotonicClock) {
    double before = omsa::tmGetCurms();
    timespec now{};
    ASSERT_EQ(clock_gettime(CLOCK_MONOTONIC, &now), 0);
    double after = omsa::tmGetCurms();
    double reference = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    EXPECT_GT(before, 0.0);
    EXPECT_LE(before, reference + 1e-6);
    EXPECT_LE(reference, after + 1e-6);
}

}  // namespace OMSA_UNITY_ID
