// The user centre's welfare tab against the platform mock: the welfare page (rebate,
// VIP table, welfare text folded as a player reads it), the activities, the gift packs
// with their claims and codes, and the server openings, each as a page of the tab or
// hosted alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "CentreFixture.h"
#include "SdkProgram.h"
#include "oskit/Pasteboard.h"
#include "sdk/ZUGAMESDK/TCSu/TCActivityCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCActivityVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCGiftCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCGiftVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCServerCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCServerVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCWelfareVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCWelfareVipCell.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCSuWebVC.h"
#include "support/ChildProcess.h"
#include "support/DumpNodes.h"
#include "support/LogCapture.h"
#include "support/Watched.h"

namespace OMSA_UNITY_ID {

using omsa_test::PlatformMock;
using json = nlohmann::json;
using namespace std::chrono_literals;

using WelfareTabTest = omsa_test::CentreFixture;

// Levels count from 1, so vipList(2) holds VIP1 with "100" and VIP2 with "200". vipList(0) is an
// empty array and not null, because the list starts as json::array().
json vipList(size_t n) {
    json list = json::array();
    for (size_t i = 1; i <= n; ++i) list.push_back({{"item1", "VIP" + std::to_string(i)}, {"item2", std::to_string(i * 100)}});
    return list;
}

// A granted reply: "a" is 1 and the page's data lies under "c". A refusal, as in
// AWelfareReplyThatIsNoSuccessOnlyToasts, has "a" 0 and its message in "b".
json welfare(const json& vips, const std::string& text) {
    return {{"a", 1}, {"c", {{"fanli", "充值返利10%"}, {"vipList", vips}, {"box_content", text}}}};
}

TEST_F(WelfareTabTest, TheTabAsksForTheWelfarePageOnceAndItsPagesOnFirstShow) {
    m_kMock.serve("Sdkdetail/fuli", PlatformMock::plain(welfare(vipList(2), "一")));
    m_kMock.serve("Sdkdetail1/card", PlatformMock::plain(json::array()));
    m_kMock.serve("Server/lists2", PlatformMock::plain({{"lists", json::array()}}));
    const omsa_test::Watched<TCSuTabBarVC> tabs = open();
    ASSERT_TRUE(tabs);
    tap("tab1");
    handleReplies();
    EXPECT_EQ(node("fanliL")["text"], "充值返利10%");
    // The rebate button goes to the customer-service tab.
    tap("fanliBtn");
    // View state is read inside m_kMain.run, which hands the lambda's result back to the test.
    EXPECT_EQ(m_kMain.run([&] { return tabs->selectedIndex(); }), 4u);
    // Pages chosen by their titles; out of the tab and in again.
    for (const char* target : {"tab1", "礼包", "开服", "tab0", "tab1"}) tap(target);
    // By now tab1 has been tapped three times, and the gift and server pages have been shown too.
    // A request repeated on a later visit would show in the counts below.
    handleReplies();
    // The count is asserted before .at(0) is used, since a failed ASSERT leaves the test there.
    ASSERT_EQ(sent("Sdkdetail/fuli").size(), 1u);
    EXPECT_EQ(sent("Sdkdetail/fuli").at(0).fields,
              json({{"username", "u1"}, {"gid", "202"}, {"cpsId", "agent7"}, {"appid", "101"}}));
    EXPECT_EQ(sent("Sdkdetail1/card").size(), 1u);
    EXPECT_EQ(sent("Server/lists2").size(), 1u);
    // The loop never chose the activities page, so nothing may have been asked for it: a page
    // loads when it is first shown, not when the tab is.
    EXPECT_TRUE(sent("Sdkdetail/gameActivity").empty());
}

// Each case hosts a page of its own, checks how it first shows, then taps whichever of the two
// fold buttons the case has. The two start in opposite states: a long text starts folded, a long
// table starts open.
TEST_F(WelfareTabTest, TheWelfarePageFoldsLongTextAndLongVipTables) {
    const struct {
        const char* name;
        size_t vips;
        std::string text;
        // 44 for each row, the header row counted: two levels make (2 + 1) * 44 = 132, five make
        // 264, and no levels leave the header's 44.
        double tableH;
        // Three rows, header included, have no button; four have one.
        bool vipBtn;
        int lines;  // of the welfare text as it shows
        // Three lines are the most a folded text shows. The first case has blank lines around its
        // three, and they must be trimmed before counting, or the button would appear.
        bool fuliBtn;
    } cases[] = {
        {"three lines, trimmed; three rows", 2, " \n一\n二\n三\n\n ", 132, false, 3, false},
        {"four lines; four rows", 3, "一\n二\n三\n四", 176, true, 3, true},
        {"one line; six rows", 5, "一", 264, true, 1, false},
        {"no text, no levels", 0, "", 44, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reply is queued before the page is hosted, because hosting the page is what sends
        // the request.
        m_kMock.queue("Sdkdetail/fuli", PlatformMock::plain(welfare(vipList(c.vips), c.text)));
        const omsa_test::Watched<TCWelfareVC> page = host<TCWelfareVC>();
        handleReplies();
        m_kMain.run([&] {
            // One row more than there are levels, for the header at row 0.
            EXPECT_EQ(page->tableView()->numberOfRows(), c.vips + 1);
            EXPECT_EQ(page->tableViewH(), c.tableH);
            EXPECT_EQ(page->tableView()->frame().height, c.tableH);
            EXPECT_EQ(page->vipBtn()->isHidden(), !c.vipBtn);
            // Selected stands for the open table: the frame already has its full height here, and
            // the first tap below folds it.
            if (c.vipBtn) {
                EXPECT_TRUE(page->vipBtn()->isSelected());
            } else {
                EXPECT_EQ(page->tableViewBottom(), 0);
            }
            // The dump gives the lines that show, not those in the text: "一\n二\n三\n四" has four but
            // counts 3 while folded.
            EXPECT_EQ(oskit::ScreenDriver::dumpView(*page->fuliL())["lines"], c.lines);
            EXPECT_EQ(page->fuliBtn()->isHidden(), !c.fuliBtn);
            if (!c.fuliBtn) {
                EXPECT_EQ(page->fuliBottom(), 16);
            }
            // The same width in each case, whether or not the button shows.
            EXPECT_EQ(page->fuliL()->frame().width, 390 - 64);
            // The header row, then the levels.
            auto header = std::dynamic_pointer_cast<TCWelfareVipCell>(page->tableView()->cellForRowAtIndexPath({0, 0}));
            // A failed ASSERT in here returns from the lambda only; the test goes on after
            // m_kMain.run.
            ASSERT_TRUE(header);
            EXPECT_EQ(header->levelL().text(), "等级");
            EXPECT_EQ(header->moneyL().text(), "充值");
            EXPECT_EQ(header->levelL().backgroundColor(), oskit::colorWithHexString("#E2EAFD"));
            EXPECT_EQ(header->levelL().textColor(), oskit::colorWithHexString("#4816CA"));
            // Row 0 is the header, so the first level is row 1, which the case without levels does
            // not have.
            if (c.vips > 0) {
                auto row = std::dynamic_pointer_cast<TCWelfareVipCell>(page->tableView()->cellForRowAtIndexPath({0, 1}));
                ASSERT_TRUE(row);
                EXPECT_EQ(row->levelL().text(), "VIP1");
                EXPECT_EQ(row->moneyL().text(), "100");
                EXPECT_EQ(row->levelL().textColor(), oskit::colorWithHexString("#666666"));
            }
        });
        if (c.fuliBtn) {
            // From the folded 3 lines the first tap shows all 4 and the second folds them again.
            // The count is read in the same block as the tap, so the label must change at once,
            // without waiting for a reply.
            for (int lines : {4, 3}) {
                m_kMain.run([&] {
                    page->fuliBtn()->sendTouchUpInside();
                    EXPECT_EQ(oskit::ScreenDriver::dumpView(*page->fuliL())["lines"], lines);
                });
            }
        }
        if (c.vipBtn) {
            // The first tap folds the table to 176, which is four rows of 44, and the second opens
            // it again: 264, 176, 264 for five levels. With three levels both heights are 176, so
            // the taps leave the frame as it was.
            for (double height : {176.0, c.tableH}) {
                m_kMain.run([&] {
                    page->vipBtn()->sendTouchUpInside();
                    EXPECT_EQ(page->tableView()->frame().height, height);
                });
            }
        }
    }
}

// A refusal shows the server's own words from "b"; a connection that closes without a reply has
// none, so the general message stands in.
TEST_F(WelfareTabTest, AWelfareReplyThatIsNoSuccessOnlyToasts) {
    const struct {
        const char* name;
        PlatformMock::Reply reply;
        const char* toast;
    } cases[] = {
        {"refused", PlatformMock::plain({{"a", 0}, {"b", "暂无福利"}}), "暂无福利"},
        {"no reply", PlatformMock::closed(), "服务器错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_kMock.queue("Sdkdetail/fuli", c.reply);
        const omsa_test::Watched<TCWelfareVC> page = host<TCWelfareVC>();
        handleReplies();
        EXPECT_EQ(toasts().back(), c.toast);
        // Not even the header row is there. That sets a failed load apart from a granted one
        // without levels, which has one row.
        m_kMain.run([&] { EXPECT_EQ(page->tableView()->numberOfRows(), 0u); });
    }
}

// The title is also the end of "openurl", so the address of an opened page tells which post it
// came from.
json activity(const std::string& title, const std::string& color) {
    return {{"flag", "热"}, {"flag_color", color}, {"post_title", title}, {"post_date", "12-15"},
            {"pic1", "pic.png"}, {"openurl", "https://act.test/" + title}};
}

// Four requests in order: an empty first page, the first page pulled again, page 2 from the
// footer, and a last footer pull that asks for page 1. Replies are queued for the first three; of
// the fourth only the request is checked.
TEST_F(WelfareTabTest, ActivitiesShowANoteWhileThereAreNone) {
    m_kMock.queue("Sdkdetail/gameActivity", PlatformMock::plain({{"lists", json::array()}, {"now_page", 1}, {"total_page", 1}}));
    const omsa_test::Watched<TCActivityVC> page = host<TCActivityVC>();
    handleReplies();
    EXPECT_EQ(sent("Sdkdetail/gameActivity").at(0).fields,
              json({{"username", "u1"}, {"gid", "202"}, {"cpsId", "agent7"}, {"appid", "101"}, {"type", "ios"}, {"pagecode", "1"}}));
    EXPECT_TRUE(shows(TCActivityVC::kEmptyText));
    m_kMain.run([&] {
        EXPECT_EQ(page->tempView()->center(), page->tableView()->frame().center());
        // The pull-down header has to be there while the list is empty, or the player could not
        // ask again.
        EXPECT_NE(page->tableView()->refreshHeader(), nullptr);
    });
    // Pulled down: posts come, the note goes.
    m_kMock.queue("Sdkdetail/gameActivity",
                  PlatformMock::plain({{"lists", {activity("A", "#FF0000"), activity("B", "nope")}}, {"now_page", 1}, {"total_page", 2}}));
    // Starts the header's refresh without a drag;
    // ThePlayerPullsTheActivitiesDownForTheirFirstPageAgain does it by dragging.
    m_kMain.run([&] { page->autoTriggerHeaderRefresh(); });
    handleReplies();
    EXPECT_FALSE(shows(TCActivityVC::kEmptyText));
    for (size_t row : {0u, 1u}) {
        const auto post = cell<TCActivityCell>(page, row);
        ASSERT_TRUE(post);
        m_kMain.run([&] {
            EXPECT_EQ(post->nameL()->text(), row == 0 ? "A" : "B");
            EXPECT_EQ(post->timeL()->text(), "发布时间：12-15");
            EXPECT_EQ(post->tagL()->text(), "热");
            // "#FF0000" becomes opaque red, while "nope" is no colour and must give the all-zero
            // one, not fail or keep another post's colour.
            EXPECT_EQ(post->tagL()->backgroundColor(), (row == 0 ? oskit::Color{1, 0, 0, 1} : oskit::Color{0, 0, 0, 0}));
        });
    }
    // A next page without "now_page" leaves the page at 0: the next pull asks page 1.
    m_kMock.queue("Sdkdetail/gameActivity", PlatformMock::plain({{"lists", {activity("C", "#00FF00")}}}));
    tap("refresh_footer");
    handleReplies();
    m_kMain.run([&] {
        EXPECT_EQ(page->page(), 0);
        // A footer pull adds to the list: A and B from the first page, then C. A header pull
        // replaces it.
        EXPECT_EQ(page->tableView()->numberOfRows(), 3u);
    });
    tap("refresh_footer");
    handleReplies();
    const auto pulls = sent("Sdkdetail/gameActivity");
    // Index 0 is the first load and 1 the pull-down, so the two footer pulls are at 2 and 3.
    ASSERT_EQ(pulls.size(), 4u);
    EXPECT_EQ(pulls[2].fields["pagecode"], "2");
    EXPECT_EQ(pulls[3].fields["pagecode"], "1");
    // A post opens its page.
    tapRow(1);
    advance(1s);
    m_kMain.run([&] {
        // The cast gives null for any other controller on top, so the ASSERT also proves that the
        // tap pushed a web page.
        auto* web = dynamic_cast<TCSuWebVC*>(page->navigationController()->topViewController());
        ASSERT_NE(web, nullptr);
        EXPECT_EQ(web->url(), "https://act.test/B");
        EXPECT_EQ(web->name(), "");
        EXPECT_TRUE(web->isShowSuperVc());
    });
}

// "status" alone decides how a gift shows. An unclaimed one carries its code in the reply as well,
// yet its cell shows the excerpt.
json gift(int id, bool claimed) {
    return {{"id", id},          {"name", "礼包" + std::to_string(id)}, {"status", claimed ? 1 : 0},
            {"code", "GIFT-CODE-" + std::to_string(id)},               {"card_context", "进游戏兑换"},
            {"end_time", "2027-01-01"}, {"excerpt", "钻石x10"}};
}

// Follows gift 5 through its whole life: two claims that fail, one that is granted, the reload
// that shows it as claimed, then the copying of its code.
TEST_F(WelfareTabTest, GiftsAreClaimedAndTheirCodesCopied) {
    // Set up before the first request, so that the check at the end covers the list replies with
    // their codes as well as the copying.
    omsa_test::LogCapture log;
    m_kMock.queue("Sdkdetail1/card", PlatformMock::plain({gift(5, false), gift(6, true), gift(7, false)}));
    const omsa_test::Watched<TCGiftVC> page = host<TCGiftVC>();
    handleReplies();
    const json listFields = {{"appid", "101"}, {"gid", "202"}, {"username", "u1"}, {"xiaohao_id", "42"}, {"lx", "0"}};
    EXPECT_EQ(sent("Sdkdetail1/card").at(0).fields, listFields);
    m_kMain.run([&] {
        // 120 for each gift: three make 360 here, and two make 240 in
        // GiftTypesAndRepliesThatAreNoList.
        EXPECT_EQ(page->tableViewH(), 360);
        EXPECT_EQ(page->tableView()->numberOfRows(), 3u);
    });
    const auto open = cell<TCGiftCell>(page, 0), claimed = cell<TCGiftCell>(page, 1);
    ASSERT_TRUE(open && claimed);
    // A claimed gift swaps all three: the button copies instead of claiming, the code takes the
    // place of the excerpt, and "card_context" that of the end date.
    m_kMain.run([&] {
        EXPECT_EQ(open->btn()->currentTitle(), "领取");
        EXPECT_EQ(open->timeL()->text(), "有效期至：2027-01-01");
        EXPECT_EQ(open->showL()->text(), "钻石x10");
        EXPECT_EQ(claimed->btn()->currentTitle(), "复制");
        EXPECT_EQ(claimed->showL()->text(), "礼包码：GIFT-CODE-6");
        EXPECT_EQ(claimed->timeL()->text(), "进游戏兑换");
    });
    // Claims: refused keeps the list, any other "a" reloads it.
    m_kMock.serve("Sdkdetail1/card", PlatformMock::plain({gift(5, true), gift(6, true), gift(7, false)}));
    // "lists" is the number of list requests so far, the first load included: 1 means the claim
    // caused no reload, 2 that it caused one. The granted case comes last because its reload makes
    // gift 5 claimed.
    const struct {
        const char* name;
        PlatformMock::Reply reply;
        const char* toast;
        size_t lists;
    } claims[] = {
        {"refused", PlatformMock::coded({{"a", 0}, {"b", "已领完"}}), "已领完", 1},
        {"no reply", PlatformMock::closed(), "服务器错误", 1},
        {"granted with 2", PlatformMock::coded({{"a", 2}, {"b", "领取成功"}}), "领取成功", 2},
    };
    for (const auto& c : claims) {
        SCOPED_TRACE(c.name);
        m_kMock.queue("Card1/receive", c.reply);
        m_kMain.run([&] { open->btn()->sendTouchUpInside(); });
        handleReplies();
        // All three claims name gift 5, as the two failures leave it open. The id is a number in
        // the list but goes out as the string "5".
        EXPECT_EQ(sent("Card1/receive").back().fields, json({{"cardid", "5"}, {"username", "u1"}, {"xiaohao_id", "42"}}));
        EXPECT_EQ(toasts().back(), c.toast);
        EXPECT_EQ(sent("Sdkdetail1/card").size(), c.lists);
    }
    // The cell is fetched anew, since `open` was taken from the table before the reload.
    const auto nowClaimed = cell<TCGiftCell>(page, 0);
    ASSERT_TRUE(nowClaimed);
    m_kMain.run([&] { EXPECT_EQ(nowClaimed->btn()->currentTitle(), "复制"); });
    // Copying: the code alone on the pasteboard, "复制成功" a moment later.
    const size_t shown = toasts().size();
    m_kMain.run([&] { nowClaimed->btn()->sendTouchUpInside(); });
    // Read before any time is advanced: the copy is made at the tap, while its toast waits, as the
    // unchanged count below shows.
    EXPECT_EQ(m_kMain.run([] { return oskit::Pasteboard::general().string(); }), "GIFT-CODE-5");
    EXPECT_EQ(toasts().size(), shown);
    advance(100ms);
    EXPECT_EQ(toasts().back(), "复制成功");
    // Still the three claims from the table above: a tap on a claimed gift's button sends none.
    EXPECT_EQ(sent("Card1/receive").size(), 3u);
    // The codes stay out of the log; only the pasteboard's event carries what was copied.
    EXPECT_FALSE(log.contains("GIFT-CODE"));
    const std::string all = omsa_test::readFile(m_kDir / "events.jsonl");
    const auto board = events("pasteboard");
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0]["text"], "GIFT-CODE-5");
    // The first and the last match are at the same place, so the text occurs exactly once. That it
    // occurs at all is known from board[0]; without it both searches would return npos and be
    // equal too.
    EXPECT_EQ(all.find("GIFT-CODE"), all.rfind("GIFT-CODE"));
}

// Goes back and forth between two gift types while each reply is something other than a list. What
// the first load brought has to survive all three.
TEST_F(WelfareTabTest, GiftTypesAndRepliesThatAreNoList) {
    m_kMock.queue("Sdkdetail1/card", PlatformMock::plain({gift(1, false), gift(2, false)}));
    const omsa_test::Watched<TCGiftVC> page = host<TCGiftVC>();
    handleReplies();
    // The selected type sends nothing; another asks for its own list.
    tap("giftType0");
    handleReplies();
    EXPECT_EQ(sent("Sdkdetail1/card").size(), 1u);
    // An object, null or no JSON at all: the list stays as it was.
    const std::pair<const char*, PlatformMock::Reply> replies[] = {{"giftType1", PlatformMock::plain({{"a", 1}})},
                                                                   {"giftType0", PlatformMock::plain(nullptr)},
                                                                   {"giftType1", PlatformMock::raw(200, "[{")}};
    // Type 0 is selected at the start and a tap on the selected type sends nothing, so the types
    // alternate 1, 0, 1 to make each tap send a request and use up its reply.
    for (const auto& [type, reply] : replies) {
        SCOPED_TRACE(type);
        m_kMock.queue("Sdkdetail1/card", reply);
        tap(type);
        handleReplies();
        m_kMain.run([&] {
            // The two gifts of the first load, at 120 each.
            EXPECT_EQ(page->tableView()->numberOfRows(), 2u);
            EXPECT_EQ(page->tableViewH(), 240);
        });
    }
    const auto pulls = sent("Sdkdetail1/card");
    // The first load and one request for each of the three taps. The types sent follow the taps,
    // so the selection moves even when the reply brings no list; otherwise the tap on giftType0
    // would have sent nothing.
    ASSERT_EQ(pulls.size(), 4u);
    EXPECT_EQ(pulls[1].fields["lx"], "1");
    EXPECT_EQ(pulls[2].fields["lx"], "0");
    EXPECT_EQ(pulls[3].fields["lx"], "1");
    // Null and a body that is no JSON fail in the transport.
    EXPECT_EQ(toasts(), std::vector<std::string>({"服务器错误", "服务器错误"}));
    m_kMain.run([&] { EXPECT_EQ(page->nowBtn()->tag(), 11); });
}

// "day" and "hour" come apart, and the cell joins them with a space: "12-15 10:00". "status" is a
// boolean here, not the 0 or 1 of a gift.
json server(const std::string& name, bool open) {
    return {{"servername", name}, {"day", "12-15"}, {"hour", "10:00"}, {"status", open}};
}

TEST_F(WelfareTabTest, ServerOpeningsPageByPageUnderTheDynamicNote) {
    m_kMock.queue("Server/lists2",
                  PlatformMock::plain({{"auto", true}, {"lists", {server("S1", true), server("S2", false)}}, {"now_page", 1}, {"total_page", 2}}));
    const omsa_test::Watched<TCServerVC> page = host<TCServerVC>();
    handleReplies();
    // The openings depend on the game alone: no user or appid is sent, unlike for the activities
    // and the gifts.
    EXPECT_EQ(sent("Server/lists2").at(0).fields, json({{"gid", "202"}, {"pagecode", "1"}}));
    EXPECT_TRUE(shows(TCServerVC::kHeadTitle));
    // This list has no pull-down header, which is why the first page is loaded again further down
    // by calling the refresh handler directly.
    m_kMain.run([&] { EXPECT_EQ(page->tableView()->refreshHeader(), nullptr); });
    for (size_t row : {0u, 1u}) {
        const auto s = cell<TCServerCell>(page, row);
        ASSERT_TRUE(s);
        m_kMain.run([&] {
            EXPECT_EQ(s->serverL()->text(), row == 0 ? "S1" : "S2");
            EXPECT_EQ(s->timeL()->text(), "12-15 10:00");
            EXPECT_EQ(s->statusL()->text(), row == 0 ? "已开服" : "未开服");
        });
    }
    // A next page without "now_page": page 0, and the next pull asks page 1 again.
    m_kMock.queue("Server/lists2", PlatformMock::plain({{"lists", {server("S3", false)}}}));
    tap("refresh_footer");
    handleReplies();
    m_kMain.run([&] { EXPECT_EQ(page->page(), 0); });
    m_kMock.queue("Server/lists2", PlatformMock::plain({{"lists", json::array()}, {"now_page", 2}}));
    tap("refresh_footer");
    handleReplies();
    // back() is the newest request. Page 0 plus one is 1, although the list already holds a first
    // and a further page.
    EXPECT_EQ(sent("Server/lists2").back().fields, json({{"gid", "202"}, {"pagecode", "1"}}));
    // A first page without "auto" takes the note away.
    m_kMock.queue("Server/lists2", PlatformMock::plain({{"auto", false}, {"lists", {server("S9", true)}}, {"now_page", 1}, {"total_page", 1}}));
    m_kMain.run([&] { page->tableViewDidTriggerHeaderRefresh(); });
    handleReplies();
    EXPECT_FALSE(shows(TCServerVC::kHeadTitle));
    // Only S9 is left: a first page replaces the servers gathered before instead of adding to
    // them.
    m_kMain.run([&] { EXPECT_EQ(page->tableView()->numberOfRows(), 1u); });
    // "now_page" has reached "total_page", 1 of 1, so the footer has nothing further to ask for.
    EXPECT_EQ(node("refresh_footer")["state"], "noMoreData");
}

// The shown node of a dump file with the id, null when none shows.
json shownNode(const std::string& file, const std::string& id) {
    // A node without an "id" matches no real id, and one without "hidden" counts as shown. When
    // nothing matches, a key read from the returned null is null as well, so the caller's
    // comparison fails instead of throwing.
    for (const json& n : omsa_test::dumpNodes(file)) {
        if (n.value("id", "") == id && !n.value("hidden", false)) return n;
    }
    return nullptr;
}

// Runs the real program on a script and judges it from outside: by the dumps it writes, its event
// file, and the requests that reach the mock.
TEST(WelfareTabProgram, AFoldedTextAndAPickerAsThePlayerSeesThem) {
    omsa_test::TempDir dir;
    PlatformMock mock(omsa_test::kTestTable);
    // The mock has to be up before its address is written into the bundle's ZUGameSDK.json below.
    ASSERT_TRUE(mock.start());
    // The account tab asks for the account when the centre opens.
    mock.serve("sdkhomexiaov2/index", PlatformMock::coded({{"a", 1}, {"c", {{"uinfo", json::object()}}}}));
    mock.serve("Sdkdetail/fuli", PlatformMock::plain(welfare(vipList(1), "一\n二\n三\n四\n五")));
    // The gift is claimed already, so the script's "tap btn" copies its code instead of claiming
    // it.
    mock.serve("Sdkdetail1/card", PlatformMock::plain(json::array({gift(3, true)})));
    mock.serve("Sdkdetailxiao/allRecord", PlatformMock::plain({{"a", 1}, {"c", {{{"nickname", "小号1"}, {"status", "未领"}, {"id", 77}}}}}));
    mock.serve("Sdkdetailxiaov2/getcouponall", PlatformMock::coded({{"a", 1}, {"b", "领取成功"}}));
    const std::string bundle = dir / "bundle";
    // A copy, so that the settings written next do not touch the example in the source tree.
    std::filesystem::copy(std::string(OMSA_SOURCE_DIR) + "/examples/hello", bundle, std::filesystem::copy_options::recursive);
    // Program and mock are given the same table, kTestTable; both ends have to use one table to
    // read each other's coded messages.
    omsa_test::writeFile(bundle + "/ZUGameSDK.json",
                         json{{"platformServer", mock.server()}, {"scrambleTable", omsa_test::kTestTable}}.dump());
    // The game id goes in here and comes back as "gid" 202 in the coupon request checked at the
    // end.
    omsa_test::writeFile(bundle + "/TC.plist",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                         "\t<key>TEVCMS_GAMEID</key>\n\t<string>202</string>\n</dict>\n</plist>\n");
    // The steps run in this order. "sdk idle" stands between a step that sends a request and the
    // dump that reads its result; unfolding the text sends none and is dumped at once. The 0.1
    // advanced before "quit" gives the delayed toast after copying time to appear.
    omsa_test::writeFile(dir / "run.sim",
                         "sdk set userName u1\n"
                         "sdk set xiaohao_id 42\n"
                         "sdk show TCSuCouponSubView {\"cid\": \"0\"}\n"
                         "sdk idle\n"
                         "tap 小号1\n"
                         "tap doGet\n"
                         "sdk idle\n"
                         "dump " + (dir / "claimed.json") + "\n"
                         "sdk show QDLHelperBtn\n"
                         "tap QDLHelperBtn\n"
                         "tap tab1\n"
                         "sdk idle\n"
                         "dump " + (dir / "folded.json") + "\n"
                         "tap fuliBtn\n"
                         "dump " + (dir / "unfolded.json") + "\n"
                         "tap 礼包\n"
                         "sdk idle\n"
                         "dump " + (dir / "gifts.json") + "\n"
                         "tap btn\n"
                         "advance 0.1\n"
                         "quit\n");
    const omsa_test::RunResult r = omsa_test::runToEnd(
        std::string(TARKOBT_BIN) + " --bundle " + bundle + " --home " + (dir / "home") +
        " --size 390x844 --seconds 120 --sim " + (dir / "run.sim") + " --events " + (dir / "events.jsonl"));
    ASSERT_EQ(r.status, 0) << r.output;
    // A clean exit alone does not show that the script's steps were carried out, so the output
    // must not speak of a refusal either.
    EXPECT_EQ(r.output.find("refused"), std::string::npos) << r.output;
    // Of the five lines served, three show while folded and all five after the tap on fuliBtn.
    EXPECT_EQ(shownNode(dir / "folded.json", "fuliL")["lines"], 3);
    EXPECT_EQ(shownNode(dir / "folded.json", "fuliBtn")["selected"], false);
    EXPECT_EQ(shownNode(dir / "unfolded.json", "fuliL")["lines"], 5);
    EXPECT_EQ(shownNode(dir / "gifts.json", "showL")["text"], "礼包码：GIFT-CODE-3");
    // Null means that no shown node has this id: the picker is gone once the coupon is claimed.
    EXPECT_EQ(shownNode(dir / "claimed.json", "TCSuCouponSubView"), nullptr);
    std::vector<std::string> seen;
    std::istringstream lines(omsa_test::readFile(dir / "events.jsonl"));
    for (std::string line; std::getline(lines, line);) {
        // With exceptions turned off, a line that is no JSON gives a discarded value. It is no
        // object, so the test below skips it.
        const json e = json::parse(line, nullptr, false);
        if (e.is_object() && (e["event"] == "toast" || e["event"] == "pasteboard")) {
            seen.push_back(e["event"].get<std::string>() + " " + e["text"].get<std::string>());
        }
    }
    // Toasts and pasteboard events share one list so that their order is checked too: the code is
    // copied first and the toast follows.
    EXPECT_EQ(seen, std::vector<std::string>({"toast 领取成功", "pasteboard GIFT-CODE-3", "toast 复制成功"}));
    // Without this flag the loop would pass even if no coupon request had been sent.
    bool claimed = false;
    for (const PlatformMock::Request& request : mock.requests()) {
        if (request.path != "Sdkdetailxiaov2/getcouponall") continue;
        claimed = true;
        // "xiaohao_id" is 77, the account picked in the view, not the 42 the script set at the
        // start.
        EXPECT_EQ(request.fields, json({{"cid", "0"}, {"gid", "202"}, {"username", "u1"}, {"xiaohao_id", "77"}}));
    }
    EXPECT_TRUE(claimed);
}

using WelfareTabPlayer = omsa_test::SdkProgram;

// The player opens the activities, pulls the list down past its top and lets go: the
// first page comes again and its posts take the old ones' place; the list is back at
// its top, its header idle.
TEST_F(WelfareTabPlayer, ThePlayerPullsTheActivitiesDownForTheirFirstPageAgain) {
    m_kMock.serve("sdkhomexiaov2/index", PlatformMock::coded({{"a", 1}, {"c", {{"uinfo", json::object()}}}}));
    m_kMock.serve("Sdkdetail/fuli", PlatformMock::plain(welfare(vipList(1), "一")));
    const auto page = [](const json& lists) { return PlatformMock::plain({{"lists", lists}, {"now_page", 1}, {"total_page", 1}}); };
    // Two replies for two requests: the first answers the opening of the page, the second the
    // drag. Different titles show which of them is on the screen.
    m_kMock.queue("Sdkdetail/gameActivity", page(json::array({activity("Old", "#FF0000")})));
    m_kMock.queue("Sdkdetail/gameActivity", page(json::array({activity("New", "#FF0000"), activity("Newer", "#FF0000")})));
    const omsa_test::RunResult r = run("sdk show QDLHelperBtn\n"
                                       "tap QDLHelperBtn\n"
                                       "tap tab1\n"
                                       "tap 活动\n"
                                       "sdk idle\n"
                                       "advance 1\n" +
                                       dumpTo("before.json") +
                                       "drag TableView 0,150\n"
                                       "sdk idle\n" +
                                       dumpTo("after.json"));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("refused"), std::string::npos) << r.output;
    std::vector<std::string> pages;
    for (const PlatformMock::Request& request : sentTo("Sdkdetail/gameActivity")) {
        pages.push_back(request.fields.value("pagecode", ""));
    }
    // Both ask for page 1, so the drag starts the list over instead of going on to page 2.
    EXPECT_EQ(pages, (std::vector<std::string>{"1", "1"}));
    // Gathers whole texts, so "New" is found only where a node says exactly that and "Newer"
    // cannot stand in for it. Hidden nodes are left out, as the player does not see them.
    const auto texts = [](const std::string& file) {
        std::set<std::string> out;
        for (const json& n : omsa_test::dumpNodes(file)) {
            if (n.contains("text") && n["text"].is_string() && !n.value("hidden", false)) {
                out.insert(n["text"].get<std::string>());
            }
        }
        return out;
    };
    EXPECT_TRUE(texts(m_kDir / "before.json").count("Old"));
    EXPECT_FALSE(texts(m_kDir / "after.json").count("Old"));
    EXPECT_TRUE(texts(m_kDir / "after.json").count("New"));
    EXPECT_TRUE(texts(m_kDir / "after.json").count("Newer"));
    // The list must not stay pulled down: its offset is back at 0, 0 and the header has left its
    // refreshing state.
    for (const json& n : omsa_test::dumpNodes(m_kDir / "after.json")) {
        if (n.value("id", "") == "refresh_header") {
            EXPECT_EQ(n["state"], "idle");
        }
        if (n.value("kind", "") == "TableView") {
            EXPECT_EQ(n["contentOffset"], json::array({0, 0}));
        }
    }
}

}  // namespace OMSA_UNITY_ID
