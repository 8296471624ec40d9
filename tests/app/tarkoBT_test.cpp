// The program as outside checks run it: options, exit status, the writable root, the
// simulation script.
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

struct RunResult {
    int status = -1;
    std::string output;  // standard output and standard error
};

RunResult runTarkoBT(const std::string& args) {
    RunResult r;
    const std::string cmd = std::string(TARKOBT_BIN) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

void makeBundle(const omsa_test::TempDir& dir) {
    omsa_test::writeFile(dir / "bundle/config.ini", "gameID=t\nplatformClassName=MarketAppStore\nbackgroundColor=#000000\n"
                         "checkNetwork=1\norientation=24\nloginType=0\nenterPlatformType=0\nOmsa8Url=http://x/\n"
                         "notification=0\nassistantTouch=0\n");
    omsa_test::writeFile(dir / "bundle/scripts/apploader.js", "");
    omsa_test::writeFile(dir / "bundle/scripts/runtimeInit.js", "");
}

int countLines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

// Reads a PNG file as 8-bit RGBA; false when it is no PNG.
bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return false;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

}  // namespace

TEST(tarkoBT, PlaysABundleUntilTheTimeIsUpAndExitsCleanly) {
    omsa_test::TempDir dir;
    makeBundle(dir);
    struct Case {
        std::string args;
        std::string context;
    } cases[] = {
        {"--seconds 0.2", "iOS OpenGL ES 3.0 context created\n"},
        {"--frames 3 --gles 2 --size 320x480 --os-version 9.3", "iOS OpenGL ES 2.0 context created\n"},
    };
    for (const auto& c : cases) {
        const std::string home = dir / ("home" + std::to_string(&c - cases));
        RunResult r = runTarkoBT("--bundle " + (dir / "bundle") + " --home " + home + " " + c.args);
        EXPECT_EQ(r.status, 0) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.context), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("AppVersion="), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("读取ini"), std::string::npos) << "all ten keys are in the bundle's config.ini\n" << r.output;
        EXPECT_TRUE(std::filesystem::is_directory(home + "/Library/Caches")) << c.args;
    }
}

TEST(tarkoBT, ABundleThatCannotBePlayedEndsWithOneLineAndAFailure) {
    omsa_test::TempDir dir;
    omsa_test::writeFile(dir / "noscripts/config.ini", "gameID=t\n");
    struct Case {
        std::string args;
        int status;
        std::string reason;
    } cases[] = {
        {"--bundle " + (dir / "missing"), 1, "tarkoBT: cannot read the bundle "},
        {"--bundle " + (dir / "noscripts"), 1, "tarkoBT: the bundle "},
        {"--size 10", 2, "tarkoBT: --size takes WxH"},
        {"--gles 4", 2, "tarkoBT: --gles takes 2 or 3"},
        {"--seconds", 2, "tarkoBT: the option --seconds needs a value"},
    };
    for (const auto& c : cases) {
        RunResult r = runTarkoBT("--home " + (dir / "home") + " " + c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
        // The version line, then the reason on a line of its own.
        const size_t at = r.output.find(c.reason);
        ASSERT_NE(at, std::string::npos) << r.output;
        if (c.status == 1) {
            EXPECT_EQ(countLines(r.output), 2) << r.output;
        }
    }
}

TEST(tarkoBT, PlaysTheSampleBundleThroughTheScriptThread) {
    omsa_test::TempDir dir;
    // 70 drawn frames: the render side draws a frame only once the script handed it over.
    RunResult r = runTarkoBT("--bundle " + std::string(OMSA_SOURCE_DIR) + "/examples/hello --home " + (dir / "home") +
                             " --frames 70");
    EXPECT_EQ(r.status, 0) << r.output;
    const char* expected[] = {"=============onGLReady width=1024,height=768\n", "Start js scripts/apploader.js\n",
                              "js thread started.\n", "hello: the sample bundle has started\n",
                              "hello: 60 frames, 60 drawn\n", "render will exit\n", "js thread exiting...\n"};
    size_t at = 0;
    for (const char* line : expected) {
        const size_t found = r.output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing, in order: " << line << r.output;
        at = found + 1;
    }
}

// The harness plays the input bundle through a simulation script: each command reaches
// the script's handlers through the host, in order, and the bundle reports what it saw
// in a file.
TEST(tarkoBT, ASimulationScriptDrivesTheScriptThroughTheHost) {
    omsa_test::TempDir dir;
    const std::string report = dir / "report.json";
    const std::string shot = dir / "shot.png";
    omsa_test::writeFile(dir / "input.sim",
                         "# one finger, then a second; small moves stay put\n"
                         "touch down 1:100,100\n"
                         "touch move 1:105,100\n"
                         "touch move 1:150,120.7\n"
                         "touch down 2:300,200\n"
                         "touch up 1:150,120\n"
                         "touch cancel 2:300,200\n"
                         "net none\n"
                         "net wwan\n"
                         "net wifi\n"
                         "memory-warning\n"
                         "eval note([\"eval\", 'it\\'s \"here\"'])\n"
                         "eval report(\"" + report + "\")\n"
                         "snapshot " + shot + "\n"
                         "quit\n"
                         "eval note([\"after quit\"])\n");
    RunResult r = runTarkoBT("--bundle " + std::string(OMSA_SOURCE_DIR) + "/tests/bundles/input --home " +
                             (dir / "home") + " --size 320x200 --seconds 60 --sim " + (dir / "input.sim"));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(omsa_test::readFile(report),
              R"({"got":[["touch",0,0,"touchstart",100,100,true],["touch",2,0,"touchmove",150,120,true],)"
              R"(["touch",5,1,"touchstart",300,200,true],["touch",6,0,"touchend",150,120,true],)"
              R"(["touch",1,1,"touchend",300,200,true],["net",0,true],["net",4,true],["net",1,true],)"
              R"(["eval","it's \"here\""]],"gcCount":2})")
        << r.output;

    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(readPng(shot, width, height, pixels)) << r.output;
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    // Nothing but the renderer's clear colour is drawn: every pixel is the same.
    for (size_t i = 4; i < pixels.size(); ++i) {
        ASSERT_EQ(pixels[i], pixels[i % 4]) << "byte " << i;
    }
}

TEST(tarkoBT, ABadSimulationScriptEndsBeforePlaying) {
    omsa_test::TempDir dir;
    makeBundle(dir);
    omsa_test::writeFile(dir / "bad.sim", "wait 0\ntouch up 3:1,1\n");
    const struct {
        std::string sim;
        std::string reason;
    } cases[] = {
        {dir / "bad.sim", "tarkoBT: --sim " + (dir / "bad.sim") + " line 2: the touch 3 is not down\n"},
        {dir / "missing.sim", "tarkoBT: --sim cannot read " + (dir / "missing.sim") + "\n"},
    };
    for (const auto& c : cases) {
        RunResult r = runTarkoBT("--bundle " + (dir / "bundle") + " --home " + (dir / "home") + " --sim " + c.sim);
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("onGLReady"), std::string::npos) << r.output;
    }
}

// Simulated touches go through the view tree: a tap on the assistant button (config.ini
// enables it) opens its panel and one on the panel's back button reaches the script's
// history, without either reaching the game; a tap beside them reaches the game.
TEST(tarkoBT, SimulatedTouchesOverTheAssistantReachItAndTheRestReachTheGame) {
    omsa_test::TempDir dir;
    const std::filesystem::path from = std::string(OMSA_SOURCE_DIR) + "/tests/bundles/assistant";
    std::filesystem::copy(from, dir / "bundle", std::filesystem::copy_options::recursive);
    omsa_test::writeFile(dir / "bundle/config.ini", "orientation=24\nassistantTouch=1\n");
    const std::string report = dir / "report.json";
    // The 48 x 48 button sits at (24, 100); its 180 x 60 panel opens to its right, centred
    // at x = 24 + 24 + 90 + 0.96, with the back button in its first cell (x 18 to 66).
    omsa_test::writeFile(dir / "assistant.sim",
                         "touch down 1:24,100\n"
                         "touch up 1:24,100\n"
                         "touch down 1:91,100\n"
                         "touch up 1:91,100\n"
                         "touch down 2:600,400\n"
                         "touch up 2:600,400\n"
                         "eval report(\"" + report + "\")\n"
                         "quit\n");
    RunResult r = runTarkoBT("--bundle " + (dir / "bundle") + " --home " + (dir / "home") +
                             " --size 1024x768 --seconds 60 --sim " + (dir / "assistant.sim"));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(omsa_test::readFile(report), R"({"touches":"touchstart,touchend","backs":1})") << r.output;
}
