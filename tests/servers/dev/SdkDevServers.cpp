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
const json kSubAccounts = json::array({{{"id", 11},
                                        {"nickname", "小号一"},
                                        {"username", "dev-sub"},
                                        {"sign", "dev-sub-sign"},
                                        {"login_time", "1700000000"},
                                        {"lasttime", 1}}});

// Keys that carry a secret on every path, and the short keys that carry one on a path.
const std::set<std::string> kSecretKeys = {"token", "tk", "sign", "cardId", "realName", "password"};
const std::map<std::string, std::set<std::string>> kSecretByPath = {
    {"login/dologin", {"b"}},        {"login/register", {"b"}}, {"Login/telregister", {"i"}},
    {"login/idcheck", {"id", "r"}}, {"Sdkhome/forgetpassword", {"b", "c"}}};
// The publisher's forms whose values are base64.
const std::set<std::string> kBase64Paths = {"/api/mix/orderInfoV2", "/api/member/loginOut", "/api/member/realName"};

bool secret(const std::string& path, const std::string& key) {
    if (kSecretKeys.count(key) != 0) return true;
    const auto it = kSecretByPath.find(path);
    return it != kSecretByPath.end() && it->second.count(key) != 0;
}

json length(const std::string& text) { return json{{"length", text.size()}}; }

std::string line(const char* server, const std::string& method, const std::string& path, const json& fields,
                 bool known) {
    std::string out = std::string(server) + " " + method + " " + path + " " + fields.dump();
    if (!known) out += " -> 404: no reply for this path";
    return out;
}

}  // namespace

SdkDevServers::SdkDevServers(std::string table, std::function<void(const std::string&)> log)
    : m_kPlatform(std::move(table)), m_fnLog(std::move(log)) {
    m_kPlatform.onRequest([this](const PlatformMock::Request& r) { m_fnLog(describe(r, knows("platform", r.path))); });
    m_kPublisher.onRequest(
        [this](const PublisherMock::Request& r) { m_fnLog(describe(r, knows("publisher", r.path))); });
    // A page's query carries the login's token: its length only.
    m_kPublisher.onPage([this](const PublisherMock::Page& p) {
        m_fnLog("publisher GET " + p.path + " (a page; its query " + std::to_string(p.query.size()) + " bytes)");
    });
}

bool SdkDevServers::useScenario(const json& scenario, std::string& error) {
    if (!scenario.is_object()) {
        error = "a scenario is a JSON object";
        return false;
    }
    for (const auto& [key, value] : scenario.items()) {
        if (key != "login" && key != "pay" && key != "down" && key != "replies" && key != "about") {
            error = "\"" + key + "\" is no scenario key (login, pay, down, replies, about)";
            return false;
        }
    }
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
    if (!choice("login", "verified", "real-name", login) || !choice("pay", "confirmed", "refused", pay)) return false;
    std::set<std::string> down;
    if (scenario.contains("down")) {
        const json& d = scenario["down"];
        for (const json& name : d.is_array() ? d : json::array({nullptr})) {
            if (name != "platform" && name != "publisher") {
                error = "\"down\" is a list of \"platform\" and \"publisher\"";
                return false;
            }
            down.insert(name.get<std::string>());
        }
    }
    json replies = scenario.value("replies", json::object());
    if (!replies.is_object() || !replies.value("platform", json::object()).is_object() ||
        !replies.value("publisher", json::object()).is_object()) {
        error = "\"replies\" is {\"platform\": {PATH: REPLY}, \"publisher\": {PATH: REPLY}}";
        return false;
    }

    // The platform codes its replies but for the few the SDK reads as plain JSON.
    std::map<std::string, PlatformMock::Reply> platform = {
        {"Service/getkefu", PlatformMock::coded({{"code", 1}, {"data", json::object()}})},
        {"login/oneRegister", PlatformMock::coded({{"z", 1}, {"b", "dev-new-player"}})},
        {"login/register", PlatformMock::coded({{"z", 1}, {"b", "dev-new-player"}, {"c", "dev-password"}})},
        {"login/dologin", PlatformMock::coded(kAccepted)},
        {"Login/telregister", PlatformMock::coded(kAccepted)},
        {"Login/auto_login", PlatformMock::coded(kAccepted)},
        {"Sdkhome/yzm", PlatformMock::plain({{"a", 1}})},
        {"Sdkmsg/getmsg", PlatformMock::coded({{"code", 0}})},
        {"loginxiao/xiaohao", PlatformMock::coded({{"data", kSubAccounts}})},
        {"Index/adddllog", PlatformMock::plain({{"a", 1}})},
        {"login/setTime", PlatformMock::coded({{"z", 1}})},
        {"login/logout", PlatformMock::coded({{"z", 1}})},
        {"User/setRole", PlatformMock::coded({{"code", 1}})},
        {"PayBillionv2/getPayWayios",
         PlatformMock::coded({{"code", 1}, {"ttb", 1000}, {"data", json::array({{{"z", 1}, {"b", "平台币"}, {"c", 1}}})}})},
        {"TtbpayBillion/ttbnew", PlatformMock::coded(pay == "confirmed" ? json{{"z", 1}, {"c", "支付成功"}}
                                                                         : json{{"z", 0}, {"c", "平台币余额不足"}})},
        {"sdkhomexiaov2/index", PlatformMock::coded({{"a", 1}, {"c", {{"uinfo", json::object()}}}})},
    };
    std::map<std::string, PublisherMock::Reply> publisher = {
        {"/api/packageConfig/getConfigInfo", PublisherMock::json({{"code", 1}})},
        {"/api/mix/userInfoV2",
         PublisherMock::json({{"code", 1}, {"data", "P1001"}, {"token", "dev-publisher-token"}, {"realNameInfo", {{"age", "20"}}}})},
        {"/api/mix/zuSecondRealName", PublisherMock::json(login == "verified" ? json{{"code", 0}}
                                                                                : json{{"code", 1}, {"msg", "请实名认证"}})},
        {"/api/member/realName", PublisherMock::json({{"code", "1"}, {"msg", "实名认证成功"}})},
        {"/api/mix/orderInfoV2", PublisherMock::json({{"code", 1}, {"data", "ORD-1001"}})},
        {"/api/mix/memRoleInfo", PublisherMock::json({{"code", 1}})},
        {"/api/member/loginOut", PublisherMock::json({{"code", 1}, {"msg", "退出成功"}})},
    };
    const json ownPlatform = replies.value("platform", json::object());
    const json ownPublisher = replies.value("publisher", json::object());
    for (const auto& [path, reply] : ownPlatform.items()) platform[path] = PlatformMock::coded(reply);
    for (const auto& [path, reply] : ownPublisher.items()) publisher[path] = PublisherMock::json(reply);

    const std::string failure = "the development server is down (scenario)";
    json paths = json::object();
    for (auto& [path, reply] : platform) {
        m_kPlatform.serve(path, down.count("platform") != 0 ? PlatformMock::raw(500, failure) : reply);
        paths["platform"].push_back(path);
    }
    for (auto& [path, reply] : publisher) {
        m_kPublisher.serve(path, down.count("publisher") != 0 ? PublisherMock::raw(500, failure) : reply);
        paths["publisher"].push_back(path);
    }
    std::lock_guard<std::mutex> lock(m_kLock);
    m_kPaths = std::move(paths);
    return true;
}

bool SdkDevServers::start(int platformPort, int publisherPort) {
    return m_kPlatform.start(platformPort) && m_kPublisher.start(publisherPort);
}

bool SdkDevServers::knows(const std::string& server, const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_kLock);
    const json& paths = m_kPaths.value(server, json::array());
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

std::string SdkDevServers::describe(const PlatformMock::Request& request, bool known) {
    json fields = request.fields;
    if (fields.is_object()) {
        for (auto& [key, value] : fields.items()) {
            if (secret(request.path, key)) value = length(value.is_string() ? value.get<std::string>() : value.dump());
        }
    } else {
        fields = {{"undecodable body", length(request.body)}};
    }
    return line("platform", request.method, request.path, fields, known);
}

std::string SdkDevServers::describe(const PublisherMock::Request& request, bool known) {
    const bool base64 = kBase64Paths.count(request.path) != 0;
    json fields = json::object();
    for (const auto& [key, raw] : request.pairs) {
        std::string value = raw;
        if (base64 && key != "sign") {
            if (std::optional<std::string> decoded = DecodeGzipBase64::base64DecodeStrict(raw)) value = *decoded;
        }
        fields[key] = secret(request.path, key) ? length(value) : json(value);
    }
    return line("publisher", "POST", request.path, fields, known);
}

}  // namespace omsa_test
