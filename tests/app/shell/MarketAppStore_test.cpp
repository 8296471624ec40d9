// The application's platform object: the purchase result text, the operations that only
// log, the queries answered from the configuration and the data directory it chooses.
#include "tarkoBT/PlatformInterface/MarketAppStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "brenn/JSWrapper/OmsaWrap/JSMarket.h"
#include "oskit/Home.h"
#include "platform/OmsaPlatformFactory.h"
#include "platform/brennConfig.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

TEST(MarketAppStore, ThePurchaseResultNamesTheOutcomeTheProductTheAmountAndTheOrder) {
    const std::string product = "gold", orderId = "o-9";
    struct Case {
        bool success;
        // Product and order are pointers because null is a case of its own: the result then
        // carries the text "error" in their place.
        const std::string* product;
        long quantity;
        const std::string* order;
        nlohmann::json expected;
    } cases[] = {
        {true, &product, 3, &orderId,
         {{"code", "0"}, {"product_id", "gold"}, {"amount", "3"}, {"order_id", "o-9"}, {"desc", "Success"}}},
        {false, &product, 1, &orderId,
         {{"code", "-1"}, {"product_id", "gold"}, {"amount", "1"}, {"order_id", "o-9"}, {"desc", "error"}}},
        {false, nullptr, 0, nullptr,
         {{"code", "-1"}, {"product_id", "error"}, {"amount", "0"}, {"order_id", "error"}, {"desc", "error"}}},
    };
    for (const Case& c : cases) {
        const std::string text = MarketAppStore::purchaseResultText(c.success, c.product, c.quantity, c.order);
        // Compared as parsed JSON, so key order and spacing do not matter, but types do: the
        // quantity 3 has to arrive as the text "3".
        EXPECT_EQ(nlohmann::json::parse(text), c.expected) << text;
        EXPECT_NE(text.find('\n'), std::string::npos) << "pretty-printed: " << text;
    }
    // A text that is no UTF-8 cannot be written: the fixed fallback with code "-2".
    const std::string broken = "\xff\xfe";
    // The fallback replaces the whole result, so even a successful purchase is reported with code
    // "-2" when its product name cannot be written.
    EXPECT_EQ(MarketAppStore::purchaseResultText(true, &broken, 1, &orderId), MarketAppStore::kFallbackResult);
    // The fallback is a fixed text, so it is parsed here to make sure it is valid JSON itself.
    EXPECT_EQ(nlohmann::json::parse(MarketAppStore::kFallbackResult)["code"], "-2");
}

TEST(MarketAppStore, IsCreatedByNameChoosesItsDataDirectoryAndAnswersFromTheConfiguration) {
    omsa_test::TempDir home;
    // Set before the object is created, because creating it is what chooses the cache directory
    // below this home.
    oskit::setHomeDirectory(home.path());
    brennConfig* config = brennConfig::GetInstance();
    config->m_sPlatformClassName = "MarketAppStore";
    config->m_nLoginType = 4;
    config->m_nEnterPlatformType = 5;
    // The factory creates the object by its class name, so the class has to be registered first.
    MarketAppStore::registerClass();
    std::shared_ptr<OmsaPlatformInterface> market = OmsaPlatformFactory::GetInstance()->CreateInterface("MarketAppStore");
    ASSERT_TRUE(market);
    EXPECT_EQ(omsa::JSMarket::getCacheDir(), home.path() + "/Library/Caches/marketInfo/");
    EXPECT_EQ(market->getMarketName(), "MarketAppStore");
    EXPECT_EQ(market->getLoginType(), 4);
    EXPECT_EQ(market->getEnterPlatformType(), 5);

    // Capturing starts only after creation, so the exact comparison below sees nothing but the
    // lines of the operations.
    omsa_test::LogCapture log;
    EXPECT_EQ(market->OP_canSendToDesktop("{}"), 1);
    EXPECT_TRUE(market->OP_onExit("{}"));
    struct Op {
        // Pointers to members of the interface: the calls go through virtual dispatch and reach
        // the overrides of the created object.
        void (OmsaPlatformInterface::*method)(const std::string&);
        // The name the operation logs, or null if it logs nothing. It can differ from the method's
        // name: OP_setCZInfo logs "setRechargetInfo".
        const char* line;
    } ops[] = {
        {&OmsaPlatformInterface::OP_Login, "login"},
        {&OmsaPlatformInterface::OP_SwitchUser, "SwitchUser"},
        {&OmsaPlatformInterface::OP_Logout, "logout"},
        {&OmsaPlatformInterface::OP_EnterPlatform, "EnterPlatform"},
        {&OmsaPlatformInterface::OP_LeavePlatform, "LeavePlatform"},
        {&OmsaPlatformInterface::OP_onGameEvent, "onGameEvent"},
        {&OmsaPlatformInterface::OP_enterBBS, "enterBBS"},
        {&OmsaPlatformInterface::OP_enterFeedback, "enterFeedback"},
        {&OmsaPlatformInterface::OP_onPause, "onPause"},
        {&OmsaPlatformInterface::OP_setCZInfo, "setRechargetInfo"},
        {&OmsaPlatformInterface::OP_enterAccountMgr, "enterAccountMgr"},
        {&OmsaPlatformInterface::OP_gmProps, "BuyProps"},
        {&OmsaPlatformInterface::OP_enterInvite, "enterInvite"},
        {&OmsaPlatformInterface::OP_authorize, "authorize"},
        {&OmsaPlatformInterface::OP_RefreshToken, "refreshToken"},
        {&OmsaPlatformInterface::OP_getGameFriends, "getGameFriends"},
        {&OmsaPlatformInterface::OP_sendToDesktop, "sendToDesktop"},
        {&OmsaPlatformInterface::OP_sendMessageToPlatform, "sendMessageToPlatform"},
        {&OmsaPlatformInterface::OP_openTopicCircle, "openTopicCircle"},
        // These do nothing at all.
        {&OmsaPlatformInterface::OP_Init, nullptr},
        {&OmsaPlatformInterface::OP_enterShareAndFeed, nullptr},
        {&OmsaPlatformInterface::OP_onResp, nullptr},
    };
    std::string expected = "this is MarketAppStore method canSendToDesktop\nthis is MarketAppStore method onExit\n";
    // Each operation gets an argument with a marker in it; as the expected text holds names only,
    // an argument that leaked into the log would fail the test.
    for (const Op& op : ops) {
        ((*market).*op.method)("{\"secret\":1}");
        if (op.line != nullptr) expected += std::string("this is MarketAppStore method ") + op.line + "\n";
    }
    market->OP_setMarketState(1);
    // Equality instead of a search also catches extra lines, a wrong order and output from the
    // operations that should stay silent, OP_setMarketState among them.
    EXPECT_EQ(log.text(), expected);
    // The object is released before its class is unregistered. Registry, cache directory and home
    // are process-wide and are put back for the tests that follow.
    market.reset();
    oskit::ClassRegistry::shared().unregisterClass("MarketAppStore");
    omsa::JSMarket::setCacheDir("");
    oskit::setHomeDirectory("");
}

}  // namespace OMSA_UNITY_ID
