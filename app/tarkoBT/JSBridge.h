#pragma once
// The class the game script calls by name, through brenn.callMethod(-1, false,
// "JSBridge", method, jsonArgs): the launch view's tips, colours, percentage,
// labels and removal, the SDK's login, logout, payment and player data, the channel
// query and the visibility notice. Each call arrives on the main thread.
#include <string>

#include "oskit/ClassRegistry.h"

class AppDelegate;

class JSBridge {
public:
    static constexpr const char* kClassName = "JSBridge";

    // Registers the class with the process's class registry; its methods act on app
    // (its launch view and its root view controller), which must outlive the
    // registration.
    static void registerClass(AppDelegate& app);
    static void unregisterClass();

    static void hideSplash(AppDelegate& app);
    static void setTips(AppDelegate& app, const oskit::Value& tips);
    static void setFontColor(AppDelegate& app, const oskit::Value& color);
    static void bgColor(AppDelegate& app, const oskit::Value& color);
    static void loading(AppDelegate& app, const oskit::Value& percent);
    static void showTextInfo(AppDelegate& app, const oskit::Value& show);
    static void loginSdk();
    static void logoutSdk();
    static void zuShowPay(const oskit::Value& text);
    static void zuSyncPlayerData(const oskit::Value& text);
    static void getChannel(AppDelegate& app);
    // Null stands for no argument at all.
    static void setVisChange(AppDelegate& app, const oskit::Value* any);

    // A number's or a numeric text's integer value (a text's leading integer); 0 for
    // anything else.
    static long long integerValue(const oskit::Value& value);
};
