// The user centre's sub-account screen against the platform mock, shown as the harness
// shows it and driven as a player would: the list and its fold state, adding and
// renaming through the name alert, and the logout.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "ApiFixture.h"
#include "ProgramOutput.h"
#include "oskit/Device.h"
#include "oskit/EventLog.h"
#include "oskit/Keyboard.h"
#include "oskit/ScreenDriver.h"
#include "oskit/TouchDispatcher.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuSuNameCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuSubNameVC.h"
#include "support/TempDir.h"
#include "support/Watched.h"
#include "tarkoBT/SdkHarness.h"

namespace OMSA_UNITY_ID {

using omsa_test::PlatformMock;
using json = nlohmann::json;
using Refusal = oskit::ScreenDriver::Refusal;
using namespace std::chrono_literals;

// One sub-account as the server lists it. The three arguments are JSON values and not strings, so
// a test can also pass numbers, nulls and booleans. The zone name is null in every account, to
// test an empty label.
json subAccount(const json& nickname, const json& username, const json& last) {
    return {{"nickname", nickname}, {"username", username}, {"lasttime", last},
            {"rolename", "剑客"},   {"rolelevel", 30},       {"zonename", nullptr}};
}

// Three accounts that mix the types a field may come in. The nicknames are a text, a number and a
// null. The last-login marks are "1", 0 and true, of which the first and third count as set.
const json kList = {{"a", 1},
                    {"c", {subAccount("一号", "sub-a", "1"), subAccount(7, "sub-b", 0), subAccount(nullptr, "sub-c", true)}}};

// Shows the screen through the harness, over a window that stands for the game's. Requests are
// read from the mock, while toasts, alerts and callbacks are read back from the event log, so they
// can be counted after they have left the screen.
class SubAccountsTest : public omsa_test::ApiFixture {
protected:
    void SetUp() override {
        ApiFixture::SetUp();
        oskit::Screen::main().setSize(375, 667);
        std::string error;
        // The log is opened before any screen exists, so that no event is missed.
        ASSERT_TRUE(oskit::EventLog::shared().open(m_kDir / "events.jsonl", error)) << error;
        // Window, dispatcher and driver belong to the main thread and are therefore made there.
        m_kMain.run([this] {
            m_pGame = oskit::Window::create({0, 0, 375, 667});
            m_pGame->makeKeyAndVisible();
            // The game's own touch handler does nothing: touches that the SDK's windows let
            // through are dropped.
            m_pDispatcher = std::make_unique<oskit::TouchDispatcher>(
                *m_pGame, [](oskit::TouchPhase, const oskit::TouchSet&, const oskit::TouchEvent&) {});
            m_pDriver = std::make_unique<oskit::ScreenDriver>(*m_pDispatcher);
        });
    }
    // Goes backwards through the set-up: the driver was given a reference to the dispatcher, and
    // the dispatcher one to the game's window, so each goes before what it refers to. Keyboard,
    // event log and screen size are shared by the process and are put back for the next test.
    void TearDown() override {
        m_kMain.run([this] {
            m_pDriver.reset();
            m_pDispatcher.reset();
            m_pHarness.reset();
            m_pGame.reset();
            oskit::Keyboard::shared().reset();
        });
        oskit::EventLog::shared().close();
        oskit::Screen::main().setSize(1024, 768);
        ApiFixture::TearDown();
    }

    // The screen as "sdk show TCSuSubNameVC" puts it on, its first list answered by reply.
    std::shared_ptr<TCSuSubNameVC> open(const json& reply) {
        // Queued first, because the screen asks for its list as soon as it is shown.
        m_kMock.queue(GetMySubNameListURL, PlatformMock::coded(reply));
        auto screen = m_kMain.run([this] {
            m_pHarness = std::make_unique<SdkHarness>();
            std::string error;
            // An EXPECT and not an ASSERT, since this lambda returns a value and an ASSERT needs a
            // void function.
            EXPECT_TRUE(m_pHarness->show("TCSuSubNameVC", R"({"iconUrl": "not a url"})", error)) << error;
            // The harness's newest window presents a navigation controller over its root, and the
            // sub-account screen is that controller's first child.
            auto* nav = m_pHarness->windows().back()->rootViewController()->presentedViewController().get();
            return std::dynamic_pointer_cast<TCSuSubNameVC>(nav->childViewControllers().front());
        });
        settle();
        return screen;
    }
    void tap(const std::string& target) {
        m_kMain.run([&] { EXPECT_EQ(m_pDriver->tap(target), Refusal::None) << target; });
    }
    void advance(std::chrono::milliseconds t) {
        m_kMain.run([this, t] { ASSERT_TRUE(m_kMain.loop().advance(t)); });
    }
    // Lets every reply in flight be handled, and a request a handler sent in turn too.
    void settle() { EXPECT_TRUE(sdkIdle()); }
    // Opens the name alert with opener, types the name and confirms.
    void nameAlert(const std::function<void()>& opener, const std::string& name) {
        // The clock is moved by hand here: 300 ms let the alert come up before its field is
        // tapped, and another 300 ms let it leave after the confirmation. settle() then waits for
        // whatever the name has set off.
        m_kMain.run(opener);
        advance(300ms);
        tap("alertField0");
        // Typing goes to the field that has the focus, which is why the field is tapped first.
        m_kMain.run([&] { oskit::Keyboard::shared().type(0, 0, name); });
        tap("确认");
        advance(300ms);
        settle();
    }
    std::vector<PlatformMock::Request> sent(const std::string& path) {
        std::vector<PlatformMock::Request> out;
        for (const auto& r : m_kMock.requests()) {
            if (r.path == path) out.push_back(r);
        }
        return out;
    }
    // The events of a kind so far.
    std::vector<json> events(const std::string& kind) { return omsa_test::eventsOf(m_kDir / "events.jsonl", kind); }
    std::vector<std::string> toasts() {
        std::vector<std::string> out;
        for (const json& e : events("toast")) out.push_back(e["text"]);
        return out;
    }
    // The row's cell, or null if it is of another type. It reads the table, so it has to be called
    // inside m_kMain.run.
    std::shared_ptr<TCSuSuNameCell> cell(const std::shared_ptr<TCSuSubNameVC>& screen, size_t row) {
        return std::dynamic_pointer_cast<TCSuSuNameCell>(screen->tableView()->cellForRowAtIndexPath({0, row}));
    }

    std::shared_ptr<oskit::Window> m_pGame;                 // main thread
    std::unique_ptr<oskit::TouchDispatcher> m_pDispatcher;  // main thread
    std::unique_ptr<oskit::ScreenDriver> m_pDriver;         // main thread
    std::unique_ptr<SdkHarness> m_pHarness;                 // main thread
};

TEST_F(SubAccountsTest, TheListShowsFoldedRowsThatUnfoldAndAReloadFoldsThemAgain) {
    const omsa_test::Watched<TCSuSubNameVC> screen = open(kList);
    ASSERT_TRUE(screen);
    ASSERT_EQ(sent(GetMySubNameListURL).size(), 1u);
    EXPECT_EQ(sent(GetMySubNameListURL)[0].fields,
              json({{"username", "u1"}, {"gid", "202"}, {"cpsId", "agent7"}, {"appid", "101"}}));
    m_kMain.run([&] {
        // The account's own name stands above its sub-accounts.
        EXPECT_EQ(screen->navigationItem().title, "小号管理");
        EXPECT_EQ(screen->nameL()->text(), "u1");
        ASSERT_TRUE(screen->iconView()->image());
        // The harness was given an icon address that is not a URL, so the placeholder picture
        // stays.
        EXPECT_EQ(screen->iconView()->image()->name(), "tc_noPic.png");
        ASSERT_EQ(screen->tableView()->numberOfRows(), 3u);
        // Texts that come as numbers or nulls show as their text or nothing.
        const char* names[] = {"一号", "7", ""};
        const bool last[] = {true, false, true};
        for (size_t row = 0; row < 3; ++row) {
            SCOPED_TRACE(row);
            const auto c = cell(screen, row);
            ASSERT_TRUE(c);
            EXPECT_EQ(c->nameL()->text(), names[row]);
            EXPECT_EQ(c->lastL()->isHidden(), !last[row]);
            EXPECT_EQ(c->roleL()->text(), "角色名：剑客");
            EXPECT_EQ(c->levelL()->text(), "等级：30");
            EXPECT_EQ(c->serverL()->text(), "区服：");
            EXPECT_TRUE(c->titlesView()->isHidden());
            EXPECT_EQ(screen->tableView()->rectForRowAtIndexPath({0, row}).height, 66);
        }
        // A tap on the first row's fold button.
        m_pDispatcher->tap(oskit::ScreenDriver::visibleFrame(*cell(screen, 0)->btn()).center());
    });
    // Looks again in a later turn of the main loop, after the tap has been handled.
    m_kMain.run([&] {
        const oskit::Rect first = screen->tableView()->rectForRowAtIndexPath({0, 0});
        // Unfolding adds 30 to the row, 66 + 30 = 96, and the second row moves down to begin at
        // 96.
        EXPECT_EQ(first.height, 96);
        EXPECT_EQ(screen->tableView()->rectForRowAtIndexPath({0, 1}).y, 96);
        const auto c = cell(screen, 0);
        ASSERT_TRUE(c);
        EXPECT_TRUE(c->btn()->isSelected());
        EXPECT_FALSE(c->titlesView()->isHidden());
        EXPECT_EQ(c->btnBottom(), 40);
        EXPECT_EQ(c->frame().height, 96);
        // The fold state is kept in the data item, so it belongs to the account and not to the
        // cell that happens to show it.
        EXPECT_TRUE(screen->dataSource()[0]->isShow);
    });
    // A refused reply changes nothing and says nothing; a failed one toasts.
    m_kMock.queue(GetMySubNameListURL, PlatformMock::coded({{"a", 0}, {"c", json::array()}}));
    m_kMock.queue(GetMySubNameListURL, PlatformMock::closed());
    // The two replies are used in the order they were queued, the refused one first. Each load is
    // settled before the next begins, so the requests cannot swap them.
    m_kMain.run([&] { screen->loadData(); });
    settle();
    m_kMain.run([&] { screen->loadData(); });
    settle();
    // Still 96: neither failure has replaced the items, which hold the fold state.
    EXPECT_EQ(m_kMain.run([&] { return screen->tableView()->rectForRowAtIndexPath({0, 0}).height; }), 96);
    EXPECT_EQ(toasts(), std::vector<std::string>{"服务器错误"});
    // An accepted reply folds every row.
    m_kMock.queue(GetMySubNameListURL, PlatformMock::coded(kList));
    m_kMain.run([&] { screen->loadData(); });
    settle();
    m_kMain.run([&] {
        // Back to 66, because an accepted list brings new items and these start out folded.
        EXPECT_EQ(screen->tableView()->rectForRowAtIndexPath({0, 0}).height, 66);
        EXPECT_FALSE(cell(screen, 0)->btn()->isSelected());
        EXPECT_TRUE(cell(screen, 0)->titlesView()->isHidden());
    });
}

TEST_F(SubAccountsTest, AddingSendsOnlyNamesOfOneToEightUnitsAndReloadsOnceWhenAccepted) {
    struct Case {
        const char* name;
        std::string typed;
        // When this is null the name must be turned down on the device, without a request.
        json reply;  // null: nothing may be sent
        std::vector<std::string> toasts;
        size_t listRequests;  // after the first
    };
    // The length is counted in UTF-16 units: four emoji of two units each make 8 and pass, nine
    // characters of one unit each do not. A refusal's toast is "小号" followed by the message, so
    // "已存在" gives "小号已存在" and a null message leaves "小号" alone. The code may come as the text "0"
    // and is a refusal all the same.
    const Case cases[] = {
        {"eight units", "八个字的小号名字", {{"code", 1}}, {}, 1},
        {"a supplementary character is two units", "😀😀😀😀", {{"code", 1}}, {}, 1},
        {"nine units", "九个字的小号名字呀", nullptr, {"请输入有效字符"}, 0},
        {"empty", "", nullptr, {"请输入有效字符"}, 0},
        {"exists", "老号", {{"code", 0}, {"msg", "已存在"}}, {"小号已存在"}, 0},
        {"refused without a message", "老号", {{"code", "0"}, {"msg", nullptr}}, {"小号"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // Opened anew for each case, so that the exact toasts and the single alert counted below
        // are this case's own.
        ASSERT_TRUE(oskit::EventLog::shared().open(m_kDir / "events.jsonl", error)) << error;
        // The mock's record runs on through all the cases, so each one counts from where it
        // started.
        const size_t addsBefore = sent(AddSubNameURL).size();
        const size_t listsBefore = sent(GetMySubNameListURL).size();
        const omsa_test::Watched<TCSuSubNameVC> screen = open(kList);
        ASSERT_TRUE(screen);
        if (!c.reply.is_null()) m_kMock.queue(AddSubNameURL, PlatformMock::coded(c.reply));
        // Queued for the refused cases too, so an unwanted reload would be answered and then show
        // in the count. All list replies are the same here, so one that is left over makes no
        // difference to the next case.
        m_kMock.queue(GetMySubNameListURL, PlatformMock::coded(kList));
        nameAlert([this] { EXPECT_EQ(m_pDriver->tap("addSubName"), Refusal::None); }, c.typed);
        const auto adds = sent(AddSubNameURL);
        ASSERT_EQ(adds.size() - addsBefore, c.reply.is_null() ? 0u : 1u);
        if (!c.reply.is_null()) {
            // This request has its own short field names, but the first four carry the same values
            // as the list request. x is the name as it was typed.
            EXPECT_EQ(adds.back().fields, json({{"z", "u1"}, {"c", "202"}, {"e", "agent7"}, {"f", "101"}, {"x", c.typed}}));
        }
        // One request for opening the screen, and one more if the name was accepted.
        EXPECT_EQ(sent(GetMySubNameListURL).size() - listsBefore, 1 + c.listRequests);
        EXPECT_EQ(toasts(), c.toasts);
        // The progress indicator went with the reply.
        m_kMain.run([&] { EXPECT_EQ(m_pDriver->find("TCLoadingHUD").refusal, Refusal::Missing); });
        const std::vector<json> alerts = events("alert");
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0]["title"], "添加新小号");
        EXPECT_EQ(alerts[0]["message"], "");
        // Takes the harness and its screen down, so the next case starts with a new one.
        m_kMain.run([this] { m_pHarness.reset(); });
    }
}

// Tapping a row opens the same kind of name alert as adding does, but the new name goes to another
// address, and the refusal's message is shown as it comes, with nothing put before it.
TEST_F(SubAccountsTest, RenamingARowSendsItsUserNameAndReloadsOnlyWhenAccepted) {
    struct Case {
        const char* name;
        PlatformMock::Reply reply;
        std::vector<std::string> toasts;
        size_t listRequests;
    };
    const Case cases[] = {
        {"accepted", PlatformMock::coded({{"a", 1}}), {}, 1},
        {"refused", PlatformMock::coded({{"a", 0}, {"b", "昵称重复"}}), {"昵称重复"}, 0},
        {"no server", PlatformMock::closed(), {"服务器错误"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        ASSERT_TRUE(oskit::EventLog::shared().open(m_kDir / "events.jsonl", error)) << error;
        const size_t editsBefore = sent(SuUserEditSubNameURL).size();
        const size_t listsBefore = sent(GetMySubNameListURL).size();
        const omsa_test::Watched<TCSuSubNameVC> screen = open(kList);
        ASSERT_TRUE(screen);
        m_kMock.queue(SuUserEditSubNameURL, c.reply);
        m_kMock.queue(GetMySubNameListURL, PlatformMock::coded(kList));
        // Row 1 is the account "sub-b", whose nickname came as the number 7.
        nameAlert([this] { EXPECT_EQ(m_pDriver->tapRow("tableView", 1), Refusal::None); }, "新名字");
        const auto edits = sent(SuUserEditSubNameURL);
        ASSERT_EQ(edits.size() - editsBefore, 1u);
        // The account is named by its user name in xiaohao and not by its old nickname; the new
        // one goes in nickname.
        EXPECT_EQ(edits.back().fields, json({{"username", "u1"}, {"gid", "202"}, {"appid", "101"},
                                             {"xiaohao", "sub-b"}, {"nickname", "新名字"}}));
        // The opening request, plus a reload when the server has accepted the name.
        EXPECT_EQ(sent(GetMySubNameListURL).size() - listsBefore, 1 + c.listRequests);
        EXPECT_EQ(toasts(), c.toasts);
        const std::vector<json> alerts = events("alert");
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0]["title"], "修改小号昵称");
        m_kMain.run([this] { m_pHarness.reset(); });
    }
}

TEST_F(SubAccountsTest, LogoutRunsTheCallbackOnce) {
    const omsa_test::Watched<TCSuSubNameVC> screen = open(kList);
    ASSERT_TRUE(screen);
    tap("doLogout");
    // The callback is seen through the harness, which logs it as an "sdk" event with the screen
    // and the callback's name. Exactly one may be there after one tap.
    const std::vector<json> logouts = events("sdk");
    ASSERT_EQ(logouts.size(), 1u);
    EXPECT_EQ(logouts[0]["source"], "TCSuSubNameVC");
    EXPECT_EQ(logouts[0]["callback"], "logoutBlock");
}

}  // namespace OMSA_UNITY_ID
