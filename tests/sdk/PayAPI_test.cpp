// The platform's pay requests against the mock: the key layout of every order, the
// top-ups, and the callback each reply leads to.
#include <gtest/gtest.h>

#include "ApiFixture.h"
#include "sdk/ZUGAMESDK/API/TCPayAPI.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa_test::kAdvertisingId;
using omsa_test::PlatformMock;
using Report = omsa_test::ApiFixture::Report;
using json = nlohmann::json;

// Checks the pay requests in three ways: the fields each one sends, the callback each kind of
// reply leads to, and what reaches the log. Every test queues a reply on the mock for a path, runs
// the call inside reports(), then reads back the newest request or the collected reports. The
// order tests share anOrder(), and the callback helpers turn whichever callback ran into a JSON
// value that can be compared.
class PayAPITest : public omsa_test::ApiFixture {};

// Each field gets its own short token, so a value found in a sent request shows which order field
// it came from. The url is left at its default unless one is passed.
TCPayAPI::Order anOrder(const char* url = nullptr) {
    TCPayAPI::Order o;
    o.money = "M";
    o.realMoney = "R";
    o.cid = "CID";
    o.sb = "SB";
    o.orderNumber = "ON";
    o.discount = "DC";
    o.payType = "PT";
    o.roleId = "RID";
    o.serverId = "SID";
    o.productName = "PN";
    o.productDesc = "PD";
    o.cpExtend = "CP";
    if (url) o.url = url;
    return o;
}

// Wraps the message as {"failed": message}. The report is captured by copy, so the callback does
// not depend on the caller's reference when the reply arrives later.
TCPayAPI::Failed payFailed(const Report& r) {
    return [r](const json& m) { r({{"failed", m}}); };
}
// For the pay ways whose failure callback takes a second value: the report becomes {"failed":
// [message, code]}, which keeps the JSON type of the code visible to the comparison.
TCPayAPI::FailedCode payFailedCode(const Report& r) {
    return [r](const json& m, const json& code) { r({{"failed", {m, code}}}); };
}
// Drops the model and reports plain "ok", for cases where only the choice of callback matters.
// Model cannot be deduced from the argument, so callers must name it.
template <class Model>
TCPayAPI::Success<Model> ok(const Report& r) {
    return [r](const std::shared_ptr<Model>&) { r("ok"); };
}

TEST_F(PayAPITest, OrderKeys) {
    // One column per pay way; "-" marks a key the way does not send. ADID is the system's
    // advertising identifier, IDFA the stored device identifier.
    const char* const ways[] = {"wallet", "Alipay", "WeChat", "coins", "vouchers", "stars"};
    // Read a row across: the same letter carries different data by pay way. "x" is the role (RID)
    // for the wallet but the order number (ON) for Alipay. Alipay and WeChat differ only in "z"
    // and "h"; coins, vouchers and stars only in "z". PT stands in no cell, so a payType that
    // leaks into one of these orders fails the comparison.
    const std::vector<std::pair<const char*, std::array<const char*, 6>>> matrix = {
        {"z", {"-", "zfb", "wx", "ptb", "djq", "xb"}},
        {"p", {"M", "M", "M", "M", "M", "M"}},
        {"b", {"R", "R", "R", "R", "R", "R"}},
        {"cid", {"CID", "CID", "CID", "CID", "CID", "CID"}},
        {"xx", {"DC", "DC", "DC", "DC", "DC", "DC"}},
        {"sb", {"-", "SB", "SB", "SB", "SB", "SB"}},
        {"c", {"ADID", "u1", "u1", "IDFA", "IDFA", "IDFA"}},
        {"d", {"101", "RID", "RID", "101", "101", "101"}},
        {"e", {"agent7", "SID", "SID", "agent7", "agent7", "agent7"}},
        {"f", {"u1", "202", "202", "u1", "u1", "u1"}},
        {"x", {"RID", "ON", "ON", "RID", "RID", "RID"}},
        {"h", {"SID", "IDFA", "ADID", "SID", "SID", "SID"}},
        {"j", {"202", "101", "101", "202", "202", "202"}},
        {"k", {"PN", "agent7", "agent7", "PN", "PN", "PN"}},
        {"l", {"PD", "PN", "PN", "PD", "PD", "PD"}},
        {"y", {"CP", "PD", "PD", "CP", "CP", "CP"}},
        {"n", {"-", "CP", "CP", "-", "-", "-"}},
        {"tr", {"sub1", "sub1", "sub1", "sub1", "sub1", "sub1"}},
        {"os", {"ios", "ios", "ios", "ios", "ios", "ios"}},
    };
    // Same order as ways[] and the matrix columns. Alipay and WeChat post to the url in the order,
    // so theirs must equal the path beside it; the other four are given none. The callbacks are
    // null because only the request is checked here.
    const std::array<std::pair<const char*, std::function<void()>>, 6> send = {{
        {"TtbpayBillionv2/wallet", [] { TCPayAPI::doWalletPayWithMoney(anOrder(), nullptr, nullptr); }},
        {"AlipayappBillion/apppay",
         [] { TCPayAPI::doAlipayAppPayWithMoney(anOrder("AlipayappBillion/apppay"), nullptr, nullptr); }},
        {"Wxh5otherBillion/h5pay",
         [] { TCPayAPI::doWxPayWithMoney(anOrder("Wxh5otherBillion/h5pay"), nullptr, nullptr); }},
        {"TtbpayBillion/ttbnew", [] { TCPayAPI::doPtbPayWithMoney(anOrder(), nullptr, nullptr); }},
        {"TtbpayBillion/djqpay", [] { TCPayAPI::doDjqPayWithMoney(anOrder(), nullptr, nullptr); }},
        {"TtbpayBillion/starcoinpay", [] { TCPayAPI::doStarsPayWithMoney(anOrder(), nullptr, nullptr); }},
    }};
    // One index picks the way's name, its sender and its matrix column, so a new pay way has to
    // extend all three at the same position, along with the sizes of 6.
    for (size_t w = 0; w < 6; ++w) {
        SCOPED_TRACE(ways[w]);
        // The reply carries both "z" and "code" because the orders do not share one status key:
        // WeChat replies use "code", the others "z". One reply then serves all six.
        m_kMock.queue(send[w].first, PlatformMock::coded({{"z", 0}, {"code", 0}}));
        reports([&](const Report&) { send[w].second(); });
        // Stops the test here on a wrong path, as comparing the fields of some other request would
        // only mislead.
        ASSERT_EQ(m_kMock.requests().back().path, send[w].first);
        json expected = json::object();
        for (const auto& [key, column] : matrix) {
            const std::string v = column[w];
            // The whole objects are compared below, so leaving the key out also asserts that it is
            // not sent.
            if (v == "-") continue;
            // ADID and IDFA are placeholders for the two identifiers; any other cell is the
            // literal value expected.
            expected[key] = v == "ADID" ? kAdvertisingId : v == "IDFA" ? "IDFA-STORED" : v;
        }
        EXPECT_EQ(lastFields(), expected);
    }
}

TEST_F(PayAPITest, TopUpAndOtherKeys) {
    struct Case {
        const char* path;
        std::function<void()> send;
        json keys;
    };
    // The keys the three top-ups have in common, with the amount "6" under "b". Only "z" differs,
    // and withZ adds it.
    const json topUp = {{"b", "6"}, {"c", "u1"}, {"os", "ios"}, {"h", kAdvertisingId}, {"j", "202"}, {"k", "agent7"}};
    // Works on a copy, so topUp itself never gains a "z" that would carry over into the next case.
    auto withZ = [&topUp](const char* z) {
        json k = topUp;
        k["z"] = z;
        return k;
    };
    // The H5 order sends the WeChat column of OrderKeys with two changes: "z" is the order's own
    // payType (PT), and there is no "sb". For the wallet top-up "z" is the caller's argument,
    // while the two coin top-ups set it themselves.
    const Case cases[] = {
        {"Wallet/pay", [] { TCPayAPI::doBuyWalletWithMoney("6", "wx", nullptr, nullptr); }, withZ("wx")},
        {"Alipay/alipay", [] { TCPayAPI::doBuyPtbByAlipayWithMoney("6", nullptr, nullptr); }, withZ("zfb")},
        {"Wxh5ptb/wxpay", [] { TCPayAPI::doBuyPtbByWxWithMoney("6", nullptr, nullptr); }, withZ("wx")},
        {"H5pay/pay", [] { TCPayAPI::doH5PayWithMoney(anOrder(), nullptr, nullptr); },
         {{"z", "PT"}, {"p", "M"},   {"xx", "DC"}, {"b", "R"},      {"cid", "CID"},        {"c", "u1"},
          {"d", "RID"}, {"e", "SID"}, {"f", "202"}, {"x", "ON"},    {"y", "PD"},           {"j", "101"},
          {"k", "agent7"}, {"tr", "sub1"}, {"h", kAdvertisingId}, {"l", "PN"}, {"n", "CP"}, {"os", "ios"}}},
        // The older requests send an absent value as "".
        {"pay/payRecords", [] { TCPayAPI::payRecordsWithStatus(std::nullopt, "2", nullptr, nullptr); },
         {{"z", "u1"}, {"b", "101"}, {"c", ""}, {"d", "2"}}},
        {"Ttbpay/getDJQ", [] { TCPayAPI::GetMyDiscountMoneyWithsuccess(nullptr, nullptr); },
         {{"z", "101"}, {"b", "u1"}, {"c", "202"}}},
        {"d", [] { TCPayAPI::getGameDetailInfosuccess(nullptr, nullptr); }, {{"z", "101"}, {"b", "202"}}},
        {"PayBillionv2/getPayWayios", [] { TCPayAPI::GetPayWayssuccess(nullptr, nullptr); },
         {{"z", "101"}, {"b", "202"}, {"h", kAdvertisingId}, {"os", "ios"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        m_kMock.queue(c.path, PlatformMock::coded({{"z", 0}}));
        reports([&c](const Report&) { c.send(); });
        ASSERT_EQ(m_kMock.requests().back().path, c.path);
        EXPECT_EQ(lastFields(), c.keys);
    }
}

TEST_F(PayAPITest, Outcomes) {
    auto wallet = [](const Report& r) { TCPayAPI::doWalletPayWithMoney(anOrder(), ok<DiscountPayWay>(r), payFailed(r)); };
    auto alipay = [](const Report& r) {
        TCPayAPI::doAlipayAppPayWithMoney(
            anOrder("AlipayappBillion/apppay"),
            [r](const std::shared_ptr<AlipayInfo>& info) { r({{"ok", info->signStr}}); }, payFailed(r));
    };
    // Reports the page's url, which has to be the text the reply holds under "data".
    auto wechat = [](const Report& r) {
        TCPayAPI::doWxPayWithMoney(
            anOrder("Wxh5Billion/h5pay"), [r](const std::shared_ptr<NotifyServer>& page) { r({{"ok", page->url}}); },
            payFailed(r));
    };
    auto coins = [](const Report& r) { TCPayAPI::doPtbPayWithMoney(anOrder(), ok<PtbPay>(r), payFailedCode(r)); };
    auto stars = [](const Report& r) {
        TCPayAPI::doStarsPayWithMoney(anOrder(), ok<DiscountPayWay>(r), payFailedCode(r));
    };
    auto walletTopUp = [](const Report& r) {
        TCPayAPI::doBuyWalletWithMoney(
            "6", "zfb", [r](const std::shared_ptr<AlipayInfo>& info) { r({{"ok", info->signStr}}); }, payFailed(r));
    };
    // Reports both fields, to pin which reply key fills which: "c" becomes url and "b" becomes
    // messge.
    auto wxTopUp = [](const Report& r) {
        TCPayAPI::doBuyPtbByWxWithMoney(
            "6", [r](const std::shared_ptr<NotifyServer>& p) { r({{"ok", {p->url, p->messge}}}); }, payFailed(r));
    };
    auto sdkInfo = [](const Report& r) {
        TCPayAPI::doGetSdkInfo([r](const json& data) { r({{"ok", data}}); }, payFailed(r));
    };
    auto myCoins = [](const Report& r) {
        TCPayAPI::GetMyPtbMoneyWithsuccess([r](const std::shared_ptr<GetMyPtbResult>& p) { r({{"ok", p->ptb}}); },
                                           payFailed(r));
    };
    auto payWays = [](const Report& r) {
        TCPayAPI::GetPayWayssuccess([r](const json& way) { r({{"ok", way}}); }, payFailed(r));
    };
    struct Case {
        const char* name;
        const char* path;
        PlatformMock::Reply reply;
        std::function<void(const Report&)> send;
        // The reports in the order they came, as an array: ["ok"] is one success, and an empty
        // array means neither callback ran.
        json outcome;
    };
    const json none = json::array();
    // Status rules differ by request. The wallet order accepts "z" as the text "1", Alipay as the
    // number 1, but for coins held only the text succeeds. Status 11 on an Alipay or WeChat order
    // fails with "11" itself as the message. A refused coin order passes its code on as the number
    // 2, an unreached one gives the text "501", and an undecodable one gives two nulls. Refused
    // SDK information, and pay ways with fewer than two entries, call nothing back.
    const Case cases[] = {
        {"wallet order", "TtbpayBillionv2/wallet", PlatformMock::coded({{"z", "1"}}), wallet, {"ok"}},
        {"wallet order refused", "TtbpayBillionv2/wallet", PlatformMock::coded({{"z", 0}, {"c", "余额不足"}}),
         wallet, {{{"failed", "余额不足"}}}},
        {"wallet order unreached", "TtbpayBillionv2/wallet", PlatformMock::closed(), wallet,
         {{{"failed", "服务器错误"}}}},
        {"Alipay order", "AlipayappBillion/apppay", PlatformMock::coded({{"z", 1}, {"c", "order-string"}}), alipay,
         {{{"ok", "order-string"}}}},
        {"Alipay order with nothing to pay", "AlipayappBillion/apppay", PlatformMock::coded({{"z", 11}}), alipay,
         {{{"failed", "11"}}}},
        {"Alipay order refused", "AlipayappBillion/apppay", PlatformMock::coded({{"z", 0}, {"b", "关闭"}}), alipay,
         {{{"failed", "关闭"}}}},
        {"WeChat order", "Wxh5Billion/h5pay", PlatformMock::coded({{"code", 1}, {"data", "https://pay.test/"}}),
         wechat, {{{"ok", "https://pay.test/"}}}},
        {"WeChat order with nothing to pay", "Wxh5Billion/h5pay", PlatformMock::coded({{"code", "11"}}), wechat,
         {{{"failed", "11"}}}},
        {"WeChat order refused", "Wxh5Billion/h5pay", PlatformMock::coded({{"code", 0}, {"msg", "维护"}}), wechat,
         {{{"failed", "维护"}}}},
        {"WeChat order undecodable", "Wxh5Billion/h5pay", PlatformMock::raw(200, "???"), wechat,
         {{{"failed", "服务器错误"}}}},
        {"coin order refused", "TtbpayBillion/ttbnew", PlatformMock::coded({{"z", 2}, {"c", "余额不足"}}), coins,
         {{{"failed", {"余额不足", 2}}}}},
        {"coin order unreached", "TtbpayBillion/ttbnew", PlatformMock::closed(), coins,
         {{{"failed", {"服务器错误", "501"}}}}},
        {"coin order undecodable", "TtbpayBillion/ttbnew", PlatformMock::raw(200, "???"), coins,
         {{{"failed", {nullptr, nullptr}}}}},
        {"star order", "TtbpayBillion/starcoinpay", PlatformMock::coded({{"z", 1}}), stars, {"ok"}},
        {"wallet top-up", "Wallet/pay", PlatformMock::coded({{"z", 1}, {"c", "sign-str"}}), walletTopUp,
         {{{"ok", "sign-str"}}}},
        {"WeChat top-up", "Wxh5ptb/wxpay", PlatformMock::coded({{"z", 1}, {"c", "https://wx/"}, {"b", "m"}}),
         wxTopUp, {{{"ok", {"https://wx/", "m"}}}}},
        {"WeChat top-up refused", "Wxh5ptb/wxpay", PlatformMock::coded({{"z", 11}, {"b", "m"}}), wxTopUp,
         {{{"failed", "m"}}}},
        {"SDK information", "Service/getkefu", PlatformMock::coded({{"code", 1}, {"data", {{"qq", "1"}}}}), sdkInfo,
         {{{"ok", {{"qq", "1"}}}}}},
        {"SDK information refused", "Service/getkefu", PlatformMock::coded({{"code", 0}}), sdkInfo, none},
        {"SDK information unreached", "Service/getkefu", PlatformMock::closed(), sdkInfo,
         {{{"failed", "服务器错误"}}}},
        {"coins held", "Ttbpay/getTTB", PlatformMock::coded({{"z", "1"}, {"b", 30}}), myCoins, {{{"ok", 30}}}},
        {"coins held: the number 1 is no success", "Ttbpay/getTTB", PlatformMock::coded({{"z", 1}, {"c", "m"}}),
         myCoins, {{{"failed", "m"}}}},
        {"coins held unreached", "Ttbpay/getTTB", PlatformMock::closed(), myCoins, {{{"failed", "无法连接服务器"}}}},
        {"pay ways", "PayBillionv2/getPayWayios",
         PlatformMock::coded({{"code", "1"}, {"data", {{{"z", 1}, {"d", "a"}}, {{"z", "2"}, {"d", "b"}}}}}), payWays,
         {{{"ok", "b"}}}},
        {"pay ways without the second", "PayBillionv2/getPayWayios",
         PlatformMock::coded({{"code", "1"}, {"data", {{{"z", 1}, {"d", "a"}}}}}), payWays, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_kMock.queue(c.path, c.reply);
        EXPECT_EQ(reports(c.send), c.outcome);
        // The mock's request list grows over the cases, so the last entry is the one this case
        // sent.
        EXPECT_EQ(m_kMock.requests().back().path, c.path);
    }
}

TEST_F(PayAPITest, TheWalletOrderLogsTheReplyByItsKeyNames) {
    // Must exist before the call, or the line logged for the reply would be missed.
    omsa_test::LogCapture log;
    // "b" and "c" hold recognisable values, so the checks below can tell a logged value from a
    // logged key name.
    m_kMock.queue("TtbpayBillionv2/wallet", PlatformMock::coded({{"z", 1}, {"b", "order-77"}, {"c", "secret-c"}}));
    reports([](const Report& r) { TCPayAPI::doWalletPayWithMoney(anOrder(), ok<DiscountPayWay>(r), payFailed(r)); });
    // The names appear sorted, b, c, z, although the reply above lists "z" first.
    EXPECT_TRUE(log.contains("结果 = {b, c, z}"));
    EXPECT_FALSE(log.contains("order-77"));
    EXPECT_FALSE(log.contains("secret-c"));
}

}  // namespace OMSA_UNITY_ID
