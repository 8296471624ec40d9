// The platform's services as a user meets them: bundles of tests/bundles played by
// tarkoBT, driven by --sim (the script's requests, the device turning, the user pressing
// alerts and tapping toasts, the application leaving and coming back) and observed
// through --events and the lines the scripts print.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/util/JCBase64.h"
#include "support/ChildProcess.h"
#include "support/ReadPng.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using nlohmann::json;

using omsa_test::RunResult;

// Plays the bundle with the simulation script; the events go to dir/events.jsonl.
RunResult play(const omsa_test::TempDir& dir, const std::string& bundle, const std::string& sim,
               const std::string& more = "") {
    omsa_test::writeFile(dir / "run.sim", sim);
    return omsa_test::runToEnd(std::string(TARKOBT_BIN) + " --bundle " + OMSA_SOURCE_DIR + "/tests/bundles/" + bundle +
                               " --home " + (dir / "home") + " --seconds 120 --sim " + (dir / "run.sim") +
                               " --events " + (dir / "events.jsonl") + " " + more);
}

// The event log's lines of the kinds given (all without kinds), without their times,
// which must not go back.
std::vector<json> events(const omsa_test::TempDir& dir, const std::vector<std::string>& kinds = {}) {
    std::vector<json> out;
    const std::string text = omsa_test::readFile(dir / "events.jsonl");
    double last = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t nl = text.find('\n', at);
        json line = json::parse(text.substr(at, nl - at));
        at = nl == std::string::npos ? text.size() : nl + 1;
        EXPECT_GE(line["t"].get<double>(), last) << line;
        last = line["t"].get<double>();
        line.erase("t");
        if (kinds.empty() || std::find(kinds.begin(), kinds.end(), line["event"]) != kinds.end()) out.push_back(line);
    }
    return out;
}

// The output's lines that start with the prefix, in order.
std::vector<std::string> platformLinesStarting(const std::string& output, const std::string& prefix) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < output.size();) {
        const size_t nl = output.find('\n', at);
        const std::string line = output.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        at = nl == std::string::npos ? output.size() : nl + 1;
    }
    return lines;
}

json orientation(int mask, int device) { return {{"event", "orientation"}, {"mask", mask}, {"device", device}}; }
json resize(int width, int height) { return {{"event", "resize"}, {"width", width}, {"height", height}}; }

TEST(PlatformBundles, HelpNamesTheEventLogTheWindowAndTheSystemLines) {
    const RunResult run = omsa_test::runToEnd(std::string(TARKOBT_BIN) + " --help");
    EXPECT_EQ(run.status, 0);
    const std::string& help = run.output;
    for (const char* named : {"--events FILE", "--window", "alert-dismiss", "toast-tap", "rotate D", "statusbar O",
                              "app background|foreground|active", "interrupt begin|end",
                              "audio-session fail-ambient", "orientation {mask", "music {state, file, volume, loops}",
                              "notification {action, id, fireAfter, repeat, body, badge"}) {
        EXPECT_NE(help.find(named), std::string::npos) << named;
    }
}

// The script's orientation requests and the device's turns, each case from a fresh
// start on a 1024 x 768 screen allowing all four orientations: the events say what the
// host allowed and took, the script sees its canvas turn and the device information
// report the resolution. The screen does not turn: a request, and a device's turn from
// the second one taken, give the canvas of their shape that fits it (portrait: 576 x 768).
TEST(PlatformBundles, OrientationRequestsAndTurns) {
    const struct Case {
        const char* name;
        std::string sim;
        std::vector<json> events;
        std::vector<std::string> resizes;
        std::string resolution;
    } cases[] = {
        {"the device turns while all four are allowed",
         "rotate 3\nrotate 1\nticks 2\nrotate 2\nrotate 5\nrotate 4\nticks 2\n",
         {orientation(30, 3), orientation(30, 1), resize(576, 768), orientation(30, 2), orientation(30, 4),
          resize(1024, 768)},
         {"resize 576x768 576x768", "resize 1024x768 1024x768"},
         "resolution 1024*768"},
        {"the script asks for portrait: landscape turns are then refused",
         "eval brennConfig.setScreenOrientation(1)\nticks 2\nrotate 3\nrotate 2\n",
         {orientation(2, 1), resize(576, 768)},
         {"resize 576x768 576x768"},
         "resolution 576*768"},
        {"landscape asked for while the status bar is landscape already, then portrait",
         "statusbar 3\neval brennConfig.setScreenOrientation(6)\nticks 2\n"
         "eval brennConfig.setScreenOrientation(7)\nticks 2\n",
         {orientation(24, 0), orientation(6, 1), resize(576, 768)},
         {"resize 1024x768 1024x768", "resize 576x768 576x768"},
         "resolution 576*768"},
        {"codes that set nothing (the canvas of the mask left, the screen's), and one past the table",
         "rotate 1\neval brennConfig.setScreenOrientation(3)\nticks 2\neval brennConfig.setScreenOrientation(11)\n"
         "ticks 2\n",
         {orientation(30, 1), orientation(30, 1)},
         {"resize 1024x768 1024x768"},
         "resolution 1024*768"},
    };
    // Two ticks of the frame loop let a whole frame pass, in which the script's resize handler runs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        omsa_test::TempDir dir;
        const RunResult r = play(dir, "orientation", c.sim + "eval resolution()\nquit\n");
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(events(dir, {"orientation", "resize"}), c.events) << r.output;
        EXPECT_EQ(platformLinesStarting(r.output, "resize "), c.resizes) << r.output;
        EXPECT_EQ(platformLinesStarting(r.output, "resolution "), std::vector<std::string>{c.resolution}) << r.output;
    }
}

// The orientation bundle's config.ini allowing each mask, played on screens of both
// shapes, some after a request of the script or turns of the device: every game draws a
// visible frame (its canvas filled green, a red square at its top left, black beyond)
// and sees the size its mask allows: the screen's own when the mask allows the screen's
// shape, else the largest of the allowed shape that the screen shows whole, said in a
// line. A mask that allows no orientation is said with its line and plays as all four.
// The screen does not turn: a request gives the canvas of the mask it leaves, as a start
// with that mask, and a turn of the device (from the second one taken) the canvas of the
// shape it turned to. The screen canvas's read-backs give the canvas's own area: its
// pixels from its corner, and its picture the canvas as the screen shows it.
TEST(PlatformBundles, EveryOrientationMaskDrawsAtTheSizeItAllows) {
    const struct Case {
        int mask;
        int width, height;            // the screen
        int innerWidth, innerHeight;  // the canvas
        const char* line;             // a line the run must give, or null
        const char* before = "";      // --sim lines before the picture
    } cases[] = {
        {30, 1024, 768, 1024, 768, nullptr},
        {30, 768, 1024, 768, 1024, nullptr},
        {16, 1024, 768, 1024, 768, nullptr},
        {6, 768, 1024, 768, 1024, nullptr},
        {24, 768, 1024, 768, 576,
         "the game allows only landscape orientations (config.ini orientation=24): it gets 768 x 576"},
        {2, 1024, 768, 576, 768,
         "the game allows only portrait orientations (config.ini orientation=2): it gets 576 x 768"},
        {1, 1024, 768, 1024, 768, "config.ini line 1: orientation=1 allows no orientation"},
        {0, 768, 1024, 768, 1024, "config.ini line 1: orientation=0 allows no orientation"},
        {30, 1024, 768, 576, 768,
         "the game allows only portrait orientations (brennConfig.setScreenOrientation(1), orientation=2): it gets "
         "576 x 768",
         "eval brennConfig.setScreenOrientation(1)\n"},
        {30, 375, 667, 375, 210,
         "the game allows only landscape orientations (brennConfig.setScreenOrientation(0), orientation=8): it gets "
         "375 x 210",
         "eval brennConfig.setScreenOrientation(0)\n"},
        {2, 1024, 768, 1024, 768, "(config.ini orientation=2): it gets 576 x 768",
         "eval brennConfig.setScreenOrientation(10)\n"},
        {30, 1024, 768, 576, 768,
         "the game allows only portrait orientations (the device turned to 1, orientation=6): it gets 576 x 768",
         "rotate 3\nrotate 1\n"},
        {30, 375, 667, 375, 210,
         "the game allows only landscape orientations (the device turned to 4, orientation=24): it gets 375 x 210",
         "rotate 1\nrotate 4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("orientation=" + std::to_string(c.mask) + " on " + std::to_string(c.width) + "x" +
                     std::to_string(c.height) + " after \"" + c.before + "\"");
        omsa_test::TempDir dir;
        std::filesystem::copy(std::string(OMSA_SOURCE_DIR) + "/tests/bundles/orientation", dir / "bundle",
                              std::filesystem::copy_options::recursive);
        omsa_test::writeFile(dir / "bundle/config.ini", "orientation=" + std::to_string(c.mask) + "\n");
        // Three ticks after the read-back's frame let its answers reach the script.
        omsa_test::writeFile(dir / "run.sim", c.before + std::string("ticks 4\nsnapshot ") + (dir / "shot.png") +
                                                  "\neval readBack()\nticks 3\neval size()\nquit\n");
        const RunResult r =
            omsa_test::runToEnd(std::string(TARKOBT_BIN) + " --bundle " + (dir / "bundle") + " --home " +
                                (dir / "home") + " --seconds 120 --size " + std::to_string(c.width) + "x" +
                                std::to_string(c.height) + " --sim " + (dir / "run.sim"));
        ASSERT_EQ(r.status, 0) << r.output;
        const std::string size = std::to_string(c.innerWidth) + "x" + std::to_string(c.innerHeight);
        EXPECT_EQ(platformLinesStarting(r.output, "size "), std::vector<std::string>{"size " + size}) << r.output;
        if (c.line != nullptr) {
            EXPECT_NE(r.output.find(c.line), std::string::npos) << r.output;
        } else {
            EXPECT_EQ(r.output.find("orientation="), std::string::npos) << r.output;
        }
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(omsa_test::readPng(dir / "shot.png", w, h, rgba)) << r.output;
        ASSERT_EQ(w, c.width);
        ASSERT_EQ(h, c.height);
        auto pixel = [&](int x, int y) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            return std::vector<int>{p[0], p[1], p[2]};
        };
        EXPECT_EQ(pixel(c.innerWidth / 2, c.innerHeight / 2), (std::vector<int>{0, 0xC0, 0})) << "the canvas";
        EXPECT_EQ(pixel(c.innerWidth - 1, c.innerHeight - 1), (std::vector<int>{0, 0xC0, 0})) << "its far corner";
        EXPECT_EQ(pixel(8, 8), (std::vector<int>{0xE0, 0, 0})) << "its top left corner";
        if (c.innerWidth < c.width) {
            EXPECT_EQ(pixel(c.innerWidth, c.innerHeight / 2), (std::vector<int>{0, 0, 0})) << "right of it";
        }
        if (c.innerHeight < c.height) {
            EXPECT_EQ(pixel(c.innerWidth / 2, c.innerHeight), (std::vector<int>{0, 0, 0})) << "below it";
        }
        // getPixels from the canvas's bottom left corner, over the whole canvas.
        EXPECT_EQ(platformLinesStarting(r.output, "pixels "),
                  std::vector<std::string>{"pixels " + size + " 224,0,0 0,192,0 0,192,0"})
            << r.output;
        // toBase64: the canvas as the screen shows it at its top left.
        const std::vector<std::string> pictures = platformLinesStarting(r.output, "picture data:image/png;base64,");
        ASSERT_EQ(pictures.size(), 1u) << r.output;
        const std::string b64 = pictures[0].substr(std::string("picture data:image/png;base64,").size());
        std::string png(b64.size() / 4 * 3 + 1, '\0');
        png.resize(
            static_cast<size_t>(omsa::encodeGetChar(png.data(), b64.c_str(), static_cast<unsigned>(b64.size()))));
        omsa_test::writeFile(dir / "picture.png", png);
        int pw = 0, ph = 0;
        std::vector<uint8_t> picture;
        ASSERT_TRUE(omsa_test::readPng(dir / "picture.png", pw, ph, picture));
        ASSERT_EQ(pw, c.innerWidth);
        ASSERT_EQ(ph, c.innerHeight);
        int unlike = 0;
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x) {
                const uint8_t* p = &picture[(static_cast<size_t>(y) * pw + x) * 4];
                const uint8_t* q = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                unlike += p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
            }
        EXPECT_EQ(unlike, 0) << "pixels of the picture unlike the screen's";
    }
}

// Three alerts raised at once show one after another, each once the one before is
// dismissed with "OK"; toasts show near the bottom of the screen and go when tapped, when
// the device turns or when their time is up, once faded out.
TEST(PlatformBundles, AlertsOneAtATimeAndToastsThatGo) {
    omsa_test::TempDir dir;
    const RunResult r = play(dir, "overlays",
                             "alerts manual\n"
                             "eval alert(\"one\"); alert(\"two\"); alert(\"three\")\n"
                             "alert-dismiss\n"
                             "alert-dismiss\n"
                             "alert-dismiss\n"
                             "eval toast(\"Saved\")\n"
                             "toast-tap\n"
                             "advance 0.3\n"  // it fades out, then goes
                             "eval toast(\"Turn me\")\n"
                             "rotate 4\n"
                             "advance 0.3\n"
                             "eval toast(\"Left alone\")\n"
                             "advance 2.3\n"  // two seconds on screen, then the fade
                             "quit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    auto alert = [](const char* message) {
        return json{{"event", "alert"}, {"title", "alert"}, {"message", message}, {"button", "OK"}};
    };
    auto dismissed = [](const char* message) { return json{{"event", "alert-dismiss"}, {"message", message}}; };
    EXPECT_EQ(events(dir, {"alert", "alert-dismiss"}),
              (std::vector<json>{alert("one"), dismissed("one"), alert("two"), dismissed("two"), alert("three"),
                                 dismissed("three")}));
    EXPECT_EQ(platformLinesStarting(r.output, "[ALERT] "),
              (std::vector<std::string>{"[ALERT] one", "[ALERT] two", "[ALERT] three"}));

    const std::vector<json> toasts = events(dir, {"toast", "toast-hide"});
    ASSERT_EQ(toasts.size(), 6u) << r.output;
    EXPECT_EQ(toasts[0]["text"], "Saved");
    // Centred at half the width and 80 points above the bottom of the 1024 x 768 screen.
    EXPECT_EQ(toasts[0]["x"], 512.0);
    EXPECT_EQ(toasts[0]["y"], 688.0);
    EXPECT_GT(toasts[0]["width"].get<double>(), 12.0);
    EXPECT_EQ(toasts[1], (json{{"event", "toast-hide"}, {"text", "Saved"}}));
    EXPECT_EQ(toasts[2]["text"], "Turn me");
    EXPECT_EQ(toasts[3], (json{{"event", "toast-hide"}, {"text", "Turn me"}}));
    // A toast left alone goes by itself once its fade is over.
    EXPECT_EQ(toasts[4]["text"], "Left alone");
    EXPECT_EQ(toasts[5], (json{{"event", "toast-hide"}, {"text", "Left alone"}}));
    EXPECT_EQ(r.output.find("tarkoBT: --sim"), std::string::npos) << "every press and tap found its target\n" << r.output;
}

// The screen kept awake and a web page opened, hidden and closed, as the event log
// shows them; the page's query, which may carry a token, is left out.
TEST(PlatformBundles, TheWakeLockAndTheWebPageInTheEventLog) {
    omsa_test::TempDir dir;
    const RunResult r = play(dir, "overlays",
                             "eval brenn.setScreenWakeLock(true)\n"
                             "eval brenn.setExternalLinkEx(\"http://127.0.0.1:9/page.html?token=secret#part\", "
                             "100, 200, 400, 300, true)\n"
                             "eval brenn.hideWebview()\n"
                             "eval brenn.closeExternalLink()\n"
                             "eval brenn.setScreenWakeLock(false)\n"
                             "quit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    // The first line is the application's own, at its launch.
    EXPECT_EQ(events(dir, {"idle-timer", "webview"}),
              (std::vector<json>{{{"event", "idle-timer"}, {"disabled", true}},
                                 {{"event", "idle-timer"}, {"disabled", true}},
                                 {{"event", "webview"},
                                  {"action", "load"},
                                  {"url", "http://127.0.0.1:9/page.html"},
                                  {"frame", {100.0, 200.0, 400.0, 300.0}}},
                                 {{"event", "webview"}, {"action", "hide"}},
                                 {{"event", "webview"}, {"action", "close"}},
                                 {{"event", "idle-timer"}, {"disabled", false}}}));
    EXPECT_EQ(omsa_test::readFile(dir / "events.jsonl").find("secret"), std::string::npos);
}

// Local notifications: every start clears what an earlier run left (the badge too); a
// schedule shows in the event log as it happens and stays in the home's store after the
// program has ended, until the next start clears it. A second schedule of an id
// replaces the first; a cancel of an id that is not scheduled changes nothing.
TEST(PlatformBundles, NotificationsScheduledThenClearedByTheNextStart) {
    omsa_test::TempDir dir;
    const RunResult first = play(dir, "notify",
                                 "eval brennNotify.setRepeatNotify(7, 90500, 3, \"ticker\", \"title\", \"body\")\n"
                                 "eval brennNotify.setOnceNotify(8, 999, \"t8\", \"h8\", \"once\")\n"
                                 "eval brennNotify.setOnceNotify(7, 5000, \"t7\", \"h7\", \"again\")\n"
                                 "eval brennNotify.deleteOnceNotify(8)\n"
                                 "eval brennNotify.deleteOnceNotify(9)\n"
                                 "eval brennNotify.setRepeatNotify(10, 60000, 9, \"t10\", \"h10\", \"never again\")\n"
                                 "quit\n");
    ASSERT_EQ(first.status, 0) << first.output;
    auto schedule = [](const char* id, int fireAfter, const json& repeat, const char* body, const json& userInfo) {
        return json{{"event", "notification"}, {"action", "schedule"}, {"id", id},   {"fireAfter", fireAfter},
                    {"repeat", repeat},         {"body", body},         {"badge", 1}, {"userInfo", userInfo}};
    };
    const std::vector<json> cleared{{{"event", "notification"}, {"action", "cancel-all"}},
                                    {{"event", "badge"}, {"value", 0}}};
    std::vector<json> expected = cleared;
    expected.push_back(schedule("7", 90, "hour", "body", {{"key", "7"}, {"ticker", "ticker"}, {"title", "title"}}));
    expected.push_back(schedule("8", 0, nullptr, "once", {{"key", "8"}, {"ticker", "t8"}, {"title", "h8"}}));
    expected.push_back(schedule("7", 5, nullptr, "again", {{"key", "7"}, {"ticker", "t7"}, {"title", "h7"}}));
    expected.push_back({{"event", "notification"}, {"action", "cancel"}, {"id", "8"}});
    expected.push_back(schedule("10", 60, nullptr, "never again", {{"key", "10"}, {"ticker", "t10"}, {"title", "h10"}}));
    EXPECT_EQ(events(dir, {"notification", "badge"}), expected);

    // The program has ended; its schedule is in the store.
    const json store = json::parse(omsa_test::readFile(dir / "home/Library/LocalNotifications.json"));
    ASSERT_EQ(store["scheduled"].size(), 2u) << store;
    EXPECT_EQ(store["scheduled"][0]["alertBody"], "again");
    EXPECT_EQ(store["scheduled"][0]["userInfo"], (json{{"key", "7"}, {"ticker", "t7"}, {"title", "h7"}}));
    EXPECT_EQ(store["scheduled"][1]["alertBody"], "never again");
    EXPECT_EQ(store["scheduled"][1]["repeatInterval"], nullptr);

    const RunResult second = play(dir, "notify", "quit\n");
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(events(dir, {"notification", "badge"}), cleared);
    const json after = json::parse(omsa_test::readFile(dir / "home/Library/LocalNotifications.json"));
    EXPECT_TRUE(after["scheduled"].empty()) << after;
    EXPECT_EQ(after["badge"], 0);
}

// Nothing to press: the harness says so, and goes on where the script expects it.
TEST(PlatformBundles, PressingWhatIsNotThereIsReported) {
    omsa_test::TempDir dir;
    const RunResult r =
        play(dir, "overlays", "alerts manual\nexpect-refusal alert-dismiss\nexpect-refusal toast-tap\nquit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("tarkoBT: --sim line 2: no alert on screen to press OK on\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("tarkoBT: --sim line 3: no toast on screen to tap\n"), std::string::npos) << r.output;
}

// In the background the motion sensor stops and the frames go on; back in the
// foreground the sensor runs again. An audio interruption that ends in the background
// waits for the application to become active, where the refused ambient category is
// reported.
TEST(PlatformBundles, TheBackgroundStopsTheSensorAndAnInterruptionWaitsForActive) {
    omsa_test::TempDir dir;
    const RunResult r = play(dir, "lifecycle",
                             "eval brenn.setSensorAble(true)\n"
                             "wait 0.3\n"
                             "audio-session fail-ambient\n"
                             "interrupt begin\n"
                             "app background\n"
                             "interrupt end\n"
                             "eval mark(\"background\")\n"
                             "wait 0.3\n"
                             "eval mark(\"later\")\n"
                             "app foreground\n"
                             "app active\n"
                             "wait 0.3\n"
                             "eval mark(\"foreground\")\n"
                             "quit\n");
    ASSERT_EQ(r.status, 0) << r.output;
    int motions[3] = {-1, -1, -1}, frames[3] = {-1, -1, -1};
    const char* names[3] = {"background", "later", "foreground"};
    for (int i = 0; i < 3; ++i) {
        const std::vector<std::string> line = platformLinesStarting(r.output, std::string(names[i]) + " motions ");
        ASSERT_EQ(line.size(), 1u) << r.output;
        ASSERT_EQ(std::sscanf(line[0].c_str() + std::string(names[i]).size(), " motions %d frames %d", &motions[i],
                              &frames[i]),
                  2)
            << line[0];
    }
    EXPECT_GT(motions[0], 0) << "the sensor ran before";
    EXPECT_EQ(motions[1], motions[0]) << "no motion in the background";
    EXPECT_GT(frames[1], frames[0]) << "the frames go on in the background";
    EXPECT_GT(motions[2], motions[1]) << "the sensor runs again in the foreground";
    // The script hears of each step, in order.
    EXPECT_EQ(platformLinesStarting(r.output, "visible "), (std::vector<std::string>{"visible false", "visible true"}))
        << r.output;
    // The interruption's end waited for "app active"; the category it then asked for
    // was refused.
    const size_t failed = r.output.find("set audio session failed.\n");
    ASSERT_NE(failed, std::string::npos) << r.output;
    EXPECT_GT(failed, r.output.find("later motions ")) << r.output;
}

}  // namespace OMSA_UNITY_ID
