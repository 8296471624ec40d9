// The user centre's vouchers against the platform mock: the claim list and its claims,
// the vouchers held under their three tabs, and the sub-account claim picker, each shown
// through the harness's "sdk show" as the player meets it.
#include <gtest/gtest.h>

#include "CentreFixture.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuCouponCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuCouponSubView.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuCouponVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuMyCouponCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuMyCouponVC.h"
#include "support/Watched.h"

namespace OMSA_UNITY_ID {

using omsa_test::PlatformMock;
using json = nlohmann::json;

// Adds to the fixture a way to reach the claim list object itself, so that tests can read its
// table as well as the shown nodes. The tests follow one order: queue the mock's reply, act (show
// or tap), let handleReplies() deliver it, then check what was sent and shown. Views are read
// inside m_kMain.run.
class VouchersTest : public omsa_test::CentreFixture {
protected:
    // The claim list shown, with its first reply handled.
    std::shared_ptr<TCSuCouponVC> showClaimList() {
        show("TCSuCouponVC");
        handleReplies();
        // The list is the first controller of a navigation controller that some window's root
        // presents. The loop doesn't stop at a match: a later window that presents another
        // navigation controller replaces the result, with null if its first controller is of
        // another type. Callers therefore assert the result before using it.
        return m_kMain.run([] {
            std::shared_ptr<TCSuCouponVC> found;
            for (const auto& w : oskit::Window::windows()) {
                const auto& root = w->rootViewController();
                auto* nav = root && root->presentedViewController()
                                ? dynamic_cast<oskit::NavigationController*>(root->presentedViewController().get())
                                : nullptr;
                if (nav != nullptr) {
                    found = std::dynamic_pointer_cast<TCSuCouponVC>(nav->viewControllers()[0]);
                }
            }
            return found;
        });
    }
};

// cid, isGet, money and left are JSON values rather than strings, so a test can send the same
// field as text, number or null: voucher(12, "0") and voucher(13, 0) both describe an unclaimed
// voucher, and voucher(14, nullptr, nullptr, 12.5) has no claim state and no amount.
json voucher(const json& cid, const json& isGet, const json& money = "5", const json& left = 7) {
    return {{"cid", cid},          {"gamename", "G"}, {"time", "2026-12-01至2026-12-31"}, {"coupon_money", money},
            {"pay_money", "50"},   {"is_get", isGet}, {"end_time", "T"},                  {"condition", "充值可用"},
            {"remain_counts", left}};
}

// The "a" of 1 marks the reply as successful; the vouchers are read from "data" inside "c".
json claimList(const json& vouchers) { return {{"a", 1}, {"b", "ok"}, {"c", {{"data", vouchers}}}}; }

TEST_F(VouchersTest, TheClaimListShowsWhatCanBeClaimedOnOnePage) {
    m_kMock.queue("Sdkdetailxiaov2/couponlists",
                  PlatformMock::plain(claimList({voucher(12, "0"), voucher(13, "1"), voucher(14, nullptr, nullptr, 12.5)})));
    const omsa_test::Watched<TCSuCouponVC> list = showClaimList();
    ASSERT_TRUE(list);
    // The whole object is compared, so a field added to the request fails here just as a missing
    // one does.
    EXPECT_EQ(sent("Sdkdetailxiaov2/couponlists").at(0).fields,
              json({{"username", "u1"}, {"type", "ios"}, {"cpsId", "agent7"}, {"gid", "202"}, {"xiaohao_id", "42"}}));
    EXPECT_TRUE(shows("抵扣券领取"));
    EXPECT_EQ(node("refresh_footer")["state"], "noMoreData");
    m_kMain.run([&] {
        // A held voucher still counts as a row and is only given height 0. Row numbers thus stay
        // equal to positions in the reply, which is why the third voucher is found at row 2 below.
        EXPECT_EQ(list->tableView()->numberOfRows(), 3u);
        // The voucher already held takes no space.
        EXPECT_EQ(list->tableView()->rectForRowAtIndexPath({0, 1}).height, 0);
        EXPECT_EQ(list->tableView()->rectForRowAtIndexPath({0, 2}).height, TCSuCouponVC::kRowHeight);
    });
    const auto first = cell<TCSuCouponCell>(list, 0);
    ASSERT_TRUE(first);
    m_kMain.run([&] {
        EXPECT_EQ(first->moneyL()->text(), "5");
        EXPECT_EQ(first->manL()->text(), "满50元可用");
        EXPECT_EQ(first->showL()->text(), "适用于《G》");
        EXPECT_EQ(first->numberL()->text(), "剩余数量:7");
        EXPECT_NE(first->bgPic()->image()->name().find("tc_su_couponCellBg.png"), std::string::npos);
    });
    // Absent and null values show as nothing, numbers as sent.
    const auto third = cell<TCSuCouponCell>(list, 2);
    ASSERT_TRUE(third);
    m_kMain.run([&] {
        EXPECT_EQ(third->moneyL()->text(), "");
        EXPECT_EQ(third->numberL()->text(), "剩余数量:12.5");
    });
}

TEST_F(VouchersTest, ARefusedOrMalformedListShowsNothing) {
    // The refused reply carries a voucher on purpose: zero rows then show that "a" decides, not
    // the presence of data. The other two replies are successful but have no usable list, and they
    // must stay silent.
    const struct {
        const char* name;
        PlatformMock::Reply reply;
        std::vector<std::string> toasts;
    } cases[] = {
        {"refused", PlatformMock::plain({{"a", 0}, {"b", "请先登录"}, {"c", {{"data", {voucher(1, "0")}}}}}), {"请先登录"}},
        {"no data list", PlatformMock::plain({{"a", 1}, {"c", {{"data", "none"}}}}), {}},
        {"null c", PlatformMock::plain({{"a", 1}, {"c", nullptr}}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Toasts pile up over the cases of one test, so only those after this count belong to the
        // current case.
        const size_t before = toasts().size();
        m_kMock.queue("Sdkdetailxiaov2/couponlists", c.reply);
        const omsa_test::Watched<TCSuCouponVC> list = showClaimList();
        ASSERT_TRUE(list);
        m_kMain.run([&] { EXPECT_EQ(list->tableView()->numberOfRows(), 0u); });
        const std::vector<std::string> shown = toasts();
        EXPECT_EQ(std::vector<std::string>(shown.begin() + long(before), shown.end()), c.toasts);
    }
}

// The steps share one list and run in order. The list is loaded once at the start and again only
// after a granted claim, so the expected total goes 1, 1, 2, 2, 3.
TEST_F(VouchersTest, AClaimThatIsGrantedLoadsTheListAgain) {
    m_kMock.queue("Sdkdetailxiaov2/couponlists", PlatformMock::plain(claimList({voucher(12, "0"), voucher(13, 0)})));
    const omsa_test::Watched<TCSuCouponVC> list = showClaimList();
    ASSERT_TRUE(list);
    struct Step {
        const char* name;
        std::string tap;  // "row N" or a button
        const char* path;
        json fields;
        PlatformMock::Reply reply;
        const char* toast;
        size_t lists;  // list loads so far
    };
    // A single claim names the voucher by cid, sent as text; claiming all names the game by gid
    // instead.
    const json one = {{"cid", "12"}, {"username", "u1"}, {"xiaohao_id", "42"}};
    const json all = {{"gid", "202"}, {"username", "u1"}, {"xiaohao_id", "42"}};
    // The row taps must come before the reload of the "granted" step, since row 0 has no height
    // after it. Success shows a fixed text, not the reply's "b" ("ok", or absent in the last
    // step), while a refusal shows "b". The last step also sends "a" as text, which has to count
    // like the number 1.
    const Step steps[] = {
        {"refused", "row 0", "Sdkdetailxiaov2/getcoupon", one, PlatformMock::coded({{"a", 0}, {"b", "已领完"}}), "已领完", 1},
        {"no reply", "row 0", "Sdkdetailxiaov2/getcoupon", one, PlatformMock::closed(), "服务器错误", 1},
        {"granted", "row 0", "Sdkdetailxiaov2/getcoupon", one, PlatformMock::coded({{"a", 1}, {"b", "ok"}}), "领取成功", 2},
        {"all refused", "getAllCoupons", "Sdkdetailxiaov2/getcouponall", all, PlatformMock::coded({{"a", 3}, {"b", "无可领"}}),
         "无可领", 2},
        {"all granted", "getAllCoupons", "Sdkdetailxiaov2/getcouponall", all, PlatformMock::coded({{"a", "1"}}), "领取成功", 3},
    };
    // The list after a granted claim: the claimed voucher is held now.
    m_kMock.serve("Sdkdetailxiaov2/couponlists", PlatformMock::plain(claimList({voucher(12, "1"), voucher(13, 0)})));
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        m_kMock.queue(s.path, s.reply);
        if (s.tap == "row 0") {
            tapRow(0);
        } else {
            tap(s.tap);
        }
        handleReplies();
        // Stops the test before back() is called on an empty list, which would be undefined.
        ASSERT_FALSE(sent(s.path).empty());
        EXPECT_EQ(sent(s.path).back().fields, s.fields);
        EXPECT_EQ(toasts().back(), s.toast);
        EXPECT_EQ(sent("Sdkdetailxiaov2/couponlists").size(), s.lists);
    }
    // Voucher 13 has is_get as the number 0 and keeps its full height, so it counts as unclaimed
    // just like "0".
    m_kMain.run([&] {
        EXPECT_EQ(list->tableView()->rectForRowAtIndexPath({0, 0}).height, 0);
        EXPECT_EQ(list->tableView()->rectForRowAtIndexPath({0, 1}).height, TCSuCouponVC::kRowHeight);
    });
    // The box opens through the system.
    tap("goToBox");
    EXPECT_EQ(events("openURL").back()["url"], "https://box.test/get");
}

// All held vouchers share cid 1 and differ only in their amount, so the row counts below also
// require that entries with equal cids are kept apart.
json held(const std::string& money) {
    return {{"cid", 1}, {"gamename", "G"}, {"coupon_money", money}, {"pay_money", "50"}, {"end_time", "T"}};
}

TEST_F(VouchersTest, HeldVouchersComeUnderThreeTabs) {
    m_kMock.queue("Sdkdetailxiaov2/couponlists", PlatformMock::plain(claimList(json::array())));
    const omsa_test::Watched<TCSuCouponVC> list = showClaimList();
    ASSERT_TRUE(list);
    m_kMock.queue("Sdkhomexiao/mycoupon",
                  PlatformMock::plain({{"lists", {held("5"), held("8")}}, {"now_page", 1}, {"total_page", 3}}));
    tap("navBtn");
    advance(std::chrono::seconds(1));
    handleReplies();
    EXPECT_TRUE(shows("我的抵扣券"));
    const json base = {{"username", "u1"}, {"gid", "202"}, {"cpsId", "agent7"}, {"appid", "101"}, {"xiaohao_id", "42"}};
    // Status and page travel as text. The tabs send "1" for 可用, "2" for 已使用 and "0" for 不可用.
    auto fields = [&](const char* status, const char* page) {
        json f = base;
        f["status"] = status;
        f["pagecode"] = page;
        return f;
    };
    EXPECT_EQ(sent("Sdkhomexiao/mycoupon").at(0).fields, fields("1", "1"));
    // The tab view is pushed on the claim list's own navigation controller, so it is that
    // controller's top; the cast gives null if another screen is there.
    auto heldList = [&] {
        return m_kMain.run([&] {
            auto* nav = list->navigationController();
            return std::dynamic_pointer_cast<TCSuMyCouponVC>(nav->topViewController()->shared_from_this());
        });
    };
    const omsa_test::Watched<TCSuMyCouponVC> mine = heldList();
    ASSERT_TRUE(mine);
    auto usable = cell<TCSuMyCouponCell>(mine, 0);
    ASSERT_TRUE(usable);
    m_kMain.run([&] {
        EXPECT_EQ(usable->moneyL()->text(), "¥5");
        EXPECT_EQ(usable->manL()->text(), "满50可用");
        // Both amounts go into this text: pay_money 50 and coupon_money 5 give 满50减5.
        EXPECT_EQ(usable->showL()->text(), "满50减5");
        EXPECT_EQ(usable->nameL()->text(), "G可用");
        EXPECT_EQ(usable->timeL()->text(), "T到期");
        EXPECT_NE(usable->bgPic()->image()->name().find("tc_tab_myCouponBg1.png"), std::string::npos);
    });
    // The selected tab is not to be tapped again: nothing is sent.
    EXPECT_EQ(tryTap("可用"), Refusal::Disabled);
    // The next page, then "已使用" from its first page; "不可用".
    m_kMock.queue("Sdkhomexiao/mycoupon", PlatformMock::plain({{"lists", {held("9")}}, {"now_page", 2}}));
    tap("refresh_footer");
    handleReplies();
    EXPECT_EQ(sent("Sdkhomexiao/mycoupon").back().fields, fields("1", "2"));
    // A further page is appended: two rows from page 1 and one from page 2 make three.
    m_kMain.run([&] { EXPECT_EQ(mine->tableView()->numberOfRows(), 3u); });
    m_kMock.queue("Sdkhomexiao/mycoupon", PlatformMock::plain({{"lists", {held("6")}}, {"now_page", 1}, {"total_page", 1}}));
    tap("已使用");
    handleReplies();
    EXPECT_EQ(sent("Sdkhomexiao/mycoupon").back().fields, fields("2", "1"));
    // The first load, its second page and this tab make three requests, so the refused tap on 可用
    // sent none.
    EXPECT_EQ(sent("Sdkhomexiao/mycoupon").size(), 3u);
    m_kMain.run([&] {
        EXPECT_EQ(mine->status(), "2");
        // Changing the tab replaces the rows instead of appending: the three usable vouchers give
        // way to the single used one.
        EXPECT_EQ(mine->tableView()->numberOfRows(), 1u);
        // The tab buttons are tagged from 10, so 已使用, the second, is 11. The selected button is
        // disabled and the one left behind is enabled again.
        EXPECT_EQ(mine->nowBtn()->tag(), 11);
        EXPECT_TRUE(mine->topView()->viewWithTag(10)->isEnabled());
        EXPECT_FALSE(mine->topView()->viewWithTag(11)->isEnabled());
        EXPECT_EQ(mine->indicator()->center().x, mine->nowBtn()->center().x);
    });
    auto used = cell<TCSuMyCouponCell>(mine, 0);
    ASSERT_TRUE(used);
    m_kMain.run([&] { EXPECT_NE(used->bgPic()->image()->name().find("tc_tab_myCouponBg0.png"), std::string::npos); });
    // No reply is queued for this tab; only its request is checked.
    tap("不可用");
    handleReplies();
    EXPECT_EQ(sent("Sdkhomexiao/mycoupon").back().fields, fields("0", "1"));
}

TEST_F(VouchersTest, ThePickerClaimsForTheChosenSubAccount) {
    // One id is a number and the other is text; the claim for the first must send "77" as text.
    const json subs = {{{"nickname", "小号1"}, {"status", "未领"}, {"id", 77}},
                       {{"nickname", "小号2"}, {"status", "已领"}, {"id", "78"}}};
    struct Case {
        const char* name;
        const char* cid;
        const char* listPath;
        const char* claimPath;
        json claimFields;
    };
    // A cid of "0" stands for all vouchers and changes both the list path and the claim path. That
    // claim carries cid and gid, while the claim for one voucher leaves gid out.
    const Case cases[] = {
        {"all vouchers", "0", "Sdkdetailxiao/allRecord", "Sdkdetailxiaov2/getcouponall",
         {{"cid", "0"}, {"gid", "202"}, {"username", "u1"}, {"xiaohao_id", "77"}}},
        {"one voucher", "9", "Sdkdetailxiao/record", "Sdkdetailxiaov2/getcoupon",
         {{"cid", "9"}, {"username", "u1"}, {"xiaohao_id", "77"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_kMock.queue(c.listPath, PlatformMock::plain({{"a", 1}, {"c", subs}}));
        show("TCSuCouponSubView", std::string("{\"cid\": \"") + c.cid + "\"}");
        handleReplies();
        EXPECT_EQ(sent(c.listPath).back().fields, json({{"username", "u1"}, {"cid", c.cid}, {"gid", "202"}}));
        const json unclaimed = node("小号1");
        EXPECT_EQ(unclaimed["text"], "小号1");
        EXPECT_EQ(node("已领")["color"], "#4958A7");
        EXPECT_EQ(node("未领")["color"], "#AAAAAA");
        // Without a choice: nothing is sent.
        tap("doGet");
        EXPECT_EQ(toasts().back(), "请选择要领取的小号");
        // Requests add up over the cases, but each case has a claim path of its own, so the list
        // is still empty here in the second pass too.
        EXPECT_TRUE(sent(c.claimPath).empty());
        // Refused: the picker stays; granted: it goes with its cover.
        tap("小号1");
        EXPECT_EQ(node("小号1")["color"], "#4958A7");
        m_kMock.queue(c.claimPath, PlatformMock::coded({{"a", 0}, {"b", "已领取过"}}));
        tap("doGet");
        handleReplies();
        EXPECT_EQ(toasts().back(), "已领取过");
        EXPECT_TRUE(shows("TCSuCouponSubView"));
        advance(std::chrono::seconds(3));  // the toast over the button goes
        m_kMock.queue(c.claimPath, PlatformMock::coded({{"a", 1}, {"b", "领取成功"}}));
        tap("doGet");
        handleReplies();
        EXPECT_EQ(toasts().back(), "领取成功");
        // The refused and the granted claim make two; the tap without a choice added none.
        ASSERT_EQ(sent(c.claimPath).size(), 2u);
        EXPECT_EQ(sent(c.claimPath).back().fields, c.claimFields);
        EXPECT_FALSE(shows("TCSuCouponSubView"));
        EXPECT_FALSE(shows("cover"));
    }
}

// Without a cid the picker asks the same path as for "0". A refusal shows the reply's "b", and a
// closed connection shows the general server error.
TEST_F(VouchersTest, APickerWhoseListIsRefusedShowsWhy) {
    m_kMock.queue("Sdkdetailxiao/allRecord", PlatformMock::plain({{"a", 0}, {"b", "没有小号"}}));
    show("TCSuCouponSubView");
    handleReplies();
    m_kMock.queue("Sdkdetailxiao/allRecord", PlatformMock::closed());
    show("TCSuCouponSubView", R"({"cid": ""})");
    handleReplies();
    EXPECT_EQ(toasts(), std::vector<std::string>({"没有小号", "服务器错误"}));
    tap("doClose");
    // One request for each show: closing the picker asks for nothing more.
    EXPECT_EQ(sent("Sdkdetailxiao/allRecord").size(), 2u);
}

}  // namespace OMSA_UNITY_ID
