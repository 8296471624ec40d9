// The user centre against the platform mock, opened as a player opens it (a tap on the
// floating helper button) and driven through the screen: its five tabs and their pages,
// the ways out of it, the paged message and reservation lists with their replies, late
// and failed ones included.
#include <gtest/gtest.h>

#include <chrono>
#include <utility>

#include "CentreFixture.h"
#include "oskit/Application.h"
#include "oskit/Device.h"
#include "oskit/EventLog.h"
#include "oskit/NavigationController.h"
#include "oskit/ScreenDriver.h"
#include "oskit/TouchDispatcher.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/TCSu/TCRefreshViewController.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuOrderCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuPageContainerVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuTabBarVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuUserVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCUserMsgCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCUserMsgVC.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLHelperBtn.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCSuWebVC.h"
#include "sdk/ZUGAMESDK/Tool/URLEncode.h"
#include "support/ChildProcess.h"
#include "support/DumpNodes.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/Watched.h"

namespace OMSA_UNITY_ID {

using omsa_test::PlatformMock;
using json = nlohmann::json;
using Refusal = oskit::ScreenDriver::Refusal;
using namespace std::chrono_literals;

// Written into the settings as the page key by the tests' SetUp, and used again by the tests to
// work out the expected sign. Its text has to be one that turns up nowhere else, because the log
// and the event file are searched for it and a match counts as a leak.
const std::string kPageKey = "K3y-of-12chr";

// Points the SDK at the platform mock and collects what the helper button reports as failures.
// Most tests open the centre, act through the screen, let time and replies pass, and then look at
// the views inside m_kMain.run, because the views belong to the main thread.
class UserCentreTest : public omsa_test::CentreFixture {
protected:
    void SetUp() override {
        CentreFixture::SetUp();
        // Comes after the base SetUp and before a test opens the centre: the web tabs' addresses
        // are built together with the tabs, so a server or key written later would not reach them.
        writeSettings({{"platformServer", m_kMock.server()}, {"pageSignKey", kPageKey}});
        // The box address set here is the one that a tapped reservation row is expected to open.
        // The block captures the fixture by this and adds to m_vFailures on the main thread, so
        // tests read that vector there too.
        m_kMain.run([this] {
            ShareVale::sharedInstance().setIosWapBoxUrl(std::string("https://box.test/get?ch=7"));
            QDLHelperBtn::shared()->setFailedBlock(
                [this](const std::string& message, const std::string& code) { m_vFailures.push_back({message, code}); });
        });
        // The web tabs' pages.
        m_kMock.serve("Agreement/rw", PlatformMock::raw(200, "<html><body>tasks</body></html>"));
        m_kMock.serve("sdkservicesdk/sdk_kefu_index", PlatformMock::raw(200, "<html><body>service</body></html>"));
    }

    // The centre opened and held by nothing of the test's: it goes with its window.
    std::weak_ptr<TCSuTabBarVC> openUnheld() {
        // The strong hold ends with this statement and a weak pointer is handed out. A later
        // expired() therefore tells whether the centre itself was destroyed; a shared pointer kept
        // by the test would hold it alive and hide a leak.
        return open().weak();
    }
    // "name show" / "name hide" for the screens that came and went so far.
    std::vector<std::string> screenEvents() {
        // Built from the event log in the order of its entries, so it covers everything since the
        // log was last opened. A test that wants one sequence by itself opens the log again first.
        std::vector<std::string> out;
        for (const json& e : events("screen")) {
            // The helper's window root, under the centre, is not the centre's.
            if (e["name"] != "ViewController") {
                out.push_back(e["name"].get<std::string>() + " " + e["action"].get<std::string>());
            }
        }
        return out;
    }
    // The messages screen, open with the first page answered by reply.
    std::shared_ptr<TCUserMsgVC> openMessages(const json& reply) {
        // The reply has to be queued before the tap, because the screen asks for its first page as
        // it opens. "@11" means the view with tag 11, which depends on the tab shown: on the
        // account tab it leads to the messages, on the welfare tab it is the second page button.
        m_kMock.queue("Mynews/listnews", PlatformMock::plain(reply));
        tap("@11");
        advance(1s);
        // The second that has passed lets the new screen come in, and this lets the list take its
        // reply. After both, the top of the selected tab is the messages screen with its first
        // page already applied.
        handleReplies();
        return topOfSelected<TCUserMsgVC>();
    }

    // Message and code pairs in the order the helper's failed block gave them. A test that runs
    // several cases clears it before each one, so that the count speaks for that case alone.
    std::vector<std::pair<std::string, std::string>> m_vFailures;  // main thread
};

// One entry of a messages reply. The read flag travels as a JSON boolean under "status", and the
// id also ends the address, so message(7, false, "New") has the text "New text" and an address
// ending in 7. The title matters later: the web page opened from the row is expected to carry it
// as its name.
json message(int id, bool read, const std::string& title) {
    return {{"id", id}, {"status", read}, {"title", title}, {"content", title + " text"},
            {"addtime", "2026-12-01"}, {"url", "https://news.test/" + std::to_string(id)}};
}

TEST_F(UserCentreTest, ATapOpensFiveTabsOverTheGame) {
    omsa_test::LogCapture log;
    // The name is set before the centre opens because the page addresses are built with the tabs.
    // It holds the characters that would break a query if left as they are: "&" has to become %26,
    // "#" %23, the space %20 and the last character its three UTF-8 bytes. The log capture starts
    // earlier still, so the opening is covered too.
    m_kMain.run([] { ShareVale::sharedInstance().setUserName(std::string("u&d#1 名")); });
    const omsa_test::Watched<TCSuTabBarVC> tabs = open();
    ASSERT_TRUE(tabs);
    m_kMain.run([&] {
        const std::shared_ptr<QDLHelperBtn> helper = QDLHelperBtn::shared();
        EXPECT_TRUE(helper->isHidden());
        EXPECT_EQ(helper->keyWindow()->windowLevel(), oskit::Window::kLevelStatusBar + 1);
        EXPECT_EQ(helper->keyWindow()->backgroundColor(), (oskit::Color{1, 1, 1, 1}));
        EXPECT_EQ(tabs->selectedIndex(), 0u);
        EXPECT_FALSE(tabs->shouldAutorotate());
        const char* titles[] = {"我的", "福利", "任务", "攻略", "客服"};
        const char* images[] = {"one", "two", "three", "four", "five"};
        const json windows = oskit::ScreenDriver::dump()["windows"];
        for (size_t i = 0; i < 5; ++i) {
            const oskit::TabBarItem& item = tabs->viewControllers()[i]->tabBarItem();
            EXPECT_EQ(item.title, titles[i]);
            // The number before the extension tells the two states apart: the first tab uses
            // tc_tabbar_one0.png while unselected and tc_tabbar_one1.png while selected.
            EXPECT_EQ(item.image->name(), std::string("tc_tabbar_") + images[i] + "0.png");
            EXPECT_EQ(item.selectedImage->name(), std::string("tc_tabbar_") + images[i] + "1.png");
            const oskit::ScreenDriver::Found tab = m_pDriver->find("tab" + std::to_string(i));
            ASSERT_EQ(tab.refusal, Refusal::None);
            const json node = oskit::ScreenDriver::dumpView(*tab.view);
            EXPECT_EQ(node["text"], titles[i]);
            EXPECT_EQ(node["selected"], i == 0);
            if (i == 0) {
                EXPECT_EQ(node["color"], "#4988FD");
            }
        }
    });
    // The task page: values escaped, the sign over the plain name with the page key.
    const auto* task = dynamic_cast<const TCSuWebVC*>(
        dynamic_cast<oskit::NavigationController*>(tabs->viewControllers()[2].get())->viewControllers()[0].get());
    ASSERT_NE(task, nullptr);
    const std::string url = m_kMain.run([&] { return task->url(); });
    // Everything up to the login time is known beforehand and compared as one piece, which also
    // fixes the order of the parameters. The time and the sign that depends on it are dealt with
    // separately below.
    const std::string prefix = SerVerURL() + "Agreement/rw?username=u%26d%231%20%E5%90%8D&device=ios&imel=" +
                               omsa_test::kAdvertisingId + "&gameid=202&logintime=";
    ASSERT_EQ(url.substr(0, prefix.size()), prefix);
    // What is left has the form "<time>&sign=<md5>". The time runs to the first "&" and is taken
    // as found, then put into the expected sign, so the test does not depend on the clock.
    const std::string rest = url.substr(prefix.size());
    const std::string time = rest.substr(0, rest.find('&'));
    // The sign is taken over the name as the player has it, not over its escaped form in the
    // address. Signing the escaped text would give another MD5 and fail here.
    EXPECT_EQ(rest.substr(time.size()),
              "&sign=" + URLEncode::md5String("username=u&d#1 名&appkey=" + kPageKey + "&logintime=" + time));
    // Built once, with the tabs; loaded from the mock when its tab shows.
    advance(5s);
    // Five seconds later the address still has the same login time and sign, which shows that it
    // is kept and not put together again on each reading.
    EXPECT_EQ(m_kMain.run([&] { return task->url(); }), url);
    tap("tab2");
    const PlatformMock::Request load = waitForPath("Agreement/rw");
    EXPECT_EQ(load.method, "GET");
    // The mock received the query byte for byte as built, and the next check shows that its
    // decoded name is the original one again. The two together catch both a missing escape and a
    // double one.
    EXPECT_EQ(load.query, url.substr(url.find('?') + 1));
    EXPECT_EQ(load.fields["username"], "u&d#1 名");
    // The service page.
    const auto* service = dynamic_cast<const TCSuWebVC*>(
        dynamic_cast<oskit::NavigationController*>(tabs->viewControllers()[4].get())->viewControllers()[0].get());
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(m_kMain.run([&] { return service->url(); }),
              SerVerURL() + "sdkservicesdk/sdk_kefu_index?username=u%26d%231%20%E5%90%8D&type=ios&cpsId=agent7&appid=101");
    // The sign, its key and the player's name stay out of the log and the events.
    const std::string sign = url.substr(url.rfind('=') + 1);
    const std::string events = omsa_test::readFile(m_kDir / "events.jsonl");
    // The name is looked for in its plain and its escaped form, since a logged address would
    // contain only the second. The sign can be cut off at the last "=" because it is the last
    // parameter and MD5 in hex has no "=" in it.
    for (const std::string& secret : {sign, kPageKey, std::string("u&d#1"), std::string("u%26d")}) {
        EXPECT_FALSE(log.contains(secret)) << secret;
        EXPECT_EQ(events.find(secret), std::string::npos) << secret;
    }
}

TEST_F(UserCentreTest, WebTabsLoadNothingFromAPlainHttpServerElsewhere) {
    omsa_test::LogCapture log;
    // Replaces the mock's address from SetUp and has to come before open(), which builds the web
    // tabs' addresses. The page key stays set, so the empty addresses below come from the server
    // being refused and not from a missing key.
    writeSettings({{"platformServer", "http://platform.example"}, {"pageSignKey", kPageKey}});
    const omsa_test::Watched<TCSuTabBarVC> tabs = open();
    ASSERT_TRUE(tabs);
    m_kMain.run([&] {
        for (size_t tab : {2u, 4u}) {
            auto* nav = dynamic_cast<oskit::NavigationController*>(tabs->viewControllers()[tab].get());
            EXPECT_EQ(dynamic_cast<TCSuWebVC&>(*nav->viewControllers()[0]).url(), "");
        }
    });
    // The two web tabs, and the account tab's own request.
    EXPECT_EQ(log.count("the platform server platform.example is plain http: only loopback may be, the request is not sent"),
              3u);
    // The key must stay out of the log on the refusing path as well, where a message about the
    // request is written.
    EXPECT_FALSE(log.contains(kPageKey));
}

// Each case opens a fresh centre, leaves it by one button and compares what remains: the window,
// the helper's visibility, its timer and the reported failures. Logout differs from the back
// buttons in three ways: the helper stays hidden, the timer is gone and one failure is reported.
TEST_F(UserCentreTest, EveryWayOutClosesTheCentreAndOnlyLogoutReports) {
    struct Case {
        const char* name;
        const char* tab;     // the tab shown first
        const char* button;  // what the player taps
        bool hideSuspend;
        bool logout;
    };
    const Case cases[] = {
        {"account back", "tab0", "goBack", false, false},
        {"account back, helper off", "tab0", "goBack", true, false},
        {"account logout", "tab0", "doLogout", false, true},
        {"welfare back", "tab1", "backBtn", false, false},
        {"task page back", "tab2", "backBtn", false, false},
        {"strategy back, helper off", "tab3", "backBtn", true, false},
        {"service page back", "tab4", "backBtn", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_vFailures.clear();
        ShareVale::sharedInstance().setIsHideSuspend(c.hideSuspend);
        // The timer check below needs a running timer to start from. Without this, the case after
        // the logout would begin with none, and a back button could not be shown to leave it
        // alone.
        m_kMain.run([] { QDLHelperBtn::shared()->startTimer(); });
        std::weak_ptr<TCSuTabBarVC> tabs = openUnheld();
        ASSERT_FALSE(tabs.expired());
        tap(c.tab);
        tap(c.button);
        advance(1s);
        m_kMain.run([&] {
            const std::shared_ptr<QDLHelperBtn> helper = QDLHelperBtn::shared();
            EXPECT_EQ(helper->keyWindow(), nullptr);
            EXPECT_TRUE(tabs.expired());  // the centre went with its window
            // The helper comes back unless the player logged out or the setting keeps it hidden.
            // So "account back" expects it shown, while "account back, helper off" and "account
            // logout" expect it hidden.
            EXPECT_EQ(helper->isHidden(), c.logout || c.hideSuspend);
            EXPECT_EQ(helper->timer() == nullptr, c.logout);
            EXPECT_EQ(m_vFailures.size(), c.logout ? 1u : 0u);
            if (!m_vFailures.empty()) {
                EXPECT_EQ(m_vFailures[0], std::make_pair(std::string("注销"), std::string("-9")));
            }
            // The next case opens the centre by a tap on the helper, which has to be visible for
            // that. Two of the back cases and the logout leave it hidden.
            helper->setHidden(false);
        });
    }
}

// Pins down when a dismissal takes effect. With nothing presented over it, the tab bar refuses,
// returns false and leaves the completion uncalled; with a screen over it, the same call removes
// that screen and runs the completion.
TEST_F(UserCentreTest, TheTabBarDismissesItselfOnlyOverAPresentedScreenOrInALogout) {
    const omsa_test::Watched<TCSuTabBarVC> tabs = open();
    ASSERT_TRUE(tabs);
    m_kMain.run([&] {
        bool completed = false;
        EXPECT_FALSE(tabs->dismissViewController(false, [&] { completed = true; }));
        EXPECT_FALSE(completed);
        EXPECT_NE(tabs->presentingViewController(), nullptr);
        // A child's request reaches the tab bar and is dropped too.
        EXPECT_FALSE(tabs->viewControllers()[1]->dismissViewController(false));
        // Something presented over it: that goes, the tab bar stays.
        auto over = std::make_shared<oskit::ViewController>();
        ASSERT_TRUE(tabs->presentViewController(over, false));
        EXPECT_TRUE(tabs->dismissViewController(false, [&] { completed = true; }));
        EXPECT_TRUE(completed);
        EXPECT_EQ(tabs->presentedViewController(), nullptr);
        EXPECT_NE(tabs->presentingViewController(), nullptr);
        // Neither the refused calls nor the successful one may leave this flag on, or a later
        // plain dismissal could pass as a logout.
        EXPECT_FALSE(tabs->isShouldDismiss());
    });
}

// Each sequence starts on a freshly opened centre (the account tab shown).
TEST_F(UserCentreTest, TabsAndPagesComeAndGoInOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> taps;
        std::vector<std::string> events;  // after the opening's "TCSuUserVC show"
        int selectedPage;                 // of the welfare tab, -1: not looked at
    };
    // The lists fix three rules. A container is shown before its page. Changing pages hides
    // nothing, so going from page 2 to page 0 and back gives a single "TCGiftVC show". Leaving the
    // tab hides the container first and then its loaded pages, here the fourth page before the
    // first.
    const Case cases[] = {
        {"welfare tab: only its first page",
         {"tab1"},
         {"TCSuUserVC hide", "TCWelfareVC show", "TCSuWelfareVC show"},
         10},
        {"the selected page button does nothing",
         {"tab1", "page0"},
         {"TCSuUserVC hide", "TCWelfareVC show", "TCSuWelfareVC show"},
         10},
        {"a page button loads its page once",
         {"tab1", "page2", "page0", "page2"},
         {"TCSuUserVC hide", "TCWelfareVC show", "TCSuWelfareVC show", "TCGiftVC show"},
         12},
        {"a swipe loads the page and selects its button",
         {"tab1", "swipe"},
         {"TCSuUserVC hide", "TCWelfareVC show", "TCSuWelfareVC show", "TCActivityVC show"},
         11},
        {"leaving the tab hides its loaded pages",
         {"tab1", "page3", "tab0"},
         {"TCSuUserVC hide", "TCWelfareVC show", "TCSuWelfareVC show", "TCServerVC show", "TCWelfareVC hide",
          "TCServerVC hide", "TCSuWelfareVC hide", "TCSuUserVC show"},
         13},
        {"strategy tab",
         {"tab3", "page1"},
         {"TCSuUserVC hide", "TCStrategyVC show", "TCSuStrategyVC show", "TCPingVC show"},
         -1},
        {"a web tab", {"tab4", "tab0"}, {"TCSuUserVC hide", "TCSuWebVC show", "TCSuWebVC hide", "TCSuUserVC show"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // Opening the log again starts it afresh, so each case compares its own events from the
        // first "TCSuUserVC show" on. Without it the events of the cases before would be in the
        // list as well.
        ASSERT_TRUE(oskit::EventLog::shared().open(m_kDir / "events.jsonl", error)) << error;
        const omsa_test::Watched<TCSuTabBarVC> tabs = open();
        ASSERT_TRUE(tabs);
        for (const std::string& t : c.taps) {
            if (t == "swipe") {
                // The drag goes 300 points to the left, less than the page width of 390, and the
                // view still has to settle on the next page: button 11 and an offset of 390.
                m_kMain.run([&] { EXPECT_EQ(m_pDriver->drag("scrollView", -300, 0), Refusal::None); });
            } else {
                tap(t);
            }
        }
        std::vector<std::string> expected = {"TCSuUserVC show"};
        expected.insert(expected.end(), c.events.begin(), c.events.end());
        EXPECT_EQ(screenEvents(), expected);
        if (c.selectedPage >= 0) {
            m_kMain.run([&] {
                auto* nav = dynamic_cast<oskit::NavigationController*>(tabs->viewControllers()[1].get());
                auto* welfare = dynamic_cast<TCSuPageContainerVC*>(nav->viewControllers()[0].get());
                ASSERT_NE(welfare->nowBtn(), nullptr);
                EXPECT_EQ(welfare->nowBtn()->tag(), c.selectedPage);
                for (const auto& b : welfare->topView()->subviews()) {
                    // Compares every button and not just the chosen one, so a button that stays
                    // selected after another was chosen is caught too.
                    EXPECT_EQ(dynamic_cast<oskit::Button&>(*b).isSelected(), b->tag() == c.selectedPage);
                }
                // The page buttons carry the tags 10 to 13 and the screen is 390 wide, so tag 12
                // means (12 - 10) * 390 = 780. Scroll position and selected button have to agree,
                // whether a tap or a swipe led there.
                EXPECT_EQ(welfare->scrollView()->contentOffset().x, 390.0 * (c.selectedPage - 10));
            });
        }
        // Back to the account tab, whose back button ends the centre, from whatever tab the case
        // stopped on. The helper is then shown again so that the next case can tap it.
        tap("tab0");
        tap("goBack");
        advance(1s);
        m_kMain.run([] { QDLHelperBtn::shared()->setHidden(false); });
    }
}

// Each welfare page, made at the screen's size before it has its place, fills its place
// and no more: its scroll view or table ends where the page does, above the tab bar, so
// that the player can scroll its last rows and buttons into sight.
TEST_F(UserCentreTest, EachWelfarePageEndsAboveTheTabBar) {
    const omsa_test::Watched<TCSuTabBarVC> tabs = open();
    ASSERT_TRUE(tabs);
    // A page is made when it is first chosen, so all four are visited before their heights are
    // compared. The first comes with the tab itself.
    for (const char* page : {"tab1", "@11", "@12", "@13"}) tap(page);
    m_kMain.run([&] {
        auto* nav = dynamic_cast<oskit::NavigationController*>(tabs->viewControllers()[1].get());
        auto* welfare = dynamic_cast<TCSuPageContainerVC*>(nav->viewControllers()[0].get());
        const double placeHeight = welfare->scrollView()->frame().height;
        // Guards the comparison below: if the place were about as tall as the screen, a page left
        // at the screen's size would pass unnoticed.
        ASSERT_LT(placeHeight, oskit::Screen::main().height() - 100);
        ASSERT_EQ(welfare->childViewControllers().size(), 4u);
        for (const auto& child : welfare->childViewControllers()) {
            SCOPED_TRACE(child->className());
            ASSERT_TRUE(child->isViewLoaded());
            EXPECT_EQ(child->view()->frame().height, placeHeight);
            ASSERT_FALSE(child->view()->subviews().empty());
            EXPECT_EQ(child->view()->subviews()[0]->frame().height, placeHeight);
        }
    });
}

TEST_F(UserCentreTest, OneMessagePageInAllEndsTheListAtOnce) {
    open();
    // The current page comes as a number and the total as text, and both have to be understood.
    // Page 1 of 1 means that the footer goes straight to its end state without a further request.
    const omsa_test::Watched<TCUserMsgVC> messages =
        openMessages({{"a", 1}, {"c", {message(7, false, "New"), message(8, true, "Old")}}, {"nowpage", 1}, {"allnum", "1"}});
    ASSERT_TRUE(messages);
    const auto requests = sent("Mynews/listnews");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].fields, json({{"username", "u1"}, {"channel", "agent7"}, {"pagecode", "1"}}));
    m_kMain.run([&] {
        EXPECT_EQ(messages->navTitleL()->text(), "消息中心");
        EXPECT_EQ(messages->tableView()->numberOfRows(), 2u);
        EXPECT_EQ(messages->page(), 1);
        EXPECT_EQ(messages->totalPage(), 1);
        const oskit::ScreenDriver::Found footer = m_pDriver->find("refresh_footer");
        ASSERT_NE(footer.view, nullptr);
        const json node = oskit::ScreenDriver::dumpView(*footer.view);
        EXPECT_EQ(node["state"], "noMoreData");
        EXPECT_EQ(node["text"], "已全部加载完毕");
        EXPECT_EQ(m_pDriver->find("refresh_header").refusal, Refusal::Missing);
        // The unread dot only on the unread message.
        for (size_t row = 0; row < 2; ++row) {
            auto cell = std::dynamic_pointer_cast<TCUserMsgCell>(messages->tableView()->cellForRowAtIndexPath({0, row}));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->pointView()->isHidden(), row == 1);
            EXPECT_EQ(cell->nameL()->text(), row == 0 ? "New" : "Old");
        }
    });
}

// The refusal in "a" outweighs the rest of the reply. It carries a message and claims three pages,
// yet no row is added and no footer installed; the player sees just the text from "b".
TEST_F(UserCentreTest, ARefusedFirstPageToastsAndInstallsNoFooter) {
    open();
    const omsa_test::Watched<TCUserMsgVC> messages =
        openMessages({{"a", 0}, {"b", "请先登录"}, {"c", {message(1, false, "x")}}, {"nowpage", 1}, {"allnum", 3}});
    ASSERT_TRUE(messages);
    EXPECT_TRUE(shows("请先登录"));
    m_kMain.run([&] {
        EXPECT_EQ(messages->tableView()->numberOfRows(), 0u);
        EXPECT_EQ(messages->tableView()->refreshFooter(), nullptr);
        EXPECT_FALSE(messages->showRefreshFooter());
    });
}

TEST_F(UserCentreTest, AFailedFooterLoadKeepsTheRowsAndTheNextOneCarriesOn) {
    open();
    const omsa_test::Watched<TCUserMsgVC> messages =
        openMessages({{"a", 1}, {"c", {message(1, true, "a"), message(2, true, "b")}}, {"nowpage", "1"}, {"allnum", 4}});
    ASSERT_TRUE(messages);
    struct Step {
        const char* name;
        PlatformMock::Reply reply;
        const char* pagecode;
        size_t rows;
        const char* footer;
    };
    // Each tap asks for the next page number, whether or not the load before brought anything: 2,
    // then 3, then 4. The two failures leave the two rows and an idle footer that can be tapped
    // again. The last reply adds one row and ends the list, because page 4 equals the total of 4
    // from the first page; the 9 it names itself is ignored.
    const Step steps[] = {
        {"the connection drops", PlatformMock::closed(), "2", 2, "idle"},
        {"no list in the reply", PlatformMock::plain({{"a", 0}, {"c", nullptr}, {"nowpage", "3"}}), "3", 2, "idle"},
        {"the last page", PlatformMock::plain({{"c", {message(3, true, "c")}}, {"nowpage", 4}, {"allnum", 9}}), "4", 3,
         "noMoreData"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        m_kMock.queue("Mynews/listnews", s.reply);
        // Looked at in the tap's own turn: the reply may be on the main loop by the next.
        m_kMain.run([&] {
            EXPECT_EQ(m_pDriver->tap("refresh_footer"), Refusal::None);
            EXPECT_TRUE(messages->isFooterRefreshing());
        });
        handleReplies();
        EXPECT_EQ(sent("Mynews/listnews").back().fields["pagecode"], s.pagecode);
        m_kMain.run([&] {
            EXPECT_EQ(messages->tableView()->numberOfRows(), s.rows);
            EXPECT_EQ(oskit::RefreshControl::stateName(messages->tableView()->refreshFooter()->state()),
                      std::string(s.footer));
            EXPECT_FALSE(messages->isFooterRefreshing());
            EXPECT_EQ(messages->totalPage(), 4);  // read from the first page only
        });
    }
    // No more loads once the end is reached.
    m_kMain.run([&] { m_pDriver->tap("refresh_footer"); });
    handleReplies();
    // One request from opening the screen and three from the steps. The tap on the finished footer
    // adds none.
    EXPECT_EQ(sent("Mynews/listnews").size(), 4u);
}

TEST_F(UserCentreTest, ReadingAMessageMarksItOnceTheServerAgrees) {
    const omsa_test::Watched<TCSuTabBarVC> tabs = open();
    // The badge is set by hand to one unread message, so that a single accepted mark brings it to
    // "0", the value at which it also has to disappear.
    m_kMain.run([&] {
        auto* nav = dynamic_cast<oskit::NavigationController*>(tabs->viewControllers()[0].get());
        auto* account = dynamic_cast<TCSuUserVC*>(nav->viewControllers()[0].get());
        account->msgNumL()->setText("1");
        account->msgNumL()->setHidden(false);
    });
    const omsa_test::Watched<TCUserMsgVC> messages = openMessages(
        {{"a", 1}, {"c", {message(5, false, "Unread"), message(6, true, "Read")}}, {"nowpage", 1}, {"allnum", 1}});
    ASSERT_TRUE(messages);
    auto dotHidden = [&](size_t row) {
        return m_kMain.run([&] {
            auto cell = std::dynamic_pointer_cast<TCUserMsgCell>(messages->tableView()->cellForRowAtIndexPath({0, row}));
            return cell && cell->pointView()->isHidden();
        });
    };
    // Opens a row's web page, checks that it bears the message's title and returns to the list. An
    // ASSERT that fails in here leaves the lambda alone, and the test goes on after the call.
    auto openRowAndComeBack = [&](size_t row, const std::string& title) {
        tapRow(row);
        advance(1s);
        const omsa_test::Watched<TCSuWebVC> page = topOfSelected<TCSuWebVC>();
        ASSERT_TRUE(page);
        m_kMain.run([&] {
            EXPECT_EQ(page->name(), title);
            EXPECT_TRUE(page->isShowSuperVc());
        });
        // The reply to the mark is handled while the web page still covers the list, so the change
        // to the row and the badge has to reach screens that are not on top.
        handleReplies();
        tap("backBtn");
        advance(1s);
    };
    // Refused: still unread. Accepted: the dot goes and the badge counts down.
    m_kMock.queue("Mynews/news", PlatformMock::plain({{"a", 0}}));
    openRowAndComeBack(0, "Unread");
    EXPECT_FALSE(dotHidden(0));
    m_kMock.queue("Mynews/news", PlatformMock::plain({{"a", 1}}));
    openRowAndComeBack(0, "Unread");
    EXPECT_TRUE(dotHidden(0));
    const auto marks = sent("Mynews/news");
    ASSERT_EQ(marks.size(), 2u);
    // The second request is the accepted one. The id was a number in the list and goes out as
    // text.
    EXPECT_EQ(marks[1].fields, json({{"id", "5"}, {"username", "u1"}}));
    m_kMain.run([&] {
        auto* nav = dynamic_cast<oskit::NavigationController*>(tabs->viewControllers()[0].get());
        auto* account = dynamic_cast<TCSuUserVC*>(nav->viewControllers()[0].get());
        EXPECT_EQ(account->msgNumL()->text(), "0");
        EXPECT_TRUE(account->msgNumL()->isHidden());
    });
    // Read rows (the one just read, the one read before) send nothing.
    openRowAndComeBack(0, "Unread");
    openRowAndComeBack(1, "Read");
    EXPECT_EQ(sent("Mynews/news").size(), 2u);
}

TEST_F(UserCentreTest, AReplyToAScreenThatWentChangesNothing) {
    open();
    // The mock keeps this reply back until releaseHeld(). It is a refusal with a text because a
    // living screen would toast that text, which makes a wrongly handled reply visible.
    m_kMock.queue("Mynews/listnews", PlatformMock::held(PlatformMock::plain({{"a", 0}, {"b", "迟到"}})));
    tap("@11");
    advance(1s);
    std::weak_ptr<TCUserMsgVC> messages = topOfSelected<TCUserMsgVC>();
    ASSERT_FALSE(messages.expired());
    // Makes sure the request has reached the mock before the player leaves. Otherwise the screen
    // could go before there is a pending reply, and the test would prove nothing.
    waitForPath("Mynews/listnews");
    tap("backBtnClick");
    advance(1s);
    // Checked while the reply is still held: a request under way must not keep its screen alive.
    EXPECT_TRUE(messages.expired());
    m_kMock.releaseHeld();
    handleReplies();
    m_kMain.run([&] { EXPECT_EQ(m_pDriver->find("迟到").refusal, Refusal::Missing); });
}

// One entry of a reservations reply. The tags are passed as raw JSON so that callers can give a
// list, null or a value of the wrong type. Welfare text, size and download count are fixed, and a
// row joins them to "送VIP 1.2G 35人在玩".
json game(const std::string& name, const json& fuli, const std::string& discount, const std::string& pic = "icon.png") {
    return {{"id", 31}, {"pic1", pic}, {"welfare", "送VIP"}, {"booking", "1"},
            {"box_discount", discount}, {"downloadnum", 35}, {"gamesize", "1.2G"}, {"gamename", name}, {"fuli", fuli}};
}

TEST_F(UserCentreTest, ReservationsListGamesAndAnyRowOpensTheBox) {
    open();
    m_kMock.queue("Sdkhome/bookinglist",
                  PlatformMock::plain({{"lists", {game("Tagged", {"a", "b", "c", "d", "e"}, "0.1折", m_kMock.server() + "/icon.png"),
                                                 game("Bare", nullptr, "")}},
                                       {"now_page", 1},
                                       {"total_page", 2}}));
    tap("@13");
    advance(1s);
    handleReplies();
    EXPECT_EQ(sent("Sdkhome/bookinglist").at(0).fields,
              json({{"username", "u1"}, {"type", "ios"}, {"cpsId", "agent7"}, {"pagecode", "1"}}));
    m_kMain.run([&] {
        EXPECT_EQ(m_pDriver->find("游戏预约").refusal, Refusal::None);
        const json footer = oskit::ScreenDriver::dumpView(*m_pDriver->find("refresh_footer").view);
        // Page 1 of 2, so the footer waits for another load. The player's own reservations further
        // down report page 1 of 1 and end at once, even though that reply has no list at all.
        EXPECT_EQ(footer["state"], "idle");
    });
    // Both rows open the same address, the box address from SetUp: nothing in the game's own entry
    // decides it.
    for (size_t row : {1u, 0u}) {
        tapRow(row);
        EXPECT_EQ(oskit::Application::shared().openedURLs().back(), "https://box.test/get?ch=7");
    }
    // "我的预约": a reply without a list is an empty page.
    m_kMock.queue("Sdkhome/mybookinglist", PlatformMock::plain({{"now_page", 1}, {"total_page", 1}}));
    tap("navBtn");
    advance(1s);
    handleReplies();
    EXPECT_EQ(sent("Sdkhome/mybookinglist").at(0).fields,
              json({{"username", "u1"}, {"type", "ios"}, {"cpsId", "agent7"}, {"pagecode", "1"}}));
    m_kMain.run([&] {
        EXPECT_EQ(m_pDriver->find("我的预约").refusal, Refusal::None);
        const json footer = oskit::ScreenDriver::dumpView(*m_pDriver->find("refresh_footer").view);
        EXPECT_EQ(footer["state"], "noMoreData");
        EXPECT_EQ(m_pDriver->find("Tagged").refusal, Refusal::Missing);
    });
}

// Needs neither the mock nor the centre. It covers the order in which the table is asked for first
// and the view later: the view has to take the existing table, because a second one would leave
// the caller holding a table that is not on the screen.
TEST(ListBase, TheTableAskedForBeforeTheViewIsTheOneOnTheView) {
    auto list = std::make_shared<TCRefreshViewController>();
    const std::shared_ptr<oskit::TableView> table = list->tableView();
    EXPECT_EQ(table->superview(), list->view().get());
    EXPECT_EQ(list->tableView(), table);
    EXPECT_EQ(table->tableFooterView(), list->defaultFooterView());
    // Switching the controls off that were never on installs nothing.
    list->setShowRefreshFooter(false);
    EXPECT_EQ(table->refreshFooter(), nullptr);
    // Turning the header on installs the control but must not start a refresh by itself.
    list->setShowRefreshHeader(true);
    EXPECT_NE(table->refreshHeader(), nullptr);
    EXPECT_FALSE(list->isHeaderRefreshing());
}

TEST(ReservationRows, ARowShowsWhatItsGameHasAndNothingOfTheGameBefore) {
    // The order of the cases matters, since one cell goes through them all. The first fills every
    // label, so the second shows whether they are emptied. Three labels exist, so "d" and "e" of
    // the five tags are dropped. A tag gets one space on each side, the discount two, and a plain
    // string in place of the list counts as no tags.
    const struct {
        const char* name;
        json fuli;
        std::string discount;
        std::vector<std::string> tags;  // shown texts of the labels tagged 10, 11, 12
        std::string tagL;               // empty: hidden
    } cases[] = {
        {"five tags and a discount", {"a", "b", "c", "d", "e"}, "0.1折", {" a ", " b ", " c "}, "  0.1折  "},
        {"no tags, no discount", nullptr, "", {}, ""},
        {"one tag", {"VIP"}, "", {" VIP "}, ""},
        {"tags of another type", "oops", "5折", {}, "  5折  "},
    };
    // One cell, reused for every game, as a table reuses it.
    TCSuOrderCell cell;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cell.setModel(TCSuOrderModel::fromJSON(game("G", c.fuli, c.discount)));
        EXPECT_EQ(cell.nameL()->text(), "G");
        EXPECT_EQ(cell.showL()->text(), "送VIP 1.2G 35人在玩");
        for (int i = 0; i < 3; ++i) {
            auto* tag = dynamic_cast<oskit::Label*>(cell.contentView()->viewWithTag(10 + i));
            ASSERT_NE(tag, nullptr);
            const bool shown = size_t(i) < c.tags.size();
            EXPECT_EQ(tag->isHidden(), !shown);
            // An unused label has to be emptied as well as hidden. With the one tag "VIP", label
            // 10 shows " VIP " while 11 and 12 are hidden and blank, with nothing left from an
            // earlier game.
            EXPECT_EQ(tag->text(), shown ? c.tags[size_t(i)] : "");
        }
        EXPECT_EQ(cell.tagL()->isHidden(), c.tagL.empty());
        EXPECT_EQ(cell.tagL()->text(), c.tagL);
    }
}

// The shown nodes of a dump file named so (by id, else by kind) or with the tag, in order.
std::vector<json> nodes(const std::string& file, const std::string& id, int tag = 0) {
    std::vector<json> out;
    for (const json& n : omsa_test::dumpNodes(file)) {
        // A tag other than 0 decides alone and the id is ignored, which is why callers pass an
        // empty id with it. Fields that a node lacks fall back to defaults: no tag counts as 0, no
        // "hidden" as shown.
        if ((tag != 0 ? n.value("tag", 0) == tag : n.value("id", n.value("kind", "")) == id) && !n.value("hidden", false)) out.push_back(n);
    }
    return out;
}

// Runs the built program as a child process with a script, in place of the fixture's own driver.
// Three dumps record the centre just opened, the welfare tab with a page chosen, and the game
// after the way out; the checks read them once the program has ended.
TEST(UserCentreProgram, OpenedByATapOnTheHelperAndLeftByABackButton) {
    omsa_test::TempDir dir;
    omsa_test::writeFile(dir / "run.sim",
                         "sdk show QDLHelperBtn\n"
                         "tap QDLHelperBtn\n"
                         "dump " + (dir / "open.json") + "\n"
                         "tap tab1\n"
                         "tap @12\n"
                         "dump " + (dir / "welfare.json") + "\n"
                         "tap backBtn\n"
                         "advance 0.5\n"
                         "dump " + (dir / "closed.json") + "\n"
                         "quit\n");
    const omsa_test::RunResult r = omsa_test::runToEnd(
        std::string(TARKOBT_BIN) + " --bundle " + OMSA_SOURCE_DIR + "/examples/hello --home " + (dir / "home") +
        " --size 390x844 --seconds 120 --sim " + (dir / "run.sim") + " --events " + (dir / "events.jsonl"));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("refused"), std::string::npos) << r.output;
    const char* titles[] = {"我的", "福利", "任务", "攻略", "客服"};
    for (int i = 0; i < 5; ++i) {
        const std::vector<json> tab = nodes(dir / "open.json", "tab" + std::to_string(i));
        ASSERT_EQ(tab.size(), 1u) << i;
        EXPECT_EQ(tab[0]["text"], titles[i]);
        EXPECT_EQ(tab[0]["selected"], i == 0);
    }
    EXPECT_EQ(nodes(dir / "open.json", "tab0")[0]["color"], "#4988FD");
    EXPECT_EQ(nodes(dir / "open.json", "QDLHelperBtn").size(), 0u);  // hidden under the centre
    // The welfare tab with its third page chosen: white on purple.
    const std::vector<json> gift = nodes(dir / "welfare.json", "", 12);
    // Exactly one shown node may have the tag, and the check has to stop the test here because
    // gift[0] is read next.
    ASSERT_EQ(gift.size(), 1u);
    EXPECT_EQ(gift[0]["text"], "礼包");
    EXPECT_EQ(gift[0]["selected"], true);
    EXPECT_EQ(gift[0]["color"], "#FFFFFF");
    EXPECT_EQ(nodes(dir / "welfare.json", "tab1")[0]["selected"], true);
    // Its back button took the centre down and brought the helper back.
    EXPECT_EQ(nodes(dir / "closed.json", "tab0").size(), 0u);
    EXPECT_EQ(nodes(dir / "closed.json", "QDLHelperBtn").size(), 1u);
}

// Logging out from a screen pushed onto the account tab must end the same way as from the tab
// itself: the whole centre is destroyed, not just the top screen, and the one failure reported is
// the same pair of text and code "-9".
TEST_F(UserCentreTest, TheSubAccountScreensLogoutIsTheCentresLogout) {
    m_kMock.queue(GetMySubNameListURL, PlatformMock::coded({{"a", 1}, {"c", json::array()}}));
    std::weak_ptr<TCSuTabBarVC> tabs = openUnheld();
    ASSERT_FALSE(tabs.expired());
    tap("goToSubNameVC");
    advance(1s);
    handleReplies();
    ASSERT_EQ(sent(GetMySubNameListURL).size(), 1u);
    tap("doLogout");  // the sub-account screen's, on top
    advance(1s);
    m_kMain.run([&] {
        EXPECT_TRUE(tabs.expired());
        EXPECT_EQ(m_vFailures, (std::vector<std::pair<std::string, std::string>>{{"注销", "-9"}}));
    });
}

}  // namespace OMSA_UNITY_ID
