#pragma once
// What the SDK facade reports to the one who asked: each operation's result comes as a
// dictionary (a JSON object) on the main thread. Every operation has a body that does
// nothing, so that a receiver answers all of them and overrides only those it cares
// about: the facade sends some of them whether asked or not.
#include "oskit/ClassRegistry.h"

class ZUGameSDKDelegate {
public:
    virtual ~ZUGameSDKDelegate() = default;

    virtual void onInitSuccess(const oskit::Value& result) { (void)result; }
    virtual void onInitFailure(const oskit::Value& result) { (void)result; }
    virtual void onLoginSuccess(const oskit::Value& result) { (void)result; }
    virtual void onLoginFailure(const oskit::Value& result) { (void)result; }
    virtual void onCreatedOrderSuccess(const oskit::Value& result) { (void)result; }
    virtual void onCreatedOrderFailure(const oskit::Value& result) { (void)result; }
    virtual void onPaySuccessCallback(const oskit::Value& result) { (void)result; }
    virtual void onPayFaildCallback(const oskit::Value& result) { (void)result; }
    virtual void onLogoutLoginSuccess(const oskit::Value& result) { (void)result; }
    virtual void onLogoutLoginFailure(const oskit::Value& result) { (void)result; }
    virtual void onSwitchAccountSuccess(const oskit::Value& result) { (void)result; }
    virtual void onSwitchAccountFailure(const oskit::Value& result) { (void)result; }
    virtual void openRechargePageSuccess(const oskit::Value& result) { (void)result; }
    virtual void openRechargePageFailure(const oskit::Value& result) { (void)result; }
    virtual void onChangeActStateSuccess(const oskit::Value& result) { (void)result; }
    virtual void openWithQ4MallSuccess(const oskit::Value& result) { (void)result; }
    virtual void openWithQ4MallFailure(const oskit::Value& result) { (void)result; }
};
