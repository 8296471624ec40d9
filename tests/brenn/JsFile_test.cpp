// "File": how a path or URL is taken apart, its type, and what the script reads of it.
#include "brenn/JSWrapper/OmsaWrap/JsFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "JSCTestContext.h"

namespace omsa::test {
namespace OMSA_UNITY_ID {

TEST(JsFileName, TakesPathsAndUrlsApart) {
    struct Case {
        const char* given;
        bool remote;
        const char* path;
        const char* name;
    } cases[] = {
        {"HTTP://Host/dir/a.png?x=1/y", true, "HTTP://Host/dir/a.png?x=1/y", "a.png"},
        {"https://host/a/b.txt", true, "https://host/a/b.txt", "b.txt"},
        {"hTtPs://host/dir/", true, "hTtPs://host/dir/", ""},
        {"file:///C:/x/y.txt", false, "C:/x/y.txt", "y.txt"},
        {"/C:/x/y.txt", false, "C:/x/y.txt", "y.txt"},
        {"FILE:///tmp/dir/b.bin", false, "/tmp/dir/b.bin", "b.bin"},
        {"/tmp/dir/c.txt?v=2", false, "/tmp/dir/c.txt", "c.txt"},
        {"noslash", false, "noslash", "noslash"},
        {"dir/", false, "dir/", ""},
        // Too short to be a URL: a local path.
        {"http://", false, "http://", ""},
    };
    for (const Case& c : cases) {
        JsFile file(c.given);
        EXPECT_EQ(file.isRemote(), c.remote) << c.given;
        EXPECT_EQ(file.getPath(), c.path) << c.given;
        EXPECT_STREQ(file.getName(), c.name) << c.given;
    }
    JsFile empty("");
    EXPECT_EQ(empty.getPath(), "");
    EXPECT_STREQ(empty.getName(), "");
}

class FileClass : public JSCContextTest {
protected:
    void SetUp() override {
        JSCContextTest::SetUp();
        JsFile::RegisterToJS();
    }
};

TEST_F(FileClass, TypesAreLoweredWithPlainTextByDefault) {
    EXPECT_EQ(evalString("new File('a.PNG', 'Image/PNG').type"), "image/png");
    EXPECT_EQ(evalString("new File('a.txt').type"), "text/plain");
    EXPECT_EQ(evalString("new File('a.txt', '').type"), "");
    EXPECT_EQ(evalString("new File().type"), "text/plain");
}

// The C text of a name with a zero character would end there and name another file
// ("/tmp/x/a" for "/tmp/x/a\0.png"): such a name is refused, the file has none.
TEST_F(FileClass, ANameWithAZeroCharacterIsRefused) {
    EXPECT_EQ(evalString("new File('/tmp/x/a\\u0000.png').name"), "");
    EXPECT_EQ(evalString("new File('/tmp/x/a\\u0000.png', 'image/png').name"), "");
    EXPECT_EQ(evalString("new File('/tmp/x/a.png', 'image/png').name"), "a.png");
}

TEST_F(FileClass, AFreshFileHasNoDataAndTheCurrentTime) {
    const double before =
        static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count()) *
        1000;
    eval("var f = new File('/tmp/x/data.bin');");
    EXPECT_EQ(evalString("f.name + '|' + f.size + '|' + f.slice(0, 1) + '|' + f.enableCache"), "data.bin|0|null|true");
    EXPECT_TRUE(evalBool("f.lastModifiedDate instanceof Date"));
    const double modified = evalNumber("f.lastModifiedDate.getTime()");
    EXPECT_GE(modified, before);
    EXPECT_LE(modified, before + 2000);
    EXPECT_EQ(static_cast<long long>(modified) % 1000, 0);
    EXPECT_EQ(evalString("f.enableCache = false; f.close(); f.enableCache + '|' + f.size"), "false|0");
    EXPECT_EQ(evalString("new File().name"), "");
}

}  // namespace OMSA_UNITY_ID
}  // namespace omsa::test
