// Every reply model and the reply value readers: the input is a reply's text. A reply
// that reads as JSON fills every model without fault, and every value in it reads as a
// number, a truth value, a code and a log text; a code is its number.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "sdk/ZUGAMESDK/Model/AlipayInfo.h"
#include "sdk/ZUGAMESDK/Model/DiscountPayWay.h"
#include "sdk/ZUGAMESDK/Model/GameDetail.h"
#include "sdk/ZUGAMESDK/Model/GetMyDiscountResult.h"
#include "sdk/ZUGAMESDK/Model/GetMyPtbResult.h"
#include "sdk/ZUGAMESDK/Model/GetNotice.h"
#include "sdk/ZUGAMESDK/Model/HelpQQAndTel.h"
#include "sdk/ZUGAMESDK/Model/LoginOut.h"
#include "sdk/ZUGAMESDK/Model/LoginResult.h"
#include "sdk/ZUGAMESDK/Model/NotifyServer.h"
#include "sdk/ZUGAMESDK/Model/OrderRecords.h"
#include "sdk/ZUGAMESDK/Model/PayWay.h"
#include "sdk/ZUGAMESDK/Model/PtbPay.h"
#include "sdk/ZUGAMESDK/Model/QuickPay.h"
#include "sdk/ZUGAMESDK/Model/RegisterResult.h"
#include "sdk/ZUGAMESDK/Model/TCBaseResponse.h"
#include "sdk/ZUGAMESDK/Model/WeiXinInfo.h"
#include "sdk/ZUGAMESDK/Model/rzResult.h"
#include "sdk/ZUGAMESDK/Src/HTTP/ZUGameSDKLogonModel.h"
#include "sdk/ZUGAMESDK/Src/HTTP/ZUGameSDKRealNameModel.h"
#include "sdk/ZUGAMESDK/TCLogin/TCSubViewModel.h"
#include "sdk/ZUGAMESDK/TCPay/TCCouponsModel.h"
#include "sdk/ZUGAMESDK/TCSu/TCPingModel.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuCouponModel.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuOrderModel.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuSubNameModel.h"
#include "sdk/ZUGAMESDK/TCSu/TCUserMsgModel.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

using omsa_fuzz::check;

namespace {

// Takes one value of whatever JSON kind. Only the number is kept, to compare with the code reader;
// the other results are dropped, since those readers just have to return.
void readValue(const nlohmann::json& v) {
    const int64_t n = JSONValue::intValue(v);
    (void)JSONValue::boolValue(v);
    (void)JSONValue::describe(v);
    (void)JSONValue::keyNames(v);
    // The value's own number joins the three fixed codes, so a match is tried for every input and
    // not only for 0, 1 and -9.
    for (const int64_t code : {int64_t{0}, int64_t{1}, int64_t{-9}, n}) {
        // The rule runs one way: with n = 5, a yes for 0, 1 or -9 fails, while a no for 5 is
        // accepted.
        if (JSONValue::isCode(v, code)) check(n == code, "a code is its number");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    if (size > (1u << 16)) return 0;
    // The size is passed because the input has no terminator and may hold zero bytes.
    const nlohmann::json reply = JSONValue::parse(std::string(reinterpret_cast<const char*>(data), size));
    // Null, numbers and strings are valid JSON and go on, so the models also meet replies that are
    // no object.
    if (reply.is_discarded()) return 0;
    // Every value of the reply, walked without recursion.
    std::vector<const nlohmann::json*> values{&reply};
    // The pending values sit on the heap, so deep nesting cannot exhaust the call stack. The
    // pointers stay good because reply is const and outlives the loop. {"a":[1,2]} is read as
    // object, array, 2, 1.
    while (!values.empty()) {
        const nlohmann::json* v = values.back();
        values.pop_back();
        readValue(*v);
        // Iterating a plain number or string yields that value itself, so without this test it
        // would be pushed again forever.
        if (v->is_structured()) {
            for (const auto& child : *v) values.push_back(&child);
        }
    }
    (void)AlipayInfo::responseWithDic(reply);
    (void)DiscountPayWay::responseWithDic(reply);
    (void)GameDetail::responseWithDic(reply);
    (void)GetMyDiscountResult::responseWithDic(reply);
    (void)GetMyPtbResult::responseWithDic(reply);
    (void)GetNotice::responseWithDic(reply);
    (void)HelpQQAndTel::responseWithDic(reply);
    (void)LoginOut::responseWithDic(reply);
    (void)LoginResult::responseWithDic(reply);
    (void)NotifyServer::responseWithDic(reply);
    (void)OrderRecords::responseWithDic(reply);
    (void)PayWay::responseWithDic(reply);
    (void)PtbPay::responseWithDic(reply);
    (void)QuickPay::responseWithDic(reply);
    (void)RegisterResult::responseWithDic(reply);
    (void)TCBaseResponse::responseWithDic(reply);
    (void)WeiXinInfo::responseWithDic(reply);
    (void)rzResult::responseWithDic(reply);
    (void)ZUGameSDKLogonModel::fromJSON(reply);
    (void)ZUGameSDKRealNameModel::fromJSON(reply);
    (void)TCSubViewModel::modelsWithArray(reply);
    (void)TCSuSubNameModel::modelsWithArray(reply);
    // An array gives its first element; an object, a scalar or an empty array stands for itself.
    // The empty test must come first, as indexing a const array past its end is undefined.
    const nlohmann::json& element = reply.is_array() && !reply.empty() ? reply[0] : reply;
    (void)TCSubViewModel::modelWithDic(element);
    (void)TCPingModel::fromJSON(element);
    (void)TCSuCouponModel::fromJSON(element);
    (void)TCSuOrderModel::fromJSON(element);
    (void)TCSuSubNameModel::fromJSON(element);
    (void)TCUserMsgModel::fromJSON(element);
    TCCouponsModel coupon(element);
    (void)coupon;
    return 0;
}
