// App Store purchases through the program, as a game makes them: a bundle with a store
// catalogue whose script pays through "brennMarket", the program's own platform object
// and purchase manager, and a loopback verification server in the test.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "servers/LoopbackServer.h"
#include "support/ChildProcess.h"
#include "support/GiveUp.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

// Runs the real program as a child process against a loopback HTTP server that lives in the test.
// Each test writes a bundle and a simulation script into a temporary folder, and in most of them
// the script's pay() makes the program post a verification, whose body a handler records before it
// answers. The tests wait for text in the program's output, stop it, and only then compare the
// recorded bodies and the queue file under the home folder. That folder outlives one run of the
// program, so a second run can pick up what the first one left.
constexpr std::chrono::seconds kBound = omsa_test::kGiveUp;

// The program running beside the test, its standard output and error in one pipe.
class Program : public omsa_test::ChildProcess {
public:
    explicit Program(const std::vector<std::string>& args) : ChildProcess(TARKOBT_BIN, args) {}
};

class PurchaseTest : public testing::Test {
protected:
    void SetUp() override {
        makeBundle("MarketAppStore");
        // The handlers are registered before the server starts and run on its own threads, not on
        // the test's, so they hand each body to record(), which locks. Recording comes before the
        // answer, so a body is already listed when the program reacts to the reply.
        m_server.http().Post("/ok", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content(R"({"error-code":0})", "application/json");
        });
        m_server.http().Post("/refuse", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content(R"({"error-code":5,"error-info":"bad"})", "application/json");
        });
        m_server.http().Post("/empty", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content("{}", "application/json");
        });
        m_server.http().Post("/fail", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            // The body below is the same grant that /ok sends, so only the status can make the
            // program withhold the purchase.
            res.status = 500;
            res.set_content(R"({"error-code":0})", "application/json");
        });
        // A code or an information nested 100,000 deep is no verdict that can be read.
        const std::string deep = std::string(100000, '[') + std::string(100000, ']');
        // The string is captured by value because this local is gone once SetUp returns, while the
        // handler runs during the test.
        m_server.http().Post("/deep-code", [this, deep](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content(R"({"error-code":)" + deep + "}", "application/json");
        });
        // The code 5 is readable by itself, as in /refuse, but the reply as a whole is not: the
        // transaction has to be kept here, where /refuse finishes it.
        m_server.http().Post("/deep-info", [this, deep](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content(R"({"error-code":5,"error-info":)" + deep + "}", "application/json");
        });
        m_server.http().Post("/stall", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            // The request is recorded before the wait, so waitForBodies(1) can succeed while the
            // answer is still held back. The bound frees the server's thread even when a test
            // fails before it calls release().
            m_server.waitForRelease(kBound);
            res.set_content(R"({"error-code":0})", "application/json");
        });
        ASSERT_TRUE(m_server.start());
    }

    void makeBundle(const std::string& platformClass) {
        omsa_test::writeFile(m_dir / "bundle/config.ini",
                             "gameID=g-1\nplatformClassName=" + platformClass + "\norientation=24\n");
        omsa_test::writeFile(m_dir / "bundle/StoreProducts.json",
                             R"([{"productIdentifier":"gold","localizedTitle":"Gold","localizedDescription":"Gold",)"
                             R"("price":6,"priceLocale":"zh_CN@currency=CNY"}])");
        // This makes window another name for the global object, so the window.pay set in
        // apploader.js can be called as plain pay by the eval line.
        omsa_test::writeFile(m_dir / "bundle/scripts/runtimeInit.js", "var window = this;\n");
        // pay() buys two "gold" for the order; both functions print what they receive.
        omsa_test::writeFile(m_dir / "bundle/scripts/apploader.js", R"(
brenn.setHref("http://game.example/play/index.html");
function shown(r) { return JSON.stringify(JSON.parse(r)); }
window.pay = function (url, id) {
    brennMarket.buyProps("{}", function (r) { print("buyProps: " + shown(r)); });
    brennMarket.cz(JSON.stringify({product_id: "gold", amount: 2, order_id: id, callback_uri: url}),
                   function (r) { print("cz: " + shown(r) + " this=" + (this === brennMarket)); });
};
print("market: [" + brennMarket.getMarketName() + "] " + brennMarket.getLoginType() + " " +
      brennMarket.canSendToDesktop("{}"));
)");
    }

    // Plays the bundle with the simulation lines; it runs until the test stops it.
    std::vector<std::string> args(const std::string& sim) {
        // The same file is rewritten by each call, so call this just before starting the program
        // that reads it. An empty sim leaves only the wait: the program then runs without paying
        // for anything.
        omsa_test::writeFile(m_dir / "sim.txt", sim + "wait 60\n");
        return {"--bundle", m_dir / "bundle", "--home", m_dir / "home", "--sim", m_dir / "sim.txt", "--seconds", "60"};
    }
    // The path and the order go into the script unescaped, so neither may hold a quote, a
    // backslash or a line break. The closing line break matters, since args() appends its wait
    // line directly.
    std::string pay(const std::string& path, const std::string& order) {
        return "eval pay(\"" + m_server.url(path) + "\", \"" + order + "\")\n";
    }
    // The payment queue's unfinished transactions.
    size_t kept() {
        // A queue file that was never written counts as no transactions. Call this after the
        // program has stopped: parsing throws on a file caught half written.
        std::ifstream in(m_dir / "home/Library/StoreKitQueue.json");
        if (!in) return 0;
        return nlohmann::json::parse(in)["transactions"].size();
    }

    std::vector<std::string> bodies() {
        std::lock_guard<std::mutex> lock(m_kLock);
        return m_vBodies;
    }
    // The predicate is also checked before the first wait, so a request that came earlier is not
    // missed. The result is false when fewer than n bodies have come within kBound.
    bool waitForBodies(size_t n) {
        std::unique_lock<std::mutex> lock(m_kLock);
        return m_kChanged.wait_for(lock, kBound, [&] { return m_vBodies.size() >= n; });
    }

    omsa_test::TempDir m_dir;
    omsa_test::LoopbackServer m_server;

private:
    void record(const httplib::Request& req) {
        {
            // The inner block gives the lock back before the notification, so a woken waiter can
            // take it at once.
            std::lock_guard<std::mutex> lock(m_kLock);
            m_vBodies.push_back(req.body);
        }
        m_kChanged.notify_all();
    }
    std::mutex m_kLock;
    std::condition_variable m_kChanged;
    std::vector<std::string> m_vBodies;
};

TEST_F(PurchaseTest, AVerifiedPurchaseReachesTheFunctionsOfCzAndBuyProps) {
    Program program(args(pay("/ok", "o-1")));
    // The script passes the amount as the number 2 and gets the string "2" back. Its shown()
    // parses and prints the JSON again, so spacing cannot break the match, but the order of the
    // keys can.
    const std::string result =
        R"({"amount":"2","code":"0","desc":"Success","order_id":"o-1","product_id":"gold"})";
    ASSERT_TRUE(program.waitFor("buyProps: " + result)) << program.output();
    ASSERT_TRUE(program.waitFor("cz: " + result + " this=true")) << program.output();
    EXPECT_EQ(program.stop(), 143);
    const std::string& out = program.output();
    EXPECT_NE(out.find("market: [MarketAppStore] 0 1"), std::string::npos) << out;
    EXPECT_NE(out.find("this is MarketAppStore method BuyProps"), std::string::npos);
    EXPECT_NE(out.find("[IAP] verify success!"), std::string::npos);
    ASSERT_EQ(bodies().size(), 1u);
    // The text must start right after the first "&", so exactly one parameter stands before
    // order-id, and its content is left open. In "k=v&order-id=..." the "&" is at 3 and the match
    // has to be at 4.
    EXPECT_EQ(bodies()[0].find("order-id=o-1&game-id=g-1&production-id=gold&transaction-id=1000000000000001&"),
              bodies()[0].find("&") + 1);
    EXPECT_EQ(kept(), 0u);
    // Neither the script's order nor the receipt reach the program's output.
    EXPECT_EQ(out.find("callback_uri"), std::string::npos) << out;
    // 14 is the length of "&receipt-data=", and the receipt is taken to run to the end of the
    // body.
    const std::string receipt = bodies()[0].substr(bodies()[0].find("&receipt-data=") + 14);
    EXPECT_EQ(out.find(receipt), std::string::npos) << out;
    EXPECT_NE(out.find(">>>>>>>>>>JSMarket::CZ cz"), std::string::npos) << out;
}

struct ServerVerdict {
    const char* name;
    const char* path;
    const char* code;  // what the script's functions get as "code"
    const char* line;
    size_t kept;  // transactions left for another verification
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as the raw bytes of its pointers.
void PrintTo(const ServerVerdict& c, std::ostream* os) { *os << c.name; }

class PurchaseVerdict : public PurchaseTest, public testing::WithParamInterface<ServerVerdict> {};

// Only a 2xx JSON object without a nonzero "error-code" grants; a refusal finishes the
// transaction, a server error or a reply that cannot be read keeps it for the next
// verification.
TEST_P(PurchaseVerdict, TheServersAnswerDecidesWhatTheScriptGetsAndWhatIsKept) {
    const ServerVerdict& c = GetParam();
    Program program(args(pay(c.path, "o-2")));
    const std::string result = std::string(R"({"amount":"2","code":")") + c.code + R"(","desc":")" +
                               (std::string(c.code) == "0" ? "Success" : "error") +
                               R"(","order_id":"o-2","product_id":"gold"})";
    ASSERT_TRUE(program.waitFor("cz: " + result + " this=true")) << program.output();
    ASSERT_TRUE(program.waitFor("buyProps: " + result)) << program.output();
    EXPECT_EQ(program.stop(), 143);
    EXPECT_NE(program.output().find(c.line), std::string::npos) << program.output();
    // One body also holds for the kept transactions: they are not sent again within the same run.
    EXPECT_EQ(bodies().size(), 1u);
    EXPECT_EQ(kept(), c.kept);
}

// The script sees -1 for a refusal, while the server's own code 5 shows up only in the log line.
INSTANTIATE_TEST_SUITE_P(
    Purchase, PurchaseVerdict,
    testing::Values(ServerVerdict{"NoErrorCode", "/empty", "0", "[IAP] verify success!", 0},
                    ServerVerdict{"Refused", "/refuse", "-1", "[IAP] verify err code = 5 info = bad", 0},
                    ServerVerdict{"ServerError", "/fail", "-1", "HTTP status 500", 1},
                    ServerVerdict{"DeepCode", "/deep-code", "-1", "[IAP] An error happened while serializing", 1},
                    ServerVerdict{"DeepInfo", "/deep-info", "-1", "[IAP] An error happened while serializing", 1}),
    [](const testing::TestParamInfo<ServerVerdict>& info) { return info.param.name; });

TEST_F(PurchaseTest, AScriptedStoreFailureReachesTheScriptWithoutAVerification) {
    // The store line has to come before the payment, because it sets the outcome of the next one.
    Program program(args("store next failed\n" + pay("/ok", "o-1")));
    ASSERT_TRUE(program.waitFor(R"(cz: {"amount":"2","code":"-1","desc":"error","order_id":"o-1")")) << program.output();
    EXPECT_EQ(program.stop(), 143);
    EXPECT_NE(program.output().find("[IAP] SKPaymentTransactionStateFailed"), std::string::npos);
    EXPECT_TRUE(bodies().empty());
    EXPECT_EQ(kept(), 0u);
}

TEST_F(PurchaseTest, ATransactionCutOffByTheEndIsVerifiedAtTheNextStart) {
    {
        Program program(args(pay("/stall", "o-1")));
        // Stopping before the request has arrived would test a purchase that never reached its
        // verification.
        ASSERT_TRUE(waitForBodies(1)) << program.output();
        // The program ends while the server holds the verification: it stops cleanly
        // and the transaction stays.
        EXPECT_EQ(program.stop(), 143);
        EXPECT_EQ(program.output().find("cz: "), std::string::npos) << program.output();
    }
    EXPECT_EQ(kept(), 1u);
    m_server.release();
    // This run has no pay line, so the order, the receipt and the address to post to can only come
    // from what the first run kept. The release above lets /stall answer this time.
    Program again(args(""));
    ASSERT_TRUE(again.waitFor("[IAP] verify success!")) << again.output();
    EXPECT_EQ(again.stop(), 143);
    const std::vector<std::string> got = bodies();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], got[1]);  // the same transaction, receipt and order
    EXPECT_EQ(kept(), 0u);
}

TEST_F(PurchaseTest, APlatformClassThatIsNotThereLeavesTheChannelEmpty) {
    makeBundle("NoSuchMarket");
    Program program(args(pay("/ok", "o-1")));
    ASSERT_TRUE(program.waitFor("market: [] 0 0")) << program.output();
    EXPECT_EQ(program.stop(), 143);
    EXPECT_NE(program.output().find("严重错误 new Market 的时候错误了"), std::string::npos) << program.output();
    EXPECT_TRUE(bodies().empty());
}

}  // namespace OMSA_UNITY_ID
