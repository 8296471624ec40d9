#pragma once
// App Store purchases for the platform channel: one payment order at a time (a JSON
// text with "product_id", "amount", "order_id" and "callback_uri"), the product asked of
// the store, the payment added to the payment queue and, once the store reports it
// purchased, the transaction's receipt posted to the order's verification URL. The
// verdict, or any failure before it, goes to the delegate.
//
// The goods are the delegate's onSuccess only: it comes only after the verification
// server answered 2xx with a JSON object whose "error-code" is 0 or absent. A refusal
// ("error-code" anything else) fails the payment and finishes the transaction; a reply
// that is no verdict (no connection, a status outside 2xx, a body that is no JSON
// object) fails it and keeps the transaction, which the store then delivers again and
// which is verified again. Each verification carries its own transaction, order and
// reply, so verdicts never cross between orders, and a transaction is verified by one
// request at a time.
//
// Order texts, request bodies, receipts and replies are never logged: their lengths are.
//
// A process-wide object of the main thread: everything here, the store's deliveries and
// the verdicts run there.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "brenn/JSWrapper/JSInterface/JSC/JSLiveToken.h"
#include "oskit/StoreKit.h"
#include "tarkoBT/iap/IAPVerifyConnection.h"
#include "tarkoBT/iap/JCIapProcessCtrlDelegate.h"

class IAPManager final : public oskit::PaymentTransactionObserver {
public:
    // The longest game id that is accepted.
    static constexpr size_t kMaxGameIdLength = 32;

    // The shared instance, created on the first call; usable once initialised.
    static IAPManager* getInstance();
    // The shared instance, or null when there is none.
    static IAPManager* existingInstance();
    // Ends the shared instance: it stops observing the payment queue, the verification
    // that runs is aborted and no verdict is reported any more (the transaction stays
    // in the queue).
    static void delInstance();

    // Takes the game id (present, at most 32 characters) and the delegate (not owned),
    // and observes the payment queue, whose unfinished transactions then arrive. False,
    // logged, for a missing or too long game id or a missing delegate: payments are
    // refused then.
    bool initWithGameID(const std::string& gameID, JCIapProcessCtrlDelegate* delegate);
    // Forgets the delegate when it is this one.
    void clearDelegate(JCIapProcessCtrlDelegate* delegate);

    // Starts one payment; the outcome comes through the delegate. Null counts as no text.
    void recharge(const char* json);

    // Verifies a purchased (or restored) transaction with the verification URL its
    // request data names, and reports the verdict.
    void doVerifyTransaction(const std::shared_ptr<oskit::PaymentTransaction>& transaction);

    void paymentQueueUpdatedTransactions(
        const std::vector<std::shared_ptr<oskit::PaymentTransaction>>& transactions) override;

    bool isProcessing() const { return m_bProcessing; }
    // "model,system name,system version" of the device.
    const std::string& strPlateform() const { return m_sPlateform; }

    // What a payment order holds, as recharge reads it.
    struct Order {
        std::string productId;
        long amount = 0;
        std::string orderId;
        std::string callbackUri;
    };
    // False when the text is no JSON object; missing or non-text fields stay empty and
    // an "amount" that is no number, nor a text that starts with one, is 0.
    static bool parseOrder(const std::string& json, Order& order);
    // The verification reply's verdict.
    enum class Verdict { Verified, Refused, NoVerdict };
    // Verified for a JSON object without "error-code" or with 0 (the number, or the text
    // "0"); Refused for any other "error-code", whose text (and "error-info") is given
    // for the log; NoVerdict for a body that is no UTF-8 JSON object.
    static Verdict judgeReply(const std::string& body, std::string& code, std::string& info);
    // The transaction's request data: the order's id, verification URL and game id.
    static std::string archiveOrder(const std::string& orderId, const std::string& backUrl, const std::string& gameId);
    static bool unarchiveOrder(const std::string& data, std::string& orderId, std::string& backUrl,
                               std::string& gameId);

private:
    IAPManager() = default;
    ~IAPManager();

    // One verification: what it is for, kept apart from every other.
    struct VerifyContext {
        std::shared_ptr<oskit::PaymentTransaction> transaction;
        std::string productId;
        long quantity = 0;
        std::string orderId;
    };

    void requestProducts(const std::set<std::string>& ids, const Order& order);
    void onProductsResponse(const oskit::ProductsResponse& response, const Order& order);
    void completeTransaction(const std::shared_ptr<oskit::PaymentTransaction>& transaction);
    void restoreTransaction(const std::shared_ptr<oskit::PaymentTransaction>& transaction);
    void failedTransaction(const std::shared_ptr<oskit::PaymentTransaction>& transaction);
    // Posts the body; the reply comes back to onVerifyReply on the main thread.
    void checkReceipt(const std::string& url, std::string body, const VerifyContext& context);
    void onVerifyReply(const VerifyContext& context, const IAPVerifyConnection::Reply& reply);
    void finishVerification(const VerifyContext& context);

    void reportSuccess(const std::string& productId, long quantity, const std::string& orderId);
    void reportFailure(const std::string& productId, long quantity, const std::string& orderId);

    bool m_bInitialised = false;
    bool m_bProcessing = false;
    JCIapProcessCtrlDelegate* m_pDelegate = nullptr;
    std::string m_sGameAppID;
    std::string m_sPlateform;
    std::shared_ptr<oskit::ProductsRequest> m_pRequest;
    // The transactions (by identifier) whose verification is on its way.
    std::set<std::string> m_vVerifying;
    std::unique_ptr<IAPVerifyConnection> m_pConnection;
    omsa::JSLiveToken m_kLiveToken;
};
