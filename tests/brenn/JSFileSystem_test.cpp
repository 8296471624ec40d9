// The script's fs_ functions, called from script in a test context, against a fresh
// directory of files per test.
#include "brenn/JSWrapper/OmsaWrap/JSFileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "JSCTestContext.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCArrayBuffer.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTypedArrayEJ.h"
#include "support/TempDir.h"

namespace omsa::test {
namespace OMSA_UNITY_ID {

namespace fs = std::filesystem;

// Calls the native file functions from script and checks each outcome twice, by the value the
// script gets back and by the state of the disk. SetUp publishes the functions as fs_ globals and
// gives the script the test directory as "dir"; at() and path() then name the same entry for
// script and for native code. The derived FileBytes repeats the reading and writing tests for both
// ways of passing bytes. Failure comes back to the script as false or null, so the tests compare
// return values and do not expect exceptions.
class FileFunctions : public JSCContextTest {
protected:
    // defineFunction and eval both use the context that the base SetUp creates, so that call must
    // stay first. The directory path is pasted unescaped into a single-quoted script literal, so
    // it must hold no quote or backslash.
    void SetUp() override {
        JSCContextTest::SetUp();
        defineFunction("fs_exists", fn(&JSFileSystem::exists));
        defineFunction("fs_mkdir", fn(&JSFileSystem::mkdir));
        defineFunction("fs_rm", fn(&JSFileSystem::rm));
        defineFunction("fs_rmDir", fn(&JSFileSystem::rmDir));
        defineFunction("fs_rmDirSync", fn(&JSFileSystem::rmDirSync));
        defineFunction("fs_readdirSync", fn(&JSFileSystem::readdirSync));
        defineFunction("fs_lstatSync", fn(&JSFileSystem::lstatSync));
        defineFunction("fs_writeFileSync", fn(&JSFileSystem::JSWriteFileSync));
        defineFunction("fs_readFileSync", fn(&JSFileSystem::readBinFileSync));
        eval("var dir = '" + m_dir.path() + "';");
    }

    // A script expression for the path of name in the test directory.
    static std::string at(const std::string& name) { return "(dir + '/" + name + "')"; }
    // The native twin of at(). The text from at() carries its own parentheses, so "fs_exists" +
    // at("file") is already the complete call fs_exists(dir + '/file').
    std::string path(const std::string& name) const { return m_dir / name; }

    omsa_test::TempDir m_dir;
};

TEST_F(FileFunctions, ExistsFollowsLinks) {
    omsa_test::writeFile(path("file"), "x");
    fs::create_directory(path("sub"));
    fs::create_symlink(path("file"), path("link"));
    // "gone" is never created, so this link exists but leads nowhere; fs_exists answers for the
    // target and gives false.
    fs::create_symlink(path("gone"), path("dangling"));
    const struct {
        const char* name;
        bool exists;
    } cases[] = {{"file", true}, {"sub", true}, {"link", true}, {"dangling", false}, {"missing", false}};
    for (const auto& c : cases) EXPECT_EQ(evalBool("fs_exists" + at(c.name)), c.exists) << c.name;
}

// A path's C text ends at a zero character: "keep\0.png" would act on "keep". Every
// function refuses such a path and leaves the files as they were.
TEST_F(FileFunctions, APathWithAZeroCharacterIsRefusedByEveryFunction) {
    omsa_test::writeFile(path("keep"), "k");
    fs::create_directory(path("sub"));
    const char* calls[] = {
        "fs_exists(P('keep')) === false",
        "fs_mkdir(P('made')) === false",
        "fs_rm(P('keep')) === false",
        "fs_rmDir(P('sub'), null, null, null) === false",
        "fs_rmDirSync(P('sub')) === false",
        "fs_readdirSync(P('sub')) === null",
        "fs_lstatSync(P('keep')) === null",
        "fs_writeFileSync(P('keep'), 'over') === false",
        "fs_writeFileSync(P('new'), 'text') === false",
        "fs_readFileSync(P('keep')) === null",
    };
    // The doubled backslash leaves the escape for the script to decode, so the zero character
    // first arises inside the script string. P('keep') is the path of "keep", a zero character and
    // ".png".
    eval("function P(name) { return dir + '/' + name + '\\u0000.png'; }");
    // The calls compare with ===, so an undefined or otherwise falsy result would not pass for the
    // expected false or null.
    for (const char* call : calls) EXPECT_TRUE(evalBool(call)) << call;
    // Had a path been cut at the zero character, "keep" would now be gone or hold "over", "sub"
    // would be removed, and "made" and "new" would exist.
    EXPECT_EQ(omsa_test::readFile(path("keep")), "k");
    EXPECT_TRUE(fs::is_directory(path("sub")));
    EXPECT_FALSE(fs::exists(path("made")));
    EXPECT_FALSE(fs::exists(path("new")));
}

TEST_F(FileFunctions, MkdirCreatesMissingParentsAndReportsWhetherItCreatedAnything) {
    EXPECT_TRUE(evalBool("fs_mkdir" + at("a/b/c")));
    EXPECT_TRUE(fs::is_directory(path("a/b/c")));
    omsa_test::writeFile(path("a/b/c/keep"), "k");
    // An existing directory gives false although it is usable afterwards: true means that
    // something was created. The file inside shows that the directory was not replaced.
    EXPECT_FALSE(evalBool("fs_mkdir" + at("a/b/c")));
    EXPECT_EQ(omsa_test::readFile(path("a/b/c/keep")), "k");
    omsa_test::writeFile(path("plain"), "p");
    EXPECT_FALSE(evalBool("fs_mkdir" + at("plain")));
    // A parent that is a plain file cannot take a directory below it, so this fails like the call
    // on the file itself.
    EXPECT_FALSE(evalBool("fs_mkdir" + at("plain/below")));
}

TEST_F(FileFunctions, RmRemovesAFileALinkOrAnEmptyDirectoryOnly) {
    omsa_test::writeFile(path("file"), "x");
    omsa_test::writeFile(path("full/entry"), "x");
    fs::create_directory(path("empty"));
    fs::create_symlink(path("full"), path("link"));
    EXPECT_TRUE(evalBool("fs_rm" + at("file")));
    EXPECT_FALSE(fs::exists(path("file")));
    EXPECT_TRUE(evalBool("fs_rm" + at("empty")));
    EXPECT_FALSE(fs::exists(path("empty")));
    // The link goes, its target stays.
    EXPECT_TRUE(evalBool("fs_rm" + at("link")));
    EXPECT_TRUE(fs::exists(path("full/entry")));
    // A directory with an entry is refused and keeps its contents; removing whole trees is left to
    // the rmDir functions.
    EXPECT_FALSE(evalBool("fs_rm" + at("full")));
    EXPECT_TRUE(fs::exists(path("full/entry")));
    EXPECT_FALSE(evalBool("fs_rm" + at("missing")));
}

TEST_F(FileFunctions, RmDirRemovesTheWholeTreeAndFailsWhenThereIsNone) {
    // Both forms must give the same results. The percent sign marks where script() puts the path
    // expression, so script("tree") becomes fs_rmDirSync((dir + '/tree')) in the first round.
    for (const char* call : {"fs_rmDirSync(%)", "fs_rmDir(%, onA, onB, onC)"}) {
        SCOPED_TRACE(call);
        // The three callbacks share one counter, which is set back to 0 in each round.
        eval("var called = 0; function onA() { called++; } var onB = onA, onC = onA;");
        auto script = [&](const std::string& name) {
            std::string s = call;
            return s.replace(s.find('%'), 1, at(name));
        };
        omsa_test::writeFile(path("tree/a/b/file"), "x");
        omsa_test::writeFile(path("tree/top"), "y");
        omsa_test::writeFile(path("target/inside"), "z");
        fs::create_symlink(path("target"), path("dirlink"));
        omsa_test::writeFile(path("plain"), "p");

        EXPECT_TRUE(evalBool(script("tree")));
        EXPECT_FALSE(fs::exists(path("tree")));
        // Nothing there, not a directory, or a link to one: false, and nothing changes.
        EXPECT_FALSE(evalBool(script("tree")));
        EXPECT_FALSE(evalBool(script("plain")));
        EXPECT_TRUE(fs::exists(path("plain")));
        EXPECT_FALSE(evalBool(script("dirlink")));
        EXPECT_TRUE(fs::exists(path("target/inside")));
        // fs_rmDir reports through its return value alone: none of its callbacks has run, on
        // success or on failure.
        EXPECT_EQ(evalNumber("called"), 0);
        // The second round creates the link again, and create_symlink throws if the name is taken.
        // fs::remove acts on the link itself, so it works although the target has just been
        // deleted.
        fs::remove_all(path("target"));
        fs::remove(path("dirlink"));
    }
}

TEST_F(FileFunctions, ReaddirListsEntryNamesOrGivesNull) {
    fs::create_directory(path("empty"));
    omsa_test::writeFile(path("full/one"), "1");
    omsa_test::writeFile(path("full/two.txt"), "2");
    fs::create_directory(path("full/sub"));
    EXPECT_EQ(evalString("JSON.stringify(fs_readdirSync" + at("empty") + ")"), "[]");
    // A directory is listed in no fixed order, so the script sorts the names before comparing.
    // "sub" appears by name like a file, and "." and ".." are not listed.
    EXPECT_EQ(evalString("JSON.stringify(fs_readdirSync" + at("full") + ".sort())"), R"(["one","sub","two.txt"])");
    EXPECT_TRUE(evalBool("fs_readdirSync" + at("missing") + " === null"));
    // A file cannot be listed.
    EXPECT_TRUE(evalBool("fs_readdirSync" + at("full/one") + " === null"));
}

TEST_F(FileFunctions, LstatDescribesFilesAndDirectoriesThroughLinks) {
    omsa_test::writeFile(path("file"), "12345");
    // The time is set in whole seconds, while a script Date counts milliseconds: 1600000000 comes
    // back from getTime() as 1600000000000.
    ASSERT_TRUE(omsa_test::setFileTime(path("file"), 1600000000));
    fs::create_directory(path("sub"));
    ASSERT_TRUE(omsa_test::setFileTime(path("sub"), 1500000000));
    fs::create_symlink(path("file"), path("link"));
    // Turns the result object into one line: its keys in creation order, a bar, then the values.
    // The keys are part of the check, so an added, renamed or reordered property fails the test.
    const char* describe = "(function (s) { return Object.keys(s).join() + '|' + s.isDirectory + ',' + s.isFile + ',' +"
                           " s.size + ',' + (s.mtime instanceof Date) + ',' + s.mtime.getTime(); })";
    EXPECT_EQ(evalString(std::string(describe) + "(fs_lstatSync" + at("file") + ")"),
              "isDirectory,isFile,size,mtime|false,true,5,true,1600000000000");
    // Despite the function's name the link is followed: size, time and kind are those of "file",
    // and nothing tells that a link was named.
    EXPECT_EQ(evalString(std::string(describe) + "(fs_lstatSync" + at("link") + ")"),
              "isDirectory,isFile,size,mtime|false,true,5,true,1600000000000");
    EXPECT_EQ(evalString(std::string(describe) + "(fs_lstatSync" + at("sub") + ")"),
              "isDirectory,isFile,size,mtime|true,false,0,true,1500000000000");
    EXPECT_TRUE(evalBool("fs_lstatSync" + at("missing") + " === null"));
}

TEST_F(FileFunctions, LstatOfSomethingWithoutASizeGivesNullAndNoException) {
    // The device exists but is neither a regular file nor a directory. "var s" makes the result a
    // global, which the next evaluation reads.
    EXPECT_EQ(thrownBy("var s = fs_lstatSync('/dev/null');"), "");
    EXPECT_TRUE(evalBool("s === null"));
}

// Reading and writing on both ways of handing bytes between script and native code.
enum class Path { Interface, Emulation };

// Each TEST_P below runs once per Path value, with the same expectations, so script cannot tell
// the two ways apart in what these tests cover.
class FileBytes : public FileFunctions, public testing::WithParamInterface<Path> {
protected:
    // Version 9.3 selects the emulation and 12.0 the engine's interface. The emulation is prepared
    // inside a context, so this follows the base SetUp.
    void SetUp() override {
        FileFunctions::SetUp();
        setTypedArrayAPIVersion(emulated() ? 9.3f : 12.0f);
        if (emulated()) JSContextPrepareTypedArrayAPI(m_ctx);
    }
    // The context is released while the version it was used with is still set; only then does the
    // process-wide version return to 12.0 for other tests.
    void TearDown() override {
        FileFunctions::TearDown();
        setTypedArrayAPIVersion(12.0f);
    }
    bool emulated() const { return GetParam() == Path::Emulation; }
};

TEST_P(FileBytes, WriteTakesBuffersViewsAndStrings) {
    // The view covers bytes 1 and 2 of its four-byte buffer, so only "hi" may be written, not the
    // whole buffer. Strings are written as UTF-8: the two non-ASCII characters take two and three
    // bytes. A buffer of length 0 is refused, as are values that are neither bytes nor text.
    const struct {
        const char* data;      // script expression
        bool written;
        std::string contents;  // the file afterwards
    } cases[] = {
        {"new Uint8Array([104, 105, 0, 33]).buffer", true, std::string("hi\0!", 4)},
        {"new Uint8Array([1, 104, 105, 2]).subarray(1, 3)", true, "hi"},
        {"'h\\u00e9\\u4e2d'", true, "h\xc3\xa9\xe4\xb8\xad"},
        {"''", true, ""},
        {"new ArrayBuffer(0)", false, "old"},
        {"42", false, "old"},
        {"null", false, "old"},
        {"({})", false, "old"},
    };
    for (const auto& c : cases) {
        // Every case starts from "old", so a refused write that had already truncated the file
        // would be noticed.
        omsa_test::writeFile(path("out"), "old");
        EXPECT_EQ(evalBool("fs_writeFileSync(" + at("out") + ", " + c.data + ")"), c.written) << c.data;
        EXPECT_EQ(omsa_test::readFile(path("out")), c.contents) << c.data;
    }
}

TEST_P(FileBytes, WriteKeepsAStringsNulCharacters) {
    EXPECT_TRUE(evalBool("fs_writeFileSync(" + at("out") + ", 'a\\u0000b')"));
    // The length 3 is given because a std::string built from the literal alone would end at the
    // zero. Contents may hold that character, whereas a path may not.
    EXPECT_EQ(omsa_test::readFile(path("out")), std::string("a\0b", 3));
}

TEST_P(FileBytes, WriteRefusesAPathOfOneCharacter) {
    EXPECT_FALSE(evalBool("fs_writeFileSync('x', 'text')"));
    // The path is relative, so the file would have appeared in the working directory and not in
    // the test directory.
    EXPECT_FALSE(fs::exists("x"));
}

TEST_P(FileBytes, ReadGivesTheFileAsAnArrayBufferOrNull) {
    // The bytes include a zero and 0xff, which is not valid UTF-8, so passing them through text
    // would change them.
    omsa_test::writeFile(path("bin"), std::string("\x00\xff\x10z", 4));
    omsa_test::writeFile(path("empty"), "");
    EXPECT_EQ(evalString("Array.from(new Uint8Array(fs_readFileSync" + at("bin") + ")).join()"), "0,255,16,122");
    // An empty file is a successful read and gives a buffer of length 0; null is kept for failure.
    EXPECT_EQ(evalNumber("fs_readFileSync" + at("empty") + ".byteLength"), 0);
    EXPECT_TRUE(evalBool("fs_readFileSync" + at("missing") + " === null"));
    // What one function writes the other reads back.
    EXPECT_TRUE(evalBool("fs_writeFileSync(" + at("copy") + ", fs_readFileSync" + at("bin") + ")"));
    EXPECT_EQ(omsa_test::readFile(path("copy")), std::string("\x00\xff\x10z", 4));
}

// The generator names the runs after their path, so a failure report shows which one broke.
INSTANTIATE_TEST_SUITE_P(Paths, FileBytes, testing::Values(Path::Interface, Path::Emulation),
                         [](const auto& info) { return info.param == Path::Interface ? "Interface" : "Emulation"; });

}  // namespace OMSA_UNITY_ID
}  // namespace omsa::test
