#pragma once
// Stands in for the payment client of the Alipay app. On Linux there is no Alipay app to
// hand an order to: payOrder records the order string and the return scheme it was
// given (kept in memory for tests and the harness, never logged), and the harness plays
// the app coming back by handing the application the result URL
// "SCHEME://safepay?resultStatus=STATUS&memo=MEMO" (resultURL builds one).
// processOrderWithPaymentResult reads such a URL's query, percent-decoded, into the
// result dictionary and hands it to the fallback callback; a URL whose host is not
// "safepay" gives nothing. It cannot pay, check an order string or sign anything, and it
// never calls the completion of payOrder (the real client does so only when it pays
// without the app). Main thread; the recorded orders may be read from any thread.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace oskit {

class AlipayClient {
public:
    using Result = std::map<std::string, std::string>;
    using Callback = std::function<void(const Result& result)>;

    struct Order {
        std::string orderString;
        std::string scheme;
    };

    static AlipayClient& shared();

    // Starts paying the order in the Alipay app, which returns to scheme.
    void payOrder(const std::string& orderString, const std::string& scheme, Callback completion);
    // Reads a result URL the Alipay app returned with and hands its result to fallback.
    void processOrderWithPaymentResult(const std::string& url, const Callback& fallback);

    // The last order handed over, and how many were.
    std::optional<Order> lastOrder() const;
    size_t orderCount() const;
    // "SCHEME://safepay?resultStatus=STATUS&memo=MEMO", both values percent-encoded.
    static std::string resultURL(const std::string& scheme, const std::string& status, const std::string& memo);
    // The query of a URL as a dictionary (URLComponents::queryItems).
    static Result queryOf(const std::string& url);

private:
    AlipayClient() = default;
    mutable std::mutex m_kLock;
    std::optional<Order> m_kLast;  // guarded by m_kLock
    size_t m_nOrders = 0;          // guarded by m_kLock
};

}  // namespace oskit
