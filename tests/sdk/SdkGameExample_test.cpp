// The SDK example as a game developer runs it: a copy of examples/sdk-game made as the
// guide says (cp -r, into a folder outside the tree) plays its headless tour
// (examples/sdk-game/tour.sim, as make sdk-demo plays it without a display) against the
// development servers (the sdk-servers program with scenarios/verified.json), on free
// ports written into the copy, and shows every screen of the user centre filled in. And
// the development servers' own rules: the scenarios they refuse, the secrets their log
// keeps to lengths, and the bundle make sdk-servers serves.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramOutput.h"
#include "servers/dev/SdkDevServers.h"
#include "support/ChildProcess.h"
#include "support/ReadPng.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using nlohmann::json;

const std::string kExample = std::string(OMSA_SOURCE_DIR) + "/examples/sdk-game";

// Each SDK callback the game heard, in order, from its log lines "sdk-game: heard ...".
std::vector<std::string> heardLines(const std::string& output) {
    std::vector<std::string> out;
    static const std::regex heard("sdk-game: heard ([^\n]*)");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), heard); it != std::sregex_iterator(); ++it) {
        out.push_back((*it)[1]);
    }
    return out;
}

bool holds(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& line : lines) {
        if (line.rfind(start, 0) == 0) return true;
    }
    return false;
}

// The development servers on free ports with a scenario of the example, and a copy of
// the example bundle that names them.
class SdkGameExample : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_kServers.waitFor(", scenario ")) << m_kServers.output();
        std::smatch where;
        const std::string banner = m_kServers.output();
        ASSERT_TRUE(std::regex_search(banner, where, std::regex(R"(platform (\S+):(\d+), publisher (\S+),)")))
            << banner;
        // As the guide says: cp -r examples/sdk-game mygame.
        const omsa_test::RunResult copied = omsa_test::runToEnd("cp -r " + kExample + " " + bundle());
        ASSERT_EQ(copied.status, 0) << copied.output;
        json settings = json::parse(omsa_test::readFile(bundle() + "/ZUGameSDK.json"));
        settings["platformServer"] = where[1].str() + ":" + where[2].str();
        settings["publisherServer"] = where[3].str();
        omsa_test::writeFile(bundle() + "/ZUGameSDK.json", settings.dump());
        json info = json::parse(omsa_test::readFile(bundle() + "/Info.json"));
        info["ZUGameProbePort"] = std::stoi(where[2]);
        omsa_test::writeFile(bundle() + "/Info.json", info.dump());
    }
    std::string bundle() const { return m_kDir / "bundle"; }

    // Plays the script in the test's directory (where its pictures go); the end expected
    // (clean unless told), and every snapshot shows every picture its screens name.
    void play(const std::string& sim, int status = 0) {
        m_kRun = omsa_test::runToEnd("cd " + m_kDir.path() + " && " + TARKOBT_BIN + " --bundle " + bundle() +
                                     " --home " + (m_kDir / "home") + " --seconds 600 --sim " + sim + " --events " +
                                     (m_kDir / "events.jsonl"));
        ASSERT_EQ(m_kRun.status, status) << m_kRun.output;
        EXPECT_EQ(m_kRun.count(": pictures not found"), 0u) << m_kRun.output;
    }
    // The facade's messages to the application, in order.
    json callbacks() const {
        json out = json::array();
        for (const json& e : omsa_test::eventsOf(m_kDir / "events.jsonl", "sdk")) {
            if (e["source"] == "ZUGameSDK") out.push_back(e["callback"]);
        }
        return out;
    }
    // The servers' log, once they have stopped.
    std::string serversLog() {
        EXPECT_EQ(m_kServers.stop(), 0);
        return m_kServers.output();
    }

    omsa_test::TempDir m_kDir;
    omsa_test::ChildProcess m_kServers{SDK_SERVERS_BIN,
                                       {"--bundle", kExample, "--scenario", kExample + "/scenarios/verified.json",
                                        "--any-port"}};
    omsa_test::RunResult m_kRun;
};

// The tour logs in, pays 6 (confirmed), reports the role and logs out; the game hears
// the SDK start, its channel, its visibility and the login; the facade reports each
// step; the servers log every request with the password as its length.
TEST_F(SdkGameExample, TheHeadlessTourPlaysAgainstTheDevelopmentServers) {
    play(kExample + "/tour.sim");
    const std::vector<std::string> heard = heardLines(m_kRun.output);
    for (const std::string& line : {std::string("changePackChannel(\"zugame\", \"dev-game-1\", \"ios\")"),
                                    std::string("onVisChange(true)"), std::string("window.isSDKinit = true"),
                                    std::string("loginSuccessCallBack: code 1, msg success, userId P1001, "
                                                "username dev-sub, channelUserId dev-sub"),
                                    std::string("    age 20, isAuthenticated YES, token of 19 characters")}) {
        EXPECT_TRUE(holds(heard, line)) << line << "\n" << m_kRun.output;
    }
    EXPECT_EQ(callbacks(), json({"onInitSuccess:", "onLoginSuccess:", "onCreatedOrderSuccess:", "onPaySuccessCallback:"}))
        << m_kRun.output;
    // Each start-up warning names something the example lacks: it lacks nothing.
    EXPECT_EQ(m_kRun.count("TC.plist:"), 0u) << m_kRun.output;
    EXPECT_EQ(m_kRun.count("Info.json"), 0u) << m_kRun.output;
    for (const char* picture : {"sdk-demo-1-started.png", "sdk-demo-2-login-window.png", "sdk-demo-3-logged-in.png",
                                "sdk-demo-4-cashier.png", "sdk-demo-5-logged-out.png"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(m_kDir / picture)) << picture;
    }
    // The last picture shows the game logged out, as it started: its buttons and "Not
    // logged in" under them, with no SDK screen over them.
    int w = 0, h = 0;
    std::vector<uint8_t> started, loggedOut;
    ASSERT_TRUE(omsa_test::readPng(m_kDir / "sdk-demo-1-started.png", w, h, started));
    ASSERT_TRUE(omsa_test::readPng(m_kDir / "sdk-demo-5-logged-out.png", w, h, loggedOut));
    const size_t band = size_t(w) * 125 * 4;  // the buttons and the line under them
    ASSERT_GE(started.size(), band);
    ASSERT_EQ(loggedOut.size(), started.size());
    EXPECT_TRUE(std::equal(started.begin(), started.begin() + band, loggedOut.begin()));
    // The third picture shows the game once it has heard the login: its buttons as they
    // were, no SDK screen over them, and "Logged in as dev-sub" in place of "Not logged
    // in" (the helper button, at the right edge, left out).
    std::vector<uint8_t> loggedIn;
    ASSERT_TRUE(omsa_test::readPng(m_kDir / "sdk-demo-3-logged-in.png", w, h, loggedIn));
    ASSERT_EQ(loggedIn.size(), started.size());
    const auto sameRows = [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            const size_t row = size_t(y) * size_t(w) * 4;
            if (!std::equal(started.begin() + row, started.begin() + row + 960 * 4, loggedIn.begin() + row))
                return false;
        }
        return true;
    };
    EXPECT_TRUE(sameRows(0, 85)) << "the buttons";
    EXPECT_FALSE(sameRows(90, 125)) << "the line under the buttons still says \"Not logged in\"\n" << m_kRun.output;

    const std::string log = serversLog();
    for (const char* request :
         {"publisher POST /api/packageConfig/getConfigInfo {\"gameId\":\"dev-game-1\",\"thirdType\":\"dastrel\"}",
          "platform POST login/dologin {", "\"b\":{\"length\":12}", "publisher POST /api/mix/orderInfoV2 {",
          "\"cpOrderNo\":\"sdkgame-1_dev-game-1\"", "platform POST TtbpayBillion/ttbnew {",
          "publisher POST /api/mix/memRoleInfo {", "platform POST login/logout {", "sdk-servers: SIGTERM: stopping"}) {
        EXPECT_NE(log.find(request), std::string::npos) << request << "\n" << log;
    }
    EXPECT_EQ(log.find("dev-password"), std::string::npos) << log;
    EXPECT_EQ(log.find("dev-publisher-token"), std::string::npos) << log;
}

// The guide's examples (docs/sdk.md) as a developer copies them: its harness lines log
// the player in, its bridge function and its payment and role calls reach the servers.
TEST_F(SdkGameExample, TheGuidesExamplesRun) {
    // The indented blocks of the guide, each as its lines.
    std::vector<std::vector<std::string>> blocks;
    std::istringstream guide(omsa_test::readFile(std::string(OMSA_SOURCE_DIR) + "/docs/sdk.md"));
    bool inBlock = false;
    for (std::string line, previous; std::getline(guide, line); previous = line) {
        const bool code = line.rfind("    ", 0) == 0 && (inBlock || previous.empty());
        if (code && !inBlock) blocks.emplace_back();
        if (code) blocks.back().push_back(line.substr(4));
        inBlock = code;
    }
    const auto block = [&](const std::string& first) {
        for (const auto& b : blocks) {
            if (!b.empty() && b[0].rfind(first, 0) == 0) return b;
        }
        ADD_FAILURE() << "docs/sdk.md has no example that begins with " << first;
        return std::vector<std::string>();
    };
    // The example's launch screen goes at its 50th frame.
    std::string sim = "sdk idle\nticks 60\n";
    for (const std::string& line : block("touch down 0:135,50")) sim += line + "\n";
    for (const char* script : {"function bridge(", "var order = {"}) {
        sim += "eval";
        for (const std::string& line : block(script)) sim += " " + line;
        sim += "\n";
    }
    omsa_test::writeFile(m_kDir / "guide.sim", sim + "sdk idle\nquit\n");
    play(m_kDir / "guide.sim");
    EXPECT_EQ(callbacks(), json({"onInitSuccess:", "onLoginSuccess:", "onCreatedOrderSuccess:"})) << m_kRun.output;
    const std::string log = serversLog();
    for (const char* request : {"\"productName\":\"60 gems\"", "\"tradeMoney\":\"6\"",
                                "publisher POST /api/mix/memRoleInfo {", "platform POST User/setRole {"}) {
        EXPECT_NE(log.find(request), std::string::npos) << request << "\n" << log;
    }
}

// Played again in a home whose last run ended logged in, the tour meets a login window
// that logs that player in by itself, and says so: what covers the panel's tab, and that
// it needs a fresh home.
TEST_F(SdkGameExample, InAHomeLeftLoggedInTheTourSaysItNeedsAFreshOne) {
    const std::string tour = omsa_test::readFile(kExample + "/tour.sim");
    omsa_test::writeFile(m_kDir / "login.sim",
                         tour.substr(0, tour.find("snapshot sdk-demo-3-logged-in.png")) + "quit\n");
    play(m_kDir / "login.sim");
    play(kExample + "/tour.sim", 2);
    EXPECT_EQ(m_kRun.count("tap 账号登录 refused: covered by TCLoadingHUD in TCLoginVC at "), 1u) << m_kRun.output;
    EXPECT_EQ(m_kRun.count(": the script says: The login window waits for the player in a fresh home"), 1u)
        << m_kRun.output;
}

// The user centre against the development servers, as a player goes through it: every
// tab, page and screen asks a path the servers answer with the account's data (none is
// answered 404, no screen says "服务器错误"), and each shows that data.
TEST_F(SdkGameExample, EveryScreenOfTheUserCentreIsFilledIn) {
    // The tour's login, up to the game's logged-in frame.
    const std::string tour = omsa_test::readFile(kExample + "/tour.sim");
    std::string sim = tour.substr(0, tour.find("snapshot sdk-demo-3-logged-in.png"));
    const std::vector<std::pair<std::string, std::string>> stops = {
        {"account", "tap QDLHelperBtn\n"},
        {"messages", "drag scrollView 0,-300\nadvance 1\ntap @11\n"},
        {"welfare", "touch down 0:5,300\ntouch move 0:700,300\ntouch up 0:700,300\nadvance 1\ntap tab1\n"},
        {"activities", "tap 活动\n"},
        {"gifts", "tap 礼包\n"},
        {"servers", "tap 开服\n"},
        {"guides", "tap tab3\n"},
        {"comments", "tap 评论\n"},
        {"coins", "sdk show TCSuBillVC {\"isPtb\": true}\n"},
        {"stars", "sdk show TCSuBillVC {\"isStars\": true}\n"},
        {"coupons", "sdk show TCSuBillVC\n"},
        {"vouchers", "sdk show TCSuCouponVC\n"},
        {"held", "sdk show TCSuMyCouponVC\n"},
        {"picker", "sdk show TCSuCouponSubView {\"cid\": \"0\"}\n"},
        {"subaccounts", "sdk show TCSuSubNameVC {\"iconUrl\": \"\"}\n"},
    };
    for (const auto& [name, steps] : stops) {
        sim += steps + "sdk idle\nadvance 1\nsdk idle\ndump " + (m_kDir / (name + ".json")) + "\n";
    }
    omsa_test::writeFile(m_kDir / "centre.sim", sim + "snapshot " + (m_kDir / "centre.png") + "\nquit\n");
    play(m_kDir / "centre.sim");
    EXPECT_EQ(m_kRun.count("服务器错误"), 0u) << m_kRun.output;
    // A text of the servers' data on each screen.
    const std::map<std::string, std::string> shows = {
        {"account", "开发玩家"},
        {"messages", "欢迎来到开发服务器"},
        {"welfare", "VIP2"},
        {"activities", "开服七日狂欢"},
        {"gifts", "新手礼包"},
        {"servers", "Dev server 2"},
        {"guides", "新手攻略"},
        {"comments", "画面很好"},
        {"coins", "活动奖励"},
        {"stars", "活动奖励"},
        {"coupons", "活动奖励"},
        {"vouchers", "满68元可用"},
        {"held", "满198减30"},
        {"picker", "小号一"},
        {"subaccounts", "Dev server 1"},
    };
    for (const auto& [name, text] : shows) {
        EXPECT_NE(omsa_test::readFile(m_kDir / (name + ".json")).find(text), std::string::npos) << name << ": " << text;
    }
    const std::string log = serversLog();
    EXPECT_EQ(log.find("-> 404"), std::string::npos) << log;
}

// make sdk-servers serves the bundle BUNDLE names, examples/sdk-game when none.
TEST(SdkDevServers, MakeServesTheBundleItIsGiven) {
    for (const std::string bundle : {"", "/tmp/mygame"}) {
        const omsa_test::RunResult r =
            omsa_test::runToEnd("make -n -C " + std::string(OMSA_SOURCE_DIR) + " sdk-servers" +
                                (bundle.empty() ? "" : " BUNDLE=" + bundle));
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("sdk-servers --bundle " + (bundle.empty() ? "examples/sdk-game" : bundle) + " "),
                  std::string::npos)
            << r.output;
    }
}

// A scenario the servers cannot use is refused with its reason; a good one is taken.
TEST(SdkDevServers, TheyRefuseAScenarioTheyCannotUse) {
    const struct Case {
        const char* scenario;
        const char* reason;  // empty: taken
    } cases[] = {
        {R"({"login": "real-name", "pay": "refused", "down": ["platform"], "replies": {"publisher": {"/x": {}}}})", ""},
        {R"([])", "a scenario is a JSON object"},
        {R"({"logins": "verified"})", "\"logins\" is no scenario key"},
        {R"({"login": "yes"})", "\"login\" takes \"verified\" or \"real-name\", not \"yes\""},
        {R"({"pay": 1})", "\"pay\" takes \"confirmed\" or \"refused\", not 1"},
        {R"({"down": "platform"})", "\"down\" is a list of \"platform\" and \"publisher\""},
        {R"({"replies": {"platform": []}})", "\"replies\" is {\"platform\": {PATH: REPLY}"},
    };
    for (const Case& c : cases) {
        omsa_test::SdkDevServers servers(std::string(64, 'a'), [](const std::string&) {});
        std::string error;
        EXPECT_EQ(servers.useScenario(json::parse(c.scenario), error), *c.reason == '\0') << c.scenario;
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.scenario << ": " << error;
    }
}

// The log keeps secrets to their lengths, decodes the publisher's base64 values and
// says when a path has no reply.
TEST(SdkDevServers, TheirLogKeepsSecretsToLengths) {
    omsa_test::PlatformMock::Request login;
    login.method = "POST";
    login.path = "login/dologin";
    login.fields = {{"a", "player"}, {"b", "pass-word"}, {"tk", "tok"}};
    EXPECT_EQ(omsa_test::SdkDevServers::describe(login, true),
              R"(platform POST login/dologin {"a":"player","b":{"length":9},"tk":{"length":3}})");
    login.path = "Sdkhome/other";
    login.fields = nullptr;
    login.body = "xyz";
    EXPECT_EQ(omsa_test::SdkDevServers::describe(login, false),
              R"(platform POST Sdkhome/other {"undecodable body":{"length":3}} -> 404: no reply for this path)");

    omsa_test::PublisherMock::Request order;
    order.path = "/api/mix/orderInfoV2";
    order.pairs = {{"tradeMoney", "Ng=="}, {"token", "dG9rZW4="}, {"roleName", "not base64!"}};
    EXPECT_EQ(omsa_test::SdkDevServers::describe(order, true),
              R"(publisher POST /api/mix/orderInfoV2 {"roleName":"not base64!","token":{"length":5},"tradeMoney":"6"})");
}

}  // namespace OMSA_UNITY_ID
