// The local store (stands in for StoreKit); see StoreKit.h.
#include "oskit/StoreKit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <utility>

#include "oskit/Home.h"
#include "oskit/JsonFile.h"
#include "oskit/JsonText.h"
#include "oskit/RunLoop.h"
#include "oskit/TemporaryFile.h"

namespace oskit {

namespace {

// Process-wide and apart from any queue object; atomic, so they can be set and read without
// m_kLock. This one is read when a payment is resolved, not when it is added, so a change in
// between still counts.
std::atomic<bool> g_bCanMakePayments{true};
// Good for one payment: addPayment takes it with an exchange that puts Purchased back.
std::atomic<int> g_nNextOutcome{static_cast<int>(PaymentQueue::Outcome::Purchased)};

// Without a main run loop the function is dropped: no completion, failure or observer call
// follows, and a payment just added stays Purchasing.
void postToMain(std::function<void()> fn) {
    if (auto main = RunLoop::main()) main->post(std::move(fn));
}

// What a read of a whole file found.
enum class ReadResult { Ok, Missing, Failed };

// Missing is kept apart from Failed because callers take it as a normal case: no catalogue file
// means an empty store, no queue file an empty queue. The error text is set for Failed only.
ReadResult readWholeFile(const std::string& path, std::string& text, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        if (errno == ENOENT) return ReadResult::Missing;
        error = "cannot read " + path + ": " + std::strerror(errno);
        return ReadResult::Failed;
    }
    text.clear();
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    const bool failed = std::ferror(f) != 0;  // a directory opens, and fails on the first read
    std::fclose(f);
    if (failed) {
        error = "cannot read " + path;
        return ReadResult::Failed;
    }
    return ReadResult::Ok;
}

// FNV-1a: each byte is mixed in before the multiplication, which wraps modulo 2^64. The bytes are
// taken as unsigned, since a negative char would be sign-extended into the upper bits and change
// the hash. Empty input gives h itself.
uint64_t fnv1a64(const std::string& bytes, uint64_t h = 14695981039346656037ull) {
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Moves the state on with each call, so repeated calls give new words, while the same starting
// state gives the same sequence again.
uint64_t splitmix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Lets raw bytes, such as a receipt's tail, go into JSON, whose strings must be UTF-8. Each byte
// becomes two lower-case digits, high half first: 0x4F gives "4f".
std::string toHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Takes what toHex writes and nothing looser: an odd length or an upper-case digit is refused,
// empty text gives empty bytes. "4f" gives 4 * 16 + 15 = 79. After a bad digit, bytes holds what
// was decoded before it, so use it only on true.
bool fromHex(const std::string& hex, std::string& bytes) {
    if (hex.size() % 2 != 0) return false;
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    bytes.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = value(hex[i]), lo = value(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// These names are the "state" values in the queue's file. Renaming one makes files already saved
// with it unreadable to stateFromName.
const char* stateName(TransactionState state) {
    switch (state) {
        case TransactionState::Purchasing: return "purchasing";
        case TransactionState::Purchased: return "purchased";
        case TransactionState::Failed: return "failed";
        case TransactionState::Restored: return "restored";
        case TransactionState::Deferred: return "deferred";
    }
    return "";
}

// Purchasing is left out because saveLocked never writes such a transaction; a file that names it
// is refused. The state is left alone on false.
bool stateFromName(const std::string& name, TransactionState& state) {
    for (TransactionState s : {TransactionState::Purchased, TransactionState::Failed, TransactionState::Restored,
                               TransactionState::Deferred}) {
        if (name == stateName(s)) {
            state = s;
            return true;
        }
    }
    return false;
}

}  // namespace

// ---- Catalogue and product requests ----

std::string storeCataloguePath() { return Bundle::main().resourcePath() + "/StoreProducts.json"; }

// All or nothing: entries collect in a local list and reach products only when every one has
// passed, so on false products is empty. An empty array is a valid catalogue.
bool parseStoreCatalogue(const std::string& text, std::vector<Product>& products, std::string& error) {
    products.clear();
    std::vector<Product> read;
    const nlohmann::json doc = parseJson(text);
    if (doc.is_discarded() || !doc.is_array()) {
        error = "the catalogue is not a JSON array";
        return false;
    }
    std::set<std::string> seen;
    for (size_t i = 0; i < doc.size(); ++i) {
        const nlohmann::json& entry = doc[i];
        const std::string at = "product " + std::to_string(i) + ": ";
        if (!entry.is_object()) {
            error = at + "not an object";
            return false;
        }
        Product p;
        const std::pair<const char*, std::string*> fields[] = {
            {"productIdentifier", &p.productIdentifier}, {"localizedTitle", &p.localizedTitle},
            {"localizedDescription", &p.localizedDescription}, {"price", &p.price}, {"priceLocale", &p.priceLocale}};
        // All five fields must be there. Only the price may also be a number, which is kept as its
        // JSON text: 1.50 in the file becomes "1.5".
        for (const auto& [name, field] : fields) {
            auto it = entry.find(name);
            if (it != entry.end() && it->is_string()) {
                *field = it->get<std::string>();
            } else if (it != entry.end() && it->is_number() && std::strcmp(name, "price") == 0) {
                *field = it->dump();
            } else {
                error = at + "\"" + name + "\" is missing or not a text";
                return false;
            }
        }
        if (p.productIdentifier.empty() || !seen.insert(p.productIdentifier).second) {
            error = at + "the identifier is empty or repeated";
            return false;
        }
        read.push_back(std::move(p));
    }
    products = std::move(read);
    return true;
}

// The request has to be owned by a shared_ptr from the start, because start() calls
// shared_from_this().
std::shared_ptr<ProductsRequest> ProductsRequest::create(std::set<std::string> productIdentifiers) {
    return std::shared_ptr<ProductsRequest>(new ProductsRequest(std::move(productIdentifiers)));
}

// The posted task holds the request, so the caller may drop it before the answer comes. The
// catalogue is read anew for each start, when the task runs.
void ProductsRequest::start(Completion done, Failure failed) {
    postToMain([self = shared_from_this(), done = std::move(done), failed = std::move(failed)] {
        // The one place where cancelling is looked at: a cancel() after this point no longer stops
        // the answer.
        if (self->m_bCancelled.load()) return;
        std::string text, error;
        std::vector<Product> catalogue;
        const ReadResult read = readWholeFile(storeCataloguePath(), text, error);
        // A missing file passes this test with an empty catalogue, so it is no failure: every
        // identifier asked for then comes back as invalid.
        if (read == ReadResult::Failed || (read == ReadResult::Ok && !parseStoreCatalogue(text, catalogue, error))) {
            if (failed) failed("StoreProducts.json: " + error);
            return;
        }
        ProductsResponse response;
        std::set<std::string> known;
        // The products come in the catalogue's order, not in the order they were asked for.
        for (const Product& p : catalogue) {
            if (self->m_vIdentifiers.count(p.productIdentifier) != 0) {
                response.products.push_back(p);
                known.insert(p.productIdentifier);
            }
        }
        for (const std::string& id : self->m_vIdentifiers) {
            if (known.count(id) == 0) response.invalidProductIdentifiers.push_back(id);
        }
        if (done) done(response);
    });
}

void ProductsRequest::cancel() { m_bCancelled.store(true); }

// ---- The payment queue ----

namespace {
// Guards the making of the queue only; what is in the queue is guarded by its own m_kLock.
std::mutex g_queueLock;
std::unique_ptr<PaymentQueue> g_pDefaultQueue;  // guarded by g_queueLock
}  // namespace

PaymentQueue::PaymentQueue() = default;

// Made on first use and not replaced afterwards, so the reference, and the bare `this` in posted
// tasks, stay good across resetDefaultQueue().
PaymentQueue& PaymentQueue::defaultQueue() {
    std::lock_guard<std::mutex> lock(g_queueLock);
    if (!g_pDefaultQueue) g_pDefaultQueue.reset(new PaymentQueue());
    return *g_pDefaultQueue;
}

void PaymentQueue::resetDefaultQueue() {
    // The queue object stays (deliveries still on their way may name it); its contents
    // are read again on the next use.
    PaymentQueue& queue = defaultQueue();
    // Clears memory only; the file stays and loadLocked reads it again. Observers have to be added
    // anew, and a payment still being resolved is forgotten.
    std::lock_guard<std::mutex> lock(queue.m_kLock);
    queue.m_bLoaded = false;
    queue.m_nNextNumber = 1;
    queue.m_vTransactions.clear();
    queue.m_vObservers.clear();
    g_bCanMakePayments.store(true);
    g_nNextOutcome.store(static_cast<int>(Outcome::Purchased));
}

bool PaymentQueue::canMakePayments() { return g_bCanMakePayments.load(); }
void PaymentQueue::setCanMakePayments(bool yes) { g_bCanMakePayments.store(yes); }
void PaymentQueue::setNextOutcome(Outcome outcome) { g_nNextOutcome.store(static_cast<int>(outcome)); }

std::string PaymentQueue::queuePath() { return homeDirectory() + "/Library/StoreKitQueue.json"; }

// Sixteen digits for ordinary numbers: 1 gives "1000000000000001". As it follows from the number
// alone, the file stores just the number and loadLocked works the identifier out again.
std::string PaymentQueue::transactionIdentifierFor(uint64_t number) {
    return std::to_string(1000000000000000ull + number);
}

// A line of JSON, a newline, then 16 raw bytes drawn from a generator seeded with the hash of that
// line. Nothing random or timed goes in, so the same catalogue text, product, quantity and number
// give the same receipt. It is binary: treat it as bytes, not text.
std::string PaymentQueue::receiptFor(const std::string& catalogue, const std::string& productIdentifier,
                                     long quantity, uint64_t number) {
    // 16 hex digits and the closing zero.
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(fnv1a64(catalogue)));
    nlohmann::json description = {{"catalogue", digest},
                                  {"product", productIdentifier},
                                  {"quantity", quantity},
                                  {"transaction", transactionIdentifierFor(number)}};
    // With the replace handler, a product identifier that is not valid UTF-8 gets replacement
    // characters; by default dump() would throw.
    std::string receipt = description.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    uint64_t state = fnv1a64(receipt);
    for (int i = 0; i < 2; ++i) {
        const uint64_t word = splitmix64(state);
        // Lowest byte first by shifting, so the bytes do not depend on the machine's byte order.
        for (int b = 0; b < 8; ++b) receipt += static_cast<char>((word >> (8 * b)) & 0xFF);
    }
    return receipt;
}

// Adding an observer twice has no effect. The pointer is kept, not owned, so it must stay valid
// until it is removed. Transactions still Purchasing are left out of the first delivery, since
// resolve() will report them to all observers.
void PaymentQueue::addTransactionObserver(PaymentTransactionObserver* observer) {
    if (observer == nullptr) return;
    std::vector<std::shared_ptr<PaymentTransaction>> pending;
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        loadLocked();
        if (std::find(m_vObservers.begin(), m_vObservers.end(), observer) != m_vObservers.end()) return;
        m_vObservers.push_back(observer);
        for (const auto& t : m_vTransactions) {
            if (t->m_nState != TransactionState::Purchasing) pending.push_back(t);
        }
    }
    // A new observer is told of the transactions that wait for it, as after a restart.
    if (!pending.empty()) deliver(std::move(pending), observer);
}

// Also works during a delivery: deliver() looks each observer up again just before calling it. An
// unknown pointer is ignored.
void PaymentQueue::removeTransactionObserver(PaymentTransactionObserver* observer) {
    std::lock_guard<std::mutex> lock(m_kLock);
    std::erase(m_vObservers, observer);
}

// Observers hear of a payment twice: as Purchasing, then with its result. The delivery is posted
// before resolve() for that reason; they share one transaction object, so in the other order the
// first call would already show the final state. Nothing is saved until resolve().
void PaymentQueue::addPayment(const Payment& payment) {
    auto transaction = std::make_shared<PaymentTransaction>();
    transaction->m_kPayment = payment;
    // Taken now rather than in resolve(), so that with several payments under way the outcome goes
    // to the first one added after it was set.
    const Outcome outcome = static_cast<Outcome>(g_nNextOutcome.exchange(static_cast<int>(Outcome::Purchased)));
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        loadLocked();
        transaction->m_nNumber = m_nNextNumber++;
        transaction->m_sIdentifier = transactionIdentifierFor(transaction->m_nNumber);
        m_vTransactions.push_back(transaction);
    }
    deliver({transaction}, nullptr);
    postToMain([this, transaction, outcome] { resolve(transaction, outcome); });
}

// Second half of addPayment, on the main run loop. The catalogue is read before the lock is taken;
// if it is missing or bad it counts as empty, and the payment fails as a product that is not
// available.
void PaymentQueue::resolve(const std::shared_ptr<PaymentTransaction>& t, Outcome outcome) {
    std::string catalogueText, error;
    std::vector<Product> catalogue;
    if (readWholeFile(storeCataloguePath(), catalogueText, error) != ReadResult::Ok ||
        !parseStoreCatalogue(catalogueText, catalogue, error)) {
        catalogue.clear();
    }
    const bool known = std::any_of(catalogue.begin(), catalogue.end(), [&](const Product& p) {
        return p.productIdentifier == t->m_kPayment.productIdentifier;
    });
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        // A reset in between has forgotten the transaction: it was never charged.
        if (std::find(m_vTransactions.begin(), m_vTransactions.end(), t) == m_vTransactions.end()) return;
        auto fail = [&](long code, const char* description) {
            t->m_nState = TransactionState::Failed;
            t->m_nErrorCode = code;
            t->m_sErrorDescription = description;
        };
        // The order decides which error is reported: an unknown product with quantity 0 fails as
        // not available, not as invalid. The outcome chosen for the payment counts only once these
        // checks have passed.
        if (!canMakePayments()) {
            fail(kErrorPaymentNotAllowed, "Payments are not allowed on this device.");
        } else if (!known) {
            fail(kErrorProductNotAvailable, "The product is not available in the store.");
        } else if (t->m_kPayment.quantity < 1) {
            fail(kErrorPaymentInvalid, "The payment is not valid.");
        } else if (outcome == Outcome::Failed) {
            fail(kErrorUnknown, "The payment could not be completed.");
        } else if (outcome == Outcome::Deferred) {
            // Has no receipt, and stays in the queue and its file until it is finished.
            t->m_nState = TransactionState::Deferred;
        } else {
            t->m_nState = TransactionState::Purchased;
            t->m_sReceipt = receiptFor(catalogueText, t->m_kPayment.productIdentifier, t->m_kPayment.quantity,
                                       t->m_nNumber);
        }
        // Saved before observers are told: if the program stops in between, the result is still in
        // the file and goes to the next observer added after a restart.
        saveLocked();
    }
    deliver({t}, nullptr);
}

// A Purchasing transaction cannot be finished, as its result is still to come.
void PaymentQueue::finishTransaction(const std::shared_ptr<PaymentTransaction>& transaction) {
    if (!transaction) return;
    std::lock_guard<std::mutex> lock(m_kLock);
    if (transaction->m_nState == TransactionState::Purchasing) return;
    auto it = std::find(m_vTransactions.begin(), m_vTransactions.end(), transaction);
    // Finished before, or forgotten by a reset. Leaving here also keeps saveLocked from writing an
    // empty list over the file when the queue has not been loaded again yet.
    if (it == m_vTransactions.end()) return;
    // Transactions in deliveries already posted are skipped by this mark, as those hold their own
    // lists.
    transaction->m_bFinished = true;
    m_vTransactions.erase(it);
    saveLocked();
}

// The list is a copy, but the transactions in it are the queue's own objects and may still change
// state. Those still Purchasing are included.
std::vector<std::shared_ptr<PaymentTransaction>> PaymentQueue::transactions() {
    std::lock_guard<std::mutex> lock(m_kLock);
    loadLocked();
    return m_vTransactions;
}

// With `only` set, just that observer is told, and only if it is still registered when the task
// runs; the pointer is compared, not followed, until then. Null tells all.
void PaymentQueue::deliver(std::vector<std::shared_ptr<PaymentTransaction>> transactions,
                           PaymentTransactionObserver* only) {
    postToMain([this, transactions = std::move(transactions), only] {
        std::vector<PaymentTransactionObserver*> observers;
        {
            std::lock_guard<std::mutex> lock(m_kLock);
            // A copy, so that no lock is held during the callbacks: m_kLock is not recursive, and
            // an observer that finished a transaction or removed itself would otherwise deadlock.
            observers = m_vObservers;
        }
        for (PaymentTransactionObserver* observer : observers) {
            if (only != nullptr && observer != only) continue;
            // An observer removed by one called before it is not told.
            {
                std::lock_guard<std::mutex> lock(m_kLock);
                if (std::find(m_vObservers.begin(), m_vObservers.end(), observer) == m_vObservers.end()) continue;
            }
            // Transactions finished meanwhile are no longer news.
            std::vector<std::shared_ptr<PaymentTransaction>> live;
            // Worked out again for each observer: when the first one finishes the only
            // transaction, the second is not called at all.
            for (const auto& t : transactions) {
                if (!t->m_bFinished) live.push_back(t);
            }
            if (!live.empty()) observer->paymentQueueUpdatedTransactions(live);
        }
    });
}

// ---- The queue's file ----

void PaymentQueue::loadLocked() {
    // The caller holds m_kLock. The flag is set before reading, so a file that fails is tried
    // once, not on every use.
    if (m_bLoaded) return;
    m_bLoaded = true;
    // Without a home directory the queue lives in memory only; saveLocked leaves in the same way.
    if (homeDirectory().empty()) return;
    const std::string path = queuePath();
    std::string text, error;
    const ReadResult read = readWholeFile(path, text, error);
    if (read == ReadResult::Missing) return;
    std::vector<std::shared_ptr<PaymentTransaction>> loaded;
    uint64_t next = 1;
    if (read == ReadResult::Ok) {
        const nlohmann::json doc = parseJson(text);
        auto bad = [&](const std::string& why) {
            error = why;
            return false;
        };
        // Fills only `loaded` and `next`. The queue takes them over when the whole file has
        // passed, so one bad entry refuses the file and leaves the queue empty, with numbers
        // starting at 1.
        auto parse = [&]() -> bool {
            if (!doc.is_object() || !doc.contains("nextNumber") || !doc["nextNumber"].is_number_unsigned() ||
                !doc.contains("transactions") || !doc["transactions"].is_array()) {
                return bad("not a payment queue");
            }
            next = doc["nextNumber"].get<uint64_t>();
            for (const nlohmann::json& entry : doc["transactions"]) {
                auto t = std::make_shared<PaymentTransaction>();
                if (!entry.is_object()) return bad("a transaction is not an object");
                // at() throws for a missing key and get() for a wrong type; both end as a bad file
                // instead of leaving through the caller.
                try {
                    t->m_nNumber = entry.at("number").get<uint64_t>();
                    t->m_kPayment.productIdentifier = entry.at("productIdentifier").get<std::string>();
                    t->m_kPayment.quantity = entry.at("quantity").get<long>();
                    if (!fromHex(entry.at("requestData").get<std::string>(), t->m_kPayment.requestData) ||
                        !fromHex(entry.at("receipt").get<std::string>(), t->m_sReceipt) ||
                        !stateFromName(entry.at("state").get<std::string>(), t->m_nState)) {
                        return bad("a transaction has a bad field");
                    }
                    t->m_sErrorDescription = entry.at("errorDescription").get<std::string>();
                    t->m_nErrorCode = entry.at("errorCode").get<long>();
                } catch (const nlohmann::json::exception&) {
                    return bad("a transaction has a missing or bad field");
                }
                // A number must have been given out already: with nextNumber 4, 1 to 3 pass, while
                // 4 is refused because the next payment would get it too.
                if (t->m_nNumber == 0 || t->m_nNumber >= next) return bad("a transaction number is out of order");
                t->m_sIdentifier = transactionIdentifierFor(t->m_nNumber);
                loaded.push_back(std::move(t));
            }
            return true;
        };
        if (parse()) {
            m_vTransactions = std::move(loaded);
            m_nNextNumber = next;
            return;
        }
    }
    // A file that cannot be read as a queue is kept aside, not overwritten.
    const JsonFile::Aside aside = JsonFile::moveAside(path, ".bad");
    std::fprintf(stderr, "oskit: the payment queue %s cannot be read (%s); it is moved to %s\n", path.c_str(),
                 error.c_str(), aside.moved ? aside.name.c_str() : "nowhere: it cannot be moved");
}

// The caller holds m_kLock and has loaded the queue. The file is replaced by what is in memory, so
// saving before loading would lose its transactions.
void PaymentQueue::saveLocked() {
    if (homeDirectory().empty()) return;
    nlohmann::json list = nlohmann::json::array();
    for (const auto& t : m_vTransactions) {
        // Not resolved yet, so not charged: after a restart it is gone. Its number is still
        // counted in nextNumber and is not given out again.
        if (t->m_nState == TransactionState::Purchasing) continue;
        // loadLocked needs every one of these keys; a key added there as required would make older
        // files unreadable.
        list.push_back({{"number", t->m_nNumber},
                        {"productIdentifier", t->m_kPayment.productIdentifier},
                        {"quantity", t->m_kPayment.quantity},
                        {"requestData", toHex(t->m_kPayment.requestData)},
                        {"state", stateName(t->m_nState)},
                        {"receipt", toHex(t->m_sReceipt)},
                        {"errorDescription", t->m_sErrorDescription},
                        {"errorCode", t->m_nErrorCode}});
    }
    const nlohmann::json doc = {{"nextNumber", m_nNextNumber}, {"transactions", list}};
    const std::string text = doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    const std::string path = queuePath();
    std::error_code ec;
    // An error here is not looked at, since the write below then fails and reports it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // Written whole beside the old file and moved over it, readable by the user only.
    if (!writeWholeFile(path, text, 0600)) {
        // The queue goes on in memory, and the next save writes the full list again.
        std::fprintf(stderr, "oskit: cannot write the payment queue %s: %s\n", path.c_str(), std::strerror(errno));
    }
}

}  // namespace oskit
