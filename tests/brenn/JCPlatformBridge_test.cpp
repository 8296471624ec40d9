// The runtime's bridge to the platform: without one installed every call is answered as
// without a host; an installed bridge gets the runtime's calls until another replaces it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JSCTestContext.h"
#include "brenn/JCDeviceQueries.h"
#include "brenn/JCPlatformBridge.h"
#include "brenn/JSWrapper/OmsaWrap/JSNotify.h"

namespace omsa::test {
namespace OMSA_UNITY_ID {

TEST(PlatformBridge, WithoutOneTheCallsAreAnsweredAsWithoutAHost) {
    JCPlatformBridge* installed = setPlatformBridge(nullptr);
    JCPlatformBridge& bridge = platformBridge();
    // Posts do nothing and return at once; a posted closure is dropped.
    bool ran = false;
    bridge.postToScriptLoop([&ran] { ran = true; });
    bridge.runScriptLoop();
    bridge.alert("text");
    bridge.editBox(JCPlatformBridge::EditBoxOp::Value, 0, 0, false, "text");
    bridge.postMarket(2, "{}");
    EXPECT_FALSE(ran);
    EXPECT_EQ(bridge.editBoxValue(), "");
    EXPECT_EQ(bridge.marketName(), "");
    EXPECT_EQ(bridge.loginType(), 0);
    EXPECT_EQ(bridge.enterPlatformType(), 0);
    EXPECT_EQ(bridge.marketCanSendToDesktop("{}"), 0);
    EXPECT_EQ(bridge.appVersion(), "");
    EXPECT_EQ(bridge.appLocalVersion(), "");
    // The device information has no screen.
    EXPECT_EQ(bridge.deviceInfo(), deviceInfoJson("0*0", "1.000000"));
    EXPECT_NE(bridge.deviceInfo().find("\"resolution\" : \"0*0\""), std::string::npos);
    setPlatformBridge(installed);
}

// Records the notification calls it gets.
class RecordingBridge : public JCPlatformBridge {
public:
    void deleteOnceNotify(int id) override { calls.push_back("deleteOnce " + std::to_string(id)); }
    void deleteAllNotify() override { calls.push_back("deleteAll"); }
    std::vector<std::string> calls;
};

class PlatformBridgeFromScript : public JSCContextTest {};

TEST_F(PlatformBridgeFromScript, TheInstalledBridgeGetsTheCallsUntilReplaced) {
    JSNotify::GetInstance()->exportJS();
    RecordingBridge first, second;
    JCPlatformBridge* before = setPlatformBridge(&first);
    eval("brennNotify.deleteOnceNotify(7);");
    EXPECT_EQ(setPlatformBridge(&second), &first);
    eval("brennNotify.deleteAllNotify();");
    EXPECT_EQ(setPlatformBridge(before), &second);
    EXPECT_EQ(first.calls, (std::vector<std::string>{"deleteOnce 7"}));
    EXPECT_EQ(second.calls, (std::vector<std::string>{"deleteAll"}));
}

}  // namespace OMSA_UNITY_ID
}  // namespace omsa::test
