// The strategy tab against the platform mock, opened as a player opens it (the helper
// button, then the tab "攻略"): the guides page with its empty state, the comment list
// with its sorting and likes, a comment's thread, posting, and how the comment rows
// show a comment's reward and badges.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>

#include "CentreFixture.h"
#include "SdkProgram.h"
#include "oskit/Device.h"
#include "oskit/NavigationController.h"
#include "oskit/ScreenDriver.h"
#include "oskit/TouchDispatcher.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/TCSu/TCPingCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCPingTwoCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCPingTwoHead.h"
#include "sdk/ZUGAMESDK/TCSu/TCPingTwoVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCPingVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCStrategyCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCStrategyVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuStrategyVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuTabBarVC.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLHelperBtn.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCSuWebVC.h"
#include "support/Watched.h"

namespace OMSA_UNITY_ID {

using omsa_test::PlatformMock;
using json = nlohmann::json;
using Refusal = oskit::ScreenDriver::Refusal;
using namespace std::chrono_literals;

using omsa_test::kScreenWidth;

// Fixture for the strategy tab tests, built on the user centre's fixture. A test queues each reply
// before the step that sends its request, lets settle() run until the replies are handled, and
// then looks at the screens inside m_kMain.run, which carries the code to the main loop. Requests
// are checked apart from that, through what the mock has recorded.
class StrategyTabTest : public omsa_test::CentreFixture {
protected:
    // Opens the user centre through the helper button and shows the strategy tab, whose
    // guides page asks for its first page with the reply queued here.
    void openStrategyTab(const json& guides) {
        // Queued ahead of the tap, because showing the tab already sends the request. The guides
        // reply has its lists and page numbers at the top level, unlike the comment replies, which
        // wrap them in "c".
        m_kMock.queue("Sdkdetail/gonglue", PlatformMock::plain(guides));
        open();
        tap("tab3");
        settle();
    }
    // The comment page of the open strategy tab, its first page answered by reply.
    std::shared_ptr<TCPingVC> openComments(const json& reply) {
        // Showing the comment page sends its first request, so the reply has to be waiting before
        // the tap. The page returned is the container's child 1, next to the guides page, which is
        // child 0.
        m_kMock.queue("Sdkcomments/get", PlatformMock::plain(reply));
        tap("@11");
        settle();
        return page<TCPingVC>(1);
    }
    // The child page at index in the tab's container, cast to T, and null if that child is of
    // another type. The path goes from the fourth tab (index 3) to its navigation controller and
    // on to that controller's root screen. Nothing on the way is checked, so the centre must be
    // open first.
    template <class T>
    std::shared_ptr<T> page(size_t index) {
        // The controllers are walked on the main loop, and the shared pointer found there is
        // handed back to the test's own thread.
        return m_kMain.run([&] {
            auto* nav = dynamic_cast<oskit::NavigationController*>(m_pTabs->viewControllers()[3].get());
            auto& container = *nav->viewControllers()[0];
            return std::dynamic_pointer_cast<T>(container.childViewControllers()[index]);
        });
    }
    // The screen on top of the strategy tab's navigation.
    template <class T>
    std::shared_ptr<T> top() {
        // Index 3 is the strategy tab, the same one that page() and openStrategyTab() use.
        return topOf<T>(3);
    }
};

// One guide as the server lists it. The day is written as "0" plus n, so n has to stay between 1
// and 9: guide(2) is dated 2026-12-02 and opens an address ending in /2.
json guide(int n) {
    return {{"post_title", "Guide " + std::to_string(n)}, {"post_date", "2026-12-0" + std::to_string(n)},
            {"pic1", "not a url"}, {"openurl", "https://guides.test/" + std::to_string(n)}};
}

// One comment as the server lists it, with four likes, not yet liked by the player, and without
// reward or badges.
json comment(int id, const std::string& text, json extra = json::object()) {
    json c = {{"id", id}, {"full_name", "Player " + std::to_string(id)}, {"content", text},
              {"createtime", "3天前"}, {"avatar", ""}, {"good", 4}, {"isgood", 0}, {"level", 0},
              {"goldcoin", 0}, {"vippic", ""}, {"paypic", json::array()}, {"plpic", ""}, {"number_reply", 2}};
    // Keys in extra replace the defaults above and new ones are added. Replacement is by whole
    // top-level value, so {"paypic", {{"pic", ...}}} puts an object where the empty array was. The
    // argument must be a JSON object; the default empty one changes nothing.
    c.update(extra);
    return c;
}

// The envelope around a page of comments or replies: "a" 1 marks it accepted, and "c" carries the
// rows with the page number and the page count. With now equal to total the list has come to its
// end.
json commentPage(const json& lists, int now, int total) {
    return {{"a", 1}, {"b", "ok"}, {"c", {{"lists", lists}, {"now_page", now}, {"total_page", total}}}};
}

// Follows the tab from its opening through the second page of guides and one opened guide. The
// comment page's request is checked last, since anything that showed that page earlier would have
// sent it too soon.
TEST_F(StrategyTabTest, TheTabAsksForGuidesAloneUntilItsCommentPageShows) {
    // Page 1 of 2 leaves one more page for the footer to ask for further down.
    openStrategyTab({{"lists", json::array({guide(1), guide(2)})}, {"now_page", 1}, {"total_page", 2}});
    // Nothing but the account tab's data and the guides' first page so far, in either order.
    std::multiset<std::string> paths;
    // A multiset ignores the order of the two requests but still counts them, so the guides page
    // asking twice would fail the comparison.
    for (const auto& r : m_kMock.requests()) paths.insert(r.path);
    EXPECT_EQ(paths, (std::multiset<std::string>{"sdkhomexiaov2/index", "Sdkdetail/gonglue"}));
    const auto first = sent("Sdkdetail/gonglue");
    ASSERT_EQ(first.size(), 1u);
    // The whole field object is compared, so a field too many fails as well as one missing. The
    // page number travels as text.
    EXPECT_EQ(first[0].fields, json({{"username", "u1"}, {"gid", "202"}, {"cpsId", "agent7"}, {"type", "ios"},
                                     {"appid", "101"}, {"pagecode", "1"}}));
    const omsa_test::Watched<TCStrategyVC> guides = page<TCStrategyVC>(0);
    ASSERT_TRUE(guides);
    m_kMain.run([&] {
        auto* nav = dynamic_cast<oskit::NavigationController*>(m_pTabs->viewControllers()[3].get());
        auto* container = dynamic_cast<TCSuStrategyVC*>(nav->viewControllers()[0].get());
        EXPECT_EQ(container->navigationItem().title, "攻略");
        EXPECT_EQ(container->topView()->frame().width, 240);
        EXPECT_EQ(guides->tableView()->numberOfRows(), 2u);
        EXPECT_EQ(guides->tableView()->frame(), guides->view()->bounds());
        // The guides have no pull-down header, which is why the empty state test calls the reload
        // handler itself.
        EXPECT_EQ(guides->tableView()->refreshHeader(), nullptr);
        auto cell = std::dynamic_pointer_cast<TCStrategyCell>(guides->tableView()->cellForRowAtIndexPath({0, 1}));
        // An ASSERT inside a lambda leaves the lambda and not the test. Here it keeps the lines
        // below from using a null cell, while the checks after this block still run.
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->nameL()->text(), "Guide 2");
        EXPECT_EQ(cell->timeL()->text(), "发布时间：2026-12-02");
        // With guides on the page the empty state view exists but hangs in no parent view.
        EXPECT_EQ(guides->tempView()->superview(), nullptr);
    });
    // The next page appends.
    m_kMock.queue("Sdkdetail/gonglue", PlatformMock::plain({{"lists", json::array({guide(3)})}, {"now_page", 2}, {"total_page", 2}}));
    // The footer asks for the page after the last one received: 1 + 1 = 2, sent as "2".
    tap("refresh_footer");
    settle();
    EXPECT_EQ(sent("Sdkdetail/gonglue").back().fields["pagecode"], "2");
    m_kMain.run([&] {
        // Two rows from the first page and one from the second. Page 2 of 2 is the last, so the
        // footer goes to noMoreData in the same step.
        EXPECT_EQ(guides->tableView()->numberOfRows(), 3u);
        EXPECT_EQ(oskit::RefreshControl::stateName(guides->tableView()->refreshFooter()->state()),
                  std::string("noMoreData"));
    });
    // A guide opens as a page without a title, and its back button comes back.
    tapRow(2);
    // Row 2 is the guide that came with the second page, so its address also proves that an
    // appended row opens its own guide.
    settle();
    const omsa_test::Watched<TCSuWebVC> web = top<TCSuWebVC>();
    ASSERT_TRUE(web);
    m_kMain.run([&] {
        EXPECT_EQ(web->name(), "");
        EXPECT_EQ(web->url(), "https://guides.test/3");
        EXPECT_TRUE(web->isShowSuperVc());
    });
    tap("backBtn");
    settle();
    // The navigation holds the container and not the guides page itself, so the container is what
    // comes back on top.
    EXPECT_TRUE(top<TCSuStrategyVC>());
    // Only now the comments are asked for.
    EXPECT_TRUE(sent("Sdkcomments/get").empty());
    openComments(commentPage(json::array(), 1, 1));
    // Showing the comment page sends exactly one request.
    EXPECT_EQ(sent("Sdkcomments/get").size(), 1u);
}

// Takes one guides page through a run of first pages, and checks the row count against the empty
// state after each of them.
TEST_F(StrategyTabTest, AnEmptyFirstPageShowsTheEmptyStateUntilAFirstPageBringsGuides) {
    openStrategyTab({{"lists", json::array()}, {"now_page", 1}, {"total_page", 1}});
    const omsa_test::Watched<TCStrategyVC> guides = page<TCStrategyVC>(0);
    ASSERT_TRUE(guides);
    // The text is looked up on the screen as the player sees it; the block below then checks how
    // the view itself is placed.
    EXPECT_TRUE(shows(TCStrategyVC::kEmptyText));
    m_kMain.run([&] {
        const std::shared_ptr<oskit::View>& empty = guides->tempView();
        EXPECT_EQ(empty->superview(), guides->view().get());
        // The empty state is centred on the table, though its parent is the page's own view.
        EXPECT_EQ(empty->center(), guides->tableView()->center());
        EXPECT_EQ(empty->frame().width, 200);
        EXPECT_EQ(empty->frame().height, 120);
        EXPECT_EQ(oskit::RefreshControl::stateName(guides->tableView()->refreshFooter()->state()),
                  std::string("noMoreData"));
    });
    // A failed first page changes nothing; one with guides takes the empty state away.
    struct Step {
        const char* name;
        PlatformMock::Reply reply;
        // Rows and empty state expected once the reply has been handled.
        size_t rows;
        bool empty;
    };
    // The steps run in order on one screen, each starting from what the one before left, so the
    // rows go 0, 0, 1, 0. The last reply has no "lists" key at all and counts as an empty page: it
    // clears the guide and brings the empty state back.
    const Step steps[] = {
        {"the connection drops", PlatformMock::closed(), 0, true},
        {"guides", PlatformMock::plain({{"lists", json::array({guide(1)})}, {"now_page", 1}, {"total_page", 1}}), 1, false},
        {"none again", PlatformMock::plain({{"now_page", 1}, {"total_page", 1}}), 0, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        m_kMock.queue("Sdkdetail/gonglue", s.reply);
        // Called directly, as this table has no refresh header that could be pulled.
        m_kMain.run([&] { guides->tableViewDidTriggerHeaderRefresh(); });
        settle();
        EXPECT_EQ(m_kMain.run([&] { return guides->tableView()->numberOfRows(); }), s.rows);
        EXPECT_EQ(shows(TCStrategyVC::kEmptyText), s.empty);
    }
}

// The field px carries the sort order: "1" by popularity, "0" by time. The list starts with "1",
// and a choice in the menu sends the matching value together with page 1.
TEST_F(StrategyTabTest, CommentsComeByPopularityAndEitherSortChoiceAsksForTheFirstPageAgain) {
    openStrategyTab({{"lists", json::array()}});
    // Page 1 of 3, so a later request for page 1 comes from the sort choice and not from a list
    // that had ended.
    const omsa_test::Watched<TCPingVC> comments =
        openComments(commentPage(json::array({comment(1, "hot one"), comment(2, "hot two")}), 1, 3));
    ASSERT_TRUE(comments);
    const auto first = sent("Sdkcomments/get");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].fields, json({{"appid", "101"}, {"gid", "202"}, {"username", "u1"}, {"cpsId", "agent7"},
                                     {"px", "1"}, {"pagecode", "1"}}));
    m_kMain.run([&] {
        // The menu shows the current order as its title, so the title has to agree with the px of
        // the first request.
        EXPECT_EQ(comments->menu()->title(), "按热度");
        EXPECT_EQ(comments->menuArr(), (std::vector<std::string>{"按时间", "按热度"}));
        EXPECT_EQ(comments->tableView()->numberOfRows(), 2u);
        EXPECT_NE(comments->tableView()->refreshHeader(), nullptr);
        EXPECT_EQ(m_pDriver->find("游戏点评").refusal, Refusal::None);
        // The banner on top, the header row 10 under it, the table from there down.
        EXPECT_EQ(comments->picView()->frame(), (oskit::Rect{0, 0, kScreenWidth, 44}));
        // The banner is 44 high and 10 are left under it, so the header row starts at 54. The
        // table starts at 84, which leaves the row 30.
        EXPECT_EQ(comments->topView()->frame().y, 54);
        // The menu is placed from the right edge, so its left edge moves with the screen's width.
        EXPECT_EQ(comments->menu()->frame().x, kScreenWidth - 96);
        EXPECT_EQ(comments->tableView()->frame().y, 84);
    });
    struct Choice {
        const char* option;
        const char* px;
        const char* firstRow;
    };
    // Picking the same order twice in a row is deliberate: the second pick must send its request
    // too. Every reply carries a different text, so the row check shows that the rows came from
    // this step's reply and not from the one before.
    const Choice choices[] = {{"按时间", "0", "new one"}, {"按时间", "0", "newer one"}, {"按热度", "1", "hot again"}};
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.option);
        m_kMock.queue("Sdkcomments/get", PlatformMock::plain(commentPage(json::array({comment(9, c.firstRow)}), 1, 1)));
        // The first tap opens the menu, the second picks the option from it. The reply is already
        // queued, since the pick sends the request at once.
        tap("menu");
        tap(c.option);
        settle();
        EXPECT_EQ(sent("Sdkcomments/get").back().fields["px"], c.px);
        EXPECT_EQ(sent("Sdkcomments/get").back().fields["pagecode"], "1");
        m_kMain.run([&] {
            EXPECT_FALSE(comments->menu()->isOpen());
            EXPECT_EQ(comments->menu()->title(), c.option);
            // One row after a first page that had two: the rows are replaced and not appended.
            ASSERT_EQ(comments->tableView()->numberOfRows(), 1u);
            auto cell = std::dynamic_pointer_cast<TCPingCell>(comments->tableView()->cellForRowAtIndexPath({0, 0}));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->showL()->text(), c.firstRow);
        });
    }
    // One request for opening the page and one for each of the three choices. Opening the menu
    // sends nothing.
    EXPECT_EQ(sent("Sdkcomments/get").size(), 4u);
    // The banner opens the comment rules.
    tap("picView");
    settle();
    const omsa_test::Watched<TCSuWebVC> rules = top<TCSuWebVC>();
    ASSERT_TRUE(rules);
    m_kMain.run([&] {
        EXPECT_EQ(rules->name(), "评论规则");
        // The address is put together from the SDK's own server URL, so the check follows
        // whichever server the SDK is set to.
        EXPECT_EQ(rules->url(), SerVerURL() + "Agreement/yz");
        EXPECT_TRUE(rules->isShowSuperVc());
    });
}

// The player pulls the comment list down: a short pull springs back; a pull past the
// header starts it, the list rests below it with its spinner turning until the first
// page is in, and then goes back up with the new rows. Neither pull opens a comment.
TEST_F(StrategyTabTest, PullingTheCommentListPastItsHeaderLoadsTheFirstPageAgain) {
    openStrategyTab({{"lists", json::array()}});
    const std::shared_ptr<TCPingVC> comments = openComments(commentPage(json::array({comment(1, "old")}), 1, 1));
    ASSERT_TRUE(comments);
    // Queued before either pull. A request sent by the short pull would take this reply, and the
    // count of requests further down would show it.
    m_kMock.queue("Sdkcomments/get",
                  PlatformMock::plain(commentPage(json::array({comment(2, "fresh"), comment(3, "fresher")}), 1, 2)));
    m_kMain.run([&] {
        const std::shared_ptr<oskit::TableView>& table = comments->tableView();
        const std::shared_ptr<oskit::RefreshControl>& header = table->refreshHeader();
        // A drag of 30 stays short of the header's threshold, so the list is back at offset 0 with
        // no refresh begun.
        ASSERT_EQ(m_pDriver->drag("TableView", 0, 30), Refusal::None);
        EXPECT_FALSE(header->isRefreshing());
        EXPECT_EQ(table->contentOffset().y, 0);
        // In the same turn of the main loop as the check: the reply cannot come between.
        ASSERT_EQ(m_pDriver->drag("TableView", 0, 150), Refusal::None);
        EXPECT_TRUE(header->isRefreshing());
        // A negative offset means that the content rests below the table's top, here by the
        // header's height, which keeps the header in view while it loads.
        EXPECT_EQ(table->contentOffset().y, -oskit::RefreshControl::kHeight);
        EXPECT_TRUE(header->indicator()->isAnimating());
        EXPECT_EQ(m_pDriver->find("refresh_header").refusal, Refusal::None);  // in view
    });
    handleReplies();
    const auto pulls = sent("Sdkcomments/get");
    // One request from opening the page and one from the long pull; the short pull has sent none.
    ASSERT_EQ(pulls.size(), 2u);
    EXPECT_EQ(pulls[1].fields["pagecode"], "1");
    // The reload keeps the sort order the list already had.
    EXPECT_EQ(pulls[1].fields["px"], "1");
    m_kMain.run([&] {
        const std::shared_ptr<oskit::TableView>& table = comments->tableView();
        EXPECT_FALSE(table->refreshHeader()->isRefreshing());
        EXPECT_TRUE(table->refreshHeader()->indicator()->isHidden());
        EXPECT_EQ(table->contentOffset().y, 0);
        // Two new rows in place of the single old one. The reply says page 1 of 2, but a reload
        // still starts the list over.
        ASSERT_EQ(table->numberOfRows(), 2u);
        auto cell = std::dynamic_pointer_cast<TCPingCell>(table->cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->showL()->text(), "fresh");
    });
    // A drag begins with a touch on the list, so this makes sure that it was not also taken for a
    // tap on a row, which would have asked for a thread.
    EXPECT_TRUE(sent("Sdkcomments/listscomments").empty());
}

// Failed pages leave the rows alone but not the page counter, and the next request is worked out
// from that counter. The steps therefore depend on their order.
TEST_F(StrategyTabTest, CommentPagesRefusedFailedOrWithoutDataKeepTheRows) {
    openStrategyTab({{"lists", json::array()}});
    // Page 1 of 4, so the footer has pages left to ask for in every step.
    const omsa_test::Watched<TCPingVC> comments = openComments(commentPage(json::array({comment(1, "a"), comment(2, "b")}), 1, 4));
    ASSERT_TRUE(comments);
    struct Step {
        const char* name;
        bool header;  // a pull-down, else a pull-up
        PlatformMock::Reply reply;
        const char* pagecode;
        size_t rows;
        // The page counter once the reply has been handled; the next pull-up asks for this number
        // plus one.
        int page;
        const char* toast;  // "" for none
    };
    // The counter starts at 1. The refused reload leaves it there. The dropped pull-up has asked
    // for 2 and the counter stays at 2. The next asks for 3, and its reply without data sets the
    // counter to 0. The last one therefore asks for 0 + 1 = 1, and as a pull-up it appends its
    // comment: 2 + 1 = 3 rows.
    const Step steps[] = {
        {"a refused first page", true, PlatformMock::plain({{"a", 0}, {"b", "评论已关闭"}}), "1", 2, 1, "评论已关闭"},
        {"a dropped next page", false, PlatformMock::closed(), "2", 2, 2, ""},
        {"a next page without data", false, PlatformMock::plain({{"a", 0}, {"b", "x"}}), "3", 2, 0, ""},
        {"so the next one asks for page 1", false,
         PlatformMock::plain(commentPage(json::array({comment(3, "c")}), 1, 4)), "1", 3, 1, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        m_kMock.queue("Sdkcomments/get", s.reply);
        m_kMain.run([&] {
            // beginRefreshing runs the same load as a finished pull, so no drag is needed here.
            const auto& table = comments->tableView();
            (s.header ? table->refreshHeader() : table->refreshFooter())->beginRefreshing();
        });
        settle();
        EXPECT_EQ(sent("Sdkcomments/get").back().fields["pagecode"], s.pagecode);
        m_kMain.run([&] {
            EXPECT_EQ(comments->tableView()->numberOfRows(), s.rows);
            EXPECT_EQ(comments->page(), s.page);
            // Neither end of the list may stay in its refreshing state after a failure, just as
            // after a page that arrived.
            EXPECT_FALSE(comments->isHeaderRefreshing());
            EXPECT_FALSE(comments->isFooterRefreshing());
            // The replies that fail carry no page count, so the 4 from the opening page has to
            // outlast them.
            EXPECT_EQ(comments->totalPage(), 4);
        });
        // Steps with an empty text have no toast to look for.
        if (*s.toast != '\0') {
            EXPECT_TRUE(shows(s.toast));
        }
    }
}

// One comment on the list, liked from its row and then from its thread's head.
TEST_F(StrategyTabTest, ALikeCountsOnceTheServerAgreesAndTheThreadSharesTheListsComment) {
    // The guides stay empty here, as this test is about a single comment. It has a paid title so
    // that the thread's head shows the badge tapped at the end.
    openStrategyTab({{"lists", json::array()}});
    const std::string text = "A comment long enough to wrap onto a second line and a third one in the thread's head, "
                             "which is as high as the text needs.";
    const omsa_test::Watched<TCPingVC> comments =
        openComments(commentPage(json::array({comment(77, text, {{"paypic", {{"pic", "https://pic.test/t.png"}}}})}), 1, 1));
    ASSERT_TRUE(comments);
    // Fetches the row's cell anew at each call, so a check sees the cell as it is now and not one
    // held from before the like. It touches the table and has to be called inside m_kMain.run.
    auto row = [&] {
        return std::dynamic_pointer_cast<TCPingCell>(comments->tableView()->cellForRowAtIndexPath({0, 0}));
    };
    // Refused, then agreed.
    m_kMock.queue("Sdkcomments/good", PlatformMock::plain({{"a", 0}, {"b", "已点赞"}}));
    tap("goodBtn");
    settle();
    // A refused like leaves everything as it was: the count, the icon and the enabled button,
    // which the second attempt needs.
    m_kMain.run([&] {
        EXPECT_EQ(row()->numberL()->text(), "4");
        EXPECT_TRUE(row()->goodBtn()->isEnabled());
        EXPECT_EQ(row()->goodIcon()->image()->name(), "tc_tab_ping_good0.png");
    });
    // The server's reason for refusing a like is not shown, unlike its reason for refusing a
    // comment list.
    EXPECT_FALSE(shows("已点赞"));
    m_kMock.queue("Sdkcomments/good", PlatformMock::plain({{"a", 1}}));
    tap("goodBtn");
    settle();
    const auto likes = sent("Sdkcomments/good");
    ASSERT_EQ(likes.size(), 2u);
    // The comment's id came as the number 77 and goes back as text.
    EXPECT_EQ(likes[1].fields, json({{"username", "u1"}, {"appid", "101"}, {"comments_id", "77"}}));
    m_kMain.run([&] {
        // The count goes from 4 to 5 on the screen without the list being loaded again; the like's
        // reply carries no count.
        EXPECT_EQ(row()->numberL()->text(), "5");
        // One like per comment: once it has counted, the button is disabled and the driver refuses
        // it as a player's tap would be.
        EXPECT_FALSE(row()->goodBtn()->isEnabled());
        EXPECT_EQ(row()->goodIcon()->image()->name(), "tc_tab_ping_good1.png");
        EXPECT_EQ(m_pDriver->find("goodBtn").refusal, Refusal::Disabled);
    });

    // The thread: its head is the list's comment, as high as its text needs.
    m_kMock.queue("Sdkcomments/listscomments",
                  PlatformMock::plain(commentPage(json::array({comment(80, "a reply"), comment(81, "another")}), 1, 1)));
    tapRow(0);
    settle();
    const omsa_test::Watched<TCPingTwoVC> thread = top<TCPingTwoVC>();
    ASSERT_TRUE(thread);
    // The thread is asked for by the id of the comment whose row was tapped, and has pages of its
    // own that start at 1.
    EXPECT_EQ(sent("Sdkcomments/listscomments").at(0).fields,
              json({{"appid", "101"}, {"gid", "202"}, {"username", "u1"}, {"cpsId", "agent7"},
                    {"comments_id", "77"}, {"pagecode", "1"}}));
    m_kMain.run([&] {
        EXPECT_EQ(thread->navTitleL()->text(), "评论");
        // Compares the pointers, so head and row must share one model object. A copy with equal
        // contents would fail, and the likes below could not reach the list.
        EXPECT_EQ(thread->headModel(), comments->item<TCPingModel>(0));
        // The head's height is the text's height at the screen's width less 32, rounded up, plus
        // 147.5 for everything else in it. A text 46.2 high would give 47 + 147.5 = 194.5.
        const double lines = oskit::Label::boundingSize(text, {13, false}, kScreenWidth - 32).height;
        // A text on a single line would hardly test the height, so this guards the sample text
        // itself: it must stand higher than two bare lines of size 13.
        EXPECT_GT(lines, 2 * 13.0);  // the fixture's text wraps
        const double headH = std::ceil(lines) + 147.5;
        EXPECT_EQ(thread->headModel()->headH(), headH);
        EXPECT_EQ(thread->tableView()->tableHeaderView(), thread->headView());
        EXPECT_EQ(thread->headView()->frame(), (oskit::Rect{0, 0, kScreenWidth, headH}));
        // The like given on the list is already counted when the head first shows.
        EXPECT_EQ(thread->headView()->goodL()->text(), "5");
        EXPECT_FALSE(thread->headView()->goodBtn()->isEnabled());
        EXPECT_EQ(thread->tableView()->frame().y, 64);
        EXPECT_EQ(thread->tableView()->numberOfRows(), 2u);
        auto reply = std::dynamic_pointer_cast<TCPingTwoCell>(thread->tableView()->cellForRowAtIndexPath({0, 1}));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->showL()->text(), "another");
        // A like in the head is the list's like: the head's model is the row's.
        thread->headModel()->isgood = 0;
        // The comment has been liked, so its button is off. Clearing isgood and setting the model
        // again turns the head back to a comment that can be liked, which gives the next step a
        // like to send.
        thread->headView()->setModel(thread->headModel());
    });
    m_kMock.queue("Sdkcomments/good", PlatformMock::plain({{"a", 1}}));
    // Runs the button's handler directly instead of tapping.
    m_kMain.run([&] { thread->headView()->doGoodBtnClick(); });
    settle();
    m_kMain.run([&] {
        // The count goes from 5 to 6 in the head, and the same number is then read from the list's
        // item, with no list request in between.
        EXPECT_EQ(thread->headView()->goodL()->text(), "6");
        EXPECT_EQ(comments->item<TCPingModel>(0)->good, 6);
    });
    // The head's paid-title badge opens the page on user titles over the thread.
    tap("payPic");
    settle();
    const omsa_test::Watched<TCSuWebVC> titles = top<TCSuWebVC>();
    ASSERT_TRUE(titles);
    m_kMain.run([&] {
        EXPECT_EQ(titles->name(), "用户头衔等级说明");
        EXPECT_EQ(titles->url(), SerVerURL() + "Agreement/tx");
    });
}

// Sends from both input bars, first the comment list's and then a thread's. They use the same
// address; what sets a reply apart is the extra field pid.
TEST_F(StrategyTabTest, TheInputBarPostsItsTextAsItIsAndShowsWhatTheServerSays) {
    openStrategyTab({{"lists", json::array()}});
    const omsa_test::Watched<TCPingVC> comments = openComments(commentPage(json::array({comment(77, "x")}), 1, 1));
    ASSERT_TRUE(comments);
    m_kMain.run([&] {
        // The bar along the bottom, the table down to it.
        const oskit::Rect bar = comments->inputView()->frame();
        // Bottom edge of the bar against bottom edge of the page. The table then has to end
        // exactly where the bar begins, so that neither covers the other.
        EXPECT_EQ(bar.y + bar.height, comments->view()->bounds().height);
        EXPECT_EQ(bar.width, kScreenWidth);
        EXPECT_EQ(comments->tableView()->frame().y + comments->tableView()->frame().height, bar.y);
    });
    m_kMock.queue("Sdkcomments/commit", PlatformMock::plain({{"a", 0}, {"b", "内容不能为空"}}));
    // Nothing has been typed, and the empty text is sent all the same: the SDK leaves it to the
    // server to refuse it.
    tap("sendBtn");
    settle();
    // A comment on the game itself has no pid, and since all the fields are compared, one sent by
    // mistake would fail here.
    EXPECT_EQ(sent("Sdkcomments/commit").at(0).fields,
              json({{"gid", "202"}, {"username", "u1"}, {"appid", "101"}, {"content", ""}, {"cpsId", "agent7"}}));
    EXPECT_TRUE(shows("内容不能为空"));
    // Nothing is reloaded.
    EXPECT_EQ(sent("Sdkcomments/get").size(), 1u);

    m_kMock.queue("Sdkcomments/listscomments", PlatformMock::plain(commentPage(json::array(), 1, 1)));
    tapRow(0);
    settle();
    const omsa_test::Watched<TCPingTwoVC> thread = top<TCPingTwoVC>();
    ASSERT_TRUE(thread);
    m_kMain.run([&] {
        const oskit::Rect bar = thread->inputView()->frame();
        EXPECT_EQ(bar.y + bar.height, thread->view()->bounds().height);
        // The thread lays out its table and bar by the same rule as the comment page.
        EXPECT_EQ(thread->tableView()->frame().y + thread->tableView()->frame().height, bar.y);
    });
    struct Post {
        const char* name;
        PlatformMock::Reply reply;
        const char* toast;
    };
    // An answered post shows the server's own message from "b". Without an answer there is none,
    // so the SDK's fixed text for a server error appears instead.
    const Post posts[] = {
        {"accepted", PlatformMock::plain({{"a", 1}, {"b", "回复成功"}}), "回复成功"},
        {"unreachable", PlatformMock::closed(), "服务器错误"},
    };
    for (const Post& p : posts) {
        SCOPED_TRACE(p.name);
        m_kMock.queue("Sdkcomments/commit", p.reply);
        // The emoji lies outside the basic plane, so it shows whether the text gets through
        // unescaped and uncut.
        m_kMain.run([&] { thread->inputView()->textView()->setText("好游戏 👍"); });
        tap("sendBtn");
        settle();
        // The bar is emptied after both outcomes, also when the post has not reached the server.
        EXPECT_EQ(m_kMain.run([&] { return thread->inputView()->plainText(); }), "");
        // A reply names the comment it belongs to: pid is the id of the thread's head, 77.
        EXPECT_EQ(sent("Sdkcomments/commit").back().fields,
                  json({{"gid", "202"}, {"username", "u1"}, {"appid", "101"}, {"content", "好游戏 👍"},
                        {"cpsId", "agent7"}, {"pid", "77"}}));
        EXPECT_TRUE(shows(p.toast));
    }
}

// The rows and the thread's head show a comment's reward and badges alike; a reused row
// shows nothing of the comment before.
TEST(CommentRows, RewardAndBadgesFollowTheComment) {
    // This test has no fixture, so it sets the screen size itself before any view is laid out, and
    // puts it back at its end.
    oskit::Screen::main().setSize(kScreenWidth, 844);
    // The fields that differ from a plain comment, and what must show for them. The gold texts are
    // left empty where no reward shows, and payPicLeft counts only where the paid badge shows.
    const struct {
        const char* name;
        json extra;
        bool gold;
        std::string goldText;
        std::string goldColor;
        std::string goldPic;
        bool vip;
        bool pay;
        // Distance of the paid badge from the left edge of the VIP badge: 5 when that one is
        // hidden, so that the paid badge takes its place, and 60 when both stand side by side.
        double payPicLeft;
    } cases[] = {
        {"level 1", {{"level", 1}, {"goldcoin", 20}}, true, "奖励20金币", "#6137E7", "tc_tab_ping_gold1.png", false, false, 5},
        {"level 2, coins as text", {{"level", "2"}, {"goldcoin", "8.5"}}, true, "奖励8.5金币", "#E6A04D",
         "tc_tab_ping_gold2.png", false, false, 5},
        {"level 0", {{"level", 0}, {"goldcoin", 99}}, false, "", "", "", false, false, 5},
        {"no coins said", {{"level", 3}, {"goldcoin", nullptr}}, true, "奖励金币", "#E6A04D", "tc_tab_ping_gold3.png",
         false, false, 5},
        {"paid title alone", {{"paypic", {{"pic", "https://pic.test/p.png"}}}}, false, "", "", "", false, true, 5},
        {"both badges", {{"vippic", "https://pic.test/v.png"}, {"paypic", {{"pic", "https://pic.test/p.png"}}}}, false,
         "", "", "", true, true, 60},
        {"badges of other types", {{"vippic", json::object()}, {"paypic", "https://pic.test/p.png"}}, false, "", "", "",
         false, false, 5},
        {"empty badges", {{"vippic", ""}, {"paypic", json::object()}}, false, "", "", "", false, false, 5},
    };
    // The three views are made once and go through all the cases, as reused rows do. The order of
    // the cases matters for that: level 0 follows a level 2 with a reward, and the badges of other
    // types follow a comment with both, so anything left over would show.
    auto cell = std::make_shared<TCPingCell>();
    std::shared_ptr<TCPingTwoHead> head = TCPingTwoHead::ViewFromXib();
    auto reply = std::make_shared<TCPingTwoCell>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Goes through the same parsing as a server reply, so numbers given as text ("2", "8.5"),
        // nulls and values of unexpected types are tested along with the views.
        std::shared_ptr<TCPingModel> model = TCPingModel::fromJSON(comment(5, "text", c.extra));
        cell->setModel(model);
        head->setModel(model);
        reply->setModel(model);
        EXPECT_EQ(cell->goldView()->isHidden(), !c.gold);
        EXPECT_EQ(head->goldView()->isHidden(), !c.gold);
        // A hidden reward may keep old texts, so they are compared only while it shows.
        if (c.gold) {
            // Runs the same three checks on the row and on the thread's head, which must show the
            // reward alike.
            for (const auto& [label, picture] : {std::pair{cell->goldL(), cell->goldPicView()},
                                                 std::pair{head->goldL(), head->goldPic()}}) {
                EXPECT_EQ(label->text(), c.goldText);
                EXPECT_EQ(oskit::hexString(label->textColor()), c.goldColor);
                EXPECT_EQ(picture->image()->name(), c.goldPic);
            }
        }
        EXPECT_EQ(cell->vipPic()->isHidden(), !c.vip);
        EXPECT_EQ(cell->payPic()->isHidden(), !c.pay);
        EXPECT_EQ(head->payPic()->isHidden(), !c.pay);
        // A reply's row has the two badges like a comment's row, but no reward is checked on it.
        EXPECT_EQ(reply->vipPic()->isHidden(), !c.vip);
        EXPECT_EQ(reply->payPic()->isHidden(), !c.pay);
        if (c.pay) {
            EXPECT_EQ(cell->payPicLeft(), c.payPicLeft);
            EXPECT_EQ(head->payPicLeft(), c.payPicLeft);
            EXPECT_EQ(reply->payPicLeft(), c.payPicLeft);
            // Ties the number to the layout: the badge's real left edge is the VIP badge's edge
            // plus payPicLeft, also while the VIP badge is hidden.
            EXPECT_EQ(cell->payPic()->frame().x, cell->vipPic()->frame().x + c.payPicLeft);
        }
        EXPECT_EQ(cell->nameL()->text(), "Player 5");
        EXPECT_EQ(reply->timeL()->text(), "3天前");
    }
    // The screen is shared by the whole process, so a size left behind would carry over into the
    // tests that run after this one.
    oskit::Screen::main().setSize(1024, 768);
}

using StrategyTabPlayer = omsa_test::SdkProgram;

// In tarkoBT the player opens a comment's thread, then swipes from the screen's left
// edge: the thread follows the finger; let go short of half the screen it slides back,
// let go past it the list is back.
TEST_F(StrategyTabPlayer, AnEdgeSwipeTakesThePlayerFromAThreadBackToTheComments) {
    // Both replies are in place before the program starts, since it sends its requests while the
    // script is running.
    m_kMock.serve("Sdkcomments/get", PlatformMock::plain(commentPage(json::array({comment(1, "hot one")}), 1, 1)));
    m_kMock.serve("Sdkcomments/listscomments", PlatformMock::plain(commentPage(json::array({comment(2, "a reply")}), 1, 1)));
    // The dumps catch the thread at rest, under the finger, let go too early, and gone. The first
    // swipe ends 146 from where it began, short of half the screen; the second ends 296 away, past
    // it. The clock is moved on before the last dump, so the slide out has time to finish.
    const omsa_test::RunResult r = run("sdk show TCPingVC\n"
                                       "sdk idle\n"
                                       "row TableView 0\n"
                                       "sdk idle\n"
                                       "advance 1\n" +
                                       dumpTo("thread.json") +
                                       "touch down 0:4,500\n"
                                       "touch move 0:60,500\n"
                                       "touch move 0:150,500\n" +
                                       dumpTo("swiping.json") +
                                       "touch up 0:150,500\n" +
                                       dumpTo("back.json") +
                                       "touch down 0:4,500\n"
                                       "touch move 0:100,500\n"
                                       "touch move 0:300,500\n"
                                       "touch up 0:300,500\n"
                                       "advance 1\n" +
                                       dumpTo("popped.json"));
    ASSERT_EQ(r.status, 0) << r.output;
    // A refused step is reported in the output, so the exit status alone would not tell of a tap
    // or touch that went nowhere.
    EXPECT_EQ(r.output.find("refused"), std::string::npos) << r.output;
    // Where the thread's page is on the screen; null once it is gone.
    const auto threadAt = [this](const std::string& dump) -> json {
        // value() with a default passes over nodes that belong to no screen, and the first node of
        // the thread's screen gives the frame.
        for (const json& n : omsa_test::nodesOf(m_kDir / dump)) {
            if (n.value("screen", "") == "TCPingTwoVC") return n["frame"];
        }
        return nullptr;
    };
    EXPECT_EQ(threadAt("thread.json"), json::array({0, 0, kScreenWidth, 844}));
    // The page moves as far as the finger has from where it went down: 150 - 4 = 146.
    EXPECT_EQ(threadAt("swiping.json"), json::array({146, 0, kScreenWidth, 844}));
    EXPECT_EQ(threadAt("back.json"), json::array({0, 0, kScreenWidth, 844}));
    // No node of the thread is left, which is more than a page slid out of sight.
    EXPECT_EQ(threadAt("popped.json"), nullptr);
    EXPECT_NE(node("popped.json", "refresh_header"), nullptr);  // the list, back
    std::vector<std::string> screens;
    // Exactly one show and one hide. The swipe that was let go too early must not log a hide, nor
    // a second show when the page slides back.
    for (const json& e : omsa_test::eventsOf(m_kDir / "events.jsonl", "screen")) {
        if (e["name"] == "TCPingTwoVC") screens.push_back(e["action"].get<std::string>());
    }
    EXPECT_EQ(screens, (std::vector<std::string>{"show", "hide"}));
}

// On a phone held sideways the comment page is too short to keep its banner and header
// row above the list: they head the list, which reaches from the page's top to the input
// bar, room for a whole comment, and a drag of the list takes them away with it.
TEST_F(StrategyTabPlayer, SidewaysTheBannerAndHeaderRowScrollAwayWithTheComments) {
    // This script goes in through the user centre, so the account tab and the guides need replies
    // too, and not just the comments.
    m_kMock.serve("sdkhomexiaov2/index", PlatformMock::coded({{"a", 1}, {"c", {{"uinfo", json::object()}}}}));
    m_kMock.serve("Sdkdetail/gonglue", PlatformMock::plain({{"lists", json::array()}}));
    m_kMock.serve("Sdkcomments/get",
                  PlatformMock::plain(
                      commentPage(json::array({comment(1, "one"), comment(2, "two"), comment(3, "three")}), 1, 1)));
    // Takes the player's way to the comment page, from the helper button over the strategy tab, on
    // a screen of 667x375. One dump is taken at rest and one after the list has been dragged up by
    // 60.
    const omsa_test::RunResult r =
        run("sdk show QDLHelperBtn\ntap QDLHelperBtn\nsdk idle\ntap tab3\nsdk idle\n"
            "tap @11\nsdk idle\nadvance 1\n" +
                dumpTo("top.json") + "drag TableView 0,-60\n" + dumpTo("dragged.json"),
            "667x375");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("refused"), std::string::npos) << r.output;
    // Nodes of one dump. Those that are not found stay null, which the checks below rely on.
    struct Page {
        json table, bar, banner, firstComment;
    };
    // Collects the nodes in two passes. The list and the input bar are taken from the direct
    // children of the comment page, which keeps out tables of other screens. The banner and the
    // comments lie deeper, inside the list, so they are looked for among all the nodes.
    const auto page = [this](const std::string& dump) {
        Page p;
        for (const json& n : omsa_test::nodesOf(m_kDir / dump)) {
            if (n.value("screen", "") != "TCPingVC") continue;
            for (const json& child : n["children"]) {
                if (child.value("kind", "") == "TableView") p.table = child;
                if (child.value("kind", "") == "TCInputView") p.bar = child;
            }
        }
        for (const json& n : omsa_test::nodesOf(m_kDir / dump)) {
            if (n.value("id", "") == "picView") p.banner = n;
            // Keeps the first comment cell found; the is_null test stops later ones from replacing
            // it.
            if (n.value("kind", "") == "TCPingCell" && p.firstComment.is_null()) p.firstComment = n;
        }
        return p;
    };
    const Page top = page("top.json"), dragged = page("dragged.json");
    // The frames read below need these nodes to be objects, so a missing one ends the test here.
    ASSERT_TRUE(top.table.is_object() && top.bar.is_object() && top.banner.is_object() && top.firstComment.is_object());
    // A frame is written as x, y, width, height: index 1 is the top edge and index 3 the height.
    const double tableTop = top.table["frame"][1], barTop = top.bar["frame"][1];
    // The banner begins where the list begins, so it lies in the list and not above it.
    EXPECT_EQ(top.banner["frame"][1].get<double>(), tableTop);
    EXPECT_EQ(tableTop + top.table["frame"][3].get<double>(), barTop);
    // The space between the list's top and the input bar holds at least one comment at its full
    // height.
    EXPECT_GE(barTop - tableTop, top.firstComment["frame"][3].get<double>());
    ASSERT_TRUE(dragged.banner.is_object());
    const double scrolled = dragged.table["contentOffset"][1];
    // The drag has to have moved the list, or the next check would also pass for a list that stood
    // still.
    EXPECT_GT(scrolled, 0);
    // Dumped frames are positions on the screen, so the banner stands higher by exactly the
    // distance scrolled: with the list at 60 and an offset of 40 it would be at 20.
    EXPECT_EQ(dragged.banner["frame"][1].get<double>(), tableTop - scrolled);
}

}  // namespace OMSA_UNITY_ID
