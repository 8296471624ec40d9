// The text entry box as a user meets it: tests/bundles/editbox played by tarkoBT on a
// 375 x 667 screen at scale 2, driven by --sim (the script's settings, the keyboard,
// touches) and observed through --events and the script's own notes.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using nlohmann::json;

using omsa_test::RunResult;

RunResult playEditBox(const omsa_test::TempDir& dir, const std::string& sim) {
    omsa_test::writeFile(dir / "run.sim", sim);
    return omsa_test::runToEnd(std::string(TARKOBT_BIN) + " --bundle " + OMSA_SOURCE_DIR +
                               "/tests/bundles/editbox --home " + (dir / "home") +
                               " --size 375x667@2 --seconds 120 --sim " + (dir / "run.sim") + " --events " +
                               (dir / "events.jsonl"));
}

// The event log's lines without their times.
std::vector<json> events(const omsa_test::TempDir& dir) {
    std::vector<json> out;
    const std::string text = omsa_test::readFile(dir / "events.jsonl");
    size_t at = 0;
    while (at < text.size()) {
        const size_t nl = text.find('\n', at);
        json line = json::parse(text.substr(at, nl - at), nullptr, false);
        line.erase("t");
        out.push_back(line);
        at = nl == std::string::npos ? text.size() : nl + 1;
    }
    return out;
}

json editbox(std::vector<double> frame, bool hidden, const char* text, bool firstResponder) {
    return {{"event", "editbox"}, {"frame", frame},       {"hidden", hidden},
            {"text", text},       {"secure", false},      {"fontSize", 8.0},
            {"firstResponder", firstResponder}};
}

json secureEditbox(std::vector<double> frame, bool hidden, size_t length, bool firstResponder) {
    return {{"event", "editbox"}, {"frame", frame},  {"hidden", hidden},
            {"length", length},   {"secure", true},  {"fontSize", 8.0},
            {"firstResponder", firstResponder}};
}

// The style in pixels puts the box in points; the keyboard moves the game up only when it
// would cover the box, so that the box sits 5 points above it, and the game comes back
// when the editing ends. Touches meanwhile land on the spot of the game under the finger;
// a password is never written out, only its length.
TEST(EditBoxBundle, StyleFocusAndTheKeyboardMovingTheGame) {
    omsa_test::TempDir dir;
    const std::string report = dir / "report.json";
    const RunResult r = playEditBox(dir,
                                    "eval box.setStyle(\"left:10px;top:20px;width:200px;height:40px;font-size:16px;\")\n"
                                    "eval box.focus()\n"
                                    "keyboard show 216\n"
                                    "keyboard hide\n"
                                    "eval box.setPos(0, 1200)\n"
                                    "keyboard show 216\n"
                                    "touch down 1:100,300\n"
                                    "touch up 1:100,300\n"
                                    "keyboard type 0 0 hi\n"
                                    "eval box.setType(\"password\")\n"
                                    "keyboard type 2 0 secret\n"
                                    "eval box.blur()\n"
                                    "keyboard type 0 0 lost\n"
                                    "touch down 2:100,300\n"
                                    "touch up 2:100,300\n"
                                    "eval report(\"" + report + "\")\n"
                                    "quit\n");
    ASSERT_EQ(r.status, 0) << r.output;

    // The box at (0, 600) is 20 high on a screen of 667: L = 667 - 20 - 600 - 216 - 5.
    const std::vector<json> want = {
        {{"event", "idle-timer"}, {"disabled", true}},  // the application's launch
        editbox({5, 10, 100, 20}, true, "", false),
        editbox({5, 10, 100, 20}, false, "", true),
        {{"event", "keyboard"}, {"state", "shown"}, {"height", 216.0}},  // the box at the top stays
        {{"event", "keyboard"}, {"state", "hidden"}, {"height", 0}},
        editbox({0, 600, 100, 20}, false, "", true),
        {{"event", "keyboard"}, {"state", "shown"}, {"height", 216.0}},
        {{"event", "glframe"}, {"frame", {0.0, -174.0, 375.0, 667.0}}},
        secureEditbox({0, 600, 100, 20}, false, 2, true),
        {{"event", "glframe"}, {"frame", {0.0, 0.0, 375.0, 667.0}}},
        secureEditbox({0, 600, 100, 20}, true, 8, false),
    };
    const std::vector<json> got = events(dir);
    ASSERT_EQ(got.size(), want.size()) << omsa_test::readFile(dir / "events.jsonl");
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "event " << i;
    EXPECT_EQ(omsa_test::readFile(dir / "events.jsonl").find("secret"), std::string::npos);

    // A touch at y 300 on the screen meets the game at 300 + 174 points (pixels: x 2).
    EXPECT_EQ(json::parse(omsa_test::readFile(report), nullptr, false),
              json::parse(R"([["touch","touchstart",200,948],["touch","touchend",200,948],)"
                          R"(["input",true,"hi"],["input",true,"hisecret"],)"
                          R"(["touch","touchstart",200,600],["touch","touchend",200,600]])"))
        << r.output;
    EXPECT_NE(r.output.find("keyboard height:216.000000"), std::string::npos) << r.output;
}

// The input filter, case by case: the keyboard's language, the box's maximum length,
// number-only and pattern settings, the text before, and the user's replacement; whether
// the script heard of a change, and the text after.
TEST(EditBoxBundle, TheInputFilterDecidesWhatTheUserTypes) {
    const std::string a1024(1024, 'a');
    const std::string a1025(1025, 'a');
    const struct Case {
        const char* lang;
        int max;
        bool numberOnly;
        const char* pattern;
        const char* flags;  // extra setup fields: "multi" or "forbid"
        const char* text;
        int location;
        int length;
        std::string typed;  // as the --sim line writes it
        int inputs;
        std::string after;
    } cases[] = {
        {"en", 5, false, "", "", "hello", 5, 0, "x", 0, "hello"},
        {"en", 5, false, "", "", "abc", 3, 0, "d", 1, "abcd"},
        {"en", 5, false, "", "", "", 0, 0, "abcdef", 1, "abcdef"},  // a paste is not cut
        {"emoji", 5, false, "", "", "abc", 3, 0, "😀", 0, "abc"},
        {"emoji", -1, false, "", "", "abc", 3, 0, "😀", 1, "abc😀"},
        // The Chinese input method may type past the maximum, and replaces what it
        // composed: the text around the range stays, cut to the maximum.
        {"zh-Hans", 5, false, "", "", "hello", 5, 0, "你", 1, "hello你"},
        {"zh-Hans", 5, false, "", "", "abcde", 1, 2, "XYZ", 1, "aXYZd"},
        {"zh-Hans", 3, false, "", "", "ab😀", 0, 1, "Z", 1, "Zb"},  // no half character
        {"zh-Hans", 5, false, "", "", "abcdef", 5, 1, "x", 0, "abcdef"},
        // Deletions pass, but not where editing is forbidden.
        {"en", 5, true, "", "", "abcdef", 5, 1, "", 1, "abcde"},
        {"en", 5, false, "", "forbid", "hello", 4, 1, "", 0, "hello"},
        {"en", 5, false, "", "forbid", "hello", 0, 0, "x", 0, "hello"},
        {"en", -1, true, "", "", "", 0, 0, "12a", 0, ""},
        {"en", -1, true, "", "", "", 0, 0, "12\\n", 1, "12\n"},
        // A line break ends the editing of a single-line box.
        {"en", 5, false, "", "", "ab", 2, 0, "\\n", 0, "ab"},
        {"en", 5, false, "", "multi", "ab", 2, 0, "\\n", 1, "ab\n"},
        // The pattern is searched for in the replacement, case ignored.
        {"en", -1, false, "^[0-9]+$", "", "", 0, 0, "12", 1, "12"},
        {"en", -1, false, "^[0-9]+$", "", "x", 1, 0, "1a", 0, "x"},
        {"en", -1, false, "[a-z]", "", "", 0, 0, "Q", 1, "Q"},
        {"en", -1, false, "^[一-龥]+$", "", "", 0, 0, "中文", 1, "中文"},
        {"en", -1, false, "(", "", "", 0, 0, "#", 1, "#"},  // no pattern when it does not compile
        {"en", -1, false, "^(a|b)+$", "", "", 0, 0, a1024, 1, a1024},
        {"en", -1, false, "^(a|b)+$", "", "", 0, 0, a1025, 0, ""},  // too long to search
    };

    omsa_test::TempDir dir;
    const std::string report = dir / "report.json";
    std::string sim;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        json setup = {{"max", c.max}, {"numberOnly", c.numberOnly}, {"pattern", c.pattern}, {"text", c.text}};
        if (*c.flags != '\0') setup[c.flags] = true;
        sim += std::string("keyboard lang ") + c.lang + "\n";
        sim += "eval setup(" + setup.dump() + ")\n";
        sim += "keyboard type " + std::to_string(c.location) + " " + std::to_string(c.length) + " " + c.typed + "\n";
        sim += "eval mark(" + std::to_string(i) + ")\n";
    }
    sim += "eval report(\"" + report + "\")\nquit\n";
    const RunResult r = playEditBox(dir, sim);
    ASSERT_EQ(r.status, 0) << r.output;

    const json notes = json::parse(omsa_test::readFile(report), nullptr, false);
    ASSERT_TRUE(notes.is_array()) << r.output;
    std::vector<json> rows;
    for (const json& note : notes) {
        if (note[0] == "row") rows.push_back(note);
    }
    ASSERT_EQ(rows.size(), std::size(cases)) << notes.dump();
    for (size_t i = 0; i < rows.size(); ++i) {
        const Case& c = cases[i];
        const std::string what = std::string(c.lang) + " max " + std::to_string(c.max) + " typing \"" +
                                 c.typed.substr(0, 16) + "\" into \"" + c.text + "\"";
        EXPECT_EQ(rows[i][1], i) << what;
        EXPECT_EQ(rows[i][2], c.inputs) << what;
        EXPECT_EQ(rows[i][3], c.after) << what;
    }
    EXPECT_NE(r.output.find("UIEditBox::setRegular the pattern does not compile"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("UIEditBox::IsInputValid a text of 1025 characters is longer than 1024: refused"),
              std::string::npos)
        << r.output;
}

}  // namespace OMSA_UNITY_ID
