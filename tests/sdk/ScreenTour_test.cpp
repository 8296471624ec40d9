// Every SDK screen as a player sees it, each in a tarkoBT run of its own against the
// platform and publisher mocks: each "sdk show" screen, the cashier, and the user centre
// with every tab, page and panel a tap reaches. Each is snapshotted, and the snapshot's
// report must be empty: no text drew a missing-glyph box, no picture a view names was
// missing, no label's text was cut by its box, no control lies out of the player's
// reach; every tap must reach its target. Some stops also check what their screen shows
// (its dump and its picture): lists with room for a row, scroll views within their
// content, voucher texts beside the stub, the rows their replies bring.
//
// Each part of the tour is played at the smallest phone and a tall one, each held upright
// and turned: 375x667@2 390x844@2 667x375@2 844x390@2, a suite of its own each
// (At375x667/ScreenTourLogin, ...), so that ctest spreads them over the cores. The
// pictures are written to a temporary folder, or, when OMSA_SCREENS_DIR names one (make
// screens), kept there under one folder per size.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ProgramOutput.h"
#include "SdkFixture.h"
#include "servers/PlatformMock.h"
#include "servers/PublisherMock.h"
#include "support/ReadPng.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using nlohmann::json;
using omsa_test::PlatformMock;
using omsa_test::PublisherMock;

const std::string kTourSignKey = "0123456789abcdef0123456789abcdef";

// What the player's account holds, as the account tab asks for it.
json tourAccount() {
    const json uinfo = {{"nicename", "阿七"}, {"user_login", "player01"}, {"money", 100}, {"djq", 5},
                        {"starcoin", 3},     {"wallet", 12.5},         {"ismobile", 1}, {"mobile", "138****5678"},
                        {"id_card", 1},      {"weidu", 2},             {"avatar", ""}};
    return {{"a", 1}, {"c", {{"uinfo", uinfo}, {"coupon", {{"money", 30}, {"count", 3}}}}}};
}

json tourComment(int id, int level) {
    return {{"id", id},         {"full_name", "玩家" + std::to_string(id)},
            {"content", "这个游戏的新版本很好玩，推荐大家试一试。"},
            {"createtime", "3天前"}, {"avatar", ""}, {"good", 4}, {"isgood", id % 2}, {"level", level},
            {"goldcoin", 10 * level}, {"vippic", ""}, {"paypic", json::array()}, {"plpic", ""}, {"number_reply", 2}};
}

json tourVoucher(int cid, const char* isGet) {
    return {{"cid", cid},        {"gamename", "星辰"}, {"time", "2026-12-01至2026-12-31"}, {"coupon_money", "5"},
            {"pay_money", "50"}, {"is_get", isGet}, {"end_time", "2026-12-31"},           {"condition", "充值可用"},
            {"remain_counts", 7}};
}

json tourServer(const char* name, const char* day, bool open) {
    return {{"servername", name}, {"day", day}, {"hour", "10:00"}, {"status", open}};
}

// A gift with a code is claimed.
json tourGift(int id, const char* name, const std::string& code) {
    return {{"id", id},
            {"name", name},
            {"status", code.empty() ? 0 : 1},
            {"code", code},
            {"card_context", code.empty() ? "" : "进游戏兑换"},
            {"end_time", "2027-01-01"},
            {"excerpt", "钻石x10"}};
}

// A sub-account that has played (its role named) or not.
json tourSubAccount(int id, const char* nickname, const std::string& role, int last) {
    const bool played = !role.empty();
    return {{"id", id},
            {"nickname", nickname},
            {"status", played ? "未领" : "已领"},
            {"username", "sub-" + std::to_string(id)},
            {"rolename", role},
            {"zonename", played ? "一区" : ""},
            {"rolelevel", played ? "30" : ""},
            {"lasttime", last}};
}

json tourPage(const json& lists) { return {{"lists", lists}, {"now_page", 1}, {"total_page", 1}}; }

// The kinds of pay way the cashier knows, each with its icon.
json tourPayWays() {
    json ways = json::array();
    for (const auto& [kind, name] : std::vector<std::pair<int, const char*>>{
             {1, "平台币"}, {4, "代金券"}, {5, "支付宝"}, {6, "微信"}, {8, "钱包"}, {10, "星币"}}) {
        ways.push_back({{"z", kind}, {"b", name}, {"c", kind == 1 ? 1 : 0}});
    }
    return {{"code", 1}, {"ttb", 100}, {"discount", 0.8}, {"data", ways}};
}

const std::string kTourPage = "<html><body>page</body></html>";

// What a stop's screen shows: the views of its dump (frames on the screen) and the
// pixels of its picture.
struct Shown {
    Shown(const std::string& dumpFile, const std::string& picture) : views(json::parse(omsa_test::readFile(dumpFile))) {
        omsa_test::readPng(picture, width, height, rgba);
    }

    // fn on every view that shows (neither it nor an ancestor hidden), depth first.
    void each(const std::function<void(const json&)>& fn) const {
        const std::function<void(const json&)> walk = [&](const json& view) {
            if (view.value("hidden", false)) return;
            fn(view);
            for (const json& child : view.value("children", json::array())) walk(child);
        };
        for (const json& window : views["windows"]) {
            if (!window.value("hidden", false)) walk(window["root"]);
        }
    }
    // The shown views whose kind, identifier or text is what.
    std::vector<json> named(const std::string& what) const {
        std::vector<json> out;
        each([&](const json& view) {
            if (view.value("kind", "") == what || view.value("id", "") == what || view.value("text", "") == what) {
                out.push_back(view);
            }
        });
        return out;
    }
    // The pixel at a point of the screen (scale 2), as {r, g, b}.
    std::array<int, 3> at(double x, double y) const {
        const int px = std::clamp(static_cast<int>(x * 2), 0, width - 1);
        const int py = std::clamp(static_cast<int>(y * 2), 0, height - 1);
        const uint8_t* p = &rgba[(static_cast<size_t>(py) * width + px) * 4];
        return {p[0], p[1], p[2]};
    }

    json views;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

struct Span {
    double from = 0;
    double to = 0;
};
Span xSpan(const json& view) {
    const double x = view["frame"][0];
    return {x, x + view["frame"][2].get<double>()};
}
double top(const json& view) { return view["frame"][1].get<double>(); }
double bottom(const json& view) { return view["frame"][1].get<double>() + view["frame"][3].get<double>(); }

// No scroll view of the screen is scrolled past the end of its content: what it holds
// shows.
void scrolledWithinContent(const Shown& shown) {
    shown.each([](const json& view) {
        // A text view's offset is that of its text, which it holds itself.
        if (!view.contains("contentOffset") || view.contains("selection")) return;
        const json& content = view["children"].at(0);  // the scroll view's content
        for (int axis : {0, 1}) {
            const double most =
                std::max(0.0, content["frame"][axis + 2].get<double>() - view["frame"][axis + 2].get<double>());
            EXPECT_LE(view["contentOffset"][axis].get<double>(), most + 0.5)
                << view.value("kind", "") << " " << view.value("id", "") << " past its content along " << axis;
        }
    });
}

// The comment list's room, from its top to the input bar, holds a whole comment.
void aWholeCommentShows(const Shown& shown) {
    shown.each([](const json& view) {
        if (view.value("screen", "") != "TCPingVC") return;
        const json* table = nullptr;
        const json* bar = nullptr;
        for (const json& child : view["children"]) {
            if (child.value("kind", "") == "TableView") table = &child;
            if (child.value("kind", "") == "TCInputView") bar = &child;
        }
        ASSERT_TRUE(table != nullptr && bar != nullptr);
        double row = 0;
        for (const json& cell : (*table)["children"].at(0)["children"]) {
            if (cell.value("kind", "") == "TCPingCell") row = std::max(row, cell["frame"][3].get<double>());
        }
        EXPECT_GT(row, 0);
        EXPECT_GE(std::min(bottom(*table), top(*bar)) - top(*table), row)
            << "the list's room is shorter than a comment";
    });
}

// The comment bar rides whole on the keyboard (the system keyboard, keyboardHeight
// high, or the emoji keyboard when it shows): it ends where the keyboard begins, and its
// grey field shows at its top and its bottom, neither cut away nor under a bar.
std::function<void(const Shown&)> barWholeOnTheKeyboard(double keyboardHeight) {
    return [keyboardHeight](const Shown& shown) {
        const std::vector<json> bars = shown.named("TCInputView");
        ASSERT_EQ(bars.size(), 1u);
        const json& bar = bars.front();
        double keyboardTop = shown.height / 2.0 - keyboardHeight;
        for (const json& emoji : shown.named("TCStickerKeyboard")) keyboardTop = top(emoji);
        EXPECT_NEAR(bottom(bar), keyboardTop, 0.5) << "the bar does not ride on the keyboard";
        // The grey field behind the text lies 5 points in from the bar's top and bottom.
        for (const double y : {top(bar) + 6, bottom(bar) - 6}) {
            EXPECT_EQ(shown.at(xSpan(bar).from + 20, y), (std::array<int, 3>{0xf0, 0xf0, 0xf0}))
                << "the bar's grey field is not drawn at " << y;
        }
    };
}

// The texts of each voucher card lie beside its stub (the part of the card's picture
// that is not white, across the card 9 points below its top, under its corners and
// notches and above its texts): the amount on it, the rest off it, all on the card.
void vouchersReadWhole(const Shown& shown, const std::string& cellKind, const std::vector<std::string>& onStub,
                       const std::vector<std::string>& offStub) {
    size_t cards = 0;
    shown.each([&](const json& cell) {
        if (cell.value("kind", "") != cellKind) return;
        std::map<std::string, json> parts;
        const std::function<void(const json&)> collect = [&](const json& v) {
            if (v.contains("id")) parts[v["id"].get<std::string>()] = v;
            for (const json& child : v.value("children", json::array())) collect(child);
        };
        collect(cell);
        const json& card = parts["bgPic"];
        if (card.is_null() || bottom(card) > shown.height / 2.0 || card["frame"][3].get<double>() <= 0) return;
        ++cards;
        const Span c = xSpan(card);
        Span stub{c.to, c.from};
        for (double x = c.from + 1; x < c.to - 1; x += 0.5) {
            const std::array<int, 3> p = shown.at(x, top(card) + 9);
            if (std::min({p[0], p[1], p[2]}) < 235) stub = {std::min(stub.from, x), std::max(stub.to, x)};
        }
        ASSERT_LT(stub.from, stub.to) << "no stub on the card";
        for (const std::string& id : onStub) {
            const Span t = xSpan(parts[id]);
            EXPECT_TRUE(t.from >= stub.from - 1 && t.to <= stub.to + 1) << id << " off the stub";
        }
        for (const std::string& id : offStub) {
            const Span t = xSpan(parts[id]);
            EXPECT_TRUE(t.to <= stub.from || t.from >= stub.to) << id << " runs under the stub";
            EXPECT_TRUE(t.from >= c.from && t.to <= c.to) << id << " off the card";
        }
    });
    EXPECT_GT(cards, 0u);
}

// Views that show draw the texts (on the screen or scrolled off it).
std::function<void(const Shown&)> drawing(std::vector<std::string> texts) {
    return [texts = std::move(texts)](const Shown& shown) {
        for (const std::string& text : texts) {
            bool drawn = false;
            for (const json& view : shown.named(text)) {
                drawn = drawn || (view["frame"][2].get<double>() > 0 && view["frame"][3].get<double>() > 0);
            }
            EXPECT_TRUE(drawn) << text;
        }
    };
}

class ScreenTour : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_kPlatform.start());
        ASSERT_TRUE(m_kPublisher.start());
        omsa_test::copyGameBundle(bundle(), m_kPlatform.server(), omsa_test::kTestTable, m_kPublisher.server(),
                                  kTourSignKey);
        serveEverything();
        const char* keep = std::getenv("OMSA_SCREENS_DIR");
        m_sPictures = keep != nullptr && *keep != '\0' ? std::string(keep) : (m_kDir / "screens");
    }

    std::string bundle() const { return m_kDir / "bundle"; }

    // Every list a screen asks for, answered the same way each time.
    void serveEverything() {
        PlatformMock& p = m_kPlatform;
        p.serve("login/dologin", PlatformMock::coded({{"z", 1},       {"b", "player01"}, {"c", "pw"}, {"d", "sign"},
                                                      {"sid", "s-9"}, {"rz", 0},         {"isck", "0"}, {"nrz", "1"}}));
        p.serve("Sdkmsg/getmsg", PlatformMock::coded({{"code", 0}}));
        p.serve("loginxiao/xiaohao",
                PlatformMock::coded({{"data", json::array({{{"id", 11}, {"nickname", "小号一"}, {"username", "sub-a"},
                                                            {"sign", "s"}, {"login_time", "1700000000"},
                                                            {"lasttime", 1}}})}}));
        p.serve("Index/adddllog", PlatformMock::plain({{"a", 1}}));
        p.serve("sdkhomexiaov2/index", PlatformMock::coded(tourAccount()));
        p.serve("PayBillionv2/getPayWayios", PlatformMock::coded(tourPayWays()));
        p.serve("payxiao/getcoupons",
                PlatformMock::coded({{"code", 1},
                                     {"data", json::array({{{"cid", 1}, {"coupon_name", "通用券"}, {"coupon_money", 5},
                                                            {"pay_money", 6}, {"av", "1"}, {"gid", 0}},
                                                           {{"cid", 2}, {"coupon_name", "专用券"}, {"coupon_money", 3},
                                                            {"pay_money", 50}, {"av", "0"}, {"gid", 202}}})}}));
        p.serve("Sdkdetailxiaov2/couponlists",
                PlatformMock::plain({{"a", 1}, {"b", "ok"}, {"c", {{"data", {tourVoucher(12, "0"), tourVoucher(13, "1")}}}}}));
        p.serve("Sdkhomexiao/mycoupon", PlatformMock::plain(tourPage({tourVoucher(12, "1"), tourVoucher(13, "1")})));
        p.serve("Sdkdetail/gonglue",
                PlatformMock::plain(tourPage({{{"post_title", "新手攻略：从零开始"}, {"post_date", "2026-12-01"},
                                           {"openurl", m_kPlatform.server() + "/pages/guide"}, {"pic1", ""}}})));
        p.serve("Sdkcomments/get",
                PlatformMock::plain({{"a", 1}, {"b", "ok"}, {"c", tourPage({tourComment(1, 1), tourComment(2, 2), tourComment(3, 0)})}}));
        p.serve("Sdkcomments/commit", PlatformMock::plain({{"a", 1}, {"b", "评论成功"}}));
        p.serve("Sdkcomments/listscomments",
                PlatformMock::plain({{"a", 1}, {"b", "ok"}, {"c", tourPage({tourComment(4, 0), tourComment(5, 0)})}}));
        p.serve("Sdkdetail/fuli", PlatformMock::plain({{"a", 1},
                                                       {"c",
                                                        {{"fanli", "充值返利10%，每日最多可领取三次，详情请咨询客服"},
                                                         {"vipList", json::array({{{"item1", "VIP1"}, {"item2", "100"}},
                                                                                  {{"item1", "VIP2"}, {"item2", "500"}}})},
                                                         {"box_content", std::string(12, 'x') + "福利说明：每周一更新，"
                                                                                                "登录即可领取礼包。\n"
                                                                                                "第二行说明\n第三行说明\n"
                                                                                                "第四行说明\n第五行说明"}}}}));
        const json activity = {{"title", "双十二活动"}, {"flag", "热门"}, {"flag_color", "#FF5A3C"},
                               {"post_date", "2026-12-12"}, {"openurl", m_kPlatform.server() + "/pages/a"}};
        p.serve("Sdkdetail/gameActivity", PlatformMock::plain(tourPage({activity})));
        p.serve("Server/lists2",
                PlatformMock::plain(tourPage({tourServer("一区", "12-01", true), tourServer("二区", "12-20", false)})));
        p.serve("Sdkdetail1/card",
                PlatformMock::plain(json::array({tourGift(5, "新手礼包", ""), tourGift(6, "充值礼包", "GIFT-6")})));
        const json subAccounts =
            json::array({tourSubAccount(11, "小号一", "剑客", 1), tourSubAccount(12, "小号二", "", 0)});
        p.serve("Sdkhome/myxiaohao", PlatformMock::coded({{"a", 1}, {"c", subAccounts}}));
        p.serve("Sdkdetailxiao/allRecord", PlatformMock::plain({{"a", 1}, {"c", subAccounts}}));
        p.serve("Mynews/listnews",
                PlatformMock::plain({{"a", 1},
                                     {"c", {{{"id", 5}, {"status", false}, {"title", "系统消息"}, {"content", "欢迎"},
                                             {"addtime", "2026-12-01"}, {"url", m_kPlatform.server() + "/pages/news"}}}},
                                     {"nowpage", 1},
                                     {"allnum", 1}}));
        p.serve("Sdkhome/bookinglist", PlatformMock::plain(tourPage(json::array())));
        p.serve("Ttbpay/getTTB", PlatformMock::coded({{"z", 1}, {"b", 88}}));
        p.serve("Card1/receive", PlatformMock::plain({{"a", 1}, {"b", "领取成功"}}));
        p.serve("Wxh5Billion/h5pay", PlatformMock::coded({{"code", 1}, {"data", m_kPlatform.server() + "/pages/wxpay"}}));
        // The pages the SDK names under the platform's base path, and those the tour names by
        // their whole URL, outside it.
        for (const char* path :
             {"Agreement/rw", "Agreement/tx", "Agreement/yz", "Agreement/xieyi", "User/yinsi",
              "sdkservicesdk/sdk_kefu_index", "/pages/news", "/pages/guide", "/pages/a", "/pages/update",
              "/pages/wxpay"}) {
            p.serve(path, PlatformMock::raw(200, kTourPage));
        }
        // The publisher is asked once a run at most, and a tour has fewer than 40 runs.
        for (int i = 0; i < 40; ++i) {
            m_kPublisher.queue("/api/packageConfig/getConfigInfo", PublisherMock::json({{"code", 1}}));
            m_kPublisher.queue("/api/mix/userInfoV2", PublisherMock::json({{"code", 1},
                                                                           {"data", "P77"},
                                                                           {"token", "PUB"},
                                                                           {"realNameInfo", {{"age", "20"}}}}));
            // The player's real name is known: the login ends with no toast of its own.
            m_kPublisher.queue("/api/mix/zuSecondRealName", PublisherMock::json({{"code", 0}}));
        }
    }

    // One stop of the tour: a name and the script that brings its screen up; the snapshot
    // is taken after it, once the screen's requests are answered and its pages loaded.
    // A stop may also check what its screen shows (its dump and its picture).
    struct Stop {
        std::string name;
        std::string script;
        std::function<void(const Shown&)> check = {};
    };

    // Plays each stop in a run of its own at the size and checks what its snapshot shows.
    void tour(const std::string& size, const std::vector<Stop>& stops) {
        const std::string dir = m_sPictures + "/" + size;
        std::filesystem::create_directories(dir);
        for (const Stop& stop : stops) {
            SCOPED_TRACE(stop.name + " at " + size);
            const std::string picture = dir + "/" + stop.name + ".png";
            const std::string dump = m_kDir / "shown.json";
            const omsa_test::RunResult r =
                omsa_test::playScript(m_kDir, bundle(), m_kDir / "home", size,
                                      "probe up\nsdk set userName player01\n" + stop.script + "sdk idle\nsnapshot " +
                                          picture + "\n" + (stop.check ? "dump " + dump + "\n" : ""));
            EXPECT_EQ(r.status, 0) << r.output;
            EXPECT_TRUE(std::filesystem::exists(picture));
            for (const char* fault : {": no font has", ": pictures not found", ": texts cut by their boxes",
                                      ": controls out of reach", ": toasts out of sight",
                                      ": screens that do not fit their bars", " refused"}) {
                EXPECT_EQ(r.output.find(fault), std::string::npos) << r.output;
            }
            if (stop.check && r.status == 0) stop.check(Shown(dump, picture));
        }
    }

    omsa_test::TempDir m_kDir;
    PlatformMock m_kPlatform{omsa_test::kTestTable};
    PublisherMock m_kPublisher;
    std::string m_sPictures;
};

// A part of the tour at a size (the parameter).
class ScreenTourPart : public ScreenTour, public ::testing::WithParamInterface<const char*> {
protected:
    void tour(const std::vector<Stop>& stops) { ScreenTour::tour(GetParam(), stops); }
};

// One suite a part of the tour, so that the parts run side by side.
class ScreenTourLogin : public ScreenTourPart {};
class ScreenTourNotices : public ScreenTourPart {};
class ScreenTourOverlays : public ScreenTourPart {};
class ScreenTourPages : public ScreenTourPart {};
class ScreenTourCashier : public ScreenTourPart {};
class ScreenTourForms : public ScreenTourPart {};
class ScreenTourBills : public ScreenTourPart {};
class ScreenTourLists : public ScreenTourPart {};
class ScreenTourCentre : public ScreenTourPart {};
class ScreenTourWelfare : public ScreenTourPart {};
class ScreenTourCentreTabs : public ScreenTourPart {};
class ScreenTourCentrePushed : public ScreenTourPart {};
class ScreenTourCentreCovers : public ScreenTourPart {};
class ScreenTourFonts : public ScreenTour {};

// A screen of its own, with its inputs, once its requests are answered.
std::string tourShow(const std::string& name, const json& inputs = json::object()) {
    return "sdk show " + name + " " + inputs.dump() + "\nsdk idle\nadvance 1\nsdk idle\n";
}

// The player's swipe up a page, as far as a short (landscape) screen needs to bring its
// lower controls into sight; on a tall screen the page does not move.
std::string scrolled(const std::string& scrollView) { return "drag " + scrollView + " 0,-300\nadvance 1\n"; }

TEST_P(ScreenTourLogin, TheForms) {
    tour({
        {"TCPhoneLoginView", tourShow("TCPhoneLoginView")},
        {"TCPwdLoginView", tourShow("TCPwdLoginView")},
        {"TCRandomLoginView", tourShow("TCRandomLoginView")},
        {"TCQuickLoginView", tourShow("TCQuickLoginView")},
        {"TCLoginRzView", tourShow("TCLoginRzView", {{"isShowCover", true}})},
        {"TCSuForgetView", tourShow("TCSuForgetView", {{"isShowCover", true}})},
    });
}

TEST_P(ScreenTourNotices, ThePagesNoticesAndAlerts) {
    const std::string page = m_kPlatform.server() + "/pages/news";
    tour({
        {"TCLoginWebView", tourShow("TCLoginWebView", {{"name", "用户协议"}, {"url", page}}) + "webview idle\n"},
        {"TCNoticeVC", tourShow("TCNoticeVC", {{"content", "今天十点到十二点维护，请玩家们注意安排时间。"}})},
        {"TCUpdateView", tourShow("TCUpdateView", {{"updateUrl", m_kPlatform.server() + "/pages/update"}})},
        {"ZUGameSDKRealNameView", tourShow("ZUGameSDKRealNameView")},
        {"ProtocolAlerView",
         tourShow("ProtocolAlerView", {{"text", "欢迎来到游戏。请您阅读《用户协议》和《隐私政策》，同意后开始游戏。"}})},
    });
}

TEST_P(ScreenTourOverlays, TheHelperAndTheMenuBall) {
    tour({
        {"QDLHelperBtn", tourShow("QDLHelperBtn")},
        {"TCGameOverView", tourShow("TCGameOverView")},
        // Put on the screen, the ball opens its menu; a tap closes it.
        {"SuspendBall-open", tourShow("SuspendBall")},
        {"SuspendBall", tourShow("SuspendBall") + "tap SuspendBall\nadvance 1\n"},
        // Each item opens the publisher's page over the game; the forum without a page says so.
        {"SuspendBall-user", tourShow("SuspendBall") + "tap 用户\nsdk idle\nwebview idle\n"},
        {"SuspendBall-forum", tourShow("SuspendBall", {{"bbsSwitch", "1"}}) + "tap 论坛\nadvance 0.5\n"},
    });
}

TEST_P(ScreenTourPages, TheWebPagesAndTheCommentBar) {
    const std::string page = m_kPlatform.server() + "/pages/news";
    tour({
        {"ZUGameSDKWebView", tourShow("ZUGameSDKWebView", {{"url", page}, {"userId", "77"}}) + "webview idle\n"},
        {"TCSuWebVC", tourShow("TCSuWebVC", {{"url", page}, {"name", "活动"}, {"isShowMore", true}}) + "webview idle\n"},
        {"TCInputView", tourShow("TCInputView")},
        {"TCInputView-emoji", tourShow("TCInputView") + "tap emojiBtn\nadvance 1\n"},
        // Typed, then left (a touch above it ends the editing): the text stands in the bar.
        {"TCInputView-typed", tourShow("TCInputView") + "tap textView\nkeyboard type 0 0 你好，一起来玩gjpq\n"
                                                        "touch down 0:100,100\ntouch up 0:100,100\n"},
    });
}

TEST_P(ScreenTourCashier, TheCashierAndItsVouchers) {
    const std::string order = R"({"roleid": "r1", "money": "6", "serverid": "s1", "productName": "六十颗宝石",)"
                              R"( "productDesc": "60 gems", "attach": "o9_202"})";
    tour({
        {"TCPayVC", "sdk pay " + order + "\nsdk idle\nadvance 1\n"},
        // WeChat (the fourth way) opens its pay page under the cashier's bar.
        {"TCWebPayVC", "sdk pay " + order + "\nsdk idle\nadvance 1\nrow tableView 3\n" + scrolled("scrollView") +
                           "tap payBtn\nsdk idle\nwebview idle\nadvance 1\n"},
        {"TCCouponsVC", tourShow("TCCouponsVC", {{"money", "6"}})},
    });
}

TEST_P(ScreenTourForms, TheUserCentresFormsAndTopUps) {
    const json dataDic = {{"avatar", ""}, {"money", 100}};
    tour({
        {"TCSuBangView", tourShow("TCSuBangView")},
        {"TCSuJieView", tourShow("TCSuJieView")},
        {"TCSuRzView", tourShow("TCSuRzView")},
        {"TCSuWalletVC", tourShow("TCSuWalletVC", {{"dataDic", dataDic}})},
        {"TCSuPtbVC", tourShow("TCSuPtbVC", {{"dataDic", dataDic}})},
    });
}

TEST_P(ScreenTourBills, TheRecordsOfTopUps) {
    tour({
        {"TCSuBillVC-coins", tourShow("TCSuBillVC", {{"isPtb", true}})},
        {"TCSuBillVC-stars", tourShow("TCSuBillVC", {{"isStars", true}})},
        {"TCSuBillVC-coupons", tourShow("TCSuBillVC")},
        {"TCSuBillVC-menu", tourShow("TCSuBillVC") + "tap menu\nadvance 1\n"},
    });
}

TEST_P(ScreenTourLists, TheUserCentresSubAccountsVouchersAndComments) {
    tour({
        {"TCSuSubNameVC", tourShow("TCSuSubNameVC", {{"iconUrl", ""}})},
        {"TCSuCouponVC", tourShow("TCSuCouponVC"),
         [](const Shown& shown) {
             vouchersReadWhole(shown, "TCSuCouponCell", {"moneyL", "manL"}, {"showL", "timeL", "leftL", "numberL"});
         }},
        {"TCSuMyCouponVC", tourShow("TCSuMyCouponVC"),
         [](const Shown& shown) {
             vouchersReadWhole(shown, "TCSuMyCouponCell", {"moneyL", "manL"}, {"showL", "nameL", "timeL"});
         }},
        {"TCSuCouponSubView", tourShow("TCSuCouponSubView", {{"cid", "0"}})},
        {"TCStrategyVC", tourShow("TCStrategyVC")},
        {"TCPingVC", tourShow("TCPingVC")},
        {"TCPingTwoVC", tourShow("TCPingTwoVC", tourComment(9, 1))},
    });
}

// The game logs in through its script (the stored account logs in by itself and picks its
// only sub-account a second later).
const std::string kLogin =
    "sdk idle\nsdk set passWord pw\nsdk set loginStyle 1\nsdk set noticeId 7\n"
    "eval bridge(\"loginSdk\", [])\nsdk idle\nadvance 1\nsdk idle\n"
    "row tableView 0\nsdk idle\nadvance 1\nsdk idle\n";
// Then the player opens the centre from the helper.
const std::string kCentre = kLogin + "tap QDLHelperBtn\nsdk idle\nadvance 1\n";

// The centre's stops, each playing the login again, in three suites that run side by side.
TEST_P(ScreenTourCentre, TheLoginTheUserTabAndItsPages) {
    tour({
        {"TCLoginVC", "sdk idle\neval bridge(\"loginSdk\", [])\nsdk idle\nadvance 1\n"},
        {"TCSubView", kLogin.substr(0, kLogin.find("row tableView"))},
        {"TCSuUserVC", kCentre},
        {"TCUserMsgVC", kCentre + scrolled("scrollView") + "tap @11\nsdk idle\nadvance 1\n"},
        {"TCSuOrderVC", kCentre + scrolled("scrollView") + "tap @13\nsdk idle\nadvance 1\n"},
    });
}

TEST_P(ScreenTourWelfare, TheWelfareTabAndItsLists) {
    tour({
        {"TCWelfareVC", kCentre + "tap tab1\nsdk idle\nadvance 1\n", drawing({"VIP1", "VIP2", "500"})},
        {"TCWelfareVC-unfolded",
         kCentre + "tap tab1\nsdk idle\nadvance 1\n" + scrolled("welfareScroll") + "tap fuliBtn\nadvance 1\n"},
        // Unfolded, read to its end, folded again: the page still shows its cards.
        {"TCWelfareVC-folded",
         kCentre + "tap tab1\nsdk idle\nadvance 1\n" + scrolled("welfareScroll") + "tap fuliBtn\nadvance 1\n" +
             scrolled("welfareScroll") + "tap fuliBtn\nadvance 1\n",
         scrolledWithinContent},
        {"TCActivityVC", kCentre + "tap tab1\nsdk idle\ntap 活动\nsdk idle\nadvance 1\n"},
        {"TCGiftVC", kCentre + "tap tab1\nsdk idle\ntap 礼包\nsdk idle\nadvance 1\n"},
        {"TCServerVC", kCentre + "tap tab1\nsdk idle\ntap 开服\nsdk idle\nadvance 1\n"},
    });
}

TEST_P(ScreenTourCentreTabs, TheTasksStrategyAndServiceTabs) {
    tour({
        {"TCSuWebVC-tasks", kCentre + "tap tab2\nwebview idle\nadvance 1\n"},
        {"TCStrategyVC-tab", kCentre + "tap tab3\nsdk idle\nadvance 1\n"},
        {"TCPingVC-tab", kCentre + "tap tab3\nsdk idle\nadvance 1\ntap 评论\nsdk idle\nadvance 1\n",
         aWholeCommentShows},
        // Read down the list: on a short screen the banner and the header row went with it.
        {"TCPingVC-tab-read",
         kCentre + "tap tab3\nsdk idle\nadvance 1\ntap 评论\nsdk idle\nadvance 1\ndrag TableView 0,-150\nadvance 1\n",
         aWholeCommentShows},
        {"TCSuWebVC-service", kCentre + "tap tab4\nwebview idle\nadvance 1\n"},
    });
}

// The comment page's bar, typed in, rides whole on either keyboard: the system keyboard
// as high as a phone's (216 points, at most half the screen), then the emoji keyboard the
// bar's button brings in its place; its send button takes the tap there, and the bar is
// back along the page's bottom.
TEST_P(ScreenTourCentreTabs, TheCommentBarOnEitherKeyboard) {
    const double screenHeight = std::stod(std::string(GetParam()).substr(std::string(GetParam()).find('x') + 1));
    const double keyboard = std::min(216.0, screenHeight / 2);
    const std::string typed = kCentre + "tap tab3\nsdk idle\nadvance 1\ntap 评论\nsdk idle\nadvance 1\n" +
                              "tap textView\nkeyboard show " + std::to_string(keyboard) +
                              "\nkeyboard type 0 0 你好，一起来玩gjpq\nadvance 1\n";
    tour({
        {"TCPingVC-tab-keyboard", typed, barWholeOnTheKeyboard(keyboard)},
        {"TCPingVC-tab-emoji", typed + "tap emojiBtn\nadvance 1\n", barWholeOnTheKeyboard(0)},
        {"TCPingVC-tab-sent", typed + "tap emojiBtn\nadvance 1\ntap sendBtn\nsdk idle\n", aWholeCommentShows},
    });
}

// The account tab's pages that push over the tab bar, and what it shows in front of it.
TEST_P(ScreenTourCentrePushed, TheAccountTabsPushedPages) {
    tour({
        {"TCSuWalletVC-pushed", kCentre + "tap doShowWalletVC\nsdk idle\nadvance 1\n"},
        {"TCSuBillVC-pushed", kCentre + "tap goToPtbVc\nsdk idle\nadvance 1\n"},
        {"TCSuCouponVC-pushed", kCentre + "tap goToCouponVc\nsdk idle\nadvance 1\n"},
    });
}

TEST_P(ScreenTourCentreCovers, TheAccountTabsCoversAndToasts) {
    tour({
        {"TCSuJieView-cover", kCentre + scrolled("scrollView") + "tap showBangView\nadvance 1\n"},
        {"TCSuForgetView-cover", kCentre + scrolled("scrollView") + "tap showForgetView\nadvance 1\n"},
        {"TCSuUserVC-alert", kCentre + scrolled("scrollView") + "tap suspendStatusBtn\nadvance 1\n"},
        // A toast of the centre shows in front of it.
        {"TCGiftVC-copied", kCentre + "tap tab1\nsdk idle\ntap 礼包\nsdk idle\nadvance 1\n" + scrolled("giftScroll") +
                                "tap 复制\nadvance 0.5\n"},
    });
}

TEST_F(ScreenTourFonts, TheFontsOptionNamesTheChain) {
    // With the Latin font alone, a screen's Chinese has no glyph, and the snapshot says so.
    const std::string picture = m_kDir / "latin.png";
    omsa_test::writeFile(m_kDir / "run.sim", "sdk show TCNoticeVC {\"content\": \"维护\"}\nsdk idle\nsnapshot " +
                                                 picture + "\nquit\n");
    const std::string command = std::string(TARKOBT_BIN) + " --bundle " + bundle() + " --home " + (m_kDir / "home") +
                                " --size 390x844@2 --sim " + (m_kDir / "run.sim") + " --fonts ";
    const omsa_test::RunResult latin = omsa_test::runToEnd(command + "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    EXPECT_EQ(latin.status, 0) << latin.output;
    EXPECT_NE(latin.output.find("tarkoBT: snapshot " + picture + ": no font has U+"), std::string::npos) << latin.output;
    EXPECT_NE(latin.output.find(" U+7EF4"), std::string::npos) << latin.output;  // 维
    // A list that names no file is a bad command line.
    const omsa_test::RunResult none = omsa_test::runToEnd(command + "'|'");
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.output.find("--fonts takes font files separated by |"), std::string::npos) << none.output;
}

// Each part at each size, a suite of its own.
#define OMSA_TOUR_AT_EACH_SIZE(part)                                           \
    INSTANTIATE_TEST_SUITE_P(At375x667, part, ::testing::Values("375x667@2")); \
    INSTANTIATE_TEST_SUITE_P(At390x844, part, ::testing::Values("390x844@2")); \
    INSTANTIATE_TEST_SUITE_P(At667x375, part, ::testing::Values("667x375@2")); \
    INSTANTIATE_TEST_SUITE_P(At844x390, part, ::testing::Values("844x390@2"))
OMSA_TOUR_AT_EACH_SIZE(ScreenTourLogin);
OMSA_TOUR_AT_EACH_SIZE(ScreenTourNotices);
OMSA_TOUR_AT_EACH_SIZE(ScreenTourOverlays);
OMSA_TOUR_AT_EACH_SIZE(ScreenTourPages);
OMSA_TOUR_AT_EACH_SIZE(ScreenTourCashier);
OMSA_TOUR_AT_EACH_SIZE(ScreenTourForms);
OMSA_TOUR_AT_EACH_SIZE(ScreenTourBills);
OMSA_TOUR_AT_EACH_SIZE(ScreenTourLists);
OMSA_TOUR_AT_EACH_SIZE(ScreenTourCentre);
OMSA_TOUR_AT_EACH_SIZE(ScreenTourWelfare);
OMSA_TOUR_AT_EACH_SIZE(ScreenTourCentreTabs);
OMSA_TOUR_AT_EACH_SIZE(ScreenTourCentrePushed);
OMSA_TOUR_AT_EACH_SIZE(ScreenTourCentreCovers);
#undef OMSA_TOUR_AT_EACH_SIZE

}  // namespace OMSA_UNITY_ID
