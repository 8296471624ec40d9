// The platform's pay requests; see TCPayAPI.h.
#include "sdk/ZUGAMESDK/API/TCPayAPI.h"

#include "oskit/AdvertisingIdentifier.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/NetWorkManager/NetWorkManager.h"
#include "sdk/ZUGAMESDK/Tool/HTTPDictionary.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"

namespace {

using Text = TCPayAPI::Text;

// Message for a request made through post that gets no reply; postOld uses a different text.
const char* const kServerError = "服务器错误";

// Read at each call, so a request carries the value current when it is built. Some orders send the
// stored idfaStr instead; see orderKeys.
std::string advertisingIdentifier() { return oskit::AdvertisingIdentifier::shared().advertisingIdentifier(); }

// The lenient reading of a status. The judges use it just to recognise 11, and leave the decision
// that a payment succeeded to the stricter isOne.
int64_t status(const nlohmann::json& reply, const char* key) { return JSONValue::intValue(JSONValue::at(reply, key)); }
// A pay reply's success: the number 1 or the text "1", nothing that merely reads as 1.
bool isOne(const nlohmann::json& reply, const char* key) { return JSONValue::isCode(JSONValue::at(reply, key), 1); }

// The pay ways of an order. The game's shop orders (wallet, coins, vouchers, star coins)
// share one key layout, the Alipay and WeChat orders another.
enum class Way { Wallet, Alipay, WeChat, Coins, Vouchers, Stars };

// Turns an order into the flat dictionary its pay way expects. The two layouts reuse the same
// letters for different values: "c" is the user name for Alipay and WeChat but the advertising
// identifier for the shop orders, so a key must not be moved between the branches by its letter.
nlohmann::json orderKeys(Way way, const TCPayAPI::Order& o) {
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json p = nlohmann::json::object();
    // Indexed by the position of the Way value, so the two lists must stay in the same order:
    // Way::Coins is 3 and kinds[3] is "ptb". The nullptr for Wallet leaves "z" out of that
    // request.
    static const char* const kinds[] = {nullptr, "zfb", "wx", "ptb", "djq", "xb"};
    if (const char* kind = kinds[static_cast<int>(way)]) p["z"] = kind;
    HTTPDictionary::put(p, "p", o.money);
    HTTPDictionary::put(p, "b", o.realMoney);
    HTTPDictionary::put(p, "cid", o.cid);
    HTTPDictionary::put(p, "xx", o.discount);
    // The wallet order is the one way that does not send "sb".
    if (way != Way::Wallet) HTTPDictionary::put(p, "sb", o.sb);
    // Alipay and WeChat layout. It alone carries the order number, under "x", where the shop
    // layout below puts the role id.
    if (way == Way::Alipay || way == Way::WeChat) {
        HTTPDictionary::put(p, "c", store.userName());
        HTTPDictionary::put(p, "d", o.roleId);
        HTTPDictionary::put(p, "e", o.serverId);
        HTTPDictionary::put(p, "f", store.gameID());
        HTTPDictionary::put(p, "x", o.orderNumber);
        // Alipay sends the identifier kept in the store and WeChat one read now. The stored value
        // is optional, so for Alipay the key can be missing.
        HTTPDictionary::put(p, "h", way == Way::Alipay ? store.idfaStr() : Text(advertisingIdentifier()));
        HTTPDictionary::put(p, "j", store.appID());
        HTTPDictionary::put(p, "k", store.chanelid());
        HTTPDictionary::put(p, "l", o.productName);
        HTTPDictionary::put(p, "y", o.productDesc);
        HTTPDictionary::put(p, "n", o.cpExtend);
    } else {
        // The same choice under another letter: the wallet reads the identifier now, while coins,
        // vouchers and star coins send the stored one.
        HTTPDictionary::put(p, "c", way == Way::Wallet ? Text(advertisingIdentifier()) : store.idfaStr());
        HTTPDictionary::put(p, "d", store.appID());
        HTTPDictionary::put(p, "e", store.chanelid());
        HTTPDictionary::put(p, "f", store.userName());
        HTTPDictionary::put(p, "x", o.roleId);
        HTTPDictionary::put(p, "h", o.serverId);
        HTTPDictionary::put(p, "j", store.gameID());
        HTTPDictionary::put(p, "k", o.productName);
        HTTPDictionary::put(p, "l", o.productDesc);
        HTTPDictionary::put(p, "y", o.cpExtend);
    }
    // From here on the keys are common to both layouts.
    HTTPDictionary::put(p, "tr", store.subUserName());
    p["os"] = "ios";
    return p;
}

// A top-up's keys: {z, b money, c user name, os, h advertising identifier, j game id, k channel}.
nlohmann::json topUpKeys(const Text& z, const Text& money) {
    // The parameter z names the pay kind: "zfb" or "wx" from the coin top-ups, or whatever type
    // the caller of the wallet top-up gives. An absent type or amount leaves its key out.
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json p = nlohmann::json::object();
    HTTPDictionary::put(p, "z", z);
    HTTPDictionary::put(p, "b", money);
    HTTPDictionary::put(p, "c", store.userName());
    p["os"] = "ios";
    p["h"] = advertisingIdentifier();
    HTTPDictionary::put(p, "j", store.gameID());
    HTTPDictionary::put(p, "k", store.chanelid());
    return p;
}

// Posts through the coded transport; a request that does not reach the server calls unreached.
void post(const std::string& path, const nlohmann::json& parameters, std::function<void(const nlohmann::json&)> judge,
          std::function<void()> unreached) {
    // The transport's error text is dropped; unreached already holds the message meant for the
    // caller. Every reply that arrives goes to judge, including refusals.
    NetWorkManager::sharedInstance().PostCouponURL(path, parameters, std::move(judge),
                                                   [unreached](const std::string&) {
                                                       if (unreached) unreached();
                                                   });
}

std::function<void()> failWith(const TCPayAPI::Failed& failed, const char* message) {
    // Copies failed, because the reference parameter may be gone by the time the transport
    // answers. The message is kept as a pointer, so it has to be a literal or a constant. The
    // check for an empty callback is made here, so callers can pass theirs unchecked.
    return [failed, message] {
        if (failed) failed(message);
    };
}

std::function<void()> failWith(const TCPayAPI::FailedCode& failed) {
    // The overload for callbacks that also take a code. The code is the text "501", not a number,
    // as in the login requests.
    return [failed] {
        if (failed) failed(kServerError, "501");
    };
}

// A reply of the shop orders: "z" 1 gives the model, any other failed(reply "c", reply "z").
template <class Model>
std::function<void(const nlohmann::json&)> shopJudge(TCPayAPI::Success<Model> success, TCPayAPI::FailedCode failed) {
    // Model is deduced from the type of success, which is how the same judge builds a PtbPay for
    // coins and a DiscountPayWay for vouchers and star coins.
    return [success, failed](const nlohmann::json& reply) {
        if (isOne(reply, "z")) {
            if (success) success(Model::responseWithDic(reply));
        } else if (failed) {
            // The code is passed on as the server sent it, number or text, so the receiver should
            // not assume one type.
            failed(JSONValue::at(reply, "c"), JSONValue::at(reply, "z"));
        }
    };
}

// A reply of a WeChat-page request: "z" 1 gives {url "c", messge "b"}, 11 failed("11"),
// any other failed(reply "b").
std::function<void(const nlohmann::json&)> wxPageJudge(TCPayAPI::Success<NotifyServer> success,
                                                       TCPayAPI::Failed failed, bool noPaymentIs11) {
    // The flag decides how a status of 11 is reported. With it set, {"z": 11, "b": "text"} calls
    // failed("11"); without it the same reply calls failed("text").
    return [success, failed, noPaymentIs11](const nlohmann::json& reply) {
        const int64_t z = status(reply, "z");
        // Success is tested first and strictly. The empty branch after it ends the chain when
        // there is no failure callback, so the later branches can call failed without testing it
        // again.
        if (isOne(reply, "z")) {
            auto page = std::make_shared<NotifyServer>();
            // The page address is under "c" and the accompanying message under "b", the same key
            // that holds the refusal text in a failed reply.
            page->url = JSONValue::at(reply, "c");
            page->messge = JSONValue::at(reply, "b");
            if (success) success(page);
        } else if (!failed) {
        } else if (noPaymentIs11 && z == 11) {
            failed("11");
        } else {
            failed(JSONValue::at(reply, "b"));
        }
    };
}

// Posts one of the requests no screen sends yet: the full URL, "无法连接服务器" when unreached.
void postOld(const std::string& path, const nlohmann::json& parameters,
             std::function<void(const nlohmann::json&)> judge, const TCPayAPI::Failed& failed) {
    // Uses POST with the full address put together here, whereas post hands a bare path to
    // PostCouponURL. Don't pass an already complete URL as path.
    NetWorkManager::sharedInstance().POST(SerVerURL() + path, parameters, std::move(judge),
                                          [failed](const std::string&) {
                                              if (failed) failed("无法连接服务器");
                                          });
}

// Stricter than isOne: the JSON text "1" matches and the number 1 does not, since nlohmann::json
// never treats a number and a string as equal. {"code": 1} therefore goes to the failure branch of
// the requests that use this.
bool textOne(const nlohmann::json& reply, const char* key) { return JSONValue::at(reply, key) == "1"; }

// setObjectForField is given a JSON value, so an absent optional has to become an explicit null
// first.
nlohmann::json field(const Text& v) { return v ? nlohmann::json(*v) : nlohmann::json(); }

}  // namespace

void TCPayAPI::doBuyWalletWithMoney(const Text& money, const Text& type, Success<AlipayInfo> success, Failed failed) {
    // The argument order is reversed here: type goes first and becomes "z", money second and
    // becomes "b". Both are optional texts, so the compiler would not notice a swap.
    post(SuUserWalletURL, topUpKeys(type, money),
         [success, failed](const nlohmann::json& reply) {
             if (isOne(reply, "z")) {
                 // Built by hand because this reply carries the string to sign with directly under
                 // "c"; no other field of the model is set here.
                 auto info = std::make_shared<AlipayInfo>();
                 info->signStr = JSONValue::at(reply, "c");
                 if (success) success(info);
             } else if (failed) {
                 failed(JSONValue::at(reply, "b"));
             }
         },
         failWith(failed, kServerError));
}

void TCPayAPI::doBuyPtbByAlipayWithMoney(const Text& money, Success<AlipayInfo> success, Failed failed) {
    // The pay kind is fixed, unlike in the wallet top-up, and the whole reply goes to the model's
    // own parser.
    post(SuUserPtbAlipayURL, topUpKeys("zfb", money),
         [success, failed](const nlohmann::json& reply) {
             if (isOne(reply, "z")) {
                 if (success) success(AlipayInfo::responseWithDic(reply));
             } else if (failed) {
                 failed(JSONValue::at(reply, "b"));
             }
         },
         failWith(failed, kServerError));
}

void TCPayAPI::doBuyPtbByWxWithMoney(const Text& money, Success<NotifyServer> success, Failed failed) {
    // The false means that a status of 11 gets no special treatment for a top-up and is reported
    // with the reply's "b" like any other refusal.
    post(SuUserPtbWxURL, topUpKeys("wx", money), wxPageJudge(success, failed, false), failWith(failed, kServerError));
}

void TCPayAPI::doWalletPayWithMoney(const Order& order, Success<DiscountPayWay> success, Failed failed) {
    post(WalletPayURL, orderKeys(Way::Wallet, order),
         [success, failed](const nlohmann::json& reply) {
             SDKLOG("结果 = %s", JSONValue::keyNames(reply).c_str());
             if (isOne(reply, "z")) {
                 if (success) success(DiscountPayWay::responseWithDic(reply));
             } else if (failed) {
                 // The refusal text is under "c" for wallet orders, as in shopJudge, but this
                 // callback has no room for the status, which is why the shared judge is not used.
                 failed(JSONValue::at(reply, "c"));
             }
         },
         failWith(failed, kServerError));
}

void TCPayAPI::doAlipayAppPayWithMoney(const Order& order, Success<AlipayInfo> success, Failed failed) {
    // The path comes with the order. An order without a url posts to an empty path, as value_or
    // avoids reading an absent optional.
    post(order.url.value_or(""), orderKeys(Way::Alipay, order),
         [success, failed](const nlohmann::json& reply) {
             const int64_t z = status(reply, "z");
             if (isOne(reply, "z")) {
                 if (success) success(AlipayInfo::responseWithDic(reply));
             } else if (failed) {
                 // 11 is reported as the text "11" in place of a message, so the caller can tell
                 // it from other refusals by comparing the message. The other statuses give the
                 // reply's "b".
                 failed(z == 11 ? nlohmann::json("11") : JSONValue::at(reply, "b"));
             }
         },
         failWith(failed, kServerError));
}

void TCPayAPI::doWxPayWithMoney(const Order& order, Success<NotifyServer> success, Failed failed) {
    // Takes its path from the order as Alipay does, but the reply is laid out differently: "code",
    // "data" and "msg" in place of "z", "c" and "b", so wxPageJudge does not fit.
    post(order.url.value_or(""), orderKeys(Way::WeChat, order),
         [success, failed](const nlohmann::json& reply) {
             const int64_t code = status(reply, "code");
             if (isOne(reply, "code")) {
                 auto page = std::make_shared<NotifyServer>();
                 // Just the address is filled in; messge keeps the value the model starts with.
                 page->url = JSONValue::at(reply, "data");
                 if (success) success(page);
             } else if (!failed) {
             } else if (reply.is_null()) {
                 // A null reply has no "msg" to show, so the caller gets the general server
                 // message instead of null. This has to come before the branch below, which would
                 // read the message from it.
                 failed(kServerError);
             } else {
                 // As with Alipay, 11 becomes the text "11": {"code": 11, "msg": "text"} calls
                 // failed("11"), while code 12 would call failed("text").
                 failed(code == 11 ? nlohmann::json("11") : JSONValue::at(reply, "msg"));
             }
         },
         failWith(failed, kServerError));
}

void TCPayAPI::doPtbPayWithMoney(const Order& order, Success<PtbPay> success, FailedCode failed) {
    // The coin, voucher and star coin orders differ just in path, Way and result model. Since
    // failed takes a code, failWith picks the overload that adds "501".
    post(PTBPayInterfaceURL, orderKeys(Way::Coins, order), shopJudge(success, failed), failWith(failed));
}

void TCPayAPI::doDjqPayWithMoney(const Order& order, Success<DiscountPayWay> success, FailedCode failed) {
    post(DiscountPayInterfaceURL, orderKeys(Way::Vouchers, order), shopJudge(success, failed), failWith(failed));
}

void TCPayAPI::doStarsPayWithMoney(const Order& order, Success<DiscountPayWay> success, FailedCode failed) {
    post(StarsPayURL, orderKeys(Way::Stars, order), shopJudge(success, failed), failWith(failed));
}

void TCPayAPI::doH5PayWithMoney(const Order& o, Success<NotifyServer> success, Failed failed) {
    // Builds its own keys instead of calling orderKeys, because "z" is the pay type the caller
    // chose and there is no "sb". The other letters mean what they mean in the Alipay and WeChat
    // layout, so a change there probably belongs here too.
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json p = nlohmann::json::object();
    HTTPDictionary::put(p, "z", o.payType);
    HTTPDictionary::put(p, "p", o.money);
    HTTPDictionary::put(p, "xx", o.discount);
    HTTPDictionary::put(p, "b", o.realMoney);
    HTTPDictionary::put(p, "cid", o.cid);
    HTTPDictionary::put(p, "c", store.userName());
    HTTPDictionary::put(p, "d", o.roleId);
    HTTPDictionary::put(p, "e", o.serverId);
    HTTPDictionary::put(p, "f", store.gameID());
    HTTPDictionary::put(p, "x", o.orderNumber);
    HTTPDictionary::put(p, "y", o.productDesc);
    HTTPDictionary::put(p, "j", store.appID());
    HTTPDictionary::put(p, "k", store.chanelid());
    HTTPDictionary::put(p, "tr", store.subUserName());
    // Read now, as for WeChat orders, and not taken from the stored idfaStr.
    p["h"] = advertisingIdentifier();
    HTTPDictionary::put(p, "l", o.productName);
    HTTPDictionary::put(p, "n", o.cpExtend);
    p["os"] = "ios";
    // The true makes a status of 11 arrive as failed("11"), so callers can treat it separately
    // from a refusal with a message.
    post(H5PayURL, p, wxPageJudge(success, failed, true), failWith(failed, kServerError));
}

void TCPayAPI::doGetSdkInfo(std::function<void(const nlohmann::json& data)> success, Failed failed) {
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json parameters = nlohmann::json::object();
    HTTPDictionary::put(parameters, "z", store.appID());
    parameters["x"] = "ios";
    parameters["v"] = VURizVersion;
    HTTPDictionary::put(parameters, "g", store.gameID());
    HTTPDictionary::put(parameters, "f", store.chanelid());
    post(ServiceQQAndPhoneUrl, parameters,
         [success](const nlohmann::json& reply) {
             // A reply with any other code calls neither callback; failed is reached just when the
             // server is not. Callers must not wait for one of the two to arrive.
             if (isOne(reply, "code") && success) success(JSONValue::at(reply, "data"));
         },
         failWith(failed, kServerError));
}

void TCPayAPI::GetMyPtbMoneyWithsuccess(Success<GetMyPtbResult> success, Failed failed) {
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json p = nlohmann::json::object();
    // These older requests fill the dictionary through setObjectForField and field, so an absent
    // setting is handed over as null where put would be given the optional itself.
    HTTPDictionary::setObjectForField(p, "z", field(store.appID()));
    HTTPDictionary::setObjectForField(p, "b", field(store.userName()));
    postOld(GetMyPTBUrl, p,
            [success, failed](const nlohmann::json& reply) {
                // Needs the text "1"; see textOne. Any other status reports the reply's "c"
                // without the status itself.
                if (textOne(reply, "z")) {
                    if (success) success(GetMyPtbResult::responseWithDic(reply));
                } else if (failed) {
                    failed(JSONValue::at(reply, "c"));
                }
            },
            failed);
}

void TCPayAPI::GetMyDiscountMoneyWithsuccess(Success<GetMyDiscountResult> success, Failed failed) {
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json p = nlohmann::json::object();
    HTTPDictionary::setObjectForField(p, "z", field(store.appID()));
    HTTPDictionary::setObjectForField(p, "b", field(store.userName()));
    // The game id is what sets these keys apart from the coin balance request, which sends just
    // the app id and the user name.
    HTTPDictionary::setObjectForField(p, "c", field(store.gameID()));
    postOld(GetMyDiscountUrl, p,
            [success, failed](const nlohmann::json& reply) {
                if (textOne(reply, "z")) {
                    if (success) success(GetMyDiscountResult::responseWithDic(reply));
                } else if (failed) {
                    failed(JSONValue::at(reply, "c"));
                }
            },
            failed);
}

void TCPayAPI::payRecordsWithStatus(const Text& state, const Text& page, Success<OrderRecords> success,
                                    Failed failed) {
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json p = nlohmann::json::object();
    HTTPDictionary::setObjectForField(p, "z", field(store.userName()));
    HTTPDictionary::setObjectForField(p, "b", field(store.appID()));
    // The state and the page number go out as the texts the caller gave, with no check or
    // conversion.
    HTTPDictionary::setObjectForField(p, "c", field(state));
    HTTPDictionary::setObjectForField(p, "d", field(page));
    postOld(OrderRecordURL, p,
            [success, failed](const nlohmann::json& reply) {
                // The record list answers with "code" and "msg", unlike the two balance requests
                // above, which use "z" and "c".
                if (textOne(reply, "code")) {
                    if (success) success(OrderRecords::responseWithDic(reply));
                } else if (failed) {
                    failed(JSONValue::at(reply, "msg"));
                }
            },
            failed);
}

void TCPayAPI::getGameDetailInfosuccess(std::function<void(const nlohmann::json& data)> success, Failed failed) {
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json p = nlohmann::json::object();
    HTTPDictionary::setObjectForField(p, "z", field(store.appID()));
    HTTPDictionary::setObjectForField(p, "b", field(store.gameID()));
    // The server knows this request by the one-letter path "d".
    postOld("d", p,
            [success, failed](const nlohmann::json& reply) {
                if (textOne(reply, "code")) {
                    // Hands over the raw "data" value without a model, so the receiver has to
                    // check its shape.
                    if (success) success(JSONValue::at(reply, "data"));
                } else if (failed) {
                    failed(JSONValue::at(reply, "msg"));
                }
            },
            failed);
}

void TCPayAPI::GetPayWayssuccess(std::function<void(const nlohmann::json& way)> success, Failed failed) {
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json p = nlohmann::json::object();
    HTTPDictionary::setObjectForField(p, "z", field(store.appID()));
    HTTPDictionary::setObjectForField(p, "b", field(store.gameID()));
    HTTPDictionary::setObjectForField(p, "h", advertisingIdentifier());
    HTTPDictionary::setObjectForField(p, "os", "ios");
    postOld(GetPayWayURL, p,
            [success, failed](const nlohmann::json& reply) {
                // A refusal is dealt with first, so the code below handles accepted replies alone.
                if (!textOne(reply, "code")) {
                    if (failed) failed(JSONValue::at(reply, "msg"));
                    return;
                }
                const nlohmann::json data = JSONValue::at(reply, "data");
                // An accepted reply whose "data" is no list ends here without calling either
                // callback.
                if (!data.is_array()) return;
                for (const nlohmann::json& way : data) {
                    // Picks the first entry whose "z" is 2 and gives its "d": for [{"z": 1, "d":
                    // "a"}, {"z": 2, "d": "b"}] success gets "b". If no entry matches, the loop
                    // runs out and neither callback is called.
                    if (JSONValue::intValue(JSONValue::at(way, "z")) == 2) {
                        if (success) success(JSONValue::at(way, "d"));
                        // Stops at the first match, so success is called at most once even when
                        // several entries have "z" 2.
                        return;
                    }
                }
            },
            failed);
}
