// The Alipay app's payment client stand-in; see AlipayClient.h.
#include "oskit/AlipayClient.h"

#include "oskit/URLComponents.h"

namespace oskit {

namespace {

// The host of "scheme://host[/path][?query]".
std::string hostOf(const std::string& url) {
    const size_t sep = url.find("://");
    if (sep == std::string::npos) return "";
    const std::string rest = url.substr(sep + 3);
    return rest.substr(0, rest.find_first_of("/?#"));
}

}  // namespace

AlipayClient& AlipayClient::shared() {
    static AlipayClient client;
    return client;
}

void AlipayClient::payOrder(const std::string& orderString, const std::string& scheme, Callback) {
    std::lock_guard<std::mutex> lock(m_kLock);
    // Each order replaces the one before; only the count tells that there were several.
    m_kLast = Order{orderString, scheme};
    ++m_nOrders;
}

void AlipayClient::processOrderWithPaymentResult(const std::string& url, const Callback& fallback) {
    if (hostOf(url) != "safepay") return;
    // The callback runs before this returns, on the caller's thread and without the lock, so it
    // may call back into the client.
    if (fallback) fallback(queryOf(url));
}

std::optional<AlipayClient::Order> AlipayClient::lastOrder() const {
    std::lock_guard<std::mutex> lock(m_kLock);
    return m_kLast;
}

size_t AlipayClient::orderCount() const {
    std::lock_guard<std::mutex> lock(m_kLock);
    return m_nOrders;
}

std::string AlipayClient::resultURL(const std::string& scheme, const std::string& status, const std::string& memo) {
    // Encoding keeps an '&' inside the memo from splitting the query when queryOf reads it back.
    // The scheme goes in unchanged.
    return scheme + "://safepay?resultStatus=" + URLComponents::percentEncoded(status) + "&memo=" + URLComponents::percentEncoded(memo);
}

AlipayClient::Result AlipayClient::queryOf(const std::string& url) { return URLComponents::queryItems(url); }

}  // namespace oskit
