// The cashier in tarkoBT, driven by --sim as the game and the player would, against the
// platform mock: the order from "sdk pay", the amounts on screen, a coin payment and its
// "sdk" event, an Alipay order whose "safepay" return the server never confirms, and the
// voucher picker's rows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "SdkProgram.h"

namespace OMSA_UNITY_ID {

using nlohmann::json;
using omsa_test::PlatformMock;

using omsa_test::eventsOf;

// The node of the view with that identifier or text; null when none.
json nodeOf(const std::string& dumpFile, const std::string& key, const std::string& value) {
    for (const json& n : omsa_test::nodesOf(dumpFile)) {
        if (n.value(key, "") == value && !n.value("hidden", false)) return n;
    }
    return nullptr;
}

class CashierProgram : public omsa_test::SdkProgram {
protected:
    std::vector<json> sdkEvents() { return eventsOf(m_kDir / "events.jsonl", "sdk"); }
    void queueWays(const json& extra) {
        json reply = {{"code", 1},
                      {"ttb", 100},
                      {"data", json::array({{{"z", 1}, {"b", "平台币"}, {"c", 1}}, {{"z", 5}, {"b", "支付宝"}, {"c", 0}}})}};
        reply.update(extra);
        m_kMock.queue("PayBillionv2/getPayWayios", PlatformMock::coded(reply));
    }
};

const std::string kOrder =
    R"({"roleid": "r1", "money": "6", "serverid": "s1", "productName": "Gems", "productDesc": "60 gems", "attach": "o9_202"})";

TEST_F(CashierProgram, CoinPaymentAtTheDiscountReachesTheGame) {
    queueWays({{"discount", 0.5}});
    m_kMock.queue("TtbpayBillion/ttbnew", PlatformMock::coded({{"z", 1}, {"c", "ok"}}));
    const omsa_test::RunResult r = run("sdk pay " + kOrder + "\nsdk idle\ndump " + (m_kDir / "shown.json") +
                                       "\ntap payBtn\nsdk idle\nadvance 1\ndump " + (m_kDir / "closed.json") + "\n");
    ASSERT_EQ(r.status, 0) << r.output;
    const json list = nodeOf(m_kDir / "shown.json", "id", "moneyL");
    EXPECT_EQ(list.value("text", ""), "60平台币") << r.output;
    EXPECT_EQ(list.value("strikethrough", false), true);
    EXPECT_EQ(nodeOf(m_kDir / "shown.json", "id", "realMoneyL").value("text", ""), "30平台币");
    EXPECT_EQ(nodeOf(m_kDir / "shown.json", "id", "discountL").value("text", ""), "（5.0折）");
    EXPECT_FALSE(nodeOf(m_kDir / "shown.json", "text", "充值中心").is_null());
    const auto orders = sentTo("TtbpayBillion/ttbnew");
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].fields["p"], "60.00");
    EXPECT_EQ(orders[0].fields["b"], "30");
    EXPECT_EQ(orders[0].fields["xx"], "0.50");
    const std::vector<json> events = sdkEvents();
    ASSERT_EQ(events.size(), 1u) << omsa_test::readFile(m_kDir / "events.jsonl");
    EXPECT_EQ(events[0]["source"], "TCmsSDK");
    EXPECT_EQ(events[0]["callback"], "success");
    EXPECT_EQ(events[0]["args"], json::array({"ok", "6"}));
    EXPECT_TRUE(nodeOf(m_kDir / "closed.json", "id", "payBtn").is_null());
}

// A negative discount from the server shows no negative price and pays nothing: the
// player reads that the data is wrong.
TEST_F(CashierProgram, ANegativeDiscountPaysNothing) {
    queueWays({{"discount", -2}});
    const omsa_test::RunResult r =
        run("sdk pay " + kOrder + "\nsdk idle\ndump " + (m_kDir / "shown.json") + "\ntap payBtn\nsdk idle\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(nodeOf(m_kDir / "shown.json", "text", "数据格式错误").is_null());
    EXPECT_TRUE(nodeOf(m_kDir / "shown.json", "text", "-120平台币").is_null());
    EXPECT_TRUE(sentTo("TtbpayBillion/ttbnew").empty());
    EXPECT_TRUE(sdkEvents().empty());
}

// A pay tap never does nothing in silence: with no way offered it asks for one, on a
// way this cashier cannot pay with it says so, and a coin payment whose reply does not
// decode shows a message (and the game hears it), each with a log line.
TEST_F(CashierProgram, APayTapThatCannotPaySaysWhy) {
    m_kMock.queue("PayBillionv2/getPayWayios", PlatformMock::coded({{"code", 1}, {"data", json::array()}}));
    m_kMock.queue("PayBillionv2/getPayWayios",
                  PlatformMock::coded({{"code", 1}, {"data", json::array({{{"z", 7}, {"b", "其他"}, {"c", 0}}})}}));
    queueWays(json::object());
    m_kMock.queue("TtbpayBillion/ttbnew", PlatformMock::raw(200, "no coded reply"));
    const std::string pay = "sdk pay " + kOrder + "\nsdk idle\ntap payBtn\nsdk idle\n";
    const omsa_test::RunResult r = run(pay + pay + pay);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(seen(), (std::vector<std::string>{"toast 请选择支付方式", "toast 暂不支持该支付方式",
                                                "toast 数据格式错误", R"(TCmsSDK failed ["数据格式错误",0,"6"])"}))
        << r.output;
    EXPECT_EQ(r.count("TCPayVC: pay tapped with no pay way selected (0 offered)"), 1u) << r.output;
    EXPECT_EQ(r.count("TCPayVC: pay tapped with the pay way 7, which pays nothing here"), 1u) << r.output;
    EXPECT_EQ(r.count("TCPayVC: the payment was refused without a message"), 1u) << r.output;
    EXPECT_EQ(sentTo("TtbpayBillion/ttbnew").size(), 1u);
}

// A failure that comes without a message still says what failed, and no toast is empty:
// a pay-way list that does not decode (a web page, NaN, Infinity) or is refused without
// a message says the data is wrong, a WeChat order refused without one that the order
// failed.
TEST_F(CashierProgram, AFailureWithoutAMessageSaysWhatFailed) {
    const auto undecodable = [](const std::string& json) {
        return PlatformMock::raw(200, PlatformMock::encode(json, omsa_test::kTestTable));
    };
    m_kMock.queue("PayBillionv2/getPayWayios", PlatformMock::raw(200, "<html><body>502 Bad Gateway</body></html>"));
    m_kMock.queue("PayBillionv2/getPayWayios", undecodable(R"({"code":1,"data":[],"ttb":NaN})"));
    m_kMock.queue("PayBillionv2/getPayWayios", undecodable(R"({"code":1,"data":[],"discount":Infinity})"));
    m_kMock.queue("PayBillionv2/getPayWayios", PlatformMock::coded({{"code", 0}}));
    m_kMock.queue("PayBillionv2/getPayWayios",
                  PlatformMock::coded({{"code", 1}, {"data", json::array({{{"z", 6}, {"b", "微信"}, {"c", 0}}})}}));
    m_kMock.queue("Wxh5Billion/h5pay", PlatformMock::coded({{"code", 0}}));
    const std::string open = "sdk pay " + kOrder + "\nsdk idle\n";
    const omsa_test::RunResult r = run(open + open + open + open + open + "tap payBtn\nsdk idle\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(seen(), (std::vector<std::string>{"toast 数据格式错误", "toast 数据格式错误", "toast 数据格式错误",
                                                "toast 数据格式错误", "toast 下单失败",
                                                R"(TCmsSDK failed ["无法通知服务器",3,"6"])"}))
        << r.output;
    EXPECT_EQ(sentTo("Wxh5Billion/h5pay").size(), 1u);
}

TEST_F(CashierProgram, AForgedSafepayIsNoSuccess) {
    queueWays(json::object());
    m_kMock.queue("AlipayappBillion/apppay", PlatformMock::coded({{"z", 1}, {"c", "SIGNED-ORDER-STRING"}}));
    const omsa_test::RunResult r =
        run("alipay 9000 before any order\nsdk idle\nsdk pay " + kOrder +
            "\nsdk idle\nrow tableView 1\ntap payBtn\nsdk idle\nalipay 9000 paid\nsdk idle\ndump " +
            (m_kDir / "notice.json") + "\ntap doCancel\nsdk idle\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(nodeOf(m_kDir / "notice.json", "id", "payBtn").is_null(), false);
    EXPECT_FALSE(nodeOf(m_kDir / "notice.json", "text", "支付中...").is_null());
    // The server was asked about this order, did not confirm it, and the game hears failure.
    // The poll ticks on the program's real clock: a slow run may ask more than once.
    const auto polls = sentTo("Pay/getUserSuccess");
    ASSERT_FALSE(polls.empty());
    for (const auto& poll : polls) EXPECT_EQ(poll.fields["x"], sentTo("AlipayappBillion/apppay").at(0).fields["x"]);
    const std::vector<json> events = sdkEvents();
    ASSERT_EQ(events.size(), 1u) << omsa_test::readFile(m_kDir / "events.jsonl");
    EXPECT_EQ(events[0]["callback"], "failed");
    EXPECT_EQ(events[0]["args"], json::array({"支付失败", 1, "6"}));
    // The order string stays out of the log and the events.
    EXPECT_EQ(r.output.find("SIGNED-ORDER-STRING"), std::string::npos);
    EXPECT_EQ(omsa_test::readFile(m_kDir / "events.jsonl").find("SIGNED-ORDER-STRING"), std::string::npos);
}

TEST_F(CashierProgram, VoucherPickerRows) {
    m_kMock.queue("payxiao/getcoupons",
                  PlatformMock::coded({{"code", 1},
                                       {"data", json::array({{{"cid", 1}, {"coupon_name", "旧券"}, {"coupon_money", 3},
                                                              {"pay_money", 50}, {"av", "0"}, {"gid", 202}},
                                                             {{"cid", 2}, {"coupon_name", "通用"}, {"coupon_money", 5},
                                                              {"pay_money", 6}, {"av", "1"}, {"gid", 0}}})}}));
    const omsa_test::RunResult r = run("sdk set xiaohao_id 42\nsdk show TCCouponsVC {\"money\": \"6\"}\nsdk idle\ndump " +
                                       (m_kDir / "rows.json") + "\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(sentTo("payxiao/getcoupons").at(0).fields,
              json({{"z", "u1"}, {"b", "101"}, {"e", "202"}, {"f", "agent7"}, {"mm", "6"}, {"xiaohao_id", "42"}}));
    for (const char* text : {"5元", "满6元可用", "通用券", "3元", "满50元可用", "专用券"}) {
        EXPECT_FALSE(nodeOf(m_kDir / "rows.json", "text", text).is_null()) << text;
    }
}

}  // namespace OMSA_UNITY_ID
