// The main thread's dispatch of the platform channel's operations: the input's first
// four bytes are the operation code, the rest its text. Codes 1 to 23 reach the host's
// platform object as exactly one message with the text; every other code none.
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/CToObjectCIOS.h"
#include "platform/OmsaPlatformInterface.h"
#include "platform/brennRuntime.h"

using omsa_fuzz::check;

namespace {

struct Counting : OmsaPlatformInterface {
    int calls = 0;
    std::string text;
    void got(const std::string& j) { ++calls, text = j; }
    void OP_Init() override {}
    void OP_Init(const std::string& j) override { got(j); }
    std::string getMarketName() override { return ""; }
    int getLoginType() override { return 0; }
    int getEnterPlatformType() override { return 0; }
    void OP_Login(const std::string& j) override { got(j); }
    void OP_SwitchUser(const std::string& j) override { got(j); }
    void OP_Logout(const std::string& j) override { got(j); }
    void OP_CZ(const std::string& j) override { got(j); }
    void OP_EnterPlatform(const std::string& j) override { got(j); }
    void OP_LeavePlatform(const std::string& j) override { got(j); }
    void OP_onGameEvent(const std::string& j) override { got(j); }
    void OP_enterBBS(const std::string& j) override { got(j); }
    void OP_enterFeedback(const std::string& j) override { got(j); }
    void OP_onPause(const std::string& j) override { got(j); }
    bool OP_onExit(const std::string& j) override {
        got(j);
        return true;
    }
    void OP_setCZInfo(const std::string& j) override { got(j); }
    void OP_enterAccountMgr(const std::string& j) override { got(j); }
    void OP_gmProps(const std::string& j) override { got(j); }
    void OP_enterShareAndFeed(const std::string& j) override { got(j); }
    void OP_enterInvite(const std::string& j) override { got(j); }
    void OP_authorize(const std::string& j) override { got(j); }
    void OP_RefreshToken(const std::string& j) override { got(j); }
    void OP_getGameFriends(const std::string& j) override { got(j); }
    void OP_sendToDesktop(const std::string& j) override { got(j); }
    int OP_canSendToDesktop(const std::string&) override { return 0; }
    void OP_sendMessageToPlatform(const std::string& j) override { got(j); }
    void OP_openTopicCircle(const std::string& j) override { got(j); }
    void OP_onResp(const std::string&) override { check(false, "OP_onResp is never sent"); }
    void OP_setMarketState(int) override { check(false, "OP_setMarketState is never sent"); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A host over no view, made once: it starts no engine and no thread. It installs the
    // platform's log sink, which the quiet one replaces.
    static brennRuntime* const host = new brennRuntime(nullptr, brennRuntime::Rect{0, 0, 320, 480}, 1);
    omsa_fuzz::quietLog();
    auto platform = std::make_shared<Counting>();
    host->m_pMarket = platform;
    omsa_fuzz::FuzzInput input(data, size);
    const int code = static_cast<int>(input.u32());
    const std::string text = input.rest();
    ObjectCOperateMarket(code, text);
    const bool known = code >= 1 && code <= 23;
    check(platform->calls == (known ? 1 : 0), "a known code sends one message, another none");
    if (known) check(platform->text == text, "the message carries the text unchanged");
    host->m_pMarket.reset();
    return 0;
}
