// What the purchase manager reads from outside: the payment order, the order archived in
// a transaction, the verification URL and the verification server's reply. The input's
// first byte picks the reader, the rest is its text. A reply is verified only when it is
// a JSON object whose "error-code" is missing or 0.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "tarkoBT/iap/IAPManager.h"
#include "tarkoBT/iap/IAPVerifyConnection.h"

using omsa_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    omsa_fuzz::FuzzInput input(data, size);
    const uint8_t which = input.byte();
    const std::string text = input.rest();
    switch (which % 4) {
        case 0: {
            IAPManager::Order order;
            if (!IAPManager::parseOrder(text, order)) {
                check(order.productId.empty() && order.amount == 0, "a refused order holds nothing");
            }
            break;
        }
        case 1: {
            std::string orderId, backUrl, gameId;
            IAPManager::unarchiveOrder(text, orderId, backUrl, gameId);
            break;
        }
        case 2: {
            std::string why;
            if (!IAPVerifyConnection::isAllowedUrl(text, why)) check(!why.empty(), "a refused URL says why");
            break;
        }
        default: {
            std::string code, info;
            const IAPManager::Verdict verdict = IAPManager::judgeReply(text, code, info);
            if (verdict == IAPManager::Verdict::Verified) {
                const nlohmann::json reply = nlohmann::json::parse(text);
                check(reply.is_object(), "a verified reply is an object");
                check(!reply.contains("error-code") || reply["error-code"] == 0 || reply["error-code"] == "0",
                      "a verified reply has no error code but 0");
            }
            break;
        }
    }
    return 0;
}
