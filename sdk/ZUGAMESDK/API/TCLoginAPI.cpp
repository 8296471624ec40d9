// The platform's account requests; see TCLoginAPI.h.
#include "sdk/ZUGAMESDK/API/TCLoginAPI.h"

#include "oskit/AdvertisingIdentifier.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/NetWorkManager/NetWorkManager.h"
#include "sdk/ZUGAMESDK/NetWorkManager/QDLVkrNetTool.h"
#include "sdk/ZUGAMESDK/Tool/HTTPDictionary.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"

namespace {

// Message for requests that get no reply; the automatic login passes a text of its own to
// postLogin instead.
const char* const kServerError = "服务器错误";
// Sent as text, while a status taken from a reply keeps the JSON type the server gave it, so a
// FailedCode callback has to cope with both.
const char* const kNotReached = "501";

// Read afresh for every request: the user may switch tracking at any time.
std::string advertisingIdentifier() { return oskit::AdvertisingIdentifier::shared().advertisingIdentifier(); }

// Reads the status as an integer. A reply that did not decode gives 0, so it fails each test for 1
// below and ends in the failure branch with a null message.
int64_t status(const nlohmann::json& reply, const char* key) { return JSONValue::intValue(JSONValue::at(reply, key)); }

// The keys every login-type request shares: z, c, d, e, f, x.
nlohmann::json loginKeys(const TCLoginAPI::Text& z) {
    // The parameter z is the user name for the password login, the registration and the automatic
    // login, and the phone number for the code login. Callers add their own keys to the returned
    // object before posting it.
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json p = nlohmann::json::object();
    HTTPDictionary::put(p, "z", z);
    HTTPDictionary::put(p, "c", store.phoneType());
    HTTPDictionary::put(p, "d", store.gameID());
    // Assigned directly because this is a plain string, not an optional: "e" is in the request
    // whatever the identifier is, while the keys set through put drop out when their value is
    // absent.
    p["e"] = advertisingIdentifier();
    HTTPDictionary::put(p, "f", store.chanelid());
    HTTPDictionary::put(p, "x", store.appID());
    return p;
}

// Posts a login-type request: "z" 1 stores what the reply carries and reaches success,
// any other status failed(reply "x", reply "z"), no reply failed(unreached, "501").
void postLogin(const char* path, const nlohmann::json& parameters, bool storesToken, bool storesBoxUrl,
               const char* unreached, TCLoginAPI::LoginSuccess success, TCLoginAPI::FailedCode failed) {
    // The handlers run after this function has returned, so they hold copies of the callbacks. The
    // text behind unreached is held only as a pointer and must outlive the request; the callers
    // pass string literals or constants.
    NetWorkManager::sharedInstance().PostCouponURL(
        path, parameters,
        [storesToken, storesBoxUrl, success, failed](const nlohmann::json& reply) {
            // Nothing is stored unless the status is 1, so a refused login leaves the earlier
            // token and box url as they were.
            if (status(reply, "z") == 1) {
                ShareVale& store = ShareVale::sharedInstance();
                // The store is updated before success is called, so that callback already finds
                // the new token and url there.
                if (storesToken) store.setLoginToken(JSONValue::text(JSONValue::at(reply, "tk")));
                if (storesBoxUrl) store.setIosWapBoxUrl(JSONValue::text(JSONValue::at(reply, "url")));
                if (success) success(LoginResult::responseWithDic(reply));
            } else if (failed) {
                // Both values go out as the server sent them: {"z": -1, "x": "no user"} gives
                // failed("no user", -1), with the code still a number.
                failed(JSONValue::at(reply, "x"), JSONValue::at(reply, "z"));
            }
        },
        [unreached, failed](const std::string&) {
            // No status exists here, so the fixed code stands in for the reply's "z".
            if (failed) failed(unreached, kNotReached);
        });
}

}  // namespace

void TCLoginAPI::LonginWithUsername(const Text& name, const Text& password, LoginSuccess success, FailedCode failed) {
    nlohmann::json p = loginKeys(name);
    HTTPDictionary::put(p, "b", password);
    // The two flags are storesToken and storesBoxUrl, in that order: this login keeps the url and
    // leaves the stored token alone.
    postLogin(LoginURL, p, false, true, kServerError, std::move(success), std::move(failed));
}

void TCLoginAPI::doPhoneYzmLoginWithNumber(const Text& phone, const Text& code, LoginSuccess success,
                                           FailedCode failed) {
    nlohmann::json p = loginKeys(phone);
    HTTPDictionary::put(p, "h", ShareVale::sharedInstance().version());
    // Here "i" is the SMS code; in the real-name request the same letter carries the user name.
    // Key letters have a meaning per request, so don't carry them over from one to another.
    HTTPDictionary::put(p, "i", code);
    postLogin(PhoneYzmLoginURL, p, true, true, kServerError, std::move(success), std::move(failed));
}

void TCLoginAPI::doNoPwdLoginWithSuccess(LoginSuccess success, FailedCode failed) {
    ShareVale& store = ShareVale::sharedInstance();
    // The name comes from the store, not from the caller, so this has to run while the store still
    // holds the user name that a logout reply clears.
    nlohmann::json p = loginKeys(store.userName());
    p["b"] = "";
    // The reply's "tk" replaces this token through the storesToken flag below, so each successful
    // automatic login sets the token the next one sends.
    HTTPDictionary::put(p, "tk", store.loginToken());
    postLogin(QuickLoginURL, p, true, false, "无法连接服务器", std::move(success), std::move(failed));
}

void TCLoginAPI::registerNewWithUsername(const Text& name, const Text& password,
                                         std::function<void(const std::shared_ptr<RegisterResult>&)> success,
                                         Failed failed) {
    nlohmann::json p = loginKeys(name);
    HTTPDictionary::put(p, "b", password);
    HTTPDictionary::put(p, "h", ShareVale::sharedInstance().version());
    // Does not use postLogin: the failure callback takes a message without a code, the message is
    // under "d" instead of "x", and success writes nothing to the store.
    NetWorkManager::sharedInstance().PostCouponURL(
        RegisterURL, p,
        [success, failed](const nlohmann::json& reply) {
            if (status(reply, "z") == 1) {
                if (success) success(RegisterResult::responseWithDic(reply));
            } else if (failed) {
                failed(JSONValue::at(reply, "d"));
            }
        },
        [failed](const std::string&) {
            if (failed) failed(kServerError);
        });
}

void TCLoginAPI::getSdkCodeWithNumber(const Text& phone, const Text& name, const Text& type,
                                      std::function<void(const std::shared_ptr<TCBaseResponse>&)> success,
                                      Failed failed) {
    nlohmann::json p = nlohmann::json::object();
    HTTPDictionary::put(p, "sj", phone);
    HTTPDictionary::put(p, "username", name);
    HTTPDictionary::put(p, "type", type);
    // The one request here that goes through QDLVkrNetTool; the others use NetWorkManager. Its
    // reply has its own layout too, with the status under "a" and the message under "b".
    QDLVkrNetTool::sharedTool().PostWithURLString(
        SdkYzmURL, p,
        [success, failed](const nlohmann::json& reply) {
            if (status(reply, "a") == 1) {
                // The model is built by hand with a fixed message, so nothing from the reply
                // reaches the success callback.
                auto sent = std::make_shared<TCBaseResponse>();
                sent->mesage = "验证码已发送";
                if (success) success(sent);
            } else if (failed) {
                failed(JSONValue::at(reply, "b"));
            }
        },
        [failed](const std::string&) {
            if (failed) failed(kServerError);
        });
}

void TCLoginAPI::postRealNameToServerWithRealName(const Text& realName, const Text& idNumber,
                                                  std::function<void(const std::shared_ptr<rzResult>&)> success,
                                                  Failed failed) {
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json p = nlohmann::json::object();
    HTTPDictionary::put(p, "id", idNumber);
    HTTPDictionary::put(p, "r", realName);
    HTTPDictionary::put(p, "i", store.userName());
    HTTPDictionary::put(p, "g", store.gameID());
    NetWorkManager::sharedInstance().PostCouponURL(
        PostRealNameURL, p,
        [success, failed](const nlohmann::json& reply) {
            if (status(reply, "z") == 1) {
                if (success) success(rzResult::responseWithDic(reply));
            } else if (failed) {
                // The refusal text is under "b" in this reply, not under "x" as for logins or "d"
                // as for the registration.
                failed(JSONValue::at(reply, "b"));
            }
        },
        [failed](const std::string&) {
            if (failed) failed(kServerError);
        });
}

void TCLoginAPI::GetNoticeWithSuccess(std::function<void(const std::shared_ptr<GetNotice>&)> success,
                                      FailedCode failed) {
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json p = nlohmann::json::object();
    HTTPDictionary::put(p, "z", store.userName());
    HTTPDictionary::put(p, "b", store.chanelid());
    HTTPDictionary::put(p, "c", store.gameID());
    NetWorkManager::sharedInstance().PostCouponURL(
        NewNoticeURL, p,
        [success, failed](const nlohmann::json& reply) {
            // This reply names its status "code" in full, and the same value is handed on
            // unconverted when the request is refused.
            if (status(reply, "code") == 1) {
                if (success) success(GetNotice::responseWithDic(reply));
            } else if (failed) {
                failed("获取失败", JSONValue::at(reply, "code"));
            }
        },
        [failed](const std::string&) {
            if (failed) failed(kServerError, kNotReached);
        });
}

void TCLoginAPI::LonginOutSendToService() {
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json p = nlohmann::json::object();
    HTTPDictionary::put(p, "z", store.userName());
    HTTPDictionary::put(p, "b", store.phoneType());
    HTTPDictionary::put(p, "c", store.gameID());
    HTTPDictionary::put(p, "e", store.chanelid());
    HTTPDictionary::put(p, "f", store.appID());
    HTTPDictionary::put(p, "h", store.version());
    p["d"] = advertisingIdentifier();
    // The name is cleared in the reply handler, whose argument is ignored, so a refusal clears it
    // as well. With nullptr as the failure handler, an unreached server leaves the stored name in
    // place and nobody is told.
    NetWorkManager::sharedInstance().PostCouponURL(
        LogOutURL, p, [](const nlohmann::json&) { ShareVale::sharedInstance().setUserName(""); }, nullptr);
}

void TCLoginAPI::SetRoleInfoWithInfoDic(const nlohmann::json& role, std::function<void()> success, Failed failed) {
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json p = nlohmann::json::object();
    HTTPDictionary::put(p, "z", store.userName());
    HTTPDictionary::put(p, "b", store.gameID());
    // Pairs of request key and role field. A role {"roleId": "1001"} sends "c": "1001", and the
    // fields it lacks leave their keys out. The letters are fixed by the request, so add new pairs
    // without reordering the meanings.
    static const std::pair<const char*, const char*> fromRole[] = {
        {"c", "roleId"}, {"d", "roleName"}, {"e", "roleLevel"}, {"f", "zoneId"}, {"x", "zoneName"}, {"h", "ext"},
    };
    for (const auto& [key, name] : fromRole) HTTPDictionary::put(p, key, JSONValue::text(JSONValue::at(role, name)));
    HTTPDictionary::put(p, "i", store.appID());
    HTTPDictionary::put(p, "xh", store.subUserName());
    NetWorkManager::sharedInstance().PostCouponURL(
        ChangeRoleinfo, p,
        [success, failed](const nlohmann::json& reply) {
            if (status(reply, "code") == 1) {
                if (success) success();
            } else if (failed) {
                // The server's own message is dropped in favour of this fixed text.
                failed("信息错误");
            }
        },
        [failed](const std::string&) {
            if (failed) failed(kServerError);
        });
}

void TCLoginAPI::doUploadUserOlineTimeBlock(Failed limit) {
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json p = nlohmann::json::object();
    HTTPDictionary::put(p, "n", store.userName());
    HTTPDictionary::put(p, "g", store.gameID());
    NetWorkManager::sharedInstance().PostCouponURL(
        UploadTimeURL, p,
        [limit](const nlohmann::json& reply) {
            // Every status but -2 is ignored, and so is an unreached server. Testing limit matters
            // because calling an empty std::function throws.
            if (status(reply, "z") == -2 && limit) limit(JSONValue::at(reply, "b"));
        },
        nullptr);
}

void TCLoginAPI::userLoginInfoWriteToLocal(const LoginResult& result) {
    ShareVale& store = ShareVale::sharedInstance();
    // A local copy: the erase and the append below change nothing in the store until setAccounts
    // writes the whole list back.
    nlohmann::json list = store.accounts();
    // A stored value that is no array, such as null, is replaced by an empty list before it is
    // walked and appended to.
    if (!list.is_array()) list = nlohmann::json::array();
    for (auto it = list.begin(); it != list.end(); ++it) {
        // The order of the tests matters: indexing with [0] is valid only once the entry is known
        // to be a non-empty array. Entries of another shape are skipped and kept.
        if (it->is_array() && !it->empty() && (*it)[0] == result.userName) {
            // Erasing invalidates the iterator, so the loop must stop here. That is enough as long
            // as a name occurs once, which this method keeps up by removing the old pair before
            // adding the new one.
            list.erase(it);
            break;
        }
    }
    // Because list is an array, the braces append one two-element entry. With
    // [["a","1"],["b","2"]] and a login of "a" with "3", the list becomes [["b","2"],["a","3"]],
    // so the latest login is last.
    list.push_back({result.userName, result.urserPwd});
    store.setAccounts(list);
}
