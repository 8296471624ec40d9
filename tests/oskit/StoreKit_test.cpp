// The local store: the bundle's catalogue, product requests, scripted payment outcomes,
// deterministic receipts and the payment queue kept across restarts. The main run loop
// is the test thread's, run until nothing is left on it.
#include "oskit/StoreKit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "oskit/Home.h"
#include "oskit/RunLoop.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using oskit::Payment;
using oskit::PaymentQueue;
using oskit::PaymentTransaction;
using oskit::TransactionState;

// One price is a JSON number and the other a string; both forms are accepted. The exact bytes of
// this text go into the receipts compared below, so even a change of spacing gives other receipts.
const char* const kCatalogue = R"([
 {"productIdentifier": "gold", "localizedTitle": "Gold", "localizedDescription": "A bag of gold",
  "price": 6, "priceLocale": "zh_CN@currency=CNY"},
 {"productIdentifier": "gems", "localizedTitle": "Gems", "localizedDescription": "Ten gems",
  "price": "0.99", "priceLocale": "en_US@currency=USD"}
])";

// Records every delivery: the transaction and the state it was in when told.
struct Recorder : oskit::PaymentTransactionObserver {
    // The state is copied at the moment of delivery. The transaction is shared with the queue and
    // moves on later, so reading it afterwards would show the final state for the first delivery
    // too.
    struct Seen {
        std::shared_ptr<PaymentTransaction> transaction;
        TransactionState state;
    };
    std::vector<Seen> seen;
    void paymentQueueUpdatedTransactions(const std::vector<std::shared_ptr<PaymentTransaction>>& list) override {
        for (const auto& t : list) seen.push_back({t, t->transactionState()});
    }
};

class StoreKitTest : public testing::Test {
protected:
    // The home and the bundle are in place before the queue is reset, so the next use of the
    // default queue reads its file from this test's own empty directory and not from another's.
    void SetUp() override {
        oskit::setHomeDirectory(m_home.path());
        oskit::Bundle::main().setResourcePath(m_bundle.path());
        omsa_test::writeFile(m_bundle / "StoreProducts.json", kCatalogue);
        oskit::RunLoop::setMain(m_main);
        PaymentQueue::resetDefaultQueue();
    }
    // Drops the queue first, while the home and main loop it works with are still set, and then
    // clears the program-wide settings so that nothing points into directories about to be
    // deleted.
    void TearDown() override {
        PaymentQueue::resetDefaultQueue();
        oskit::RunLoop::setMain(nullptr);
        oskit::setHomeDirectory("");
        oskit::Bundle::main().setResourcePath("");
    }

    // Runs the main loop until nothing is left on it; a fresh loop takes its place, since
    // a stopped loop is done for good.
    void settle() {
        // The check goes to the back of the queue each time, so whatever is already waiting runs
        // before it looks again. The running check is no longer counted as pending, so a count of
        // 0 means no other work is left. It refers to itself by reference, which holds because
        // run() returns before this function does. A repeating timer on the loop would keep it
        // going for ever.
        std::function<void()> check = [&] {
            if (m_main->pendingCount() == 0) {
                m_main->stop();
            } else {
                m_main->post(check);
            }
        };
        m_main->post(check);
        m_main->run();
        // Work given to the store after this goes to the new loop, so a test can call settle() as
        // often as it needs.
        m_main = oskit::RunLoop::create();
        oskit::RunLoop::setMain(m_main);
    }

    // A program started again on the same home: the queue is read from its file.
    void restart() { PaymentQueue::resetDefaultQueue(); }

    // The default request data is the text that the outcome tests expect to find unchanged in the
    // transaction.
    static Payment payment(const std::string& product, long quantity = 1, const std::string& data = "{\"o\":1}") {
        Payment p;
        p.productIdentifier = product;
        p.quantity = quantity;
        p.requestData = data;
        return p;
    }

    omsa_test::TempDir m_home;
    omsa_test::TempDir m_bundle;
    std::shared_ptr<oskit::RunLoop> m_main = oskit::RunLoop::create();
};

TEST(StoreCatalogue, ReadsProductsAndRefusesWhatIsNoCatalogue) {
    std::vector<oskit::Product> products;
    std::string error;
    ASSERT_TRUE(oskit::parseStoreCatalogue(kCatalogue, products, error)) << error;
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[0].productIdentifier, "gold");
    // Prices are kept as text: the number 6 becomes "6", and the string "0.99" is taken over as it
    // stands, with no rounding through a floating-point value.
    EXPECT_EQ(products[0].price, "6");
    EXPECT_EQ(products[1].price, "0.99");
    EXPECT_EQ(products[1].priceLocale, "en_US@currency=USD");

    // In order: no JSON at all, an object in place of the list, an entry that is no object, a
    // missing price locale, an empty identifier, a title that is not text, and two products with
    // the same identifier. One bad entry makes the whole catalogue fail.
    const char* const bad[] = {
        "",
        "{}",
        "[1]",
        R"([{"productIdentifier":"a","localizedTitle":"t","localizedDescription":"d","price":1}])",
        R"([{"productIdentifier":"","localizedTitle":"t","localizedDescription":"d","price":1,"priceLocale":"l"}])",
        R"([{"productIdentifier":"a","localizedTitle":2,"localizedDescription":"d","price":1,"priceLocale":"l"}])",
        R"([{"productIdentifier":"a","localizedTitle":"t","localizedDescription":"d","price":1,"priceLocale":"l"},
            {"productIdentifier":"a","localizedTitle":"t","localizedDescription":"d","price":1,"priceLocale":"l"}])",
    };
    for (const char* text : bad) {
        // Cleared so that each text has to give a message of its own.
        error.clear();
        EXPECT_FALSE(oskit::parseStoreCatalogue(text, products, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        // The list still holds the two products read above when the first bad text is parsed, so a
        // failed read must empty it and not leave the old products behind.
        EXPECT_TRUE(products.empty()) << text;
    }
}

TEST_F(StoreKitTest, ARequestAnswersTheKnownProductsAndNamesTheOthers) {
    oskit::ProductsResponse got;
    bool answered = false;
    auto request = oskit::ProductsRequest::create({"gems", "nothing"});
    // The answer is copied out because it is looked at after the callback has returned. An unknown
    // identifier is part of a normal answer and does not count as a failure.
    request->start([&](const oskit::ProductsResponse& r) { got = r, answered = true; },
                   [&](const std::string& e) { ADD_FAILURE() << e; });
    request.reset();  // the request keeps itself until it has answered
    EXPECT_FALSE(answered);  // the answer comes on the main loop
    settle();
    ASSERT_TRUE(answered);
    ASSERT_EQ(got.products.size(), 1u);
    EXPECT_EQ(got.products[0].localizedTitle, "Gems");
    EXPECT_EQ(got.invalidProductIdentifiers, std::vector<std::string>{"nothing"});

    // No catalogue: the store knows nothing. A catalogue that is none: the request fails.
    std::filesystem::remove(m_bundle / "StoreProducts.json");
    // Reset so that the earlier answer cannot pass for this one.
    answered = false;
    oskit::ProductsRequest::create({"gold"})->start([&](const oskit::ProductsResponse& r) { got = r, answered = true; },
                                                    [&](const std::string& e) { ADD_FAILURE() << e; });
    settle();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(got.products.empty());
    EXPECT_EQ(got.invalidProductIdentifiers, std::vector<std::string>{"gold"});

    omsa_test::writeFile(m_bundle / "StoreProducts.json", "[{");
    std::string failure;
    oskit::ProductsRequest::create({"gold"})->start([&](const oskit::ProductsResponse&) { ADD_FAILURE(); },
                                                    [&](const std::string& e) { failure = e; });
    settle();
    // The message names the file, so whoever reads it knows what to mend.
    EXPECT_NE(failure.find("StoreProducts.json"), std::string::npos) << failure;

    // A cancelled request does not answer.
    auto cancelled = oskit::ProductsRequest::create({"gold"});
    cancelled->start([&](const oskit::ProductsResponse&) { ADD_FAILURE(); },
                     [&](const std::string&) { ADD_FAILURE(); });
    // Cancelled after start() but before the main loop has run, so the answer is still to come;
    // neither callback may be called, not even the one for failure.
    cancelled->cancel();
    settle();
}

// One scripted payment and what must come of it. The outcome asked for in next is not always the
// one that results: a payment that is refused for its product, its quantity or the right to pay
// fails even when Purchased was scripted.
struct OutcomeCase {
    const char* name;
    std::string product;
    long quantity;
    bool canPay;
    PaymentQueue::Outcome next;
    TransactionState state;
    long errorCode;
};

// Lets the test framework print a failing case by its name instead of its raw bytes.
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

class PaymentOutcome : public StoreKitTest, public testing::WithParamInterface<OutcomeCase> {};

TEST_P(PaymentOutcome, ObserversSeeThePaymentPurchasingThenItsOutcome) {
    const OutcomeCase& c = GetParam();
    Recorder recorder;
    PaymentQueue& queue = PaymentQueue::defaultQueue();
    queue.addTransactionObserver(&recorder);
    // Both settings are made before the payment is added, since the queue is to judge the payment
    // by them. They belong to the class and not to one queue object.
    PaymentQueue::setCanMakePayments(c.canPay);
    PaymentQueue::setNextOutcome(c.next);
    queue.addPayment(payment(c.product, c.quantity));
    settle();

    // Exactly two deliveries, even for a payment that is refused: it too is seen as Purchasing
    // first and only then as Failed.
    ASSERT_EQ(recorder.seen.size(), 2u);
    EXPECT_EQ(recorder.seen[0].state, TransactionState::Purchasing);
    EXPECT_EQ(recorder.seen[1].state, c.state);
    const PaymentTransaction& t = *recorder.seen[1].transaction;
    // The identifier is 1000000000000000 plus the transaction's number, which starts at 1 on a
    // fresh home.
    EXPECT_EQ(t.transactionIdentifier(), "1000000000000001");
    EXPECT_EQ(t.payment().requestData, "{\"o\":1}");
    EXPECT_EQ(t.errorCode(), c.errorCode);
    // The error text is there exactly when the payment failed, and the receipt exactly when it was
    // purchased; a deferred payment has neither.
    EXPECT_EQ(t.errorDescription().empty(), c.state != TransactionState::Failed);
    EXPECT_EQ(t.transactionReceipt().empty(), c.state != TransactionState::Purchased);
    if (c.state == TransactionState::Purchased) {
        EXPECT_EQ(t.transactionReceipt(), PaymentQueue::receiptFor(kCatalogue, c.product, c.quantity, 1));
    }

    // The scripted outcome held for one payment only.
    PaymentQueue::setCanMakePayments(true);
    queue.addPayment(payment("gold"));
    settle();
    ASSERT_EQ(recorder.seen.size(), 4u);
    EXPECT_EQ(recorder.seen[3].state, TransactionState::Purchased);
    // The second payment gets number 2 in every row, so failed and deferred payments use up a
    // number as well.
    EXPECT_EQ(recorder.seen[3].transaction->transactionIdentifier(), "1000000000000002");
    // The queue was given the address of a local recorder, so it has to be taken off before the
    // recorder goes out of scope.
    queue.removeTransactionObserver(&recorder);
}

// The third part turns each row's name into the test's name, so names must be unique and made of
// letters, digits or underscores only.
INSTANTIATE_TEST_SUITE_P(
    StoreKit, PaymentOutcome,
    testing::Values(
        OutcomeCase{"Purchased", "gold", 2, true, PaymentQueue::Outcome::Purchased, TransactionState::Purchased, 0},
        OutcomeCase{"Failed", "gold", 1, true, PaymentQueue::Outcome::Failed, TransactionState::Failed,
                    PaymentQueue::kErrorUnknown},
        OutcomeCase{"Deferred", "gems", 1, true, PaymentQueue::Outcome::Deferred, TransactionState::Deferred, 0},
        OutcomeCase{"UnknownProduct", "nothing", 1, true, PaymentQueue::Outcome::Purchased, TransactionState::Failed,
                    PaymentQueue::kErrorProductNotAvailable},
        OutcomeCase{"NoQuantity", "gold", 0, true, PaymentQueue::Outcome::Purchased, TransactionState::Failed,
                    PaymentQueue::kErrorPaymentInvalid},
        OutcomeCase{"MayNotPay", "gold", 1, false, PaymentQueue::Outcome::Purchased, TransactionState::Failed,
                    PaymentQueue::kErrorPaymentNotAllowed}),
    [](const testing::TestParamInfo<OutcomeCase>& info) { return info.param.name; });

TEST_F(StoreKitTest, UnfinishedTransactionsAreDeliveredAgainAfterARestart) {
    {
        Recorder first;
        PaymentQueue::defaultQueue().addTransactionObserver(&first);
        PaymentQueue::defaultQueue().addPayment(payment("gold", 3, "order-1"));
        // Set after the first payment was added but before the loop has run. The first still ends
        // as Purchased, so an outcome is tied to a payment when it is added and not when it is
        // delivered.
        PaymentQueue::setNextOutcome(PaymentQueue::Outcome::Deferred);
        PaymentQueue::defaultQueue().addPayment(payment("gems", 1, "order-2"));
        settle();
        ASSERT_EQ(first.seen.size(), 4u);
        PaymentQueue::defaultQueue().removeTransactionObserver(&first);
    }
    struct stat st {};
    ASSERT_EQ(stat(PaymentQueue::queuePath().c_str(), &st), 0);
    // The mask leaves only the permission bits. The queue file holds receipts and request data,
    // and only its owner may read or write it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    restart();
    Recorder again;
    PaymentQueue::defaultQueue().addTransactionObserver(&again);
    settle();
    // One delivery for each kept transaction, straight in its last state; Purchasing is not
    // replayed.
    ASSERT_EQ(again.seen.size(), 2u);
    const auto purchased = again.seen[0].transaction;
    EXPECT_EQ(again.seen[0].state, TransactionState::Purchased);
    EXPECT_EQ(purchased->transactionIdentifier(), "1000000000000001");
    EXPECT_EQ(purchased->payment().requestData, "order-1");
    EXPECT_EQ(purchased->payment().quantity, 3);
    // The receipt equals one computed afresh for number 1 and quantity 3, so it came through the
    // restart unchanged.
    EXPECT_EQ(purchased->transactionReceipt(), PaymentQueue::receiptFor(kCatalogue, "gold", 3, 1));
    EXPECT_EQ(again.seen[1].state, TransactionState::Deferred);

    // Finished transactions are gone for good; numbers go on where they were.
    PaymentQueue::defaultQueue().finishTransaction(purchased);
    PaymentQueue::defaultQueue().finishTransaction(again.seen[1].transaction);
    PaymentQueue::defaultQueue().removeTransactionObserver(&again);
    restart();
    Recorder last;
    PaymentQueue::defaultQueue().addTransactionObserver(&last);
    PaymentQueue::defaultQueue().addPayment(payment("gold"));
    settle();
    ASSERT_EQ(last.seen.size(), 2u);
    // Number 3, although no transaction was left in the queue: the counter is saved on its own, so
    // an identifier is not given out twice.
    EXPECT_EQ(last.seen[1].transaction->transactionIdentifier(), "1000000000000003");
    PaymentQueue::defaultQueue().removeTransactionObserver(&last);
}

TEST_F(StoreKitTest, AnObserverRemovedBeforeADeliveryIsNotTold) {
    Recorder recorder;
    PaymentQueue::defaultQueue().addTransactionObserver(&recorder);
    PaymentQueue::defaultQueue().addPayment(payment("gold"));
    // Deliveries are made from the main loop, which has not run yet, so removal at this point
    // comes before both of them.
    PaymentQueue::defaultQueue().removeTransactionObserver(&recorder);
    settle();
    EXPECT_TRUE(recorder.seen.empty());
}

TEST_F(StoreKitTest, AQueueFileThatCannotBeReadIsSetAsideNotOverwritten) {
    // Written before the first use of the default queue, which is when the file is read. The text
    // is valid JSON, but 7 is no transaction, and that is enough to reject the whole file.
    omsa_test::writeFile(PaymentQueue::queuePath(), "{\"nextNumber\": 1, \"transactions\": [7]}");
    EXPECT_TRUE(PaymentQueue::defaultQueue().transactions().empty());
    // The rejected file is kept under another name with its bytes unchanged, so what it held is
    // not lost when the queue is next saved.
    EXPECT_EQ(omsa_test::readFile(PaymentQueue::queuePath() + ".bad"), "{\"nextNumber\": 1, \"transactions\": [7]}");
}

TEST(StoreReceipt, TheSameCatalogueProductQuantityAndNumberGiveTheSameBytes) {
    const std::string receipt = PaymentQueue::receiptFor(kCatalogue, "gold", 2, 7);
    EXPECT_EQ(receipt, PaymentQueue::receiptFor(kCatalogue, "gold", 2, 7));
    // A trailing space changes no product, yet it changes the receipt: the receipt depends on the
    // catalogue's bytes and not on its parsed content.
    EXPECT_NE(receipt, PaymentQueue::receiptFor(std::string(kCatalogue) + " ", "gold", 2, 7));
    EXPECT_NE(receipt, PaymentQueue::receiptFor(kCatalogue, "gems", 2, 7));
    EXPECT_NE(receipt, PaymentQueue::receiptFor(kCatalogue, "gold", 3, 7));
    EXPECT_NE(receipt, PaymentQueue::receiptFor(kCatalogue, "gold", 2, 8));
    // It names the purchase and ends in 16 bytes that stand in for a signature.
    EXPECT_EQ(receipt.rfind("{\"catalogue\":", 0), 0u) << receipt;
    EXPECT_NE(receipt.find("\"transaction\":\"1000000000000007\""), std::string::npos);
    // The last 16 bytes are at size - 16 to size - 1, so the newline that divides them from the
    // text before is at size - 17.
    EXPECT_EQ(receipt[receipt.size() - 17], '\n');
}

}  // namespace OMSA_UNITY_ID
