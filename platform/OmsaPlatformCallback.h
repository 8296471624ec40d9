#pragma once
// The way back of the platform channel: a platform object hands each result (a JSON
// text) to the result method of the script method it answers. The market object of the
// running script generation is looked up at the call, so a result that comes after a
// reload goes to the new object and the functions the reloaded script stored; without
// a script thread (or before its market object exists) the result is dropped. The text
// reaches the stored function on the script thread, as its only argument.
//
// Any thread (the platform objects call on the main thread); nothing here waits.
#include <string>

class OmsaPlatformCallback {
public:
    // The shared instance, created on the first call and kept for the process.
    static OmsaPlatformCallback* GetInstance();

    // First sets the market data directory (dir, or the engine's local-storage path when
    // dir is null or empty), then delivers a non-null json to init's function.
    void OP_onMarketInitCallback(const char* json, const char* dir);
    void OP_LoginCallback(const std::string& json);
    void OP_onCZCallback(const std::string& json);
    void OP_ShareAndFeedCallback(const std::string& json);
    void OP_onAuthorizeCallback(const std::string& json);
    void OP_onRefreshTokenCallback(const std::string& json);
    void OP_onGetGameFriendsCallback(const std::string& json);
    void OP_onSendToDesktopCallback(const std::string& json);
    void OP_onLogoutCallback(const std::string& json);
    void OP_onTopicCircleCallback(const std::string& json);
    void OP_InviteCallback(const std::string& json);
    void OP_SwitchUserCallback(const std::string& json);
    void OP_EnterPlatformCallback(const std::string& json);
    void OP_EnterBBSCallback(const std::string& json);
    void OP_EnterFeedbackCallback(const std::string& json);
    void OP_EnterAccountMgrCallback(const std::string& json);
    void OP_gmPropsCallback(const std::string& json);
    void OP_SetCZInfoCallback(const std::string& json);
    void OP_SendMessageToPlatformCallback(const std::string& json);

private:
    OmsaPlatformCallback() = default;
};
