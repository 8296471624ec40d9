// The sample bundle as a new user copies it (cp -r examples/hello mygame, as the README
// says, into a folder outside the tree): the bar along its bottom draws a line of text in
// the default font, a disc and a picture of the bundle loaded by its relative name, its
// console writes to standard error, and the SDK's screens over it show their pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/SceneCompare.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using omsa_test::Picture;
using omsa_test::readPng;

// The sample on its default 1024 x 768 screen: its bar is the bottom 40 pixels, the text
// starts at x 12 with its top 8 pixels into the bar, the disc (radius 14) is centred 100
// pixels from the right, and the 64 x 32 picture (images/hello.png: green on its left
// half, yellow on its right) sits 72 pixels from the right, 4 into the bar.
constexpr int kWidth = 1024, kHeight = 768, kBarTop = kHeight - 40;

class SampleBundle : public testing::Test {
protected:
    // Plays a copy of the sample, without the part of it `without` names when it names one,
    // through the simulation script; only standard error is kept.
    omsa_test::RunResult play(const std::string& sim, const std::string& without = "") {
        std::string copy = "cp -r " + std::string(OMSA_SOURCE_DIR) + "/examples/hello " + (m_dir / "mygame");
        if (!without.empty()) copy += " && rm -r " + (m_dir / ("mygame/" + without));
        const omsa_test::RunResult copied = omsa_test::runToEnd(copy);
        if (copied.status != 0) return copied;
        omsa_test::writeFile(m_dir / "run.sim", sim);
        return omsa_test::runToEnd("{ " + std::string(TARKOBT_BIN) + " --bundle " + (m_dir / "mygame") + " --home " +
                                   (m_dir / "home") + " --seconds 60 --sim " + (m_dir / "run.sim") + " >/dev/null; }");
    }

    omsa_test::TempDir m_dir;
};

TEST_F(SampleBundle, DrawsTextADiscAndAPictureOfItsBundle) {
    const omsa_test::RunResult run = play("ticks 30\nsnapshot " + (m_dir / "shot.png") + "\nquit\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.count("found the file in the package:images/hello.png"), 1u) << run.output;
    EXPECT_EQ(run.count(" hello: images/hello.png is 64 x 32\n"), 1u) << run.output;
    Picture shot;
    ASSERT_TRUE(readPng(m_dir / "shot.png", shot)) << run.output;
    ASSERT_EQ(shot.width, kWidth);

    // The text is the only white in the bar; the first 320 pixels of a 24-pixel line
    // hold some hundreds of its pixels, and none lie above its top.
    int white = 0, whiteOutside = 0;
    for (int y = kBarTop; y < kHeight; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint8_t* p = shot.at(x, y);
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) (y < kBarTop + 8 - 2 ? whiteOutside : white) += 1;
        }
    EXPECT_GE(white, 300);
    EXPECT_EQ(whiteOutside, 0) << "the text's y is its top";

    const struct {
        const char* what;
        int x, y;
        uint8_t rgb[3];
    } spots[] = {
        {"the bar", 700, kBarTop + 2, {0x20, 0x20, 0x40}},
        {"the disc's centre", kWidth - 100, kBarTop + 20, {0xE0, 0x50, 0x30}},
        {"the picture's left half", kWidth - 72 + 16, kBarTop + 20, {48, 192, 80}},
        {"the picture's right half", kWidth - 72 + 48, kBarTop + 20, {240, 200, 40}},
    };
    for (const auto& s : spots) {
        SCOPED_TRACE(s.what);
        EXPECT_LE(omsa_test::channelDiff(shot.at(s.x, s.y), s.rgb), 2);
    }
}

// runtimeInit.js maps the console onto the engine's, one line on standard error each.
TEST_F(SampleBundle, ItsConsoleWritesLinesOnStandardError) {
    const omsa_test::RunResult run = play(
        "eval console.log('log', 1, {a: [2]}); console.info('info'); console.warn('warn'); console.error('error')\n"
        "quit\n");
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* line : {" hello: the sample bundle has started\n", " log 1 {\"a\":[2]}\n", " info\n", " warn\n",
                             " error\n"}) {
        EXPECT_EQ(run.count(line), 1u) << line << run.output;
    }
}

// A copy without its shaders/ plays on, drawing nothing with the built-in programs: the
// log names once the files it lacks and where a bundle gets them, and the compile that
// fails at every use of a program, several times a frame, is said at most once a second.
TEST_F(SampleBundle, WithoutItsShadersSaysOnceWhatItLacks) {
    const auto start = std::chrono::steady_clock::now();
    const omsa_test::RunResult run = play("ticks 60\nquit\n", "shaders");
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.count("JCBrennRender: the bundle lacks shaders/todevVS.glsl, shaders/fillColorPS.glsl, "), 1u)
        << run.output;
    EXPECT_EQ(run.count("by copying the folder shaders/ of examples/hello into it"), 1u) << run.output;
    const size_t compiles = run.count("JCGpuProgram::checkCompile Could not compile shader VS:\n");
    EXPECT_GE(compiles, 1u) << run.output;
    EXPECT_LE(compiles, 1u + static_cast<size_t>(seconds.count())) << run.output;
}

// The SDK's screens over the copy show every picture they name (the helper button, the
// back arrow): the pictures come with the library, not with the bundle.
TEST_F(SampleBundle, TheSdksScreensOverItShowTheirPictures) {
    const omsa_test::RunResult run = play(
        "ticks 5\nsdk show QDLHelperBtn\nsdk show TCNoticeVC {\"content\": \"hello\"}\n"
        "advance 1\nsnapshot " +
        (m_dir / "shot.png") + "\nquit\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.count(" hello: the sample bundle has started\n"), 1u) << run.output;
    EXPECT_EQ(run.count(": pictures not found"), 0u) << run.output;
}

// Each example holds the runtime's start script, the canvas helper and the shaders itself,
// so that a copy of it plays: the SDK example's are the sample's, byte for byte.
TEST(Examples, TheSdkExampleHoldsTheSamplesSharedFiles) {
    const std::filesystem::path examples = std::filesystem::path(OMSA_SOURCE_DIR) / "examples";
    std::vector<std::filesystem::path> shared = {"scripts/runtimeInit.js", "scripts/canvas.js"};
    for (const auto& shader : std::filesystem::directory_iterator(examples / "hello/shaders")) {
        shared.push_back(std::filesystem::path("shaders") / shader.path().filename());
    }
    for (const std::filesystem::path& file : shared) {
        EXPECT_FALSE(std::filesystem::is_symlink(examples / "sdk-game" / file)) << file;
        EXPECT_EQ(omsa_test::readFile(examples / "sdk-game" / file), omsa_test::readFile(examples / "hello" / file))
            << file;
    }
}

}  // namespace OMSA_UNITY_ID
