// The harness's SDK commands: in tarkoBT, an SDK screen's event reaches the program's
// --events file (one event log in the process, shared with the SDK library) and "sdk
// set" reaches the settings store; in process, the screen table and the "sdk" events'
// secrets.
#include <gtest/gtest.h>

#include <filesystem>

#include "SdkFixture.h"
#include "oskit/EventLog.h"
#include "sdk/ZUGAMESDK/API/VURizInitUtil.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCUpdateView.h"
#include "support/ChildProcess.h"
#include "tarkoBT/SdkHarness.h"

namespace OMSA_UNITY_ID {

// Reads the whole log, cuts it at the newlines and keeps the objects whose "event" equals the
// kind, in file order, so the tests can check order by index. The result is empty when nothing
// matches.
std::vector<nlohmann::json> eventsOf(const std::string& path, const std::string& kind) {
    std::vector<nlohmann::json> out;
    const std::string text = omsa_test::readFile(path);
    for (size_t at = 0; at < text.size();) {
        // For a last line without a newline nl is npos; nl - at is then a huge count, which substr
        // clamps to the end of the text, and the next step sets at to the size to end the loop.
        const size_t nl = text.find('\n', at);
        // With exceptions off, a blank or half-written line parses to a discarded value, which
        // is_object() then filters out instead of ending the test.
        nlohmann::json line = nlohmann::json::parse(text.substr(at, nl - at), nullptr, false);
        at = nl == std::string::npos ? text.size() : nl + 1;
        // The line is not const, so looking up a missing "event" inserts a null that equals no
        // kind, and the line is passed over.
        if (line.is_object() && line["event"] == kind) out.push_back(line);
    }
    return out;
}

TEST(SdkHarnessProgram, ScreensAndSettingsOfTheSdkLibraryReachTheProgram) {
    // Both events are written by the SDK library's code into the file the program opened.
    omsa_test::TempDir dir;
    omsa_test::writeFile(dir / "run.sim",
                         "device idfa 6f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9\n"
                         "sdk set userName player-1\n"
                         "sdk set loginStyle 1\n"
                         "expect-refusal sdk set nothingOfThatName 1\n"
                         "sdk show TCUpdateView {\"updateUrl\": \"https://update.test/x?t=1\"}\n"
                         "expect-refusal sdk show NoSuchScreen\n"
                         "tap goToUrl\n"
                         "quit\n");
    const omsa_test::RunResult r = omsa_test::runToEnd(
        std::string(TARKOBT_BIN) + " --bundle " + OMSA_SOURCE_DIR + "/examples/hello --home " + (dir / "home") +
        " --seconds 120 --sim " + (dir / "run.sim") + " --events " + (dir / "events.jsonl"));
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<nlohmann::json> screens = eventsOf(dir / "events.jsonl", "screen");
    ASSERT_EQ(screens.size(), 1u) << omsa_test::readFile(dir / "events.jsonl");
    EXPECT_EQ(screens[0]["name"], "TCUpdateView");
    EXPECT_EQ(screens[0]["action"], "show");
    // The notice's button, tapped on its SDK window, opens the page through the system.
    const std::vector<nlohmann::json> opened = eventsOf(dir / "events.jsonl", "openURL");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["url"], "https://update.test/x");
    EXPECT_EQ(r.count("tarkoBT: --sim line 4: sdk set nothingOfThatName"), 1u) << r.output;
    EXPECT_EQ(r.count("tarkoBT: --sim line 6: sdk show: no SDK screen named NoSuchScreen"), 1u) << r.output;
    const nlohmann::json defaults =
        nlohmann::json::parse(omsa_test::readFile(dir / "home/Library/Preferences/defaults.json"));
    // The settings are stored under other keys than the script's names, and the login style as a
    // number: the text "1" would not compare equal to 1.
    EXPECT_EQ(defaults["TC_username"], "player-1");
    EXPECT_EQ(defaults["TC_LoginStyle"], 1);
}

TEST(SdkHarnessProgram, RoleUrlAndOrientationCommands) {
    omsa_test::TempDir dir;
    const std::string bundle = dir / "bundle";
    // The example is copied because the test adds its own TC.plist and Info.json; the source tree
    // stays as it was.
    std::filesystem::copy(std::string(OMSA_SOURCE_DIR) + "/examples/hello", bundle,
                          std::filesystem::copy_options::recursive);
    omsa_test::writeFile(bundle + "/TC.plist",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                         "\t<key>TEVCMS_GAMEID</key>\n\t<string>77</string>\n</dict>\n</plist>\n");
    omsa_test::writeFile(bundle + "/Info.json", R"({"UISupportedInterfaceOrientations": ["UIInterfaceOrientationPortrait"]})");
    omsa_test::writeFile(dir / "run.sim",
                         "sdk role {\"roleId\": \"1\", \"roleName\": \"n\", \"roleLevel\": \"1\", \"zoneId\": \"1\"}\n"
                         "expect-refusal sdk role {\"roleId\": 5}\n"
                         "sdk url TevCmsAliPayScheme77://TEV_QUICK&player-2&pw-secret\n"
                         "sdk orientation\n"
                         "quit\n");
    const omsa_test::RunResult r = omsa_test::runToEnd(
        std::string(TARKOBT_BIN) + " --bundle " + bundle + " --home " + (dir / "home") + " --seconds 120 --sim " +
        (dir / "run.sim") + " --events " + (dir / "events.jsonl"));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.count("tarkoBT: --sim line 2: sdk role: \"roleId\" is a text"), 1u) << r.output;
    const std::vector<nlohmann::json> answers = eventsOf(dir / "events.jsonl", "sdk");
    // Two answers come from four sdk lines: the accepted role and the orientation. The refused
    // role records none, and the url shows up as a notification instead.
    ASSERT_EQ(answers.size(), 2u) << omsa_test::readFile(dir / "events.jsonl");
    EXPECT_EQ(answers[0]["callback"], "role");
    EXPECT_EQ(answers[0]["args"], nlohmann::json::array({2}));  // no zone name: nothing sent
    EXPECT_EQ(answers[1]["source"], "TCmsSDK");
    EXPECT_EQ(answers[1]["callback"], "orientation");
    // 2 is UIKit's mask for portrait alone, 1 << 1, and portrait is the one orientation Info.json
    // lists.
    EXPECT_EQ(answers[1]["args"], nlohmann::json::array({2}));
    const std::vector<nlohmann::json> posts = eventsOf(dir / "events.jsonl", "notification-post");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]["name"], "SendQuickLogin");
    EXPECT_TRUE(posts[0]["object"].is_null());
    // The quick login's password went to the keychain: not to the defaults, the events or the log.
    const std::string defaults = omsa_test::readFile(dir / "home/Library/Preferences/defaults.json");
    EXPECT_NE(defaults.find("player-2"), std::string::npos);
    EXPECT_EQ(defaults.find("pw-secret"), std::string::npos);
    EXPECT_EQ(omsa_test::readFile(dir / "events.jsonl").find("pw-secret"), std::string::npos);
    EXPECT_EQ(r.output.find("pw-secret"), std::string::npos);
    // Finding the password here shows that the quick login did handle it, so the absences checked
    // above mean something.
    EXPECT_NE(omsa_test::readFile(dir / "home/Keychain/keychain.json").find("pw-secret"), std::string::npos);
}

// The node of the first view of that kind in a dump, depth first; null when none.
nlohmann::json findKind(const nlohmann::json& node, const std::string& kind) {
    // The node itself is tested before anything under it, so an outer match wins over an inner
    // one. value() throws on anything but an object, hence the is_object() test first.
    if (node.is_object() && node.value("kind", "") == kind) return node;
    // One function walks every level of the dump, since a key the node lacks is skipped. The order
    // of the keys, then of the array, decides which of several matches is returned.
    for (const char* key : {"windows", "root", "children"}) {
        if (!node.is_object() || !node.contains(key)) continue;
        const nlohmann::json& sub = node[key];
        if (sub.is_array()) {
            for (const auto& child : sub) {
                nlohmann::json found = findKind(child, kind);
                if (!found.is_null()) return found;
            }
        } else {
            // A key that holds a single node rather than a list is searched directly.
            nlohmann::json found = findKind(sub, kind);
            if (!found.is_null()) return found;
        }
    }
    // Becomes a JSON null, which the recursion above takes as "not here, try the next".
    return nullptr;
}

TEST(SdkHarnessProgram, HelperButtonNoticeAndLogout) {
    omsa_test::TempDir dir;
    // The first dump must come before the notice and the logout, as it records the button where
    // the drag left it; the second shows what the logout did to it.
    omsa_test::writeFile(dir / "run.sim",
                         "sdk show QDLHelperBtn\n"
                         "drag QDLHelperBtn -300,300\n"
                         "dump " + (dir / "dragged.json") + "\n"
                         "sdk show TCGameOverView\n"
                         "expect-refusal tap QDLHelperBtn\n"
                         "sdk logout\n"
                         "dump " + (dir / "out.json") + "\n"
                         "quit\n");
    const omsa_test::RunResult r = omsa_test::runToEnd(
        std::string(TARKOBT_BIN) + " --bundle " + OMSA_SOURCE_DIR + "/examples/hello --home " + (dir / "home") +
        " --seconds 120 --sim " + (dir / "run.sim") + " --events " + (dir / "events.jsonl"));
    ASSERT_EQ(r.status, 0) << r.output;
    // Dropped in the middle of the 1024 x 768 screen, it stays raised where it was let go.
    const nlohmann::json dragged = findKind(nlohmann::json::parse(omsa_test::readFile(dir / "dragged.json")), "QDLHelperBtn");
    ASSERT_TRUE(dragged.is_object());
    // Read as x, y, width and height, the right edge is at 679 + 60 = 739, well short of 1024: the
    // button has not moved to the side of the screen.
    EXPECT_EQ(dragged["frame"], nlohmann::json({679, 330, 60, 90}));
    // An exact comparison: the dump has to write a number that parses back to the same double as
    // 0.51.
    EXPECT_EQ(dragged["alpha"], 0.51);
    EXPECT_EQ(dragged["image"], "tc_suIcon_center.png");
    // The notice covers it; the logout hides it.
    EXPECT_EQ(r.count("--sim line 5: tap QDLHelperBtn refused: covered"), 1u) << r.output;
    // The notice shows; it goes only with the game's window, at the program's end.
    const std::vector<nlohmann::json> screens = eventsOf(dir / "events.jsonl", "screen");
    // Both events belong to the notice, so showing and hiding the helper button adds no screen
    // event.
    ASSERT_EQ(screens.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(screens[i]["name"], "TCGameOverView");
        EXPECT_EQ(screens[i]["action"], i == 0 ? "show" : "hide");
    }
    const nlohmann::json out = findKind(nlohmann::json::parse(omsa_test::readFile(dir / "out.json")), "QDLHelperBtn");
    // The button is still found in the tree after the logout; it is hidden, not removed.
    EXPECT_EQ(out["hidden"], true);
    const nlohmann::json defaults =
        nlohmann::json::parse(omsa_test::readFile(dir / "home/Library/Preferences/defaults.json"));
    // No line of the script sets the login style, so this value is written by the program itself.
    EXPECT_EQ(defaults["TC_LoginStyle"], 2);
}

// The login window's page buttons share the tags 10 and 11 with the agreement links of
// the page under them: a tap by such a tag is refused, naming both, and the run ends
// there; the page button's title names it alone.
TEST(SdkHarnessProgram, ATagTwoViewsOnScreenShareIsRefusedNamingBoth) {
    omsa_test::TempDir dir;
    // The tap has no expect-refusal before it, so its refusal ends the run with status 2 and quit
    // is not reached.
    omsa_test::writeFile(dir / "run.sim",
                         "sdk login\n"
                         "tap 账号登录\n"
                         "tap @11\n"
                         "quit\n");
    const omsa_test::RunResult r =
        omsa_test::runToEnd(std::string(TARKOBT_BIN) + " --bundle " + OMSA_SOURCE_DIR + "/examples/hello --home " +
                            (dir / "home") + " --seconds 120 --sim " + (dir / "run.sim"));
    EXPECT_EQ(r.status, 2) << r.output;
    // The expected text stops at " at " because the position follows, which the test leaves open.
    // The second button is listed after a semicolon and has no name between its kind and its tag.
    EXPECT_EQ(r.count("--sim line 3: tap @11 refused: ambiguous: Button privacyAgreement @11 \"《隐私协议》\" at "), 1u)
        << r.output;
    EXPECT_EQ(r.count("; Button @11 \"账号登录\" at "), 1u) << r.output;
}

// These tests call SdkHarness directly in the test's own process, with the fixture's m_kMain and
// m_kDir, where the ones above start the tarkoBT program and read its files.
class SdkHarnessTest : public omsa_test::SdkFixture {};

TEST_F(SdkHarnessTest, ShowsAScreenAloneOnAWindowOfItsOwn) {
    m_kMain.run([] {
        SdkHarness harness;
        std::string error;
        ASSERT_TRUE(harness.show("TCUpdateView", R"({"updateUrl": "https://update.test/y"})", error)) << error;
        ASSERT_EQ(harness.windows().size(), 1u);
        const oskit::View& window = *harness.windows()[0];
        ASSERT_EQ(window.subviews().size(), 1u);
        EXPECT_NE(dynamic_cast<TCUpdateView*>(window.subviews()[0].get()), nullptr);
        // The screen's parameter ends up in the shared VURizInitUtil, not just in the view.
        EXPECT_EQ(VURizInitUtil::sharedInstance().updateUrl(), "https://update.test/y");
        // A parameter of the wrong type and parameters that are not an object are both refused,
        // and the count below shows that a refused show adds no window.
        EXPECT_FALSE(harness.show("TCUpdateView", R"({"updateUrl": 3})", error));
        EXPECT_FALSE(harness.show("TCUpdateView", "[1]", error));
        EXPECT_EQ(harness.windows().size(), 1u);
        // The shared instance outlives this test, so the address is cleared to keep it from later
        // ones.
        VURizInitUtil::sharedInstance().setUpdateUrl(std::nullopt);
    });
}

TEST_F(SdkHarnessTest, CallbackEventsHideSecrets) {
    const std::string file = m_kDir / "events.jsonl";
    std::string error;
    ASSERT_TRUE(oskit::EventLog::shared().open(file, error)) << error;
    // Secrets are placed at the top level and nested under "order" and "accounts", next to plain
    // values such as "money", to show that the hiding goes down into the structure and leaves the
    // rest alone.
    SdkHarness::recordCallback("login", "success",
                               {{"userName", "p1"}, {"passWord", "pw-123"}, {"sign", "abcdef"}, {"tk", "t0k"},
                                {"order", {{"payload", "xyz"}, {"money", "6"}}},
                                {"accounts", {{{"name", "a"}, {"pwd", "12"}}}}});
    // The log is one for the whole process: closing it finishes the file before it is read and
    // keeps later tests' events out of it.
    oskit::EventLog::shared().close();
    const std::vector<nlohmann::json> events = eventsOf(file, "sdk");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["source"], "login");
    EXPECT_EQ(events[0]["callback"], "success");
    // Each secret is replaced by its length: "pw-123" gives 6, "t0k" gives 3 and the nested "12"
    // gives 2.
    const nlohmann::json expected = {{"userName", "p1"},
                                     {"passWord", {{"length", 6}}},
                                     {"sign", {{"length", 6}}},
                                     {"tk", {{"length", 3}}},
                                     {"order", {{"payload", {{"length", 3}}}, {"money", "6"}}},
                                     {"accounts", {{{"name", "a"}, {"pwd", {{"length", 2}}}}}}};
    EXPECT_EQ(events[0]["args"], expected);
    // Searches the raw text as well, so the password may not appear in any other field or line
    // either.
    EXPECT_EQ(omsa_test::readFile(file).find("pw-123"), std::string::npos);
}

}  // namespace OMSA_UNITY_ID
