#pragma once
// The platform channel's protocol: what a platform object (a store or publisher
// platform, named by config.ini's platformClassName and created by OmsaPlatformFactory)
// does for the game script. Every data argument is the JSON text the script passed,
// unchecked by the engine.
//
// Threads: OP_Init and the operations run on the main thread (the operations posted
// there by the script's market object, in the script's order, nothing read back). The
// four queries getMarketName, getLoginType, getEnterPlatformType and
// OP_canSendToDesktop run on the script thread while the script waits: they must read
// only values no other thread changes, touch no view and never wait for the main
// thread. A platform object reports an outcome, if it has one, through the matching
// result method of OmsaPlatformCallback.
#include <string>

class OmsaPlatformInterface {
public:
    virtual ~OmsaPlatformInterface() = default;

    // Once, by the host, right after it created the object; main thread.
    virtual void OP_Init() = 0;
    virtual void OP_Init(const std::string& json) = 0;
    // Script thread, synchronous. Never fails: an empty text at worst.
    virtual std::string getMarketName() = 0;
    virtual int getLoginType() = 0;
    virtual int getEnterPlatformType() = 0;
    virtual void OP_Login(const std::string& json) = 0;
    virtual void OP_SwitchUser(const std::string& json) = 0;
    virtual void OP_Logout(const std::string& json) = 0;
    // The payment order.
    virtual void OP_CZ(const std::string& json) = 0;
    virtual void OP_EnterPlatform(const std::string& json) = 0;
    virtual void OP_LeavePlatform(const std::string& json) = 0;
    virtual void OP_onGameEvent(const std::string& json) = 0;
    virtual void OP_enterBBS(const std::string& json) = 0;
    virtual void OP_enterFeedback(const std::string& json) = 0;
    virtual void OP_onPause(const std::string& json) = 0;
    // The result is never read.
    virtual bool OP_onExit(const std::string& json) = 0;
    virtual void OP_setCZInfo(const std::string& json) = 0;
    virtual void OP_enterAccountMgr(const std::string& json) = 0;
    // The item order.
    virtual void OP_gmProps(const std::string& json) = 0;
    virtual void OP_enterShareAndFeed(const std::string& json) = 0;
    virtual void OP_enterInvite(const std::string& json) = 0;
    virtual void OP_authorize(const std::string& json) = 0;
    virtual void OP_RefreshToken(const std::string& json) = 0;
    virtual void OP_getGameFriends(const std::string& json) = 0;
    virtual void OP_sendToDesktop(const std::string& json) = 0;
    // Script thread, synchronous: non-zero when sending to the desktop is possible.
    virtual int OP_canSendToDesktop(const std::string& json) = 0;
    virtual void OP_sendMessageToPlatform(const std::string& json) = 0;
    virtual void OP_openTopicCircle(const std::string& json) = 0;
    // Never sent by the engine.
    virtual void OP_onResp(const std::string& json) = 0;
    virtual void OP_setMarketState(int state) = 0;
};
