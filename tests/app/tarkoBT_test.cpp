// The program as outside checks and new users run it: options, exit status, the
// writable root, the simulation script, script errors, signals and the home's lock.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "render/codecs/BitmapData.h"
#include "render/codecs/JpegCodec.h"
#include "render/codecs/PngCodec.h"
#include "servers/LoopbackServer.h"
#include "servers/SoundServer.h"
#include "support/ChildProcess.h"
#include "support/LiveProcess.h"
#include "support/ReadPng.h"
#include "support/SoundFiles.h"
#include "support/TempDir.h"
#include "support/ZipFixtures.h"

namespace OMSA_UNITY_ID {

using omsa_test::RunResult;

// Runs the program to its end; env is put before it on the shell's command line.
RunResult runTarkoBT(const std::string& args, const std::string& env = "") {
    return omsa_test::runToEnd(env + " " + std::string(TARKOBT_BIN) + " " + args);
}

// The program running beside the test, its standard output and error in one pipe; env
// holds NAME=VALUE entries put in its environment over the test's own.
class Running : public omsa_test::ChildProcess {
public:
    explicit Running(const std::vector<std::string>& args, const std::vector<std::string>& env = {})
        : ChildProcess(TARKOBT_BIN, args, env) {}
};

// Each text is found in the output after the one before it.
void expectInOrder(const std::string& output, const std::vector<std::string>& texts) {
    size_t at = 0;
    for (const std::string& text : texts) {
        const size_t found = output.find(text, at);
        ASSERT_NE(found, std::string::npos) << "missing, in order: " << text << "\n" << output;
        at = found + text.size();
    }
}

std::string lastLine(std::string output) {
    while (!output.empty() && output.back() == '\n') output.pop_back();
    const size_t nl = output.rfind('\n');
    return nl == std::string::npos ? output : output.substr(nl + 1);
}

void makeBundle(const omsa_test::TempDir& dir) {
    omsa_test::writeFile(dir / "bundle/config.ini", "gameID=t\nplatformClassName=MarketAppStore\nbackgroundColor=#000000\n"
                         "checkNetwork=1\norientation=24\nloginType=0\nenterPlatformType=0\nOmsa8Url=http://x/\n"
                         "notification=0\nassistantTouch=0\n");
    omsa_test::writeFile(dir / "bundle/scripts/apploader.js", "");
    // The start script's wrapper hands it the global window, which the bundle's own
    // library defines.
    omsa_test::writeFile(dir / "bundle/scripts/runtimeInit.js", "var window = this;\n");
}

// What OpenAL Soft's wave back end wrote: 16-bit interleaved samples and their layout.
// The sizes in the header are written when the device closes; a capture whose device
// was still open at the exit says nothing of them, and its data runs to the end.
struct Capture {
    int channels = 0;
    int rate = 0;
    std::vector<int16_t> samples;
};

bool readCapture(const std::string& bytes, Capture& out) {
    auto le = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
        return v;
    };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return false;
    int bits = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const uint64_t size = le(at + 4, 4);
        const size_t body = at + 8;
        if (id == "fmt " && body + 16 <= bytes.size()) {
            out.channels = static_cast<int>(le(body + 2, 2));
            out.rate = static_cast<int>(le(body + 4, 4));
            bits = static_cast<int>(le(body + 14, 2));
        } else if (id == "data") {
            if (bits != 16 || out.channels <= 0) return false;
            const size_t frame = static_cast<size_t>(out.channels) * 2;
            size_t length = static_cast<size_t>(std::min<uint64_t>(size, bytes.size() - body));
            length -= length % frame;
            out.samples.resize(length / 2);
            std::memcpy(out.samples.data(), bytes.data() + body, length);
            return true;
        }
        at = body + static_cast<size_t>(size) + (size & 1);
    }
    return false;
}

// The amplitude (full scale 1) of the tone of freq in channel c of the frames
// [first, first + count), by the Goertzel filter.
double toneLevel(const Capture& capture, size_t first, size_t count, int c, double freq) {
    const double w = 2 * M_PI * freq / capture.rate;
    double s1 = 0, s2 = 0;
    const size_t channels = static_cast<size_t>(capture.channels);
    for (size_t i = 0; i < count; ++i) {
        const double x = capture.samples[(first + i) * channels + static_cast<size_t>(c)] / 32768.0;
        const double s0 = x + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(count);
}

int countLines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

using omsa_test::readPng;

TEST(tarkoBT, PlaysABundleUntilTheTimeIsUpAndExitsCleanly) {
    omsa_test::TempDir dir;
    makeBundle(dir);
    omsa_test::writeFile(dir / "plain/scripts/apploader.js", "");
    omsa_test::writeFile(dir / "plain/scripts/runtimeInit.js", "var window = this;\n");
    const std::string defaults = "tarkoBT: the bundle " + (dir / "plain") + " has no readable config.ini: the defaults are used\n";
    struct Case {
        std::string args;
        std::string context;
        bool config;  // the bundle has a config.ini
    } cases[] = {
        {"--bundle " + (dir / "bundle") + " --seconds 0.2", "iOS OpenGL ES 3.0 context created\n", true},
        {"--bundle=" + (dir / "bundle") + " --frames=3 --gles=2 --size 320x480 --os-version=9.3",
         "iOS OpenGL ES 2.0 context created\n", true},
        {"--bundle " + (dir / "plain") + " --frames 0", "iOS OpenGL ES 3.0 context created\n", false},
    };
    for (const auto& c : cases) {
        const std::string home = dir / ("home" + std::to_string(&c - cases));
        RunResult r = runTarkoBT("--home " + home + " " + c.args);
        EXPECT_EQ(r.status, 0) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.context), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("AppVersion="), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("读取ini"), std::string::npos) << "all ten keys are in the bundle's config.ini\n" << r.output;
        EXPECT_EQ(r.output.find(defaults) != std::string::npos, !c.config) << r.output;
        EXPECT_TRUE(std::filesystem::is_directory(home + "/Library/Caches")) << c.args;
    }
}

TEST(tarkoBT, HelpAndVersionPrintAndExit) {
    RunResult help = runTarkoBT("--help");
    EXPECT_EQ(help.status, 0) << help.output;
    EXPECT_EQ(runTarkoBT("-h").output, help.output);
    for (const char* named : {"(default 3)", "--bundle DIR", "--home DIR", "--seconds S", "--frames N", "--size WxH", "--os-version V",
                              "--gles 2|3", "--sim FILE", "--version", "--option=value", "touch down|move|up|cancel",
                              "net none|wifi|wwan", "memory-warning", "motion PART", "eval JS", "ticks N", "snapshot FILE.png",
                              "alerts auto|manual", "alert ok", "quit", "143 after SIGTERM"}) {
        EXPECT_NE(help.output.find(named), std::string::npos) << named;
    }
    RunResult version = runTarkoBT("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output.rfind("tarkoBT ", 0), 0u) << version.output;
    EXPECT_EQ(countLines(version.output), 1) << version.output;
    EXPECT_NE(version.output.find(" (Brenn runtime, Linux)\n"), std::string::npos) << version.output;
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
        {"--size 375x667@4", 2, "tarkoBT: --size takes WxH"},
        {"--bundle " + std::string(OMSA_SOURCE_DIR) + "/examples/hello --events " + (dir / "no/such/events.jsonl"), 2,
         "tarkoBT: --events cannot write " + (dir / "no/such/events.jsonl")},
        {"--gles 4", 2, "tarkoBT: --gles takes 2 or 3"},
        {"--seconds", 2, "tarkoBT: the option --seconds needs a value"},
        {"--frames=-1", 2, "tarkoBT: --frames takes a number of frames"},
        {"--help=yes", 2, "tarkoBT: the option --help takes no value"},
        {"--windw", 2, "tarkoBT: unknown option --windw\n"},
        {"--sizes=10x10", 2, "tarkoBT: unknown option --sizes\n"},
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
    // 70 ticks of the script's frame loop: the sample reports after its 60th frame.
    RunResult r = runTarkoBT("--bundle " + std::string(OMSA_SOURCE_DIR) + "/examples/hello --home " + (dir / "home") +
                             " --frames 70");
    EXPECT_EQ(r.status, 0) << r.output;
    const char* expected[] = {"=============onGLReady width=1024,height=768\n", "Start js scripts/apploader.js\n",
                              "js thread started.\n", "hello: the sample bundle has started\n",
                              "hello: 60 frames, 60 drawn\n"};
    size_t at = 0;
    for (const char* line : expected) {
        const size_t found = r.output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing, in order: " << line << r.output;
        at = found + 1;
    }
    // The stop ends the script thread and the renderer at once, each saying so from its
    // own thread: the two lines come in either order.
    for (const char* line : {"render will exit\n", "js thread exiting...\n"}) {
        EXPECT_NE(r.output.find(line, at), std::string::npos) << "missing after the frames: " << line << r.output;
    }
}

// --frames N ends once the frame handed over at the Nth tick is drawn: its records have
// run on the render side (a refused canvas id says so there) before the end.
TEST(tarkoBT, AFramesRunEndsOnceItsLastFrameIsDrawn) {
    omsa_test::TempDir dir;
    const std::string bundle = dir / "game";
    omsa_test::writeFile(bundle + "/config.ini", "orientation=24\n");
    omsa_test::writeFile(bundle + "/scripts/runtimeInit.js", "var window = this;\n");
    // Each frame hands over one record: create the canvas -N, which the render side refuses.
    omsa_test::writeFile(bundle + "/scripts/apploader.js",
                         "var area = new ArrayBuffer(64), words = new Int32Array(area);\n"
                         "words[0] = 4;\n"
                         "brenn.setCmdBuffer(area);\n"
                         "var frame = 0;\n"
                         "brenn.setOnDraw(function () {\n"
                         "    frame += 1;\n"
                         "    var p = words[0] >> 2;\n"
                         "    words[p] = 0; words[p + 1] = 3; words[p + 2] = -frame;\n"
                         "    words[0] = (p + 3) << 2;\n"
                         "});\n");
    RunResult r = runTarkoBT("--bundle " + bundle + " --home " + (dir / "home") + " --frames 2");
    EXPECT_EQ(r.status, 0) << r.output;
    // A main thread held up past the next tick may draw a frame more before it stops.
    expectInOrder(r.output, {"refused the canvas id -1\n", "refused the canvas id -2\n", "render will exit\n"});
}

// Mesa keeps compiled shaders under the user's cache directory by default: the program
// points it under the home, and writes nothing under the user's own directories.
TEST(tarkoBT, TheShaderCacheIsKeptUnderTheHome) {
    omsa_test::TempDir dir;
    std::filesystem::create_directories(dir / "user/cache");
    RunResult r = runTarkoBT("--bundle " + std::string(OMSA_SOURCE_DIR) + "/examples/hello --home " + (dir / "home") +
                                 " --frames 5",
                             "HOME=" + (dir / "user") + " XDG_CACHE_HOME=" + (dir / "user/cache") +
                                 " MESA_SHADER_CACHE_DIR=" + (dir / "user/mesa"));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "home/Library/ShaderCache")) << r.output;
    std::vector<std::string> outside;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "user")) {
        if (!entry.is_directory()) outside.push_back(entry.path().string());
    }
    EXPECT_TRUE(outside.empty()) << outside.front();
    EXPECT_FALSE(std::filesystem::exists(dir / "user/mesa"));
}

// A run ended in the middle of a save left the save's new file beside the old one: the
// home's next start removes those that ended processes left in the folders the program
// itself writes, and nothing else: not a game's file that only looks like one, not the
// write of a process still running, not what lies in another program's home inside
// this one.
struct LeftTemporary {
    const char* path;  // under the test's folder; "PID" stands for its writer's id
    bool writerEnded;  // else the writer still runs
    bool removed;
};

const LeftTemporary kLeftTemporaries[] = {
    {"home/Keychain/.keychain.json.PID.2.partial", true, true},
    {"home/Library/Preferences/.defaults.json.PID.0.partial", true, true},
    {"home/Library/.StoreKitQueue.json.PID.1.partial", true, true},
    {"home/Library/Caches/appCache/.save.json.PID.0.partial", true, true},
    {"home/Library/Caches/appCache/3f2a9c01/.filetable.txt.PID.7.partial", true, true},
    {"home/Library/Caches/appCache/3f2a9c01/sourceid/.assetsid.PID.4.partial", true, true},
    {"home/Library/Caches/localstorage/.t_localstorage.txt.PID.0.partial", true, true},
    {"home/Library/Caches/marketInfo/.index.html.products.PID.3.partial", true, true},
    // The game's files, named like temporaries.
    {"home/Library/Caches/game/.level.bin.PID.17.partial", true, false},
    {"home/Library/Caches/appCache/3f2a9c01/files/ab/.c0ffee.PID.1.partial", true, false},
    {"home/Library/Caches/appCache/levels/.map.PID.2.partial", true, false},
    // A write on its way in another process.
    {"home/Keychain/.keychain.json.PID.5.partial", false, false},
    {"home/Library/Caches/appCache/.save.json.PID.6.partial", false, false},
    // Another program's home inside this one: a write on its way, and what a run of it
    // left, which its own next start removes.
    {"home/Library/Caches/appCache/other/Keychain/.keychain.json.PID.0.partial", false, false},
    {"home/Library/Caches/appCache/other/Library/Preferences/.defaults.json.PID.1.partial", true, false},
};

TEST(tarkoBT, TheNextStartRemovesWhatEndedRunsLeftInItsOwnFolders) {
    omsa_test::TempDir dir;
    makeBundle(dir);
    const omsa_test::LiveProcess writer;
    ASSERT_GT(writer.pid(), 0);
    // Above every process id the system gives (2^22 at most): no process has it.
    const std::string ended = "4194304";
    size_t removed = 0;
    std::vector<std::string> paths;
    for (const LeftTemporary& left : kLeftTemporaries) {
        std::string path = left.path;
        path.replace(path.find("PID"), 3, left.writerEnded ? ended : std::to_string(writer.pid()));
        omsa_test::writeFile(dir / path, std::string(1000, 'x'));
        paths.push_back(path);
        removed += left.removed ? 1 : 0;
    }
    omsa_test::writeFile(dir / "home/Library/Caches/appCache/save.json", "{}");
    omsa_test::writeFile(dir / "home/Library/Caches/appCache/notes.partial", "mine");
    RunResult r = runTarkoBT("--bundle " + (dir / "bundle") + " --home " + (dir / "home") + " --frames 2");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("tarkoBT: removed " + std::to_string(removed) + " unfinished saves (" +
                            std::to_string(removed * 1000) + " bytes) left in " + (dir / "home")),
              std::string::npos)
        << r.output;
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(std::filesystem::exists(dir / paths[i]), !kLeftTemporaries[i].removed) << paths[i];
    }
    EXPECT_EQ(omsa_test::readFile(dir / "home/Library/Caches/appCache/save.json"), "{}");
    EXPECT_EQ(omsa_test::readFile(dir / "home/Library/Caches/appCache/notes.partial"), "mine");
}

// Without --home each bundle plays in a home of its own, named after its folder and its
// path: a game's saves are not another game's, not even one of the same folder name.
TEST(tarkoBT, EachBundleHasAHomeOfItsOwn) {
    omsa_test::TempDir dir;
    for (const char* game : {"a/game", "b/game"}) {
        omsa_test::writeFile(dir / game + "/config.ini", "gameID=t\nnotification=0\nassistantTouch=0\n");
        omsa_test::writeFile(dir / game + "/scripts/runtimeInit.js", "var window = this;\n");
    }
    omsa_test::writeFile(dir / "a/game/scripts/apploader.js",
                         "var p = brenn.getCachePath(); fs_mkdir(p); writeStrFileSync(p + '/save.json', '{}');"
                         "print('saved ' + fs_exists(p + '/save.json'));");
    omsa_test::writeFile(dir / "b/game/scripts/apploader.js",
                         "print('found ' + fs_exists(brenn.getCachePath() + '/save.json'));");
    const std::string env = "XDG_DATA_HOME=" + (dir / "data");
    RunResult a = runTarkoBT("--bundle " + (dir / "a/game") + " --frames 2", env);
    ASSERT_EQ(a.status, 0) << a.output;
    EXPECT_NE(a.output.find("saved true"), std::string::npos) << a.output;
    RunResult b = runTarkoBT("--bundle " + (dir / "b/game") + " --frames 2", env);
    ASSERT_EQ(b.status, 0) << b.output;
    EXPECT_NE(b.output.find("found false"), std::string::npos) << b.output;
    std::vector<std::string> homes;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "data/tarkoBT")) {
        homes.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(homes.size(), 2u);
    for (const std::string& home : homes) {
        EXPECT_EQ(home.size(), 13u) << home;
        EXPECT_EQ(home.rfind("game-", 0), 0u) << home;
        EXPECT_EQ(home.find_first_not_of("0123456789abcdef", 5), std::string::npos) << home;
    }
    EXPECT_NE(homes[0], homes[1]);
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
    // Nothing but the renderer's clear colour is drawn: every pixel is the same, and
    // opaque as the screen is.
    EXPECT_EQ(pixels[3], 255);
    for (size_t i = 4; i < pixels.size(); ++i) {
        ASSERT_EQ(pixels[i], pixels[i % 4]) << "byte " << i;
    }
}

// The renderer probes GL when the view is ready, and the script reads the capability
// bits: Mesa grants ES 3 (bit 0x10, sizes need not be powers of two), but a program run
// with --gles 2 keeps the power-of-two rule of an ES 2 device.
TEST(tarkoBT, TheScriptSeesTheGLCapabilitiesOfTheContextItAskedFor) {
    omsa_test::TempDir dir;
    omsa_test::writeFile(dir / "caps.sim", "eval console.log('glCaps=' + brennConfig.glCaps)\nquit\n");
    for (const auto& [gles, caps] : {std::pair<std::string, std::string>{"3", "glCaps=16\n"}, {"2", "glCaps=0\n"}}) {
        RunResult r = runTarkoBT("--bundle " + std::string(OMSA_SOURCE_DIR) + "/examples/hello --home " +
                                 (dir / ("home" + gles)) + " --seconds 60 --gles " + gles + " --sim " + (dir / "caps.sim"));
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.count(caps), 1u) << "--gles " << gles << "\n" << r.output;
        EXPECT_EQ(r.count("OpenGL ES version [OpenGL ES 3."), 1u) << r.output;
        EXPECT_EQ(r.count("INFO:gles 支持的最大顶点属性个数="), 1u) << r.output;
    }
}

TEST(tarkoBT, ABadSimulationScriptEndsBeforePlaying) {
    omsa_test::TempDir dir;
    makeBundle(dir);
    omsa_test::writeFile(dir / "bad.sim", "wait 0\ntouch up 3:1,1\n");
    omsa_test::writeFile(dir / "jpeg.sim", "snapshot " + (dir / "shot.jpg") + "\n");
    const struct {
        std::string sim;
        std::string reason;
    } cases[] = {
        {dir / "bad.sim", "tarkoBT: --sim " + (dir / "bad.sim") + " line 2: the touch 3 is not down\n"},
        {dir / "jpeg.sim", "tarkoBT: --sim " + (dir / "jpeg.sim") +
                               " line 1: snapshot writes a PNG: its file name ends in .png, not " + (dir / "shot.jpg") +
                               "\n"},
        {dir / "missing.sim", "tarkoBT: --sim cannot read " + (dir / "missing.sim") + ": No such file or directory\n"},
        {dir.path(), "tarkoBT: --sim cannot read " + dir.path() + ": Is a directory\n"},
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

// Every uncaught exception, at start or in a frame callback, prints one line naming its
// file and line, reaches the alert (pressed by the program, so none waits behind
// another) and the script's error hook with the same line, and makes the status 3.
TEST(tarkoBT, UncaughtScriptExceptionsNameTheirFileAndLineAndEndInStatus3) {
    omsa_test::TempDir dir;
    const struct Case {
        const char* name;
        std::string apploader;
        std::string frames;
        std::vector<std::string> reports;  // the file:line lines, in order
        std::string hookLine;              // the line the hook and the alert got first
        bool repeats = false;              // the last report comes again every frame
    } cases[] = {
        {"syntax error", "var a = 1;\nvar b = 2;\nvar = ;\n", "3",
         {"scripts/apploader.js:3: SyntaxError: "}, "3"},
        {"throw at start", "var a = 1;\nthrow new Error('at start');\n", "3",
         {"scripts/apploader.js:2: Error: at start\n"}, "2"},
        {"throw every 20 frames",
         "var frames = 0;\nbrenn.setOnFrame(function () {\n    frames += 1;\n"
         "    if (frames % 20 === 0) throw new Error('frame ' + frames);\n});\n",
         "60",
         {"scripts/apploader.js:4: Error: frame 20\n", "scripts/apploader.js:4: Error: frame 40\n",
          "scripts/apploader.js:4: Error: frame 60\n"},
         "4"},
        // The same exception every frame: printed, alerted and counted once, the hook
        // called each time, the repeats said in one line at the end.
        {"throw every frame", "var a = 1;\nbrenn.setOnFrame(function () { null.f(); });\n", "60",
         {"scripts/apploader.js:2: TypeError: null is not an object (evaluating 'null.f')\n"}, "2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bundle = dir / c.name;
        omsa_test::writeFile(bundle + "/config.ini", "orientation=24\n");
        omsa_test::writeFile(bundle + "/scripts/runtimeInit.js",
                             "var window = this;\n"
                             "brenn.onerror = function (message, url, line) { print('hook: line ' + line); };\n");
        omsa_test::writeFile(bundle + "/scripts/apploader.js", c.apploader);
        RunResult r = runTarkoBT("--bundle '" + bundle + "' --home " + (dir / "home") + " --frames " + c.frames);
        EXPECT_EQ(r.status, 3) << r.output;
        // The line and the hook run on the script thread as the exception is reported;
        // the alert follows on the main thread.
        std::vector<std::string> expected;
        for (const std::string& report : c.reports) {
            expected.push_back(report);
            expected.push_back("hook: line " + c.hookLine + "\n");
        }
        expectInOrder(r.output, expected);
        const size_t n = c.reports.size();
        EXPECT_EQ(r.count("[ALERT] exception info: ["), n) << r.output;
        EXPECT_NE(r.output.find("] at line " + c.hookLine + "\n"), std::string::npos) << r.output;
        if (!c.repeats) {
            EXPECT_EQ(lastLine(r.output), "tarkoBT: " + std::to_string(n) + " uncaught script exception" + (n == 1 ? "" : "s"));
            continue;
        }
        long thrown = 0;
        ASSERT_EQ(std::sscanf(lastLine(r.output).c_str(), "tarkoBT: %ld uncaught script exceptions", &thrown), 1) << r.output;
        EXPECT_GE(thrown, 59) << r.output;
        EXPECT_EQ(r.count(c.reports.back()), 1u) << r.output;
        EXPECT_EQ(r.count("hook: line 2\n"), static_cast<size_t>(thrown)) << r.output;
        EXPECT_EQ(r.count(c.reports.back().substr(0, c.reports.back().size() - 1) + " (thrown " +
                          std::to_string(thrown - 1) + " more times)\n"),
                  1u)
            << r.output;
    }
}

// Headless, a game whose start script throws or does not parse ends after its report
// with status 3, and a simulation command refused (a snapshot that cannot be written, a
// tap where no view is) ends the run after its line with status 2, running no command
// after it; nothing else limits their time but a bound of a minute.
TEST(tarkoBT, AFailedStartScriptOrSnapshotEndsTheRun) {
    omsa_test::TempDir dir;
    const std::string unwritable = dir / "no/such/dir/shot.png";
    const struct Case {
        const char* name;
        std::string runtimeInit;
        std::string apploader;
        std::string sim;
        int status;
        std::vector<std::string> lines;  // in order
    } cases[] = {
        {"library throws", "var window = this;\nthrow new Error('no library');\n", "", "", 3,
         {"scripts/runtimeInit.js:2: Error: no library\n", "[ALERT] exception info: [Error: no library]",
          "tarkoBT: a start script failed: stopping\n"}},
        {"library does not parse", "var window = this;\nvar = ;\n", "", "", 3,
         {"scripts/runtimeInit.js:2: SyntaxError: ", "tarkoBT: a start script failed: stopping\n"}},
        {"start script throws", "var window = this;\n", "var a = 1;\nnull.f();\n", "", 3,
         {"scripts/apploader.js:2: TypeError: ", "tarkoBT: a start script failed: stopping\n"}},
        {"start script does not parse", "var window = this;\n", "var a = 1;\nvar = ;\n", "", 3,
         {"scripts/apploader.js:2: SyntaxError: ", "tarkoBT: a start script failed: stopping\n"}},
        {"snapshot cannot be written", "var window = this;\n", "brenn.setOnDraw(function () {});\n",
         "ticks 1\nsnapshot " + unwritable + "\neval print('after the snapshot')\nquit\n", 2,
         {"tarkoBT: --sim line 2: cannot write the snapshot " + unwritable + "\n"}},
        {"tap beside every view", "var window = this;\n", "brenn.setOnDraw(function () {});\n",
         "ticks 1\ntap 200,600\neval print('after the snapshot')\nquit\n", 2,
         {"tarkoBT: --sim line 2: tap 200,600 refused: missing\n",
          "tarkoBT: --sim line 2: a refused command ends the run (status 2)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bundle = dir / c.name;
        omsa_test::writeFile(bundle + "/config.ini", "orientation=24\n");
        omsa_test::writeFile(bundle + "/scripts/runtimeInit.js", c.runtimeInit);
        omsa_test::writeFile(bundle + "/scripts/apploader.js", c.apploader);
        std::string args = "--bundle '" + bundle + "' --home " + (dir / "home") + " --seconds 60";
        if (!c.sim.empty()) {
            omsa_test::writeFile(bundle + "/run.sim", c.sim);
            args += " --sim '" + bundle + "/run.sim'";
        }
        RunResult r = runTarkoBT(args);
        EXPECT_EQ(r.status, c.status) << r.output;
        expectInOrder(r.output, c.lines);
        EXPECT_EQ(r.count("after the snapshot"), 0u) << r.output;
    }
}

// Without a GL view there is no screen to play on: the program says why and ends,
// though nothing limits its time.
TEST(tarkoBT, AGLViewThatCannotBeMadeEndsTheProgram) {
    omsa_test::TempDir dir;
    makeBundle(dir);
    const struct {
        std::string env;
        std::string args;
        std::string reason;
    } cases[] = {
        // The driver offers no OpenGL ES version that the view asks for.
        {"MESA_GLES_VERSION_OVERRIDE=1.0", "",
         "(OpenGL ES 3 or 2 asked for): no context: OpenGL ES 3: eglCreateContext failed with EGL_"},
        {"", "--size 40000x40", "(OpenGL ES 3 or 2 asked for): the drawable 40000x40 pixels is larger than OpenGL ES allows"},
    };
    for (const auto& c : cases) {
        RunResult r = runTarkoBT("--bundle " + (dir / "bundle") + " --home " + (dir / "home") + " " + c.args, c.env);
        EXPECT_EQ(r.status, 1) << r.output;
        expectInOrder(r.output, {"iOS OpenGL ES 2.0 context created failed\n", "tarkoBT: cannot make the GL view " + c.reason});
        EXPECT_EQ(lastLine(r.output).rfind("tarkoBT: cannot make the GL view", 0), 0u) << r.output;
        EXPECT_EQ(r.output.find("onGLReady"), std::string::npos) << r.output;
    }
}

// A home serves one program at a time; SIGTERM stops the program the clean way, and
// its home is free again afterwards.
TEST(tarkoBT, SigtermStopsCleanlyAndAHomeServesOneProgramAtATime) {
    omsa_test::TempDir dir;
    const std::string bundle = std::string(OMSA_SOURCE_DIR) + "/examples/hello";
    const std::string home = dir / "home";
    Running first({"--bundle", bundle, "--home", home});
    ASSERT_TRUE(first.waitFor("js thread started.\n")) << first.output();

    RunResult second = runTarkoBT("--bundle " + bundle + " --home " + home + " --frames 1");
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_EQ(lastLine(second.output), "tarkoBT: the home " + home + " is in use by process " + std::to_string(first.pid()));
    EXPECT_EQ(second.output.find("onGLReady"), std::string::npos) << second.output;

    ASSERT_EQ(kill(first.pid(), SIGTERM), 0);
    EXPECT_EQ(first.finish(), 143) << first.output();
    // The renderer and the script thread say they end from their own threads, in either order.
    expectInOrder(first.output(), {"tarkoBT: SIGTERM: stopping\n", "render will exit\n"});
    expectInOrder(first.output(), {"tarkoBT: SIGTERM: stopping\n", "js thread exiting...\n"});

    RunResult third = runTarkoBT("--bundle " + bundle + " --home " + home + " --frames 1");
    EXPECT_EQ(third.status, 0) << third.output;
}

// The files bundle, handed a directory of fixtures by an eval line: it reads a text file
// with FileReader, lists and reads an archive with ZipFile, loads and parses a document
// with _DOMParser, then goes back in history, which starts the script again at the
// entry before.
TEST(tarkoBT, TheFilesBundleReadsAFileAnArchiveAndADocumentAndGoesBack) {
    omsa_test::TempDir dir;
    ASSERT_TRUE(omsa_test::makeZipFixtures(dir.path()));
    omsa_test::writeFile(dir / "bom.txt", "\xEF\xBB\xBF" "first line\n");
    omsa_test::writeFile(dir / "doc.xml", "<?xml version='1.0'?><game level='3'><map/>text<![CDATA[raw]]></game>");
    omsa_test::writeFile(dir / "files.sim", "eval window.runChecks('" + dir.path() + "')\n");
    Running program({"--bundle", std::string(OMSA_SOURCE_DIR) + "/tests/bundles/files", "--home", dir / "home",
                     "--sim", dir / "files.sim"});
    ASSERT_TRUE(program.waitFor("files bundle: back at start.html of 2\n")) << program.output();
    ASSERT_EQ(kill(program.pid(), SIGTERM), 0);
    EXPECT_EQ(program.finish(), 143) << program.output();
    expectInOrder(program.output(), {
                                        "files bundle: text \"first line\\n\"\n",
                                        "files bundle: archive a.txt:11,big.txt:11000,empty.txt:0,dir/:0,"
                                        "dir/inner.txt:5\n",
                                        "files bundle: entry inner\n",
                                        "files bundle: xml game 3 map,#cdata-section,#cdata-section\n",
                                        "files bundle: history 2\n",
                                        "js thread started.\n",
                                        "files bundle: back at start.html of 2\n",
                                    });
}

// A bundle that keeps an app cache and asks a loopback server for a text, as a game does
// at its start: the cache's directory appears under the writable root and the answer
// reaches the script.
TEST(tarkoBT, ABundleRequestsOverHttpAndKeepsItsAppCacheUnderTheHome) {
    omsa_test::LoopbackServer server;
    server.http().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("\xEF\xBB\xBFhello from the server", "text/plain");
    });
    ASSERT_TRUE(server.start());
    omsa_test::TempDir dir;
    makeBundle(dir);
    omsa_test::writeFile(dir / "bundle/scripts/apploader.js",
                         "var cache = new AppCache('http://127.0.0.1:8080/game/');\n"
                         "print('cache at ' + cache.getCachePath());\n"
                         "window.fetchText = function (url) {\n"
                         "    var r = new _XMLHttpRequest();\n"
                         "    r._open('GET', url, true);\n"
                         "    r.setPostCB(function (text) { print('answer: ' + text); },\n"
                         "                function (result, status) { print('failed: ' + result + ' ' + status); });\n"
                         "    r.getData(url);\n"
                         "};\n");
    omsa_test::writeFile(dir / "sim.txt", "eval fetchText('" + server.url("/hello") + "')\n");
    const std::string home = dir / "home";
    Running program({"--bundle", dir / "bundle", "--home", home, "--sim", dir / "sim.txt"});
    ASSERT_TRUE(program.waitFor("answer: hello from the server\n")) << program.output();
    ASSERT_EQ(kill(program.pid(), SIGTERM), 0);
    EXPECT_EQ(program.finish(), 143) << program.output();
    EXPECT_TRUE(std::filesystem::is_directory(home + "/Library/Caches/appCache/7561a5a7/files")) << program.output();
    EXPECT_NE(program.output().find("cache at " + home + "/Library/Caches/appCache/7561a5a7\n"), std::string::npos)
        << program.output();
}

// The image bundle, handed a PNG over HTTP and a JPEG file by an eval line, reports
// both pictures' sizes and pixels as the script reads them back, and an image made from
// the script's pixels with its restore file under the home.
TEST(tarkoBT, TheImageBundleLoadsPicturesAndReadsTheirPixelsBack) {
    // 4 x 3 pixels, every one different, alpha through 255, 128, 1 and 0.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            for (int v : {20 + 50 * x, 200 - 60 * y, 7 * (x + 4 * y), x == 0 ? 255 : x == 1 ? 128 : x == 2 ? 1 : 0}) {
                rgba.push_back(static_cast<uint8_t>(v));
            }
        }
    }
    std::vector<uint8_t> opaque = rgba;
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    const std::vector<char> png = omsa::convertBitmapToPng(reinterpret_cast<const char*>(rgba.data()), 4, 3, 8);
    const std::vector<char> jpeg = omsa::convertBitmapToJpeg(reinterpret_cast<const char*>(opaque.data()), 4, 3, 32);
    omsa::BitmapData decoded;
    ASSERT_TRUE(omsa::LoadJpegFromMem(&decoded, reinterpret_cast<const unsigned char*>(jpeg.data()),
                                      static_cast<int>(jpeg.size())));
    const std::vector<uint8_t> jpegPixels(reinterpret_cast<uint8_t*>(decoded.m_pImageData),
                                          reinterpret_cast<uint8_t*>(decoded.m_pImageData) + 4 * 3 * 4);
    decoded.releaseData();

    omsa_test::LoopbackServer server;
    server.http().Get("/pic.png", [&png](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    ASSERT_TRUE(server.start());
    omsa_test::TempDir dir;
    omsa_test::writeFile(dir / "pic.jpg", std::string(jpeg.begin(), jpeg.end()));
    omsa_test::writeFile(dir / "image.sim", "eval window.runChecks('" + server.url("/pic.png") + "', 'file://" +
                                                (dir / "pic.jpg") + "')\n");
    const std::string home = dir / "home";
    Running program({"--bundle", std::string(OMSA_SOURCE_DIR) + "/tests/bundles/image", "--home", home, "--sim",
                     dir / "image.sim", "--seconds", "60"});
    // The report's line ends with the made image's pixels.
    ASSERT_TRUE(program.waitFor("]}}\n")) << program.output();
    const std::string& out = program.output();
    const size_t at = out.find("image bundle: ") + std::strlen("image bundle: ");
    const nlohmann::json got = nlohmann::json::parse(out.substr(at, out.find('\n', at) - at), nullptr, false);
    ASSERT_FALSE(got.is_discarded()) << out;
    ASSERT_EQ(kill(program.pid(), SIGTERM), 0);
    EXPECT_EQ(program.finish(), 143) << program.output();

    EXPECT_EQ(got["png"]["size"], nlohmann::json({4, 3}));
    EXPECT_EQ(got["png"]["complete"], true);
    EXPECT_EQ(got["png"]["args"], 0);
    const std::vector<int> pngBack = got["png"]["pixels"];
    ASSERT_EQ(pngBack.size(), rgba.size()) << got.dump();
    // Alpha pixels within 1, should anything premultiply and divide them on the way.
    for (size_t i = 0; i < rgba.size(); ++i) EXPECT_NEAR(pngBack[i], rgba[i], 1) << "byte " << i;
    EXPECT_EQ(got["jpeg"]["size"], nlohmann::json({4, 3}));
    EXPECT_EQ(got["jpeg"]["pixels"], nlohmann::json(std::vector<int>(jpegPixels.begin(), jpegPixels.end())));

    const std::string restore = got["made"]["src"];
    EXPECT_EQ(restore, home + "/Library/Caches/appCache/" + std::to_string(got["made"]["id"].get<int>()) +
                           ".KelvradImg");
    EXPECT_EQ(got["made"]["complete"], true);
    EXPECT_EQ(got["made"]["pixels"], nlohmann::json({1, 2, 3, 255, 4, 5, 6, 128}));
    EXPECT_EQ(omsa_test::readFile(restore), std::string("\x01\x02\x03\xFF\x04\x05\x06\x80", 8));
}

const std::string kWebGLBundle = std::string(OMSA_SOURCE_DIR) + "/tests/bundles/webgl";

// Plays the WebGL bundle on a 128 x 128 screen through the sim script `sim`.
RunResult playWebGLBundle(const omsa_test::TempDir& dir, const std::string& sim) {
    omsa_test::writeFile(dir / "webgl.sim", sim + "quit\n");
    return runTarkoBT("--bundle " + kWebGLBundle + " --home " + (dir / "home") +
                      " --size 128x128 --seconds 60 --sim " + (dir / "webgl.sim"));
}

// Small WebGL programs played by the runtime look as headless Chromium's WebGL draws the
// same programs (tests/bundles/webgl/expected, made by make_references.py there): every
// channel of every pixel within 1.
TEST(tarkoBT, WebGLScenesMatchTheBrowsersPictures) {
    const std::vector<std::string> scenes = {"clear", "triangle", "zerotexture", "rendertotexture", "scissor"};
    omsa_test::TempDir dir;
    std::string sim;
    for (const std::string& name : scenes) {
        sim += "eval showScene('" + name + "')\nwait 0.3\nsnapshot " + (dir / (name + ".png")) + "\n";
        // How many frames the scene had drawn when its picture was taken.
        sim += "eval writeStrFileSync('" + (dir / (name + ".frames")) + "', String(window.shown))\n";
    }
    RunResult r = playWebGLBundle(dir, sim);
    ASSERT_EQ(r.status, 0) << r.output;
    for (const std::string& name : scenes) {
        SCOPED_TRACE(name);
        const std::string frames = omsa_test::readFile(dir / (name + ".frames"));
        EXPECT_GE(frames.empty() ? 0 : std::stoi(frames), 2) << r.output;
        int w = 0, h = 0, ew = 0, eh = 0;
        std::vector<uint8_t> got, expected;
        ASSERT_TRUE(readPng(dir / (name + ".png"), w, h, got)) << r.output;
        ASSERT_TRUE(readPng(kWebGLBundle + "/expected/" + name + ".png", ew, eh, expected));
        ASSERT_EQ(w, ew);
        ASSERT_EQ(h, eh);
        int worst = 0, where = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            const int d = std::abs(static_cast<int>(got[i]) - static_cast<int>(expected[i]));
            if (d > worst) {
                worst = d;
                where = static_cast<int>(i);
            }
        }
        EXPECT_LE(worst, 1) << "pixel " << where / 4 % w << "," << where / 4 / w << " channel " << where % 4;
    }
}

// WebGL's GL state stays with its context. A 2D screen canvas (a fill, a render-target
// canvas, a turned clip) drawn after a WebGL scene in the same frame looks, pixel for
// pixel, as it does without the scene, although the scene leaves tests, masks, blending,
// textures, attribute arrays, its program and (in "carried_fb") its own framebuffer as
// they would spoil 2D drawing; and the scene, which sets its program, buffer, attribute,
// texture and viewport once, still draws with them in every later frame.
TEST(tarkoBT, WebGLStateStaysWithItsContext) {
    omsa_test::TempDir dir;
    const std::vector<std::string> shots = {"plain", "carried", "carried_fb"};
    std::string sim = "eval show2D()\n";
    for (const std::string& name : shots) {
        if (name != "plain") sim += "eval showScene('" + name + "')\n";
        sim += "ticks 3\nsnapshot " + (dir / (name + ".png")) + "\n";
    }
    RunResult r = playWebGLBundle(dir, sim);
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<std::vector<uint8_t>> pictures;
    for (const std::string& name : shots) {
        int w = 0, h = 0;
        pictures.emplace_back();
        ASSERT_TRUE(readPng(dir / (name + ".png"), w, h, pictures.back())) << r.output;
        ASSERT_EQ(w, 128);
        ASSERT_EQ(h, 128);
    }
    auto at = [](const std::vector<uint8_t>& p, int x, int y) {
        const uint8_t* q = &p[(static_cast<size_t>(y) * 128 + x) * 4];
        return std::vector<int>{q[0], q[1], q[2], q[3]};
    };
    const std::vector<uint8_t>& plain = pictures[0];
    // The 2D drawing itself: the fill, the target canvas's yellow border and blue middle,
    // red inside the turned clip and the fill next to it outside.
    EXPECT_EQ(at(plain, 120, 4), (std::vector<int>{30, 60, 250, 255}));
    EXPECT_EQ(at(plain, 74, 10), (std::vector<int>{250, 200, 0, 255}));
    EXPECT_EQ(at(plain, 84, 20), (std::vector<int>{0, 0, 200, 255}));
    EXPECT_EQ(at(plain, 100, 90), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(at(plain, 100, 65), (std::vector<int>{30, 60, 250, 255}));
    for (size_t i = 1; i < shots.size(); ++i) {
        SCOPED_TRACE(shots[i]);
        const std::vector<uint8_t>& shot = pictures[i];
        int differ = 0, first = -1;
        for (int y = 0; y < 128; ++y)
            for (int x = 64; x < 128; ++x)
                if (at(shot, x, y) != at(plain, x, y) && differ++ == 0) first = y * 128 + x;
        EXPECT_EQ(differ, 0) << "first at " << first % 128 << "," << first / 128;
        const std::vector<int> green = at(shot, 32, 64);
        EXPECT_LE(std::abs(green[0] - 0) + std::abs(green[1] - 204) + std::abs(green[2] - 51), 2)
            << green[0] << "," << green[1] << "," << green[2];
        EXPECT_EQ(at(shot, 4, 4), at(plain, 4, 4));
    }
}

// Framebuffer 0 is the game's canvas wherever the canvas lies: on a screen whose shape
// the orientation mask excludes, the canvas is at the screen's top left, and the WebGL
// bundle's "canvas" scene lies on it as on a canvas that is the whole screen. Its plain
// clear paints the canvas blue and nothing else, its scissored clear the canvas's bottom
// left quarter red, and its draw through a viewport lands on the canvas's top right
// quarter. The scissor box is moved to the canvas only while framebuffer 0 is bound: the
// clear of the scene's own 4 x 4 texture under the same box (between binding its
// framebuffer and binding 0 again) paints the whole texture green, which the draw shows.
TEST(tarkoBT, WebGLFramebufferZeroIsTheCanvas) {
    const struct Case {
        int mask;
        int width, height;            // the screen
        int innerWidth, innerHeight;  // the canvas, at its top left
    } cases[] = {{30, 128, 128, 128, 128}, {8, 375, 667, 375, 210}, {2, 667, 375, 210, 375}};
    for (const Case& c : cases) {
        SCOPED_TRACE("orientation=" + std::to_string(c.mask) + " on " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        omsa_test::TempDir dir;
        std::filesystem::copy(kWebGLBundle, dir / "bundle", std::filesystem::copy_options::recursive);
        omsa_test::writeFile(dir / "bundle/config.ini", "orientation=" + std::to_string(c.mask) + "\n");
        omsa_test::writeFile(dir / "webgl.sim",
                             "eval showScene('canvas')\nticks 3\nsnapshot " + (dir / "shot.png") + "\nquit\n");
        const RunResult r = runTarkoBT("--bundle " + (dir / "bundle") + " --home " + (dir / "home") + " --size " +
                                       std::to_string(c.width) + "x" + std::to_string(c.height) +
                                       " --seconds 60 --sim " + (dir / "webgl.sim"));
        ASSERT_EQ(r.status, 0) << r.output;
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(readPng(dir / "shot.png", w, h, rgba)) << r.output;
        ASSERT_EQ(w, c.width);
        ASSERT_EQ(h, c.height);
        auto at = [&](int x, int y) {
            const uint8_t* q = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            return std::vector<int>{q[0], q[1], q[2]};
        };
        int outside = 0, first = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((x >= c.innerWidth || y >= c.innerHeight) && at(x, y) != std::vector<int>{0, 0, 0} &&
                    outside++ == 0)
                    first = y * w + x;
        EXPECT_EQ(outside, 0) << "painted outside the canvas, first at " << first % w << "," << first / w;
        // The canvas's pixels from its top left; the script halves its sizes as integers.
        const int W = c.innerWidth, H = c.innerHeight, halfW = W / 2, halfH = H / 2;
        const std::vector<int> blue{0, 0, 255}, red{255, 0, 0};
        EXPECT_EQ(at(0, 0), blue);
        EXPECT_EQ(at(W - 1, 0), blue);
        EXPECT_EQ(at(W - 1, H - 1), blue);
        EXPECT_EQ(at(0, H - 1), red);
        EXPECT_EQ(at(halfW - 1, H - halfH), red);
        EXPECT_EQ(at(halfW, H - halfH), blue);
        EXPECT_EQ(at(halfW - 1, H - halfH - 1), blue);
        const std::vector<int> green = at(halfW + halfW / 2, H - 1 - halfH - halfH / 2);
        EXPECT_LE(std::abs(green[0] - 0) + std::abs(green[1] - 204) + std::abs(green[2] - 51), 2)
            << green[0] << "," << green[1] << "," << green[2];
    }
}

// The sound bundle with OpenAL Soft's wave back end writing what the sound output plays
// to a file: a sound effect (a 440 Hz tone, mono) loaded over HTTP plays to its "ended",
// then music (440 Hz left, 550 Hz right) plays to its "ended", and the one capture holds
// both, one after the other. The music player reads a file by its bytes, and no MPEG
// encoder is at hand to make a tone, so the music is a WAVE under an .mp3 name.
TEST(tarkoBT, TheSoundBundleIsHeardInTheCapturedOutput) {
    omsa_test::LoopbackServer server;
    omsa_test::serveSounds(server, 0.4, 0.6);
    ASSERT_TRUE(server.start());
    omsa_test::TempDir dir;
    omsa_test::writeFile(dir / "alsoft.conf", "[general]\nchannels=stereo\nfrequency=44100\nsample-type=int16\n"
                                              "[wave]\nfile=" + (dir / "out.wav") + "\n");
    omsa_test::writeFile(dir / "sound.sim", "eval playBoth('" + server.url("/beep.wav") + "', '" +
                                                server.url("/theme.mp3") + "')\n");
    const std::string home = dir / "home";
    Running program({"--bundle", std::string(OMSA_SOURCE_DIR) + "/tests/bundles/sound", "--home", home, "--sim",
                     dir / "sound.sim", "--seconds", "60"},
                    {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + (dir / "alsoft.conf")});
    ASSERT_TRUE(program.waitFor("sound bundle: music ended\n")) << program.output();
    ASSERT_EQ(kill(program.pid(), SIGTERM), 0);
    EXPECT_EQ(program.finish(), 143) << program.output();
    expectInOrder(program.output(), {"sound bundle: effect canplaythrough\n", "sound bundle: effect ended\n",
                                     "sound bundle: music canplaythrough\n", "sound bundle: music ended\n"});
    EXPECT_EQ(program.output().find(" error"), std::string::npos) << program.output();

    Capture capture;
    ASSERT_TRUE(readCapture(omsa_test::readFile(dir / "out.wav"), capture)) << program.output();
    ASSERT_EQ(capture.channels, 2);
    ASSERT_EQ(capture.rate, 44100);
    // Tenths of a second hold whole periods of both tones. In each, the effect is the
    // 440 Hz tone alike on both sides without the 550 Hz one; the music has 550 Hz on the
    // right and 440 Hz on the left (which the mixer may let into the right too).
    const size_t tenth = 4410;
    const size_t frames = capture.samples.size() / 2;
    long lastEffect = -1, firstMusic = -1, effectTenths = 0, musicTenths = 0;
    for (size_t t = 0; (t + 1) * tenth <= frames; ++t) {
        const double left440 = toneLevel(capture, t * tenth, tenth, 0, 440);
        const double right440 = toneLevel(capture, t * tenth, tenth, 1, 440);
        const double right550 = toneLevel(capture, t * tenth, tenth, 1, 550);
        if (left440 > 0.05 && right440 > 0.05 && right550 < 0.01) {
            ++effectTenths;
            lastEffect = static_cast<long>(t);
        } else if (right550 > 0.05 && left440 > 0.05) {
            ++musicTenths;
            if (firstMusic < 0) firstMusic = static_cast<long>(t);
        }
    }
    // The 0.4 s effect fills at least three whole tenths, the 0.6 s music five.
    EXPECT_GE(effectTenths, 3);
    EXPECT_GE(musicTenths, 5);
    EXPECT_LT(lastEffect, firstMusic);
}

}  // namespace OMSA_UNITY_ID
