/*
 * Checks a file source that looks up names under a root directory and must not reach beyond it.
 * Content is loaded in two ways, into a block the source allocates or into one obtained from a
 * caller's function, and both report the length separately. Failures show as false or a size of 0.
 */
#include "common/fileSystem/JCIosFileSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using omsa::JCIosFileSource;
using omsa_test::TempDir;

TEST(JCIosFileSource, ReadsFilesUnderItsRoot) {
    TempDir dir;
    omsa_test::writeFile(dir / "scripts/a.js", "abc");
    JCIosFileSource src(dir.path());

    EXPECT_TRUE(src.isFileExist("scripts/a.js"));
    EXPECT_FALSE(src.isFileExist("scripts/missing.js"));
    EXPECT_FALSE(src.isFileExist("scripts"));  // a directory is no file
    EXPECT_EQ(src.getFileSize("scripts/a.js"), 3);
    EXPECT_EQ(src.getFileSize("missing"), 0);

    char* text = nullptr;
    int len = 0;
    ASSERT_TRUE(src.loadFileContent("scripts/a.js", text, len));
    // The caller owns the block and must release it with delete[].
    std::unique_ptr<char[]> owned(text);
    EXPECT_EQ(len, 3);
    // The comparison needs a zero after the content; len does not count it.
    EXPECT_STREQ(text, "abc");
    EXPECT_FALSE(src.loadFileContent("missing", text, len));
}

TEST(JCIosFileSource, LoadsIntoTheBlockTheCallerAllocates) {
    TempDir dir;
    omsa_test::writeFile(dir / "f", "12345");
    JCIosFileSource src(dir.path());
    std::string block;
    // Receives the byte count and the caller's own pointer, here the string that is resized to
    // become the block: 5 bytes for "12345".
    auto alloc = [](int n, void* user) -> char* {
        auto* s = static_cast<std::string*>(user);
        s->resize(static_cast<size_t>(n));
        return s->data();
    };
    int len = 0;
    ASSERT_TRUE(src.loadFileContent("f", alloc, &block, len));
    EXPECT_EQ(len, 5);
    EXPECT_EQ(block, "12345");
    // A refused allocation is a failed load.
    EXPECT_FALSE(src.loadFileContent("f", [](int, void*) -> char* { return nullptr; }, nullptr, len));
}

TEST(JCIosFileSource, NamesThatClimbOutOfTheBundleFindNothing) {
    TempDir outside;
    omsa_test::writeFile(outside / "secret", "s");
    omsa_test::writeFile(outside / "bundle/a/ok..name", "fine");
    // The root is the inner directory, so "secret" really exists just outside it and a name that
    // got through would find it.
    JCIosFileSource src(outside / "bundle");
    const std::string absolute = outside / "secret";
    // The cast gives the null the same type as the other names, without which the list's type
    // could not be deduced.
    for (const char* name : {"../secret", "a/../../secret", "..", "a/..", absolute.c_str(), "", static_cast<const char*>(nullptr)}) {
        char* data = nullptr;
        int len = -1;
        EXPECT_FALSE(src.isFileExist(name)) << (name ? name : "null");
        EXPECT_EQ(src.getFileSize(name), 0) << (name ? name : "null");
        EXPECT_FALSE(src.loadFileContent(name, data, len)) << (name ? name : "null");
        EXPECT_EQ(data, nullptr);
    }
    // Dots inside a name are no climbing.
    EXPECT_TRUE(src.isFileExist("a/ok..name"));
}

}  // namespace OMSA_UNITY_ID
