#pragma once
// Stands in for StoreKit: SKProduct, SKProductsRequest, SKPayment, SKPaymentTransaction
// and the default SKPaymentQueue with its transaction observers. On Linux the store is
// local:
// - the products are the bundle's catalogue, BUNDLE/StoreProducts.json: an array of
//   {"productIdentifier", "localizedTitle", "localizedDescription", "price",
//   "priceLocale"} (the price a number or a text); no catalogue means no products;
// - a payment is charged at once with the outcome the harness or a test scripted:
//   purchased, unless the next payment was told to fail or to be deferred;
// - transaction identifiers and receipts are deterministic: the same catalogue,
//   product, quantity and transaction number give the same bytes;
// - the queue keeps its unfinished transactions in HOME/Library/StoreKitQueue.json
//   (mode 0600), so that a program started again on the same home has them delivered
//   again, as the store does after a restart.
// It cannot do what the real store does: no accounts, no prices from a server, no
// receipts signed by anyone, no restoring of finished purchases.
//
// Requests answer on the main run loop and observers are told there, each delivery in
// a turn of the loop of its own; nothing answers while the program has no main run loop.
// The queue's methods may be called from any thread; the scripting calls too.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace oskit {

struct Product {
    std::string productIdentifier;
    std::string localizedTitle;
    std::string localizedDescription;
    std::string price;  // as the catalogue writes it: "6", "0.99"
    std::string priceLocale;
};

// The catalogue file's text as products; false with the reason for anything but an
// array of objects whose five fields are texts (the price may be a number) and whose
// identifiers are not empty and not repeated.
bool parseStoreCatalogue(const std::string& text, std::vector<Product>& products, std::string& error);
// The bundle's catalogue file.
std::string storeCataloguePath();

struct ProductsResponse {
    std::vector<Product> products;  // in the catalogue's order
    std::vector<std::string> invalidProductIdentifiers;
};

class ProductsRequest : public std::enable_shared_from_this<ProductsRequest> {
public:
    using Completion = std::function<void(const ProductsResponse&)>;
    using Failure = std::function<void(const std::string& error)>;

    static std::shared_ptr<ProductsRequest> create(std::set<std::string> productIdentifiers);

    // Reads the catalogue and answers once on the main run loop: done with the products
    // it knows and the identifiers it does not, or failed with the reason when the
    // catalogue file exists but cannot be read as one. The request keeps itself until it
    // has answered.
    void start(Completion done, Failure failed);
    // No answer comes after this.
    void cancel();

private:
    explicit ProductsRequest(std::set<std::string> ids) : m_vIdentifiers(std::move(ids)) {}
    const std::set<std::string> m_vIdentifiers;
    std::atomic<bool> m_bCancelled{false};
};

struct Payment {
    std::string productIdentifier;
    long quantity = 1;
    // The application's own bytes, kept with the transaction (and across restarts).
    std::string requestData;
};

enum class TransactionState { Purchasing = 0, Purchased = 1, Failed = 2, Restored = 3, Deferred = 4 };

// One payment's progress in the queue. Its state changes on the main run loop; read it
// there (in the observer's call) or through the queue.
class PaymentTransaction {
public:
    const Payment& payment() const { return m_kPayment; }
    TransactionState transactionState() const { return m_nState; }
    // Every transaction has its number's identifier; the receipt is set once purchased.
    const std::string& transactionIdentifier() const { return m_sIdentifier; }
    const std::string& transactionReceipt() const { return m_sReceipt; }
    // Set when the payment failed.
    const std::string& errorDescription() const { return m_sErrorDescription; }
    long errorCode() const { return m_nErrorCode; }
    uint64_t number() const { return m_nNumber; }

private:
    friend class PaymentQueue;
    Payment m_kPayment;
    TransactionState m_nState = TransactionState::Purchasing;
    uint64_t m_nNumber = 0;
    std::string m_sIdentifier;
    std::string m_sReceipt;
    std::string m_sErrorDescription;
    long m_nErrorCode = 0;
    bool m_bFinished = false;
};

class PaymentTransactionObserver {
public:
    // Main run loop: transactions whose state changed, or the unfinished ones when the
    // observer was added.
    virtual void paymentQueueUpdatedTransactions(const std::vector<std::shared_ptr<PaymentTransaction>>& transactions) = 0;

protected:
    ~PaymentTransactionObserver() = default;
};

class PaymentQueue {
public:
    enum class Outcome { Purchased, Failed, Deferred };

    // Error codes of failed transactions, as the store numbers them.
    static constexpr long kErrorUnknown = 0;
    static constexpr long kErrorPaymentInvalid = 3;
    static constexpr long kErrorPaymentNotAllowed = 4;
    static constexpr long kErrorProductNotAvailable = 5;

    // The queue of the application home, read from its file on first use.
    static PaymentQueue& defaultQueue();
    // Forgets the default queue's transactions and observers: the next use reads the
    // file again, as a program started again would. For tests.
    static void resetDefaultQueue();

    // Whether this device may pay (yes unless the harness said no).
    static bool canMakePayments();
    static void setCanMakePayments(bool yes);
    // The outcome of the next payment added; later ones are purchased again.
    static void setNextOutcome(Outcome outcome);

    // Observers are not owned; one removed before a delivery is not told.
    void addTransactionObserver(PaymentTransactionObserver* observer);
    void removeTransactionObserver(PaymentTransactionObserver* observer);
    // Queues the payment: observers see it purchasing, then purchased, failed or
    // deferred (a product outside the catalogue, a quantity below 1 or a device that
    // may not pay fail it).
    void addPayment(const Payment& payment);
    // Takes a transaction that is no longer purchasing off the queue for good.
    void finishTransaction(const std::shared_ptr<PaymentTransaction>& transaction);
    // The unfinished transactions, oldest first.
    std::vector<std::shared_ptr<PaymentTransaction>> transactions();

    // The file the queue is kept in.
    static std::string queuePath();
    static std::string transactionIdentifierFor(uint64_t number);
    // The receipt of a purchase: a description of it followed by 16 bytes that stand in
    // for a signature, all derived from the four values.
    static std::string receiptFor(const std::string& catalogue, const std::string& productIdentifier, long quantity,
                                  uint64_t number);

private:
    PaymentQueue();
    void resolve(const std::shared_ptr<PaymentTransaction>& transaction, Outcome outcome);
    void deliver(std::vector<std::shared_ptr<PaymentTransaction>> transactions, PaymentTransactionObserver* only);
    void loadLocked();
    void saveLocked();

    std::mutex m_kLock;
    bool m_bLoaded = false;                                          // guarded by m_kLock
    uint64_t m_nNextNumber = 1;                                      // guarded by m_kLock
    std::vector<std::shared_ptr<PaymentTransaction>> m_vTransactions;  // guarded by m_kLock
    std::vector<PaymentTransactionObserver*> m_vObservers;           // guarded by m_kLock
};

}  // namespace oskit
