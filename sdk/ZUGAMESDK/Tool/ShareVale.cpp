// The platform SDK's settings store; see ShareVale.h.
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>

#include "oskit/AdvertisingIdentifier.h"
#include "oskit/Device.h"
#include "oskit/Home.h"
#include "oskit/UserDefaults.h"
#include "sdk/ZUGAMESDK/Tool/PropertyList.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/TCKeyChain.h"
#include "sdk/ZUGAMESDK/Tool/URLEncode.h"

namespace {
// Gives the platform SDK one object for its settings, which come from three places. Identity
// values are read from the bundle or the device on first use and then kept in members. Ordinary
// settings go straight to the user defaults, and secrets go to TCKeyChain, with secretValue()
// moving over any copy still found in the defaults. setByName() reaches the setters through a name
// and a text. The lock here guards only the creation and removal of the object.
std::mutex g_instanceLock;
std::unique_ptr<ShareVale> g_instance;  // guarded by g_instanceLock
}  // namespace

ShareVale& ShareVale::sharedInstance() {
    // The lock ends with the call, but the reference lives on: one obtained earlier must not be
    // used after distroyInstance(). A later call here creates a fresh object, without the values
    // the old one kept in its members.
    std::lock_guard<std::mutex> lock(g_instanceLock);
    if (!g_instance) g_instance.reset(new ShareVale());
    return *g_instance;
}

void ShareVale::distroyInstance() {
    std::lock_guard<std::mutex> lock(g_instanceLock);
    g_instance.reset();
}

nlohmann::json ShareVale::getTCPlist() const {
    // Read from disk at every call; the getters below keep single values to avoid that.
    return PropertyList::readFile(oskit::Bundle::main().resourcePath() + "/TC.plist");
}

void ShareVale::reportMissingIdentity() const {
    const std::string path = oskit::Bundle::main().resourcePath() + "/TC.plist";
    std::error_code ec;
    // A file that is there but is no dictionary has been named by its reader.
    const nlohmann::json plist = getTCPlist();
    // Three cases: no file gets one line for both names, a dictionary gets a line for each name
    // missing or not a text, and a file that holds something else gets no further line here.
    if (!std::filesystem::exists(path, ec)) {
        SDKLOG("TC.plist: the bundle has none (%s): the platform's requests go without \"TEVCMS_APPID\" and "
               "\"TEVCMS_GAMEID\"",
               path.c_str());
    } else if (plist.is_object()) {
        for (const char* key : {"TEVCMS_APPID", "TEVCMS_GAMEID"}) {
            const auto it = plist.find(key);
            if (it == plist.end()) {
                SDKLOG("TC.plist: %s has no \"%s\": the platform's requests go without it", path.c_str(), key);
            } else if (!it->is_string()) {
                SDKLOG("TC.plist: \"%s\" in %s is not a text: the platform's requests go without it", key,
                       path.c_str());
            }
        }
    }
    // Checked whatever became of the plist, as the channel may come from elsewhere. It asks
    // channelFromBundle() and not chanelid(), so this report leaves nothing kept in the object.
    if (!channelFromBundle()) {
        SDKLOG("TC.plist: no \"TEVCMS_AGENT\" (nor Info.json's \"channel\" or a file under TCAppInfo/Channel): the "
               "platform's requests go without a channel");
    }
}

ShareVale::Text ShareVale::plistText(const char* key) const {
    const nlohmann::json plist = getTCPlist();
    if (!plist.is_object()) return std::nullopt;
    auto it = plist.find(key);
    // A value of another type counts as absent and is not converted: an <integer> 12 gives no text
    // "12".
    if (it == plist.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

ShareVale::Text ShareVale::appID() {
    // The file is read only while the member is empty. A value kept there is returned without
    // another look at the plist, so a changed file goes unnoticed by this object; gameID() and
    // appKey() work the same way.
    if (!m_kAppID) m_kAppID = plistText("TEVCMS_APPID");
    return *m_kAppID;
}

ShareVale::Text ShareVale::gameID() {
    if (!m_kGameID) m_kGameID = plistText("TEVCMS_GAMEID");
    return *m_kGameID;
}

ShareVale::Text ShareVale::appKey() {
    if (!m_kAppKey) m_kAppKey = plistText("TEVCMS_APPKEY");
    return *m_kAppKey;
}

// The first file under TCAppInfo/Channel, else Info.json's "channel", else TC.plist's
// "TEVCMS_AGENT" without spaces and newlines.
ShareVale::Text ShareVale::channelFromBundle() const {
    const std::filesystem::path folder = std::filesystem::path(oskit::Bundle::main().resourcePath()) / "TCAppInfo/Channel";
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) {
        // The file manager lists names in order; the first one names the channel.
        std::set<std::string> names;
        // With an error code the listing does not throw when the folder cannot be opened; names
        // then stays empty and the search goes on with Info.json.
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            names.insert(entry.path().filename().string());
        }
        // The file's name, extension included, is the channel; its content is not read. Of "b" and
        // "a" the set puts "a" first, whatever order the disk lists them in.
        if (!names.empty() && !names.begin()->empty()) return *names.begin();
    }
    const nlohmann::json info = oskit::Bundle::main().infoDictionary();
    auto channel = info.find("channel");
    if (channel != info.end() && channel->is_string() && !channel->get_ref<const std::string&>().empty()) {
        return channel->get<std::string>();
    }
    Text agent = plistText("TEVCMS_AGENT");
    if (!agent) return std::nullopt;
    // Spaces and newlines go wherever they stand, so "ab 12\n" becomes "ab12"; tabs and carriage
    // returns stay.
    agent->erase(std::remove_if(agent->begin(), agent->end(), [](char c) { return c == ' ' || c == '\n'; }),
                 agent->end());
    return agent;
}

ShareVale::Text ShareVale::chanelid() {
    if (!m_kChanelid) m_kChanelid = channelFromBundle();
    return *m_kChanelid;
}

ShareVale::Text ShareVale::phoneType() {
    if (!m_kPhoneType) m_kPhoneType = Text("3");
    return *m_kPhoneType;
}

ShareVale::Text ShareVale::version() {
    if (!m_kVersion) m_kVersion = Text(oskit::Device::current().systemVersion());
    return *m_kVersion;
}

ShareVale::Text ShareVale::idfaStr() {
    if (!m_kIdfaStr) {
        oskit::AdvertisingIdentifier& manager = oskit::AdvertisingIdentifier::shared();
        const std::string advertising = manager.advertisingIdentifier();
        // Without permission to track, a UUID from createUUID() stands in for the advertising
        // identifier. Keeping it in the member makes every later call on this object give the same
        // one.
        m_kIdfaStr = Text(manager.isAdvertisingTrackingEnabled() ? advertising : URLEncode::createUUID());
    }
    return *m_kIdfaStr;
}

ShareVale::Text ShareVale::text(const char* key) const {
    const nlohmann::json v = oskit::UserDefaults::standard().objectForKey(key);
    // A stored value of another type reads as absent.
    if (!v.is_string()) return std::nullopt;
    return v.get<std::string>();
}

void ShareVale::setText(const char* key, const Text& v) {
    // An absent value is passed on as JSON null and an empty text as an empty text, so the two are
    // not mixed up here.
    oskit::UserDefaults::standard().setObject(key, v ? nlohmann::json(*v) : nlohmann::json());
}

namespace {
// Removes a secret from the defaults file, where only an older build put it.
void dropPlain(const char* key) {
    oskit::UserDefaults& defaults = oskit::UserDefaults::standard();
    if (!defaults.objectForKey(key).is_null()) defaults.removeObjectForKey(key);
}
}  // namespace

// Reading can also write, though the method is const. If only the defaults hold the key, that
// value is saved to the key chain and returned; if both do, the key chain's wins. In either case
// the plain copy is removed, so the move happens once per key.
nlohmann::json ShareVale::secretValue(const char* key) const {
    nlohmann::json value = TCKeyChain::load(key);
    oskit::UserDefaults& defaults = oskit::UserDefaults::standard();
    const nlohmann::json plain = defaults.objectForKey(key);
    if (!plain.is_null()) {
        if (value.is_null()) {
            value = plain;
            TCKeyChain::save(key, value);
        }
        defaults.removeObjectForKey(key);
    }
    return value;
}

ShareVale::Text ShareVale::secret(const char* key) const {
    const nlohmann::json v = secretValue(key);
    if (!v.is_string()) return std::nullopt;
    return v.get<std::string>();
}

void ShareVale::setSecret(const char* key, const Text& v) {
    // Needed above all when the secret is being deleted: a plain copy left behind would be found
    // by the next secretValue(), saved again and so bring the deleted secret back.
    dropPlain(key);
    if (v) {
        TCKeyChain::save(key, *v);
    } else {
        TCKeyChain::deleteKeyData(key);
    }
}

nlohmann::json ShareVale::accounts() const { return secretValue("TC_accounts"); }

// Works as setSecret() does, but for a JSON value. Null deletes the entry, while an empty list is
// saved as a list.
void ShareVale::setAccounts(const nlohmann::json& list) {
    dropPlain("TC_accounts");
    if (list.is_null()) {
        TCKeyChain::deleteKeyData("TC_accounts");
    } else {
        TCKeyChain::save("TC_accounts", list);
    }
}

uint64_t ShareVale::loginStyle() const {
    // Stored as a signed integer, so a negative number in the defaults would read as a huge one;
    // setByName() refuses negative input for this reason.
    return static_cast<uint64_t>(oskit::UserDefaults::standard().integerForKey("TC_LoginStyle"));
}
void ShareVale::setLoginStyle(uint64_t style) { oskit::UserDefaults::standard().setObject("TC_LoginStyle", style); }
bool ShareVale::isNotAutoLogin() const { return oskit::UserDefaults::standard().boolForKey("TC_isNotAutoLogin"); }
void ShareVale::setIsNotAutoLogin(bool on) { oskit::UserDefaults::standard().setObject("TC_isNotAutoLogin", on); }
// Passed through as JSON, with no conversion to a number or a text here.
nlohmann::json ShareVale::ptbValue() const { return oskit::UserDefaults::standard().objectForKey("TC_ptbValue"); }
void ShareVale::setPtbValue(const nlohmann::json& v) { oskit::UserDefaults::standard().setObject("TC_ptbValue", v); }
int64_t ShareVale::suHomeCount() const { return oskit::UserDefaults::standard().integerForKey("TC_suHomeCount"); }
void ShareVale::setSuHomeCount(int64_t v) { oskit::UserDefaults::standard().setObject("TC_suHomeCount", v); }
int64_t ShareVale::suGiftCount() const { return oskit::UserDefaults::standard().integerForKey("TC_suGiftCount"); }
void ShareVale::setSuGiftCount(int64_t v) { oskit::UserDefaults::standard().setObject("TC_suGiftCount", v); }
int64_t ShareVale::suCouponCount() const { return oskit::UserDefaults::standard().integerForKey("TC_suCouponCount"); }
void ShareVale::setSuCouponCount(int64_t v) { oskit::UserDefaults::standard().setObject("TC_suCouponCount", v); }

namespace {

bool wholeNumber(const std::string& s, int64_t& out) {
    if (s.empty()) return false;
    size_t used = 0;
    try {
        // stoll stops at the first character that does not fit and reports how many it used: "12a"
        // uses 2 of 3 and is refused below, though out already holds 12. Leading white space and a
        // sign are accepted. No digits or a number out of range throws, which counts as a refusal.
        out = std::stoll(s, &used);
    } catch (const std::exception&) {
        return false;
    }
    return used == s.size();
}

bool switchValue(const std::string& s, bool& out) {
    // The comma operator assigns out and then returns true. The spellings are case-sensitive, so
    // "yes" is refused and leaves out unchanged.
    if (s == "YES" || s == "1" || s == "true") return out = true, true;
    if (s == "NO" || s == "0" || s == "false") return out = false, true;
    return false;
}

}  // namespace

bool ShareVale::setByName(const std::string& name, const std::string& value) {
    using TextSetter = void (ShareVale::*)(const Text&);
    // These settings take any text, the empty one included. The value always arrives as a present
    // Text, so a setting cannot be made absent by this route.
    static const std::pair<const char*, TextSetter> texts[] = {
        {"appID", &ShareVale::setAppID},
        {"gameID", &ShareVale::setGameID},
        {"appKey", &ShareVale::setAppKey},
        {"chanelid", &ShareVale::setChanelid},
        {"phoneType", &ShareVale::setPhoneType},
        {"version", &ShareVale::setVersion},
        {"idfaStr", &ShareVale::setIdfaStr},
        {"userName", &ShareVale::setUserName},
        {"passWord", &ShareVale::setPassWord},
        {"sid", &ShareVale::setSid},
        {"isRz", &ShareVale::setIsRz},
        {"subUserName", &ShareVale::setSubUserName},
        {"loginToken", &ShareVale::setLoginToken},
        {"noticeId", &ShareVale::setNoticeId},
        {"iosWapBoxUrl", &ShareVale::setIosWapBoxUrl},
        {"xiaohao_nickName", &ShareVale::setXiaohao_nickName},
        {"userID", &ShareVale::setUserID},
        {"productName", &ShareVale::setProductName},
        {"productDesc", &ShareVale::setProductDesc},
    };
    for (const auto& [n, setter] : texts) {
        if (name == n) {
            (this->*setter)(value);
            return true;
        }
    }
    int64_t number = 0;
    bool on = false;
    // Each condition tests the name first, so the value is parsed only for the setting it is meant
    // for. A "-1" is refused here because the setter takes an unsigned number and would store
    // 18446744073709551615.
    if (name == "loginStyle" && wholeNumber(value, number) && number >= 0) return setLoginStyle(number), true;
    if (name == "xiaohao_id" && wholeNumber(value, number)) return setXiaohao_id(number), true;
    if (name == "suHomeCount" && wholeNumber(value, number)) return setSuHomeCount(number), true;
    if (name == "suGiftCount" && wholeNumber(value, number)) return setSuGiftCount(number), true;
    if (name == "suCouponCount" && wholeNumber(value, number)) return setSuCouponCount(number), true;
    if (name == "isNotAutoLogin" && switchValue(value, on)) return setIsNotAutoLogin(on), true;
    if (name == "isHideSuspend" && switchValue(value, on)) return setIsHideSuspend(on), true;
    // An unknown name and an unfit value, such as "5x" for suHomeCount, give the same answer, and
    // no setter has been called.
    return false;
}
