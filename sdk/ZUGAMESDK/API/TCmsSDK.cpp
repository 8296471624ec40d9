// The platform SDK's entry; see TCmsSDK.h.
#include "sdk/ZUGAMESDK/API/TCmsSDK.h"

#include <vector>

#include "oskit/AlipayClient.h"
#include "oskit/Home.h"
#include "oskit/URLComponents.h"
#include "sdk/ZUGAMESDK/API/TCLoginAPI.h"
#include "sdk/ZUGAMESDK/API/VURizInitUtil.h"
#include "sdk/ZUGAMESDK/TCLogin/TCLoginVC.h"
#include "sdk/ZUGAMESDK/TCPay/TCPayPlug.h"
#include "sdk/ZUGAMESDK/TCPay/TCPayVC.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLHelperBtn.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/SDKNotification.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"
#include "sdk/ZUGAMESDK/Tool/URLEncode.h"

namespace {

// The scheme and the host of "scheme://[user@]host[:port][/path][?query][#fragment]";
// false when the URL has no "://".
bool schemeAndHost(const std::string& url, std::string& scheme, std::string& host) {
    const size_t sep = url.find("://");
    if (sep == std::string::npos) return false;
    scheme = url.substr(0, sep);
    std::string authority = url.substr(sep + 3);
    // The authority is cut off first, so an "@" or ":" later in the path or query cannot be taken
    // for a user or port mark. When none of the three characters occurs, find_first_of gives npos
    // and the whole rest is kept.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) authority = authority.substr(at + 1);
    const size_t colon = authority.rfind(':');
    // The text after the last colon counts as a port only when it is all digits: "pay:8080"
    // becomes "pay", while "pay:x1" stays whole. A bare trailing colon is dropped too, because the
    // search then finds no other character.
    if (colon != std::string::npos &&
        authority.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
        authority.erase(colon);
    }
    // Decoding comes after the cuts, so an escaped "%40" or "%3A" ends up as part of the host and
    // is not read as a separator.
    host = oskit::URLComponents::percentDecoded(authority);
    return true;
}

// Empty pieces are kept, so "a&&b" gives "a", "" and "b", and the result has at least one element
// even for an empty text.
std::vector<std::string> split(const std::string& s, char by) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = s.find(by); at != std::string::npos; at = s.find(by, start)) {
        parts.push_back(s.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(s.substr(start));
    return parts;
}

// Matches by substring and case-sensitively, so "Left" is found in
// "UIInterfaceOrientationLandscapeLeft". A value that is not an array, such as the null of a
// missing key, matches nothing.
bool entriesContain(const nlohmann::json& entries, std::initializer_list<const char*> words) {
    if (!entries.is_array()) return false;
    for (const nlohmann::json& entry : entries) {
        // get_ref below throws on a value of another type, so entries that are not strings are
        // passed over first.
        if (!entry.is_string()) continue;
        for (const char* word : words) {
            if (entry.get_ref<const std::string&>().find(word) != std::string::npos) return true;
        }
    }
    return false;
}

}  // namespace

void TCmsSDK::didFinishLaunching() {
    static bool started = false;  // main thread only
    if (started) return;
    // Set before the work starts and never reset, so a later call does not repeat the information
    // request even when the first one failed.
    started = true;
    VURizInitUtil::sharedInstance().initDidFinishLaunchingWithOptions();
}

void TCmsSDK::loadLoginViewResultSuccess(
    std::function<void(const std::string& loginTime, const std::string& userName, const std::string& sign,
                       const std::string& rzStatus)>
        success,
    std::function<void(int64_t code, const std::string& message)> failed) {
    VURizInitUtil& init = VURizInitUtil::sharedInstance();
    // updateUrl is filled by the reply to the start-up request; until that arrives it is empty and
    // the login window opens normally.
    if (init.updateUrl() && URLEncode::isURL(*init.updateUrl())) {
        if (failed) failed(-10, "SDK需要更新");
        init.showAlterView();
        return;
    }
    TCLoginVC::loadAlterLoginVCResultSuccess(std::move(success),
                                             [failed](const std::string& message, const std::string& code) {
                                                 // The login window reports message then code text,
                                                 // the facade wants a numeric code first, so the two
                                                 // swap places here.
                                                 if (failed) failed(JSONValue::intValue(code), message);
                                             });
}

void TCmsSDK::LoginOut() {
    QDLHelperBtn::hide();
    std::shared_ptr<QDLHelperBtn> button = QDLHelperBtn::shared();
    if (button->timer()) {
        // The timer is invalidated before the button lets go of it; with the field cleared, a
        // second logout skips this block.
        button->timer()->invalidate();
        button->setTimer(nullptr);
    }
    TCLoginAPI::LonginOutSendToService();
    ShareVale::sharedInstance().setLoginStyle(2);
}

void TCmsSDK::SetUserInfoDataWithRoleId(const Text& roleId, const Text& roleName, const Text& roleLevel,
                                        const Text& zoneId, const Text& zoneName, const Text& attach,
                                        std::function<void(int64_t result)> block) {
    // The loop also guards the dereferences below: past it, all five optionals hold a text that is
    // not empty.
    for (const Text* v : {&roleId, &roleName, &roleLevel, &zoneId, &zoneName}) {
        if (!*v || (*v)->empty()) {
            if (block) block(2);
            return;
        }
    }
    nlohmann::json role = {{"roleId", *roleId},   {"roleName", *roleName}, {"roleLevel", *roleLevel},
                           {"zoneId", *zoneId},   {"zoneName", *zoneName}};
    // attach is outside the check above: an absent one leaves "ext" out, an empty one is still
    // sent as "".
    if (attach) role["ext"] = *attach;
    TCLoginAPI::SetRoleInfoWithInfoDic(
        role,
        [block] {
            if (block) block(1);
        },
        [block](const nlohmann::json&) {
            // The server's message is dropped, so the game cannot tell a refusal from an
            // unreachable server.
            if (block) block(0);
        });
}

void TCmsSDK::loadToPayVCWithroleid(const Text& roleid, const Text& money, const Text& serverid,
                                    const Text& productName, const Text& productDesc, const Text& attach,
                                    PaySuccess success, PayFailed faild) {
    // The cashier takes its arguments in another order: role, server, amount, attach, name,
    // description. All are strings, so the compiler would not notice a swap. Absent values go in
    // as "".
    TCPayVC::loadToPayVCWithroleid(
        roleid.value_or(""), serverid.value_or(""), money.value_or(""), attach.value_or(""),
        productName.value_or(""), productDesc.value_or(""),
        [success](const std::string& message, const std::string& paid) {
            if (success) success(message, paid);
        },
        [faild](const std::string& message, const std::string& code, const std::string& paid) {
            if (faild) faild(message, JSONValue::intValue(code), paid);
        });
}

void TCmsSDK::handleOpenURL(const std::string& url) {
    std::string scheme, host;
    if (!schemeAndHost(url, scheme, host)) return;
    // Without a game id no scheme is this game's.
    const ShareVale::Text gameID = ShareVale::sharedInstance().gameID();
    // The match is exact: with game id "12" only "TevCmsAliPayScheme12" passes.
    if (!gameID || scheme != "TevCmsAliPayScheme" + *gameID) return;
    if (host == "safepay") {
        // The result is the Alipay app's hint; the cashier asks the server before it
        // counts a payment.
        oskit::AlipayClient::shared().processOrderWithPaymentResult(url, [](const oskit::AlipayClient::Result& result) {
            TCPayPlug::sharedInstance().setAlipayResultDic(result);
        });
        return;
    }
    if (host.find("TEV_QUICK") == std::string::npos) return;
    // "TEV_QUICK&tom&x&pw" splits into four parts, of which the second, "tom", is stored as the
    // name and the last, "pw", as the password; those between are ignored.
    const std::vector<std::string> parts = split(host, '&');
    if (parts.size() < 2) return;
    ShareVale& store = ShareVale::sharedInstance();
    store.setUserName(parts[1]);
    store.setPassWord(parts.back());
    // Posted after both values are stored, so an observer that reads the store finds the new ones.
    SDKNotification::post("SendQuickLogin");
}

// The source application and the annotation are ignored; both open routines end in the same
// handling.
void TCmsSDK::openURL(const std::string& url, const std::string&, const nlohmann::json&) { handleOpenURL(url); }

void TCmsSDK::openURLWithOptions(const std::string& url, const nlohmann::json&) { handleOpenURL(url); }

uint64_t TCmsSDK::supportedInterfaceOrientationsForWindow() {
    const nlohmann::json info = oskit::Bundle::main().infoDictionary();
    // A missing key gives null, which entriesContain reads as no match, so the result falls
    // through to 24.
    const nlohmann::json entries = info.value("UISupportedInterfaceOrientations", nlohmann::json());
    const bool portrait = entriesContain(entries, {"Portrait"});
    const bool landscape = entriesContain(entries, {"Left", "Right"});
    // The values are UIKit orientation masks: portrait 2, landscape right 8, landscape left 16,
    // hence 26 for all three and 24 for both landscapes. One listed landscape is enough to allow
    // both.
    if (portrait && landscape) return 26;
    if (portrait) return 2;
    return 24;
}
