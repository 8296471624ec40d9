#pragma once
// The platform's pay requests: the coin and wallet top-ups, the orders of every pay way
// the cashier offers, the SDK information request of start-up, and a few requests no
// screen sends yet. Each builds its key dictionary from its arguments and the settings
// store (an absent value leaves its key out), posts it through the coded transport and
// calls one callback on the main thread; a request that does not reach the server fails
// with "服务器错误" ("501" as its code where the callback takes one). A reply that does
// not decode is judged as an empty one. Called on the main thread.
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sdk/ZUGAMESDK/Model/AlipayInfo.h"
#include "sdk/ZUGAMESDK/Model/DiscountPayWay.h"
#include "sdk/ZUGAMESDK/Model/GetMyDiscountResult.h"
#include "sdk/ZUGAMESDK/Model/GetMyPtbResult.h"
#include "sdk/ZUGAMESDK/Model/NotifyServer.h"
#include "sdk/ZUGAMESDK/Model/OrderRecords.h"
#include "sdk/ZUGAMESDK/Model/PtbPay.h"

class TCPayAPI {
public:
    using Text = std::optional<std::string>;
    // A message as the server sent it (null when it sent none).
    using Failed = std::function<void(const nlohmann::json& message)>;
    // A message and the reply's "z"; "501" when the server was not reached.
    using FailedCode = std::function<void(const nlohmann::json& message, const nlohmann::json& code)>;
    template <class Model>
    using Success = std::function<void(const std::shared_ptr<Model>& result)>;

    // The arguments of an order, as the cashier holds them. orderNumber is sent by the
    // Alipay and WeChat orders only; url is the path those two post to.
    struct Order {
        Text money, realMoney, cid, sb, orderNumber, discount, payType;
        Text roleId, serverId, productName, productDesc, cpExtend;
        Text url;
    };

    // ---- top-ups: {z, b money, c user name, os "ios", h advertising identifier, j game
    // id, k channel}; "z" 1 is success, any other failed(reply "b").
    // "Wallet/pay" with z the type ("zfb" or "wx"); success's signStr is the reply's "c".
    static void doBuyWalletWithMoney(const Text& money, const Text& type, Success<AlipayInfo> success, Failed failed);
    // "Alipay/alipay" with z "zfb".
    static void doBuyPtbByAlipayWithMoney(const Text& money, Success<AlipayInfo> success, Failed failed);
    // "Wxh5ptb/wxpay" with z "wx"; success's url is the reply's "c", messge its "b".
    static void doBuyPtbByWxWithMoney(const Text& money, Success<NotifyServer> success, Failed failed);

    // ---- orders ("z" 1 is success)
    // "TtbpayBillionv2/wallet"; the reply is logged by its key names; failed(reply "c").
    static void doWalletPayWithMoney(const Order& order, Success<DiscountPayWay> success, Failed failed);
    // order.url; "z" 11 is failed("11") (nothing to pay), any other failed(reply "b").
    static void doAlipayAppPayWithMoney(const Order& order, Success<AlipayInfo> success, Failed failed);
    // order.url; "code" 1 is success with url the reply's "data", "code" 11 failed("11"),
    // any other failed(reply "msg"), a reply that does not decode failed("服务器错误").
    static void doWxPayWithMoney(const Order& order, Success<NotifyServer> success, Failed failed);
    // "TtbpayBillion/ttbnew"; failed(reply "c", reply "z").
    static void doPtbPayWithMoney(const Order& order, Success<PtbPay> success, FailedCode failed);
    // "TtbpayBillion/djqpay"; failed(reply "c", reply "z").
    static void doDjqPayWithMoney(const Order& order, Success<DiscountPayWay> success, FailedCode failed);
    // "TtbpayBillion/starcoinpay"; failed(reply "c", reply "z").
    static void doStarsPayWithMoney(const Order& order, Success<DiscountPayWay> success, FailedCode failed);
    // "H5pay/pay" with z payType; judged as the WeChat top-up, and "z" 11 is failed("11").
    static void doH5PayWithMoney(const Order& order, Success<NotifyServer> success, Failed failed);

    // "Service/getkefu" {z app id, x "ios", v "8", g game id, f channel}; a reply whose
    // "code" reads 1 gives success its "data"; any other reply calls neither callback.
    static void doGetSdkInfo(std::function<void(const nlohmann::json& data)> success, Failed failed);

    // ---- requests no screen sends yet. Absent values are sent as "", the status must be
    // the text "1" (the number 1 does not match), and a request that does not reach the
    // server fails with "无法连接服务器".
    // "Ttbpay/getTTB" {z app id, b user name}; "z" "1": success, else failed(reply "c").
    static void GetMyPtbMoneyWithsuccess(Success<GetMyPtbResult> success, Failed failed);
    // "Ttbpay/getDJQ" {z app id, b user name, c game id}; as above.
    static void GetMyDiscountMoneyWithsuccess(Success<GetMyDiscountResult> success, Failed failed);
    // "pay/payRecords" {z user name, b app id, c status, d page}; "code" "1": success,
    // else failed(reply "msg").
    static void payRecordsWithStatus(const Text& status, const Text& page, Success<OrderRecords> success,
                                     Failed failed);
    // "d" {z app id, b game id}; "code" "1": success(reply "data"), else failed(reply "msg").
    static void getGameDetailInfosuccess(std::function<void(const nlohmann::json& data)> success, Failed failed);
    // "PayBillionv2/getPayWayios" {z app id, b game id, h advertising identifier, os
    // "ios"}; "code" "1": the "d" of the first element of "data" whose "z" reads 2 (no
    // callback when none has), else failed(reply "msg").
    static void GetPayWayssuccess(std::function<void(const nlohmann::json& way)> success, Failed failed);
};
