/*
 * Carries an in-app purchase from the game's order to the verdict of the order's own verification
 * server. recharge checks the order and asks the store for the product; the answer puts a payment
 * in the queue with the order archived inside it; the queue then reports the transaction, whose
 * receipt is posted to the server. The verdict returns to the main thread, goes to the delegate
 * and finishes the transaction, while a missing verdict leaves it queued. m_bProcessing marks a
 * payment under way, and m_vVerifying holds the transactions whose verdict is awaited.
 * initWithGameID must have succeeded before a payment is taken.
 */
#include "tarkoBT/iap/IAPManager.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <utility>

#include "common/util/JCBase64.h"
#include "common/util/JCMaskCredentials.h"
#include "common/util/Log.h"
#include "oskit/Device.h"
#include "oskit/JsonText.h"
#include "oskit/RunLoop.h"

namespace {

// Made by the first getInstance and deleted by delInstance. There is no lock, so other threads
// must stay away from it.
IAPManager* g_pInstance = nullptr;  // main thread

// Reported in place of a product or order id when a failure comes before the id could be read.
const std::string kNill = "nill";

// Characters, not bytes, of UTF-8 text.
size_t characterCount(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text) {
        // The bytes after the first in a UTF-8 character have the form 10xxxxxx, and the mask
        // turns them into 0x80. For "é", bytes C3 A9, C3 gives C0 and is counted, A9 gives 80 and
        // is not: one character.
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

// An integer as a number value or a text that starts with one reads it (leading
// blanks, a sign, digits); anything else is 0. Clamped to long.
long integerValue(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        // The library counts unsigned numbers as integers too, so they are sorted out here: one
        // above LONG_MAX would not fit the signed read below.
        if (value.is_number_unsigned()) {
            const auto v = value.get<unsigned long long>();
            return v > static_cast<unsigned long long>(LONG_MAX) ? LONG_MAX : static_cast<long>(v);
        }
        return value.get<long>();
    }
    if (value.is_number_float()) {
        const double v = value.get<double>();
        if (std::isnan(v)) return 0;
        // The limits are tested before the cast, because casting a double that is out of long's
        // range is undefined. With a 64-bit long, LONG_MAX as a double rounds up to 2^63, so the
        // test has to be >= and not >. Within range the fraction is dropped: 2.9 gives 2.
        if (v >= static_cast<double>(LONG_MAX)) return LONG_MAX;
        if (v <= static_cast<double>(LONG_MIN)) return LONG_MIN;
        return static_cast<long>(v);
    }
    if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
        // be taken for a new one. "12abc" gives 12, "abc" gives 0, and a text of thirty nines
        // gives LONG_MAX.
        errno = 0;
        const long v = std::strtol(s.c_str(), nullptr, 10);
        return errno == ERANGE ? (v < 0 ? LONG_MIN : LONG_MAX) : v;
    }
    return 0;
}

// A missing key and a value that is no text both come out empty. An order_id sent as the number 42
// is thus read as empty, and recharge refuses the order.
std::string textField(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A server's text for a log line: control characters become spaces, so it stays one line.
std::string forLogLine(std::string text) {
    for (char& c : text) {
        // The cast matters where char is signed: the bytes of UTF-8 letters are negative there and
        // would pass for control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    return text;
}

std::string base64(const std::string& bytes) {
    // Four characters for each group of three bytes begun, and one byte to spare: 5 bytes get 4 *
    // 2 + 1 = 9. The text is then cut to the length the encoder returns.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = omsa::base64Encode(out.data(), bytes.data(), static_cast<unsigned int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

}  // namespace

IAPManager* IAPManager::getInstance() {
    if (g_pInstance == nullptr) g_pInstance = new IAPManager();
    return g_pInstance;
}

IAPManager* IAPManager::existingInstance() { return g_pInstance; }

// Deleting without an instance does nothing. The next getInstance makes a new one, which takes no
// payment until initWithGameID has been called on it.
void IAPManager::delInstance() {
    delete g_pInstance;
    g_pInstance = nullptr;
}

IAPManager::~IAPManager() {
    // The queue was given this object's address, so the object must be taken off before it is
    // gone; it was only put on by a successful initWithGameID.
    if (m_bInitialised) oskit::PaymentQueue::defaultQueue().removeTransactionObserver(this);
    if (m_pRequest) m_pRequest->cancel();
    // Aborts the verification that runs; its verdict, and those posted already, are
    // dropped with the liveness token.
    m_pConnection.reset();
}

// The arguments are checked before a member changes, so a refused call leaves an earlier game id
// and delegate in force. A later successful call replaces both and frees a payment marked as under
// way, but does not register the observer again.
bool IAPManager::initWithGameID(const std::string& gameID, JCIapProcessCtrlDelegate* delegate) {
    if (gameID.empty()) {
        LOGE("[IAP] gameID can not be nil");
        return false;
    }
    if (characterCount(gameID) > kMaxGameIdLength) {
        LOGE("gameID is too long");
        return false;
    }
    if (delegate == nullptr) {
        LOGE("[IAP] delegate can not be nil");
        return false;
    }
    m_sGameAppID = gameID;
    m_pDelegate = delegate;
    const oskit::Device& device = oskit::Device::current();
    // Sent to the verification server with each receipt. It is set before the observer is added,
    // because doVerifyTransaction refuses a transaction while it is empty.
    m_sPlateform = device.model() + ",iOS," + device.systemVersion();
    LOGI("[IAP]plateform info: %s\n", m_sPlateform.c_str());
    if (!m_bInitialised) oskit::PaymentQueue::defaultQueue().addTransactionObserver(this);
    m_bInitialised = true;
    m_bProcessing = false;
    return true;
}

void IAPManager::clearDelegate(JCIapProcessCtrlDelegate* delegate) {
    // Only the delegate in use can take itself off; a late call from a replaced one changes
    // nothing. Without a delegate payments go on, but their results are reported to nobody.
    if (m_pDelegate == delegate) m_pDelegate = nullptr;
}

void IAPManager::reportSuccess(const std::string& productId, long quantity, const std::string& orderId) {
    if (m_pDelegate != nullptr) m_pDelegate->onSuccess(productId, quantity, orderId);
}

void IAPManager::reportFailure(const std::string& productId, long quantity, const std::string& orderId) {
    if (m_pDelegate != nullptr) m_pDelegate->onFailed(productId, quantity, orderId);
}

// ---- Orders ----

bool IAPManager::parseOrder(const std::string& json, Order& order) {
    // Reset first, so that nothing of an earlier order survives a failed read. True only means
    // that the text was a JSON object: fields may still be empty or zero, and recharge checks
    // them.
    order = Order{};
    const nlohmann::json doc = oskit::parseJson(json);
    if (doc.is_discarded() || !doc.is_object()) return false;
    order.productId = textField(doc, "product_id");
    // The amount may be a number or a text: 3, "3" and 3.9 all give 3. Without the key the default
    // of Order stays.
    if (auto it = doc.find("amount"); it != doc.end()) order.amount = integerValue(*it);
    order.orderId = textField(doc, "order_id");
    order.callbackUri = textField(doc, "callback_uri");
    return true;
}

// The order travels inside the payment, so a transaction found in the queue later can be verified
// without the order that recharge held. The keys must stay the same as those unarchiveOrder reads.
std::string IAPManager::archiveOrder(const std::string& orderId, const std::string& backUrl,
                                     const std::string& gameId) {
    const nlohmann::json archive = {{"order_id", orderId}, {"backurl", backUrl}, {"gameid", gameId}};
    // Bytes that are not valid UTF-8 are replaced in the output; with the default handler dump
    // would throw here.
    return archive.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool IAPManager::unarchiveOrder(const std::string& data, std::string& orderId, std::string& backUrl,
                                std::string& gameId) {
    const nlohmann::json archive = oskit::parseJson(data);
    if (archive.is_discarded() || !archive.is_object()) return false;
    orderId = textField(archive, "order_id");
    backUrl = textField(archive, "backurl");
    gameId = textField(archive, "gameid");
    return true;
}

// Each refusal below clears m_bProcessing before it reports, so the delegate may order again from
// within its callback. With the flag still set, that new order would be dropped as a second one.
void IAPManager::recharge(const char* json) {
    if (m_bProcessing) {
        // The next call is taken: this also frees a payment whose product never came.
        m_bProcessing = false;
        LOGI("[IAP] another payments is processing!\n");
        return;
    }
    m_bProcessing = true;
    // The order may carry the player's data: only its length is logged.
    LOGI("[IAP] this is MarketAppStore method pay param=[%zu bytes]", json ? std::strlen(json) : 0);
    if (json == nullptr) {
        m_bProcessing = false;
        LOGE("[IAP] recharge param is nil!\n");
        reportFailure(kNill, 0, kNill);
        return;
    }
    Order order;
    if (!parseOrder(json, order)) {
        m_bProcessing = false;
        LOGE("[IAP] buyProps:parser json error");
        reportFailure(kNill, 0, kNill);
        return;
    }
    LOGI("[IAP] buyProps: product_id=%s, amount=%ld, order_id=%s,callbackurl=%s", order.productId.c_str(),
         order.amount, order.orderId.c_str(), omsa::urlForLog(order.callbackUri.c_str()).c_str());
    if (order.amount <= 0 || order.productId.empty() || order.orderId.empty() || order.callbackUri.empty()) {
        m_bProcessing = false;
        LOGE("[IAP] param error!\n");
        reportFailure(order.productId, order.amount, order.orderId);
        return;
    }
    // Nothing is charged that could not be verified afterwards.
    std::string why;
    if (!IAPVerifyConnection::isAllowedUrl(order.callbackUri, why)) {
        m_bProcessing = false;
        LOGE("[IAP] refused the verification URL %s: %s", omsa::urlForLog(order.callbackUri.c_str()).c_str(),
             why.c_str());
        reportFailure(order.productId, order.amount, order.orderId);
        return;
    }
    if (!m_bInitialised) {
        m_bProcessing = false;
        LOGE("[IAP] payments are off: the game id was refused");
        reportFailure(order.productId, order.amount, order.orderId);
        return;
    }
    if (!oskit::PaymentQueue::canMakePayments()) {
        m_bProcessing = false;
        LOGE("[IAP] can not make payments!\n");
        reportFailure(order.productId, order.amount, order.orderId);
        return;
    }
    // A purchase left unfinished at the head of the queue is put to verification first. Only the
    // head is looked at, and the new order goes on without waiting for that verdict.
    const auto waiting = oskit::PaymentQueue::defaultQueue().transactions();
    if (!waiting.empty() && waiting.front()->transactionState() == oskit::TransactionState::Purchased) {
        LOGI("[IAP] process uncompleteed transaction");
        doVerifyTransaction(waiting.front());
    }
    LOGI("[IAP] 开始向苹果请求产品信息");
    // One id is asked for, which is why onProductsResponse may take the first product as the one
    // ordered.
    requestProducts({order.productId}, order);
}

void IAPManager::requestProducts(const std::set<std::string>& ids, const Order& order) {
    // Only one product request is kept at a time; an older one still out is cancelled before it is
    // replaced.
    if (m_pRequest) m_pRequest->cancel();
    m_pRequest = oskit::ProductsRequest::create(ids);
    // The callbacks hold a plain this. The token expires with the manager, and a callback that
    // comes later returns before it touches a member. The order is captured by value, since the
    // caller's is gone by then.
    std::weak_ptr<int> alive = m_kLiveToken.weak();
    m_pRequest->start(
        [this, alive, order](const oskit::ProductsResponse& response) {
            if (alive.expired()) return;
            // Cleared before the response is handled: a failure report may lead the delegate to
            // order again, and a reset afterwards would drop the request of that new order.
            m_pRequest.reset();
            onProductsResponse(response, order);
        },
        [this, alive, order](const std::string& error) {
            if (alive.expired()) return;
            // The store could not answer: the payment ends here instead of waiting for
            // the next order to free it.
            m_pRequest.reset();
            m_bProcessing = false;
            LOGE("[IAP] the product request failed: %s", error.c_str());
            reportFailure(order.productId, order.amount, order.orderId);
        });
}

void IAPManager::onProductsResponse(const oskit::ProductsResponse& response, const Order& order) {
    LOGI("[IAP] 苹果返回产品信息。");
    if (!response.invalidProductIdentifiers.empty()) {
        std::string line;
        for (const std::string& id : response.invalidProductIdentifiers) line += "[IAP] Invalid product id: " + id + "\n";
        LOGI("%s", line.c_str());
    }
    if (!response.products.empty()) {
        const oskit::Product& p = response.products.front();
        LOGI("[IAP] IAP Response Info\n%s,%s,%s,%s,%s\n", p.localizedTitle.c_str(), p.localizedDescription.c_str(),
             p.price.c_str(), p.priceLocale.c_str(), p.productIdentifier.c_str());
        oskit::Payment payment;
        payment.productIdentifier = p.productIdentifier;
        payment.quantity = order.amount;
        payment.requestData = archiveOrder(order.orderId, order.callbackUri, m_sGameAppID);
        // m_bProcessing stays set from here. The payment's outcome comes through
        // paymentQueueUpdatedTransactions, and a failed transaction or the end of its verification
        // clears the flag.
        oskit::PaymentQueue::defaultQueue().addPayment(payment);
    } else {
        m_bProcessing = false;
        LOGE("[IAP] invalid product!\n");
        reportFailure(order.productId, order.amount, order.orderId);
    }
}

// ---- Transactions ----

void IAPManager::paymentQueueUpdatedTransactions(
    const std::vector<std::shared_ptr<oskit::PaymentTransaction>>& transactions) {
    for (const auto& t : transactions) {
        switch (t->transactionState()) {
            case oskit::TransactionState::Purchased:
                LOGI("[IAP] SKPaymentTransactionStatePurchased");
                completeTransaction(t);
                break;
            case oskit::TransactionState::Restored:
                LOGI("[IAP] SKPaymentTransactionStateRestored");
                restoreTransaction(t);
                break;
            case oskit::TransactionState::Failed:
                failedTransaction(t);
                break;
            // Neither state is an outcome yet: the transaction is left alone until the queue
            // reports it again.
            case oskit::TransactionState::Purchasing:
            case oskit::TransactionState::Deferred:
                break;
        }
    }
}

void IAPManager::completeTransaction(const std::shared_ptr<oskit::PaymentTransaction>& t) { doVerifyTransaction(t); }

void IAPManager::restoreTransaction(const std::shared_ptr<oskit::PaymentTransaction>& t) { doVerifyTransaction(t); }

void IAPManager::failedTransaction(const std::shared_ptr<oskit::PaymentTransaction>& t) {
    LOGE("[IAP] Transaction error: %s %ld", t->errorDescription().c_str(), t->errorCode());
    // There is nothing to verify in a failed payment, so it is finished at once. The shared
    // pointer keeps t readable for the report below.
    oskit::PaymentQueue::defaultQueue().finishTransaction(t);
    LOGI("[IAP] SKPaymentTransactionStateFailed");
    std::string orderId, backUrl, gameId;
    if (!unarchiveOrder(t->payment().requestData, orderId, backUrl, gameId) || orderId.empty()) orderId = kNill;
    m_bProcessing = false;
    reportFailure(t->payment().productIdentifier, t->payment().quantity, orderId);
}

// ---- Verification ----

void IAPManager::doVerifyTransaction(const std::shared_ptr<oskit::PaymentTransaction>& t) {
    if (!t) return;
    // The same transaction again (the store's delivery and a new order's look at the
    // queue): one verification, one verdict, one grant.
    if (m_vVerifying.count(t->transactionIdentifier()) != 0) {
        LOGI("[IAP] transaction %s is being verified already", t->transactionIdentifier().c_str());
        return;
    }
    const oskit::Payment& payment = t->payment();
    // Without the archive there is neither an order id nor an address to verify at, so the
    // transaction is ended here and not kept for another try.
    if (payment.requestData.empty()) {
        m_bProcessing = false;
        LOGE("[IAP] transDoVerifyTransaction  requestData is null");
        oskit::PaymentQueue::defaultQueue().finishTransaction(t);
        reportFailure(kNill, 0, kNill);
        return;
    }
    std::string orderId, backUrl, gameId;
    const bool readable = unarchiveOrder(payment.requestData, orderId, backUrl, gameId);
    LOGI("[IAP] order:%sbackurl:%sgameid:%s", orderId.c_str(), omsa::urlForLog(backUrl.c_str()).c_str(),
         gameId.c_str());
    const std::string receipt = base64(t->transactionReceipt());
    // The order's fields come from the archive inside the payment, so a later try would read the
    // same gaps again: the transaction is finished and not kept.
    if (!readable || orderId.empty() || backUrl.empty() || gameId.empty() || m_sPlateform.empty() ||
        payment.productIdentifier.empty() || t->transactionIdentifier().empty()) {
        m_bProcessing = false;
        LOGE("[IAP] doVerifyTransaction something is NULL");
        oskit::PaymentQueue::defaultQueue().finishTransaction(t);
        reportFailure(kNill, 0, kNill);
        return;
    }
    // Holds the transaction and copies of what the report needs, so the verdict does not depend on
    // the order recharge may be working on by then.
    VerifyContext context{t, payment.productIdentifier, payment.quantity, orderId};
    // The values go in as they are, the receipt's Base64 included: the verification
    // server reads them so.
    std::string body = "plateform=" + m_sPlateform + "&order-id=" + orderId + "&game-id=" + gameId +
                       "&production-id=" + payment.productIdentifier + "&transaction-id=" +
                       t->transactionIdentifier() + "&receipt-data=" + receipt;
    LOGI("[IAP] pruchase backurl =  %s", omsa::urlForLog(backUrl.c_str()).c_str());
    LOGI("[IAP] pruchase param =  [%zu bytes]", body.size());
    checkReceipt(backUrl, std::move(body), context);
}

void IAPManager::checkReceipt(const std::string& url, std::string body, const VerifyContext& context) {
    std::string error;
    std::weak_ptr<int> alive = m_kLiveToken.weak();
    // Runs off the main thread, so it touches no member and only posts. The liveness token goes
    // with the posted call because the manager belongs to the main thread: checked there, it
    // cannot expire halfway through onVerifyReply.
    auto done = [this, alive, context](const IAPVerifyConnection::Reply& reply) {
        // The connection's thread: the verdict is the main thread's.
        if (auto main = oskit::RunLoop::main()) {
            main->post(omsa::whileAlive(alive, [this, context, reply] { onVerifyReply(context, reply); }));
        }
    };
    if (!m_pConnection) m_pConnection = std::make_unique<IAPVerifyConnection>();
    // Marks the transaction as being verified. onVerifyReply or the refusal below must take the
    // mark off again: an id left in the set would make doVerifyTransaction skip that transaction
    // for as long as this manager lives.
    m_vVerifying.insert(context.transaction->transactionIdentifier());
    if (!m_pConnection->post(url, std::move(body), std::move(done), error)) {
        // No request went out; the transaction stays for a later try.
        m_vVerifying.erase(context.transaction->transactionIdentifier());
        m_bProcessing = false;
        LOGE("[IAP] refused the verification URL %s: %s", omsa::urlForLog(url.c_str()).c_str(), error.c_str());
        reportFailure(context.productId, context.quantity, context.orderId);
    }
}

// Sorts the server's answer into three cases. An object without error-code, or with 0 or "0" in
// it, is Verified; {"error-code": 5} is Refused with code "5"; text that is not JSON, or JSON that
// is not an object such as [], is NoVerdict. The code and info are filled only for Refused.
IAPManager::Verdict IAPManager::judgeReply(const std::string& body, std::string& code, std::string& info) {
    code.clear();
    info.clear();
    // The reader refuses text that is no UTF-8 or nests deeper than its bound: the code and
    // the information are printed by recursive code.
    const nlohmann::json reply = oskit::parseJson(body);
    if (reply.is_discarded() || !reply.is_object()) return Verdict::NoVerdict;
    auto it = reply.find("error-code");
    if (it == reply.end()) return Verdict::Verified;
    const nlohmann::json& value = *it;
    if ((value.is_number() && value == 0) || (value.is_string() && value.get<std::string>() == "0")) {
        return Verdict::Verified;
    }
    // A text is taken as it is, without JSON quotes; another value is written as JSON, so null
    // becomes "null".
    code = value.is_string() ? value.get<std::string>() : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (auto infoIt = reply.find("error-info"); infoIt != reply.end()) {
        info = infoIt->is_string() ? infoIt->get<std::string>()
                                   : infoIt->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return Verdict::Refused;
}

void IAPManager::onVerifyReply(const VerifyContext& context, const IAPVerifyConnection::Reply& reply) {
    // Done before the reply is looked at, so that on every path below the transaction can be
    // verified again.
    m_vVerifying.erase(context.transaction->transactionIdentifier());
    // No verdict: the transaction stays in the queue and is verified again later.
    auto noVerdict = [&] {
        m_bProcessing = false;
        reportFailure(context.productId, context.quantity, context.orderId);
    };
    if (!reply.answered) {
        LOGE("[IAP] Cannot transmit receipt data. %s", reply.error.c_str());
        noVerdict();
        return;
    }
    // A reply with a status outside 2xx says nothing about the receipt: its body is not judged,
    // and a 404 or 500 leaves the transaction for another try.
    if (reply.status < 200 || reply.status > 299) {
        LOGE("[IAP] Cannot transmit receipt data. HTTP status %ld", reply.status);
        noVerdict();
        return;
    }
    LOGI("[IAP] web result =  [%zu bytes]", reply.body.size());
    std::string code, info;
    switch (judgeReply(reply.body, code, info)) {
        case Verdict::NoVerdict:
            LOGE("[IAP] An error happened while serializing the JSON data.");
            noVerdict();
            return;
        // A refusal is a verdict as much as a success is: it leaves the switch with break and the
        // transaction is finished, while NoVerdict has returned before that.
        case Verdict::Refused:
            LOGE("[IAP] verify err code = %s info = %s", forLogLine(code).c_str(), forLogLine(info).c_str());
            m_bProcessing = false;
            reportFailure(context.productId, context.quantity, context.orderId);
            break;
        case Verdict::Verified:
            LOGI("[IAP] verify success!");
            m_bProcessing = false;
            reportSuccess(context.productId, context.quantity, context.orderId);
            break;
    }
    // Reached with a verdict only. The delegate has been told by now, and until this call the
    // queue still holds the transaction.
    finishVerification(context);
}

void IAPManager::finishVerification(const VerifyContext& context) {
    oskit::PaymentQueue::defaultQueue().finishTransaction(context.transaction);
}
