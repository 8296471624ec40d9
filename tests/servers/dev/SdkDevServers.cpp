// The development servers; see SdkDevServers.h.
#include "servers/dev/SdkDevServers.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "sdk/ZUGAMESDK/NetWorkManager/DecodeGzipBase64.h"

namespace omsa_test {

namespace {

using nlohmann::json;

// The account every platform login is answered with, and its one sub-account.
const json kAccepted = {{"z", 1},       {"b", "dev-player"}, {"c", "dev-password"}, {"d", "dev-sign"},
                        {"sid", "s-1"}, {"rz", 0},           {"isck", "0"},         {"nrz", "1"}};
// Sent by both loginxiao/xiaohao and loginxiao/addxiaohao, so adding a sub-account answers success
// with this same single entry; nothing is stored.
const json kSubAccounts = json::array({{{"id", 11},
                                        {"nickname", "小号一"},
                                        {"username", "dev-sub"},
                                        {"sign", "dev-sub-sign"},
                                        {"login_time", "1700000000"},
                                        {"lasttime", 1}}});

// Where the platform's requests and pages lie on its server.
const char* const kPlatformBase = "/sdkapicoupon2/";

// The platform paths the SDK reads as plain JSON (the user centre's lists and a few
// answers); it reads every other coded.
const std::set<std::string> kPlainPaths = {"Sdkhome/yzm",
                                           "Index/adddllog",
                                           "Mynews/listnews",
                                           "Mynews/news",
                                           "Sdkhome/bookinglist",
                                           "Sdkhome/mybookinglist",
                                           "Userexpand/getptblog",
                                           "Userexpand/payptblog",
                                           "Sdkhome/getdjqlog",
                                           "Sdkhome/paydjqlog",
                                           "Sdkhome/getstarcoinlog",
                                           "Sdkhome/paystarcoinlog",
                                           "Sdkdetailxiaov2/couponlists",
                                           "Sdkhomexiao/mycoupon",
                                           "Sdkdetailxiao/record",
                                           "Sdkdetailxiao/allRecord",
                                           "Sdkdetail/fuli",
                                           "Sdkdetail/gameActivity",
                                           "Sdkdetail1/card",
                                           "Server/lists2",
                                           "Sdkdetail/gonglue",
                                           "Sdkcomments/get",
                                           "Sdkcomments/listscomments",
                                           "Sdkcomments/commit",
                                           "Sdkcomments/good"};

// The pages the screens open on the platform server: the user centre's task and service
// tabs, the login's agreements, and the pages the lists' entries link to.
const char* const kPages[] = {"Agreement/rw",    "sdkservicesdk/sdk_kefu_index",
                              "Agreement/xieyi", "User/yinsi",
                              "Agreement/tx",    "Agreement/yz",
                              "page/news",       "page/guide",
                              "page/activity",   "page/wxpay"};

// The path serves as title and heading, so an opened page shows which link led to it. It goes into
// the HTML unescaped, which the entries of kPages allow: they hold letters, slashes and
// underscores.
std::string pageText(const std::string& page) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + page +
           "</title></head><body style=\"font-family: sans-serif\"><h2>" + page +
           "</h2><p>开发服务器的页面：游戏上线后，这里是平台的页面。</p></body></html>";
}

// A page of a list, the only one.
json onePage(const json& lists) { return {{"lists", lists}, {"now_page", 1}, {"total_page", 1}}; }
// The same under "c" of an accepted reply.
json acceptedPage(const json& lists) { return {{"a", 1}, {"b", "ok"}, {"c", onePage(lists)}}; }

// goldcoin follows from level: level 2 gives 20, level 0 gives 0. replies is the number the entry
// shows, not a count of entries served elsewhere.
json comment(int id, const char* name, const char* content, int level, int good, int replies) {
    return {{"id", id},
            {"full_name", name},
            {"content", content},
            {"createtime", "2天前"},
            {"avatar", ""},
            {"good", good},
            {"isgood", 0},
            {"level", level},
            {"goldcoin", 10 * level},
            {"vippic", ""},
            {"paypic", json::array()},
            {"plpic", ""},
            {"number_reply", replies}};
}

// least goes out as pay_money. The amounts are strings here, such as "5" and "30", whereas the
// entry of payxiao/getcoupons below carries numbers; keep each form when changing values.
json voucher(int cid, const char* money, const char* least, const char* isGet) {
    return {{"cid", cid},
            {"gamename", "开发游戏"},
            {"time", "2024-06-01至2024-12-31"},
            {"coupon_money", money},
            {"pay_money", least},
            {"is_get", isGet},
            {"end_time", "2024-12-31"},
            {"condition", "仅限本游戏使用"},
            {"remain_counts", 9}};
}

// The entry of the six coin, cash coupon and star coin logs. money is a string.
json record(const char* time, const char* remark, const char* money) {
    return {{"time", time}, {"remark", remark}, {"money", money}};
}

// Only the id, the name and the welfare text differ between games. Game 301 is in both the booking
// list and the list of own bookings, game 302 in the first alone.
json game(int id, const char* name, const char* welfare) {
    return {{"id", id},
            {"gamename", name},
            {"pic1", ""},
            {"welfare", welfare},
            {"booking", "预约"},
            {"box_discount", "0.1折"},
            {"downloadnum", 12000},
            {"gamesize", "512M"},
            {"fuli", json::array({"送VIP", "首充返利"})}};
}

// What the account dev-player holds, as every screen of the user centre asks for it.
// Pages named in it lie under pages (the platform server's base).
json playerReplies(const std::string& pages) {
    // Sent under "c" of sdkhomexiaov2/index. The 1000 of money stands again in Ttbpay/getTTB and
    // PayBillionv2/getPayWayios, so a new balance must be set in all three for the screens to
    // agree. The values are fixed: a payment answered with success does not lower them.
    const json uinfo = {{"nicename", "开发玩家"},
                        {"user_login", "dev-player"},
                        {"money", 1000},
                        {"djq", 50},
                        {"starcoin", 20},
                        {"wallet", 88.5},
                        {"ismobile", 1},
                        {"mobile", "138****0001"},
                        {"id_card", 1},
                        {"weidu", 1},
                        {"avatar", ""},
                        {"vippic", ""},
                        {"paypic", ""}};
    // The sub-account as Sdkhome/myxiaohao shows it. It shares its username, dev-sub, with
    // kSubAccounts but has role and zone fields in place of the id and the sign, so a renamed
    // account must be changed in both.
    const json subAccounts = json::array({{{"nickname", "小号一"},
                                           {"username", "dev-sub"},
                                           {"rolename", "Hero"},
                                           {"zonename", "Dev server 1"},
                                           {"rolelevel", "12"},
                                           {"lasttime", 1}}});
    // Shared by the three logs of what came in (getptblog, getdjqlog, getstarcoinlog); each log of
    // spending has a record of its own.
    const json bills =
        json::array({record("2024-06-01 10:00", "充值", "100"), record("2024-06-02 12:30", "活动奖励", "20")});
    // Voucher 23 alone has is_get "1", and it is also the one entry of Sdkhomexiao/mycoupon below.
    // The two places are written separately and have to be kept in step.
    const json vouchers =
        json::array({voucher(21, "5", "30", "0"), voucher(22, "10", "68", "0"), voucher(23, "30", "198", "1")});
    // The keys are paths below kPlatformBase, without a leading slash. serveScenario() walks this
    // object and sends each body coded unless kPlainPaths has its path, so a new entry that the
    // SDK reads as plain JSON must be added there too. The shape of a body differs by path: most
    // carry "a", "z" or "code" for success, the lists of onePage() have no such field, and
    // Sdkdetail1/card is a bare array.
    return {
        // The account tab.
        {"sdkhomexiaov2/index", {{"a", 1}, {"c", {{"uinfo", uinfo}, {"coupon", {{"money", 30}, {"count", 3}}}}}}},
        {"Mynews/listnews",
         {{"a", 1},
          {"c", json::array({{{"id", 1},
                              {"status", 0},
                              {"title", "欢迎来到开发服务器"},
                              {"content", "这是一条未读消息。"},
                              {"addtime", "2024-06-01"},
                              {"url", pages + "page/news"}},
                             {{"id", 2},
                              {"status", 1},
                              {"title", "维护公告"},
                              {"content", "周三上午维护两小时。"},
                              {"addtime", "2024-05-28"},
                              {"url", pages + "page/news"}}})},
          {"nowpage", 1},
          {"allnum", 1}}},
        {"Mynews/news", {{"a", 1}}},
        {"Sdkhome/bookinglist",
         onePage(json::array({game(301, "星辰之旅", "上线送VIP3"), game(302, "剑与远方", "首充双倍")}))},
        {"Sdkhome/mybookinglist", onePage(json::array({game(301, "星辰之旅", "上线送VIP3")}))},
        {"Sdkhome/myxiaohao", {{"a", 1}, {"c", subAccounts}}},
        {"loginxiao/addxiaohao", {{"code", 1}, {"msg", "添加成功"}, {"data", kSubAccounts}}},
        {"Sdkhome/editxiaohao", {{"a", 1}, {"b", "修改成功"}}},
        {"Sdkhome/yzm", {{"a", 1}}},
        {"Sdkhome/bdtel", {{"a", 1}, {"b", "绑定成功"}}},
        {"Sdkhome/jiebang", {{"a", 1}, {"b", "解绑成功"}}},
        {"Sdkhome/forgetpassword", {{"a", 1}, {"b", "修改成功"}}},
        {"login/idcheck", {{"z", 1}, {"b", "认证成功"}}},
        {"Index/adddllog", {{"a", 1}}},
        // The records of coins, cash coupons and star coins.
        {"Userexpand/getptblog", acceptedPage(bills)},
        {"Userexpand/payptblog", acceptedPage(json::array({record("2024-06-03 20:15", "游戏充值", "6")}))},
        {"Sdkhome/getdjqlog", acceptedPage(bills)},
        {"Sdkhome/paydjqlog", acceptedPage(json::array({record("2024-06-03 20:15", "游戏充值", "5")}))},
        {"Sdkhome/getstarcoinlog", acceptedPage(bills)},
        {"Sdkhome/paystarcoinlog", acceptedPage(json::array({record("2024-06-04 09:00", "兑换礼包", "10")}))},
        // The top-ups: the balance, and orders the Alipay stand-in and WeChat's page take.
        {"Ttbpay/getTTB", {{"z", 1}, {"b", 1000}}},
        {"Alipay/alipay", {{"z", 1}, {"c", "dev-alipay-order"}}},
        {"Wxh5ptb/wxpay", {{"z", 1}, {"c", pages + "page/wxpay"}, {"b", "微信支付"}}},
        {"Wallet/pay", {{"z", 1}, {"c", "dev-wallet-order"}}},
        // The vouchers.
        {"Sdkdetailxiaov2/couponlists", {{"a", 1}, {"b", "ok"}, {"c", {{"data", vouchers}}}}},
        {"Sdkhomexiao/mycoupon", onePage(json::array({voucher(23, "30", "198", "1")}))},
        {"Sdkdetailxiao/record",
         {{"a", 1}, {"c", json::array({{{"id", 11}, {"nickname", "小号一"}, {"status", "未领"}}})}}},
        {"Sdkdetailxiao/allRecord",
         {{"a", 1}, {"c", json::array({{{"id", 11}, {"nickname", "小号一"}, {"status", "未领"}}})}}},
        {"Sdkdetailxiaov2/getcoupon", {{"a", 1}, {"b", "领取成功"}}},
        {"Sdkdetailxiaov2/getcouponall", {{"a", 1}, {"b", "领取成功"}}},
        {"payxiao/getcoupons",
         {{"code", 1},
          {"data", json::array({{{"cid", 21},
                                 {"coupon_name", "通用券"},
                                 {"coupon_money", 5},
                                 {"pay_money", 6},
                                 {"av", "1"},
                                 {"gid", 0}}})}}},
        // The welfare tab: rebates, the VIP table and the welfare text; activities, gifts
        // and servers.
        {"Sdkdetail/fuli",
         {{"a", 1},
          {"c",
           {{"fanli", "充值返利10%，每日可领取一次，详情请咨询客服。"},
            {"vipList", json::array({{{"item1", "VIP1"}, {"item2", "6"}},
                                     {{"item1", "VIP2"}, {"item2", "68"}},
                                     {{"item1", "VIP3"}, {"item2", "198"}},
                                     {{"item1", "VIP4"}, {"item2", "648"}},
                                     {{"item1", "VIP5"}, {"item2", "1998"}}})},
            {"box_content",
             "每日登录领取体力礼包。\n每周一更新限时活动。\n累计充值满额赠送坐骑。\n节假日双倍经验。"}}}}},
        {"Sdkdetail/gameActivity", onePage(json::array({{{"post_title", "开服七日狂欢"},
                                                         {"flag", "热门"},
                                                         {"flag_color", "#FF5A3C"},
                                                         {"post_date", "2024-06-01"},
                                                         {"pic1", ""},
                                                         {"openurl", pages + "page/activity"}},
                                                        {{"post_title", "端午限时礼包"},
                                                         {"flag", "新"},
                                                         {"flag_color", "#3C8CFF"},
                                                         {"post_date", "2024-06-10"},
                                                         {"pic1", ""},
                                                         {"openurl", pages + "page/activity"}}}))},
        {"Sdkdetail1/card", json::array({{{"id", 401},
                                          {"name", "新手礼包"},
                                          {"status", 0},
                                          {"end_time", "2024-12-31"},
                                          {"excerpt", "金币x1000，体力x50"}},
                                         {{"id", 402},
                                          {"name", "开服礼包"},
                                          {"status", 1},
                                          {"code", "DEV-GIFT-0402"},
                                          {"card_context", "钻石x100，经验药水x5"}}})},
        {"Card1/receive", {{"a", 1}, {"b", "领取成功"}}},
        {"Server/lists2",
         {{"auto", 0},
          {"lists",
           json::array({{{"servername", "Dev server 1"}, {"day", "06-01"}, {"hour", "10:00"}, {"status", 1}},
                        {{"servername", "Dev server 2"}, {"day", "06-20"}, {"hour", "10:00"}, {"status", 0}}})},
          {"now_page", 1},
          {"total_page", 1}}},
        // The strategy tab: guides and comments.
        {"Sdkdetail/gonglue", onePage(json::array({{{"post_title", "新手攻略：从零开始"},
                                                    {"post_date", "2024-06-01"},
                                                    {"openurl", pages + "page/guide"},
                                                    {"pic1", ""}},
                                                   {{"post_title", "职业选择与加点"},
                                                    {"post_date", "2024-06-05"},
                                                    {"openurl", pages + "page/guide"},
                                                    {"pic1", ""}}}))},
        {"Sdkcomments/get", acceptedPage(json::array({comment(501, "玩家甲", "画面很好，玩法也有新意，推荐！", 2, 8, 2),
                                                      comment(502, "玩家乙", "新版本的副本有点难。", 0, 3, 0)}))},
        {"Sdkcomments/listscomments", acceptedPage(json::array({comment(601, "玩家丙", "同感！", 1, 1, 0)}))},
        {"Sdkcomments/commit", {{"a", 1}, {"b", "评论成功，审核后显示"}}},
        {"Sdkcomments/good", {{"a", 1}}},
        // The cashier's ways to pay.
        {"PayBillionv2/getPayWayios",
         {{"code", 1}, {"ttb", 1000}, {"data", json::array({{{"z", 1}, {"b", "平台币"}, {"c", 1}}})}}},
    };
}

// Keys that carry a secret on every path, and the short keys that carry one on a path.
const std::set<std::string> kSecretKeys = {"token", "tk", "sign", "cardId", "realName", "password"};
// The same short key means different things on different paths, so it is hidden by path: "b" is
// hidden for login/dologin but shown for a path not listed here. The match is exact and minds
// letter case, as in "login/register" and "Login/telregister".
const std::map<std::string, std::set<std::string>> kSecretByPath = {
    {"login/dologin", {"b"}},        {"login/register", {"b"}}, {"Login/telregister", {"i"}},
    {"login/idcheck", {"id", "r"}}, {"Sdkhome/forgetpassword", {"b", "c"}}};
// The publisher's forms whose values are base64.
const std::set<std::string> kBase64Paths = {"/api/mix/orderInfoV2", "/api/member/loginOut", "/api/member/realName"};

// The general keys are tried first and apply to both servers. For a path with no entry in
// kSecretByPath they are the only ones hidden, so a new path with a secret under a short key needs
// an entry there before its requests are logged.
bool secret(const std::string& path, const std::string& key) {
    if (kSecretKeys.count(key) != 0) return true;
    const auto it = kSecretByPath.find(path);
    return it != kSecretByPath.end() && it->second.count(key) != 0;
}

// Stands in the log in place of a secret: "dev-password" becomes {"length":12}. The count is in
// bytes, so a Chinese character in UTF-8 counts as three.
json length(const std::string& text) { return json{{"length", text.size()}}; }

// Builds one log entry: "platform", "POST", "Mynews/news" and {"id":"1"} give platform POST
// Mynews/news {"id":"1"}. dump() without an indent escapes line breaks inside values, so the
// fields stay on one line. The fields are written as they come; hiding secrets is the task of
// describe(), before this call.
std::string line(const char* server, const std::string& method, const std::string& path, const json& fields,
                 bool known) {
    std::string out = std::string(server) + " " + method + " " + path + " " + fields.dump();
    // known affects the text alone. The caller gets it from knows(), and the reply itself is
    // chosen by the mock.
    if (!known) out += " -> 404: no reply for this path";
    return out;
}

}  // namespace

// log is called without a test for empty, and an empty std::function would throw
// std::bad_function_call, so pass a real one. The callbacks set below hold this, so the object
// must stay where it was built while the mocks can call them.
SdkDevServers::SdkDevServers(std::string table, std::function<void(const std::string&)> log)
    : m_kPlatform(std::move(table)), m_fnLog(std::move(log)) {
    // Set in the constructor, ahead of start(), so the first request is logged as well. The name
    // given to knows() must be the key under which serveScenario() files this server's paths.
    m_kPlatform.onRequest([this](const PlatformMock::Request& r) { m_fnLog(describe(r, knows("platform", r.path))); });
    m_kPublisher.onRequest(
        [this](const PublisherMock::Request& r) { m_fnLog(describe(r, knows("publisher", r.path))); });
    // A page's query carries the login's token: its length only.
    m_kPublisher.onPage([this](const PublisherMock::Page& p) {
        // Pages are logged without asking knows(), so their entries never carry the 404 note.
        m_fnLog("publisher GET " + p.path + " (a page; its query " + std::to_string(p.query.size()) + " bytes)");
    });
}

// Checks a whole scenario before it takes any of it: the values gather in locals and reach the
// members at the end, so a refused scenario leaves the former one in place, with the reason in
// error. Keys left out go back to their defaults rather than keeping the values of an earlier
// call. Nothing is served from here; the choice takes effect when serveScenario() runs, which
// start() does.
bool SdkDevServers::useScenario(const json& scenario, std::string& error) {
    if (!scenario.is_object()) {
        error = "a scenario is a JSON object";
        return false;
    }
    // An unknown key is refused, so a misspelt "logn" gives an error instead of a silent default.
    // "about" is let through and not read in this method.
    for (const auto& [key, value] : scenario.items()) {
        if (key != "login" && key != "pay" && key != "down" && key != "replies" && key != "about") {
            error = "\"" + key + "\" is no scenario key (login, pay, down, replies, about)";
            return false;
        }
    }
    // Reads a key that has two permitted values, the first being the default. {"pay":"refused"}
    // therefore gives login "verified" and pay "refused". A value of another type, such as true,
    // equals neither string and is refused, with its JSON text in the error.
    const auto choice = [&](const char* key, const char* first, const char* second, std::string& into) {
        into = first;
        if (!scenario.contains(key)) return true;
        const json& v = scenario[key];
        if (v == first || v == second) {
            into = v.get<std::string>();
            return true;
        }
        error = std::string("\"") + key + "\" takes \"" + first + "\" or \"" + second + "\", not " + v.dump();
        return false;
    };
    std::string login, pay;
    // The || stops at the first bad choice, so error speaks of "login" when both are wrong.
    if (!choice("login", "verified", "real-name", login) || !choice("pay", "confirmed", "refused", pay)) return false;
    std::set<std::string> down;
    if (scenario.contains("down")) {
        const json& d = scenario["down"];
        // A value that is no array is replaced by a list with one null, which matches neither
        // name. {"down":"platform"} thus fails with the same error as an unknown name, while an
        // empty array passes and leaves both servers up.
        for (const json& name : d.is_array() ? d : json::array({nullptr})) {
            if (name != "platform" && name != "publisher") {
                error = "\"down\" is a list of \"platform\" and \"publisher\"";
                return false;
            }
            // A set, so naming a server twice is the same as naming it once.
            down.insert(name.get<std::string>());
        }
    }
    json replies = scenario.value("replies", json::object());
    // The order matters: value() throws on JSON that is no object, so replies itself is tested
    // before its two parts. A part left out counts as an empty object and passes.
    if (!replies.is_object() || !replies.value("platform", json::object()).is_object() ||
        !replies.value("publisher", json::object()).is_object()) {
        error = "\"replies\" is {\"platform\": {PATH: REPLY}, \"publisher\": {PATH: REPLY}}";
        return false;
    }
    m_sLogin = login;
    m_sPay = pay;
    m_kDown = std::move(down);
    m_kReplies = std::move(replies);
    return true;
}

// An exact match on the path below kPlatformBase, letter case included. A path that is not found
// is treated as coded, also when it comes from a scenario's own replies.
bool SdkDevServers::plainPath(const std::string& path) { return kPlainPaths.count(path) != 0; }

// Builds a table of replies for each server in layers, where a later layer replaces an earlier one
// on the same path: for the platform the fixed answers, the player's data, the pages and then the
// scenario's own replies; for the publisher the fixed answers and then the scenario's. After that
// it hands the tables to the mocks and notes their paths for knows().
void SdkDevServers::serveScenario() {
    // The platform codes its replies but for those the SDK reads as plain JSON.
    const auto reply = [](const std::string& path, const json& body) {
        // So "Mynews/news" goes out plain and "login/idcheck" coded, though playerReplies() holds
        // both in the same form.
        return plainPath(path) ? PlatformMock::plain(body) : PlatformMock::coded(body);
    };
    // The three ways to log in (login/dologin, Login/telregister, Login/auto_login) share
    // kAccepted, so whatever credentials are sent, the reply is dev-player. TtbpayBillion/ttbnew
    // depends on the scenario: "confirmed" gives z 1, and other values of m_sPay give z 0 with the
    // message of a short balance.
    std::map<std::string, PlatformMock::Reply> platform = {
        {"Service/getkefu", PlatformMock::coded({{"code", 1}, {"data", json::object()}})},
        {"login/oneRegister", PlatformMock::coded({{"z", 1}, {"b", "dev-new-player"}})},
        {"login/register", PlatformMock::coded({{"z", 1}, {"b", "dev-new-player"}, {"c", "dev-password"}})},
        {"login/dologin", PlatformMock::coded(kAccepted)},
        {"Login/telregister", PlatformMock::coded(kAccepted)},
        {"Login/auto_login", PlatformMock::coded(kAccepted)},
        {"Sdkmsg/getmsg", PlatformMock::coded({{"code", 0}})},
        {"loginxiao/xiaohao", PlatformMock::coded({{"data", kSubAccounts}})},
        {"login/setTime", PlatformMock::coded({{"z", 1}})},
        {"login/logout", PlatformMock::coded({{"z", 1}})},
        {"User/setRole", PlatformMock::coded({{"code", 1}})},
        {"TtbpayBillion/ttbnew", PlatformMock::coded(m_sPay == "confirmed" ? json{{"z", 1}, {"c", "支付成功"}}
                                                                           : json{{"z", 0}, {"c", "平台币余额不足"}})},
    };
    // The links in these replies are absolute and begin with the platform mock's own address.
    // start() therefore runs this after the mocks have started.
    const json player = playerReplies(m_kPlatform.server() + kPlatformBase);
    for (const auto& [path, body] : player.items()) platform[path] = reply(path, body);
    for (const char* page : kPages) platform[page] = PlatformMock::raw(200, pageText(page));
    // The meaning of "code" depends on the path. In zuSecondRealName 0 answers the scenario
    // "verified" and 1 asks for real-name verification, while elsewhere in this table 1 goes with
    // success. realName sends its code as the string "1", the others as a number.
    std::map<std::string, PublisherMock::Reply> publisher = {
        {"/api/packageConfig/getConfigInfo", PublisherMock::json({{"code", 1}})},
        {"/api/mix/userInfoV2",
         PublisherMock::json(
             {{"code", 1}, {"data", "P1001"}, {"token", "dev-publisher-token"}, {"realNameInfo", {{"age", "20"}}}})},
        {"/api/mix/zuSecondRealName",
         PublisherMock::json(m_sLogin == "verified" ? json{{"code", 0}} : json{{"code", 1}, {"msg", "请实名认证"}})},
        {"/api/member/realName", PublisherMock::json({{"code", "1"}, {"msg", "实名认证成功"}})},
        {"/api/mix/orderInfoV2", PublisherMock::json({{"code", 1}, {"data", "ORD-1001"}})},
        {"/api/mix/memRoleInfo", PublisherMock::json({{"code", 1}})},
        {"/api/member/loginOut", PublisherMock::json({{"code", 1}, {"msg", "退出成功"}})},
    };
    // Applied last, so a scenario can replace a built-in reply or add a path. Its bodies are
    // written as plain JSON in both parts; those for the platform are still coded where the path
    // requires it. With "login/setTime" set to {"z":0}, the SDK gets a coded z 0 instead of the
    // built-in z 1.
    const json ownPlatform = m_kReplies.value("platform", json::object());
    const json ownPublisher = m_kReplies.value("publisher", json::object());
    for (const auto& [path, body] : ownPlatform.items()) platform[path] = reply(path, body);
    for (const auto& [path, body] : ownPublisher.items()) publisher[path] = PublisherMock::json(body);

    const std::string failure = "the development server is down (scenario)";
    json paths = json::object();
    for (auto& [path, r] : platform) {
        // A server that is down still listens and answers 500 on each path of its table, the
        // scenario's own replies included. The client thus meets a failing server, not a refused
        // connection.
        m_kPlatform.serve(path, m_kDown.count("platform") != 0 ? PlatformMock::raw(500, failure) : r);
        // paths["platform"] starts as null, and the first push_back() makes it an array. The path
        // is noted also when the server is down, so the log does not call it unknown.
        paths["platform"].push_back(path);
    }
    for (auto& [path, r] : publisher) {
        m_kPublisher.serve(path, m_kDown.count("publisher") != 0 ? PublisherMock::raw(500, failure) : r);
        paths["publisher"].push_back(path);
    }
    // Taken just for the exchange. The new list was built in a local, so knows() sees either the
    // old list or the new one, never a part.
    std::lock_guard<std::mutex> lock(m_kLock);
    m_kPaths = std::move(paths);
}

bool SdkDevServers::start(int platformPort, int publisherPort) {
    // The platform goes first; when it fails, the publisher is not tried.
    if (!m_kPlatform.start(platformPort) || !m_kPublisher.start(publisherPort)) return false;
    serveScenario();
    return true;
}

// Tells whether serveScenario() filed this path for the server. The comparison is exact, so a path
// has to arrive in the form used in the tables: without a leading slash for the platform, with one
// for the publisher.
bool SdkDevServers::knows(const std::string& server, const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_kLock);
    // value() returns a copy, which the reference keeps alive to the end of the method. A server
    // name without a list gives an empty array, and so false.
    const json& paths = m_kPaths.value(server, json::array());
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// Works on a copy of the fields, so hiding secrets leaves the request as it was. Fields that are
// no object are logged as the length of the body alone, without its content.
std::string SdkDevServers::describe(const PlatformMock::Request& request, bool known) {
    json fields = request.fields;
    if (fields.is_object()) {
        for (auto& [key, value] : fields.items()) {
            // A secret that is no string is measured by its JSON text: the number 12345 gives a
            // length of 5.
            if (secret(request.path, key)) value = length(value.is_string() ? value.get<std::string>() : value.dump());
        }
    } else {
        fields = {{"undecodable body", length(request.body)}};
    }
    return line("platform", request.method, request.path, fields, known);
}

// Describes a form: its pairs become a JSON object of strings, decoded where the path calls for
// it. Should pairs hold a key twice, the later value stays.
std::string SdkDevServers::describe(const PublisherMock::Request& request, bool known) {
    const bool base64 = kBase64Paths.count(request.path) != 0;
    json fields = json::object();
    for (const auto& [key, raw] : request.pairs) {
        std::string value = raw;
        // The sign is left as sent even on these paths; being a secret key, it shows up as the
        // length of its raw text.
        if (base64 && key != "sign") {
            // A value that fails the strict decoding stays raw, so the log shows what the client
            // really sent.
            if (std::optional<std::string> decoded = DecodeGzipBase64::base64DecodeStrict(raw)) value = *decoded;
        }
        // Hidden after decoding, so the length is that of the real value: 18 bytes that travelled
        // as 24 base64 characters are logged as 18.
        fields[key] = secret(request.path, key) ? length(value) : json(value);
    }
    return line("publisher", "POST", request.path, fields, known);
}

}  // namespace omsa_test
