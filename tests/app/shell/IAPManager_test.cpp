// App Store purchases in process: the purchase manager on a main thread of its own, the
// local store of a test bundle and a loopback verification server whose paths answer
// each verdict. Outcomes are what the delegate is told; the server records every body
// it receives.
#include "tarkoBT/iap/IAPManager.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "common/downloadMgr/JCDownloadMgr.h"
#include "common/util/JCBase64.h"
#include "oskit/Home.h"
#include "oskit/StoreKit.h"
#include "servers/LoopbackServer.h"
#include "servers/TestPki.h"
#include "support/GiveUp.h"
#include "support/LogCapture.h"
#include "support/MainThread.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using oskit::PaymentQueue;

// Every wait on the delegate, on the recorded bodies and in the stalled handler is limited by
// this, so a callback that never comes ends in a failed expectation instead of a hanging run.
constexpr std::chrono::seconds kBound = omsa_test::kGiveUp;

// SetUp writes this text into the bundle as StoreProducts.json, and the body test hands the same
// text to receiptFor, so both receipts start from one catalogue. It holds "gold" alone, which is
// what makes "silver" an unknown product.
const char* const kCatalogue =
    R"([{"productIdentifier": "gold", "localizedTitle": "Gold", "localizedDescription": "A bag of gold",)"
    R"( "price": 6, "priceLocale": "zh_CN@currency=CNY"}])";

struct Outcome {
    bool success;
    std::string product;
    long quantity;
    std::string order;
    // Compares all four fields, so one expectation checks verdict, product, quantity and order
    // together.
    bool operator==(const Outcome&) const = default;
};

// GoogleTest prints an Outcome through this when a comparison fails: {true, "gold", 3, "o-1"}
// reads "success gold x3 o-1".
std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << (o.success ? "success " : "failure ") << o.product << " x" << o.quantity << " " << o.order;
}

// The delegate: every outcome, in order.
class Outcomes : public JCIapProcessCtrlDelegate {
public:
    // Both callbacks feed one list and differ only in the flag, so a test can check how successes
    // and failures follow each other.
    void onSuccess(const std::string& p, long q, const std::string& o) override { add({true, p, q, o}); }
    void onFailed(const std::string& p, long q, const std::string& o) override { add({false, p, q, o}); }

    // Waits until there are n outcomes; all of them.
    std::vector<Outcome> waitFor(size_t n) {
        std::unique_lock<std::mutex> lock(m_kLock);
        // The condition is tested before the first sleep, so outcomes that came earlier count too.
        // n is the total since the test began, not the number of new ones. A timeout is a
        // non-fatal failure, and the shorter list is still returned.
        EXPECT_TRUE(m_kChanged.wait_for(lock, kBound, [&] { return m_vAll.size() >= n; }))
            << "only " << m_vAll.size() << " outcomes of " << n;
        return m_vAll;
    }
    // A snapshot that does not wait, for checks that nothing has been reported so far.
    std::vector<Outcome> all() {
        std::lock_guard<std::mutex> lock(m_kLock);
        return m_vAll;
    }

private:
    void add(Outcome o) {
        {
            // The inner scope gives the lock back before the notification, so a woken waiter does
            // not run straight into a held mutex.
            std::lock_guard<std::mutex> lock(m_kLock);
            m_vAll.push_back(std::move(o));
        }
        m_kChanged.notify_all();
    }
    std::mutex m_kLock;
    std::condition_variable m_kChanged;
    std::vector<Outcome> m_vAll;
};

// The verification server: each path one kind of answer; every body it got, in order.
class Verifier {
public:
    // Handlers are registered here, while the fixture is being built and before SetUp starts the
    // server. They keep a pointer to this object, so the server has to be stopped before the
    // verifier goes away; TearDown does that.
    explicit Verifier(omsa_test::LoopbackServer& server) : m_kServer(server) {
        answer("/ok", 200, R"({"error-code":0})");
        answer("/refuse", 200, R"({"error-code":5,"error-info":"bad"})");
        answer("/empty", 200, "{}");
        answer("/zero-text", 200, R"({"error-code":"0"})");
        answer("/word", 200, R"({"error-code":"ok"})");
        answer("/fail", 500, R"({"error-code":0})");
        answer("/junk", 200, "verified");
        answer("/array", 200, "[0]");
        answer("/redirect", 302, "");
        // Fails the first time, verifies after.
        server.http().Post("/flaky", [this](const httplib::Request& req, httplib::Response& res) {
            // record counts bodies over all paths, not per path, so "first" means the first
            // request this verifier got at all. A test has to use /flaky before any other path to
            // see the failure.
            const bool first = record(req) == 1;
            // The body says error-code 0 both times, so the status alone separates the failed
            // attempt from the verified one.
            res.status = first ? 500 : 200;
            res.set_content(R"({"error-code":0})", "application/json");
        });
        // Answers once the server is released.
        server.http().Post("/stall", [this](const httplib::Request& req, httplib::Response& res) {
            // Recorded before the wait, so waitForBodies can tell a test that the request has
            // arrived while its answer is still held back.
            record(req);
            m_kServer.waitForRelease(kBound);
            res.set_content(R"({"error-code":0})", "application/json");
        });
    }

    // Needs no wait once the matching outcome has been seen, because each handler records its
    // request before it answers.
    std::vector<std::string> bodies() {
        std::lock_guard<std::mutex> lock(m_kLock);
        return m_vBodies;
    }
    std::vector<std::string> waitForBodies(size_t n) {
        std::unique_lock<std::mutex> lock(m_kLock);
        EXPECT_TRUE(m_kChanged.wait_for(lock, kBound, [&] { return m_vBodies.size() >= n; }));
        return m_vBodies;
    }

private:
    void answer(const std::string& path, int status, const std::string& body) {
        // Path, status and body are captured by value, since the handler runs long after answer
        // has returned.
        m_kServer.http().Post(path, [this, status, body, path](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.status = status;
            // The target is a path that verifies: a client that followed the redirect would leave
            // a second body and earn a success, and the Redirect case would notice both.
            if (status == 302) res.set_header("Location", "/ok");
            res.set_content(body, "application/json");
        });
    }
    // The number of bodies so far, this one included.
    size_t record(const httplib::Request& req) {
        size_t n;
        {
            std::lock_guard<std::mutex> lock(m_kLock);
            // Path and body are joined by a space, so a test can check in one string where a
            // request went and what it carried.
            m_vBodies.push_back(req.path + " " + req.body);
            // Read under the same lock as the insertion, so two handlers running at once cannot
            // both take themselves for the first.
            n = m_vBodies.size();
        }
        m_kChanged.notify_all();
        return n;
    }

    omsa_test::LoopbackServer& m_kServer;
    std::mutex m_kLock;
    std::condition_variable m_kChanged;
    std::vector<std::string> m_vBodies;
};

// The tests touch the manager's instance only inside m_main.run, while the test thread waits for
// outcomes or bodies. Home, bundle and payment queue are process-wide, so each test sets them up
// and puts them back.
class IAPManagerTest : public testing::Test {
protected:
    void SetUp() override {
        oskit::setHomeDirectory(m_home.path());
        oskit::Bundle::main().setResourcePath(m_bundle.path());
        omsa_test::writeFile(m_bundle / "StoreProducts.json", kCatalogue);
        PaymentQueue::resetDefaultQueue();
        // A fatal failure in SetUp skips the test body, so no test runs against a server that did
        // not start; TearDown still runs.
        ASSERT_TRUE(m_server.start());
    }
    void TearDown() override {
        // The manager goes first and on its own thread, while the delegate and the server it may
        // be using still exist. Only then is the server stopped and the process-wide state reset.
        m_main.run([] { IAPManager::delInstance(); });
        m_server.stop();
        PaymentQueue::resetDefaultQueue();
        oskit::setHomeDirectory("");
        oskit::Bundle::main().setResourcePath("");
    }

    void init(const std::string& gameId = "game-7") {
        // The lambda may capture locals by reference because run hands back the lambda's result,
        // and so returns only after it has finished.
        m_main.run([&] { EXPECT_TRUE(IAPManager::getInstance()->initWithGameID(gameId, &m_outcomes)); });
    }
    void recharge(const std::string& order) {
        m_main.run([&] { IAPManager::getInstance()->recharge(order.c_str()); });
    }
    // The amount is pasted in as raw JSON, so the caller decides its type: "2" becomes the number
    // 2, while "\"3\"" becomes the text "3".
    std::string order(const std::string& id, const std::string& path, const std::string& amount = "1") {
        return R"({"product_id":"gold","amount":)" + amount + R"(,"order_id":")" + id + R"(","callback_uri":")" +
               m_server.url(path) + "\"}";
    }
    // The store's unfinished transactions, as the main thread sees them.
    size_t waiting() {
        return m_main.run([] { return PaymentQueue::defaultQueue().transactions().size(); });
    }
    // A program started again on the same home.
    void restart() {
        // The manager is deleted before the queue is reset, as the end of a program would do.
        // Unfinished transactions survive this, because the home directory stays the same. A test
        // must call init again before the new manager has a delegate.
        m_main.run([] { IAPManager::delInstance(); });
        PaymentQueue::resetDefaultQueue();
    }

    omsa_test::TempDir m_home;
    omsa_test::TempDir m_bundle;
    omsa_test::MainThread m_main;
    omsa_test::LoopbackServer m_server;
    // Built from m_server, so it has to be declared after it.
    Verifier m_verifier{m_server};
    Outcomes m_outcomes;
    omsa_test::LogCapture m_log;
};

// The table uses three combinations: success without kept for a verified receipt, neither for a
// refusal, and kept without success when the server gave no usable verdict.
struct VerdictCase {
    const char* name;
    const char* path;
    bool success;
    bool kept;  // the transaction stays for another verification
    // Text the log must contain, which tells apart cases whose outcomes are equal.
    const char* line;
};

// GoogleTest finds this by argument lookup; without it a failing case would be printed as the raw
// bytes of the struct.
void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

class Verdict : public IAPManagerTest, public testing::WithParamInterface<VerdictCase> {};

TEST_P(Verdict, OnlyAVerifiedReceiptGrantsAndOnlyAVerdictFinishesTheTransaction) {
    const VerdictCase& c = GetParam();
    init();
    // The amount is sent as the text "3" and is expected back as the number 3.
    recharge(order("o-1", c.path, "\"3\""));
    EXPECT_EQ(m_outcomes.waitFor(1), (std::vector<Outcome>{{c.success, "gold", 3, "o-1"}}));
    EXPECT_EQ(waiting(), c.kept ? 1u : 0u);
    EXPECT_TRUE(m_log.contains(c.line)) << m_log.text();
    // Holds for kept transactions too: a payment without a verdict must not block the next order.
    EXPECT_FALSE(m_main.run([] { return IAPManager::getInstance()->isProcessing(); }));
    // Exactly one request: a failed verification is not retried at once, and a redirect is not
    // followed.
    EXPECT_EQ(m_verifier.bodies().size(), 1u);
}

// A missing error-code counts as verified, and so does the text "0". Any other code is a refusal,
// even the word "ok". The /fail case sends error-code 0 with status 500 and is still kept, so the
// status outranks the body. "[0]" is valid JSON but not an object, and ends like unreadable text.
INSTANTIATE_TEST_SUITE_P(
    IAPManager, Verdict,
    testing::Values(VerdictCase{"ErrorCodeZero", "/ok", true, false, "[IAP] verify success!"},
                    VerdictCase{"NoErrorCode", "/empty", true, false, "[IAP] verify success!"},
                    VerdictCase{"ErrorCodeZeroAsText", "/zero-text", true, false, "[IAP] verify success!"},
                    VerdictCase{"Refused", "/refuse", false, false, "[IAP] verify err code = 5 info = bad"},
                    VerdictCase{"RefusedWithAWord", "/word", false, false, "[IAP] verify err code = ok info = "},
                    VerdictCase{"ServerError", "/fail", false, true, "HTTP status 500"},
                    VerdictCase{"Redirect", "/redirect", false, true, "HTTP status 302"},
                    VerdictCase{"NotJson", "/junk", false, true,
                                "[IAP] An error happened while serializing the JSON data."},
                    VerdictCase{"NotAnObject", "/array", false, true,
                                "[IAP] An error happened while serializing the JSON data."}),
    [](const testing::TestParamInfo<VerdictCase>& info) { return info.param.name; });

TEST_F(IAPManagerTest, TheVerificationBodyCarriesTheOrderAndTheReceiptAsTheyAre) {
    init();
    recharge(order("o-1", "/ok", "2"));
    m_outcomes.waitFor(1);
    const std::string receipt =
        PaymentQueue::receiptFor(kCatalogue, "gold", 2, 1);
    // Base64 writes 4 characters for every 3 bytes begun: 16 bytes give (16 + 2) / 3 = 6 groups,
    // so 24 characters. One spare byte is added to the buffer.
    std::string encoded(4 * ((receipt.size() + 2) / 3) + 1, '\0');
    // Cuts the buffer to the length the encoder returned, so the spare byte does not end up in the
    // expected body.
    encoded.resize(static_cast<size_t>(omsa::base64Encode(encoded.data(), receipt.data(),
                                                          static_cast<unsigned>(receipt.size()))));
    // Asked of the manager instead of written out, so the test fixes where the value goes and not
    // what it is.
    const std::string platform = m_main.run([] { return IAPManager::getInstance()->strPlateform(); });
    // Comparing the whole list fixes the field order, the spelling of the keys and the fact that a
    // single request was made.
    EXPECT_EQ(m_verifier.bodies(), std::vector<std::string>{"/ok plateform=" + platform +
                                                            "&order-id=o-1&game-id=game-7&production-id=gold"
                                                            "&transaction-id=1000000000000001&receipt-data=" +
                                                            encoded});
    // The Base64 goes in unescaped, "+", "/" and "=" included.
    EXPECT_NE(encoded.find_first_of("+/="), std::string::npos) << encoded;
    // Neither the order's text, the body nor the receipt reach the log.
    EXPECT_FALSE(m_log.contains(encoded));
    EXPECT_FALSE(m_log.contains("callback_uri"));
    EXPECT_TRUE(m_log.contains("[IAP] this is MarketAppStore method pay param=["));
    EXPECT_TRUE(m_log.contains("[IAP] pruchase param =  ["));
    // The answer is logged by its size only: {"error-code":0} is 16 bytes long.
    EXPECT_TRUE(m_log.contains("[IAP] web result =  [16 bytes]"));
}

TEST_F(IAPManagerTest, OrdersThatCannotBePaidFailAtOnceAndChargeNothing) {
    init();
    struct Case {
        const char* json;
        Outcome outcome;
        const char* line;
    } cases[] = {
        {nullptr, {false, "nill", 0, "nill"}, "[IAP] recharge param is nil!"},
        {"{not json", {false, "nill", 0, "nill"}, "[IAP] buyProps:parser json error"},
        {"[1]", {false, "nill", 0, "nill"}, "[IAP] buyProps:parser json error"},
        {R"({"product_id":"gold","amount":"0","order_id":"o","callback_uri":"https://x/v"})",
         {false, "gold", 0, "o"}, "[IAP] param error!"},
        {R"({"product_id":"gold","amount":-2,"order_id":"o","callback_uri":"https://x/v"})",
         {false, "gold", -2, "o"}, "[IAP] param error!"},
        {R"({"product_id":"gold","order_id":"o","callback_uri":"https://x/v"})", {false, "gold", 0, "o"},
         "[IAP] param error!"},
        {R"({"amount":1,"order_id":"o","callback_uri":"https://x/v"})", {false, "", 1, "o"}, "[IAP] param error!"},
        {R"({"product_id":"gold","amount":1,"callback_uri":"https://x/v"})", {false, "gold", 1, ""},
         "[IAP] param error!"},
        {R"({"product_id":"gold","amount":1,"order_id":"o","callback_uri":"http://verify.example/v"})",
         {false, "gold", 1, "o"}, "[IAP] refused the verification URL http://verify.example/v"},
        {R"({"product_id":"gold","amount":1,"order_id":"o","callback_uri":"ftp://127.0.0.1/v"})",
         {false, "gold", 1, "o"}, "[IAP] refused the verification URL"},
        {R"({"product_id":"gold","amount":1,"order_id":"o","callback_uri":"http://127.0.0.1@verify.example/v"})",
         {false, "gold", 1, "o"}, "[IAP] refused the verification URL"},
    };
    size_t n = 0;
    for (const Case& c : cases) {
        // Several cases expect the same line, so the log is emptied each time; otherwise an
        // earlier case could satisfy a later one.
        m_log.clear();
        // Calls the manager directly, because the recharge helper takes a std::string and could
        // not pass the null case on.
        m_main.run([&] { IAPManager::getInstance()->recharge(c.json); });
        // n grows by one per order, so each refusal has to be reported exactly once for back() to
        // be the current one.
        EXPECT_EQ(m_outcomes.waitFor(++n).back(), c.outcome) << (c.json ? c.json : "null");
        EXPECT_TRUE(m_log.contains(c.line)) << (c.json ? c.json : "null") << "\n" << m_log.text();
    }
    // An unknown product and a device that may not pay.
    recharge(R"({"product_id":"silver","amount":1,"order_id":"o-2","callback_uri":")" + m_server.url("/ok") + "\"}");
    // This order is complete and its URL acceptable, so it gets as far as the product lookup and
    // fails there.
    EXPECT_EQ(m_outcomes.waitFor(++n).back(), (Outcome{false, "silver", 1, "o-2"}));
    EXPECT_TRUE(m_log.contains("[IAP] invalid product!"));
    EXPECT_TRUE(m_log.contains("[IAP] Invalid product id: silver"));
    // Switched off only after the unknown product, so that "silver" fails for its own reason and
    // not for this one.
    PaymentQueue::setCanMakePayments(false);
    recharge(order("o-3", "/ok"));
    EXPECT_EQ(m_outcomes.waitFor(++n).back(), (Outcome{false, "gold", 1, "o-3"}));
    EXPECT_TRUE(m_log.contains("[IAP] can not make payments!"));
    // None of the refused orders may have left a transaction behind or reached the server.
    EXPECT_EQ(waiting(), 0u);
    EXPECT_TRUE(m_verifier.bodies().empty());
}

TEST_F(IAPManagerTest, AStoreFailureFailsThePaymentAndFinishesIt) {
    init();
    // Has to be set before recharge, which is the call that starts the payment.
    PaymentQueue::setNextOutcome(PaymentQueue::Outcome::Failed);
    recharge(order("o-1", "/ok", "2"));
    EXPECT_EQ(m_outcomes.waitFor(1), (std::vector<Outcome>{{false, "gold", 2, "o-1"}}));
    EXPECT_TRUE(m_log.contains("[IAP] Transaction error: The payment could not be completed. 0"));
    EXPECT_TRUE(m_log.contains("[IAP] SKPaymentTransactionStateFailed"));
    // Unlike a verification without a verdict, a failed payment has no receipt to try again with,
    // so nothing is kept and the server is never asked.
    EXPECT_EQ(waiting(), 0u);
    EXPECT_TRUE(m_verifier.bodies().empty());
}

TEST_F(IAPManagerTest, OnePaymentAtATimeAndEachVerdictCarriesItsOwnOrder) {
    init();
    // The first verification waits for the server; a second order is refused without a
    // report, and frees the manager for a third, verified behind the first. The third
    // finds the first one's transaction in the queue, but on its way already: it is
    // not verified (and granted) twice.
    recharge(order("o-1", "/stall"));
    // Makes sure o-1 is at the server before o-2 is tried; the rest of the test depends on that
    // verification being open.
    m_verifier.waitForBodies(1);
    recharge(order("o-2", "/ok"));
    EXPECT_TRUE(m_log.contains("[IAP] another payments is processing!"));
    recharge(order("o-3", "/ok"));
    EXPECT_TRUE(m_log.contains("[IAP] transaction 1000000000000001 is being verified already"));
    // The path of o-3 answers at once, but its verdict has to wait behind o-1, which the server
    // still holds.
    EXPECT_TRUE(m_outcomes.all().empty());
    m_server.release();
    // o-2 appears nowhere, since its refusal was only logged, and o-1 is reported ahead of o-3.
    EXPECT_EQ(m_outcomes.waitFor(2), (std::vector<Outcome>{{true, "gold", 1, "o-1"}, {true, "gold", 1, "o-3"}}));
    // One body for o-1 and one for o-3; a second verification of the first transaction would make
    // three.
    EXPECT_EQ(m_verifier.bodies().size(), 2u);
    EXPECT_EQ(waiting(), 0u);
}

TEST_F(IAPManagerTest, AKeptTransactionIsVerifiedBeforeTheNextOrdersProduct) {
    init();
    // As the test's first request, /flaky answers 500 here, which leaves the transaction of o-1 in
    // the queue.
    recharge(order("o-1", "/flaky"));
    EXPECT_EQ(m_outcomes.waitFor(1).back(), (Outcome{false, "gold", 1, "o-1"}));
    ASSERT_EQ(waiting(), 1u);
    recharge(order("o-2", "/ok"));
    EXPECT_TRUE(m_log.contains("[IAP] process uncompleteed transaction"));
    // o-1 is reported twice, first as failed and then as verified, so a failure told to the
    // delegate is not final while the transaction is kept.
    EXPECT_EQ(m_outcomes.waitFor(3),
              (std::vector<Outcome>{{false, "gold", 1, "o-1"}, {true, "gold", 1, "o-1"}, {true, "gold", 1, "o-2"}}));
    const std::vector<std::string> bodies = m_verifier.bodies();
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(bodies.size(), 3u);
    // The trailing "&" pins the whole value, so an order such as o-10 would not match.
    EXPECT_NE(bodies[1].find("order-id=o-1&"), std::string::npos);
    EXPECT_NE(bodies[2].find("order-id=o-2&"), std::string::npos);
    EXPECT_EQ(waiting(), 0u);
}

TEST_F(IAPManagerTest, AKeptTransactionIsDeliveredAndVerifiedAgainAfterARestart) {
    init();
    recharge(order("o-1", "/flaky", "4"));
    m_outcomes.waitFor(1);
    restart();
    // No order is placed after the restart: init alone has to bring the kept transaction back to
    // verification.
    init();
    // The new manager was given only the game ID and the delegate, so product, quantity, order and
    // verification URL must all have outlived the old one.
    EXPECT_EQ(m_outcomes.waitFor(2).back(), (Outcome{true, "gold", 4, "o-1"}));
    const std::vector<std::string> bodies = m_verifier.bodies();
    ASSERT_EQ(bodies.size(), 2u);
    // From the transaction ID to the end, both bodies must agree: the second attempt sends the
    // same transaction and the same receipt.
    EXPECT_EQ(bodies[0].substr(bodies[0].find("&transaction-id=")),
              bodies[1].substr(bodies[1].find("&transaction-id=")));
    EXPECT_EQ(waiting(), 0u);
}

TEST_F(IAPManagerTest, EndingDuringAVerificationReportsNothingAndKeepsTheTransaction) {
    init();
    recharge(order("o-1", "/stall"));
    // Without this wait the manager could be deleted before the request was out, and the test
    // would miss the case it is about.
    m_verifier.waitForBodies(1);
    restart();
    EXPECT_TRUE(m_outcomes.all().empty());
    // The transaction is neither granted nor finished, so a later start can still verify it.
    EXPECT_EQ(waiting(), 1u);
}

TEST_F(IAPManagerTest, AGameIdThatIsTooLongTurnsPaymentsOff) {
    m_main.run([&] {
        // One character over the limit of 32. The three calls fail for different reasons, each
        // with a log line of its own.
        EXPECT_FALSE(IAPManager::getInstance()->initWithGameID(std::string(33, 'g'), &m_outcomes));
        EXPECT_FALSE(IAPManager::getInstance()->initWithGameID("", &m_outcomes));
        EXPECT_FALSE(IAPManager::getInstance()->initWithGameID("g", nullptr));
    });
    EXPECT_TRUE(m_log.contains("gameID is too long"));
    EXPECT_TRUE(m_log.contains("[IAP] gameID can not be nil"));
    EXPECT_TRUE(m_log.contains("[IAP] delegate can not be nil"));
    recharge(order("o-1", "/ok"));
    EXPECT_EQ(m_outcomes.all(), std::vector<Outcome>{});  // refused without a delegate to tell
    EXPECT_TRUE(m_log.contains("[IAP] payments are off"));
    // 32 characters are fine, counted as characters.
    std::string longest;
    // Each character takes three bytes in UTF-8, so this ID has 32 characters in 96 bytes and
    // would be refused by a limit counted in bytes.
    for (int i = 0; i < 32; ++i) longest += "\xE6\xB8\xB8";
    // The same instance accepts this ID after the failed attempts, so a refused init can be
    // repeated.
    init(longest);
}

TEST_F(IAPManagerTest, ReceiptsGoOverHttpsOnlyToAServerWithATrustedCertificateForItsName) {
    omsa_test::TempDir dir;
    omsa_test::TestPki pki;
    ASSERT_TRUE(pki.make(dir.path()));
    // Both servers give the same verifying answer, so only the certificate check can make their
    // outcomes differ.
    omsa_test::LoopbackServer good(pki.serverCert, pki.serverKey);
    omsa_test::LoopbackServer wrongHost(pki.wrongHostCert, pki.wrongHostKey);
    for (omsa_test::LoopbackServer* s : {&good, &wrongHost}) {
        s->http().Post("/v", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"error-code":0})", "application/json");
        });
        ASSERT_TRUE(s->start());
    }
    init();
    // Builds the order itself, because order() can only point at the fixture's own server.
    auto pay = [&](const std::string& id, const std::string& url) {
        recharge(R"({"product_id":"gold","amount":1,"order_id":")" + id + R"(","callback_uri":")" + url + "\"}");
    };
    // Not trusted yet: no verdict, the transaction stays.
    pay("o-1", good.url("/v"));
    EXPECT_EQ(m_outcomes.waitFor(1).back(), (Outcome{false, "gold", 1, "o-1"}));
    EXPECT_TRUE(m_log.contains("[IAP] Cannot transmit receipt data."));
    restart();
    // The test CA is trusted, but the certificate names another host.
    omsa::JCDownloadMgr::s_strCAFile.set(pki.caCert);
    // The CA file is set before init, because init itself sends the kept o-1 to verification
    // again.
    init();
    // Lets o-1 settle first, so the next outcome can only belong to o-2.
    m_outcomes.waitFor(2);
    pay("o-2", wrongHost.url("/v"));
    const std::vector<Outcome> all = m_outcomes.waitFor(3);
    // The setting is static and would outlive the fixture, so it is cleared before the checks.
    omsa::JCDownloadMgr::s_strCAFile.set("");
    EXPECT_EQ(all[1], (Outcome{true, "gold", 1, "o-1"}));  // the kept one, verified now
    EXPECT_EQ(all[2], (Outcome{false, "gold", 1, "o-2"}));
    // Only o-2 is left: the failed host name check gave no verdict, while o-1 was finished by its
    // success.
    EXPECT_EQ(waiting(), 1u);
}

// A text is read up to the first character that does not fit, after leading spaces, so " 7 apples"
// gives 7 and "x" gives 0. A fraction is cut off, 1e300 stops at LONG_MAX, and other JSON types
// give 0, an amount that recharge refuses.
TEST(IAPOrder, TheAmountIsReadAsAnIntegerFromANumberOrAText) {
    struct Case {
        const char* amount;
        long value;
    } cases[] = {{"3", 3},       {"\"12\"", 12}, {"\" 7 apples\"", 7}, {"\"x\"", 0}, {"2.9", 2},
                 {"-4", -4},     {"true", 0},    {"null", 0},          {"[1]", 0},   {"1e300", LONG_MAX}};
    for (const Case& c : cases) {
        // A fresh order for each case, so a value left by the previous one cannot pass for a
        // result.
        IAPManager::Order order;
        ASSERT_TRUE(IAPManager::parseOrder(std::string(R"({"amount":)") + c.amount + "}", order));
        EXPECT_EQ(order.amount, c.value) << c.amount;
    }
    IAPManager::Order order;
    // Parsing succeeds although a field has the wrong type and the amount is missing; recharge is
    // what turns incomplete orders down.
    EXPECT_TRUE(IAPManager::parseOrder(R"({"product_id":7,"order_id":"o"})", order));
    EXPECT_EQ(order.productId, "");  // not a text: missing
    EXPECT_EQ(order.orderId, "o");
}

}  // namespace OMSA_UNITY_ID
