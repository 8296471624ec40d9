/*
 * Turns calls that the game script makes by name into calls on the launch view, the root view
 * controller and, through the latter, the SDK. Registration binds each method name to a small
 * lambda, which passes on the first argument where the name ends in a colon. The handlers convert
 * loosely typed script values with textOf or integerValue before they pass them on. A handler
 * whose launch view or view controller is absent does nothing, so the script may call at any time
 * while the class is registered.
 */
#include "tarkoBT/JSBridge.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>

#include "common/util/JCScriptLiteral.h"
#include "common/util/Log.h"
#include "tarkoBT/AppDelegate.h"

namespace {

using Args = oskit::ClassRegistry::Args;

// A text argument: a string as it is, anything else as its JSON text.
std::string textOf(const oskit::Value& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

}  // namespace

void JSBridge::registerClass(AppDelegate& app) {
    oskit::ClassRegistry& registry = oskit::ClassRegistry::shared();
    registry.registerClass(kClassName);
    // The lambdas copy this pointer and not the object, so they are valid only while app lives;
    // AppDelegate unregisters the class in its destructor.
    AppDelegate* a = &app;
    registry.addClassMethod(kClassName, "hideSplash", [a](const Args&) { hideSplash(*a); });
    registry.addClassMethod(kClassName, "setTips:", [a](const Args& args) { setTips(*a, args[0]); });
    registry.addClassMethod(kClassName, "setFontColor:", [a](const Args& args) { setFontColor(*a, args[0]); });
    registry.addClassMethod(kClassName, "bgColor:", [a](const Args& args) { bgColor(*a, args[0]); });
    registry.addClassMethod(kClassName, "loading:", [a](const Args& args) { loading(*a, args[0]); });
    registry.addClassMethod(kClassName, "showTextInfo:", [a](const Args& args) { showTextInfo(*a, args[0]); });
    registry.addClassMethod(kClassName, "loginSdk", [](const Args&) { loginSdk(); });
    registry.addClassMethod(kClassName, "logoutSdk", [](const Args&) { logoutSdk(); });
    registry.addClassMethod(kClassName, "zuShowPay:", [](const Args& args) { zuShowPay(args[0]); });
    registry.addClassMethod(kClassName, "zuSyncPlayerData:", [](const Args& args) { zuSyncPlayerData(args[0]); });
    registry.addClassMethod(kClassName, "getChannel", [a](const Args&) { getChannel(*a); });
    registry.addClassMethod(kClassName, "setVisChange:", [a](const Args& args) { setVisChange(*a, &args[0]); });
}

void JSBridge::unregisterClass() { oskit::ClassRegistry::shared().unregisterClass(kClassName); }

void JSBridge::hideSplash(AppDelegate& app) {
    if (LaunchView* v = app.launchView()) v->newhide();
}

// Anything but an array leaves the present tips in place. Elements that are not strings are kept
// as JSON text, so ["Hi", 5] gives the tips "Hi" and "5". An empty array clears the tips, after
// which the labels keep their last text.
void JSBridge::setTips(AppDelegate& app, const oskit::Value& tips) {
    if (!tips.is_array()) {
        LOGW("JSBridge setTips: takes an array of texts");
        return;
    }
    std::vector<std::string> texts;
    for (const oskit::Value& tip : tips) texts.push_back(textOf(tip));
    if (LaunchView* v = app.launchView()) v->setTips(std::move(texts));
}

void JSBridge::setFontColor(AppDelegate& app, const oskit::Value& color) {
    if (LaunchView* v = app.launchView()) v->setFontColor(textOf(color));
}

void JSBridge::bgColor(AppDelegate& app, const oskit::Value& color) {
    if (LaunchView* v = app.launchView()) v->setBackgroundColor(textOf(color));
}

// The value is not limited here, as setPercent clamps it: "55%" is read as 55, and 250 ends up as
// 100.
void JSBridge::loading(AppDelegate& app, const oskit::Value& percent) {
    if (LaunchView* v = app.launchView()) v->setPercent(integerValue(percent));
}

// Numbers, booleans and numeric texts all serve as the switch: 1, true and "1" show the labels,
// while 0, false, "0" and a text without a leading number hide them.
void JSBridge::showTextInfo(AppDelegate& app, const oskit::Value& show) {
    if (LaunchView* v = app.launchView()) v->showTextInfo(integerValue(show) > 0);
}

void JSBridge::loginSdk() {
    if (ViewController* vc = ViewController::GetIOSViewController()) vc->zuLogin();
}

void JSBridge::logoutSdk() {
    if (ViewController* vc = ViewController::GetIOSViewController()) vc->zuLogout();
}

// The script may pass a string or an object; an object reaches the view controller as its JSON
// text.
void JSBridge::zuShowPay(const oskit::Value& text) {
    if (ViewController* vc = ViewController::GetIOSViewController()) vc->zuShowPay(textOf(text));
}

void JSBridge::zuSyncPlayerData(const oskit::Value& text) {
    if (ViewController* vc = ViewController::GetIOSViewController()) vc->zuSyncPlayerData(textOf(text));
}

// The answer goes back as a script call and not as a return value. With the app id 12 the script
// run is changePackChannel("zugame", "12", "ios"), give or take the quoting style.
void JSBridge::getChannel(AppDelegate& app) {
    LOGI("getChannel 获取渠道开始");
    // The values become script string literals: a quote in the app id stays in it.
    app.rootViewController().runJS("changePackChannel(" + omsa::toScriptStringLiteral("zugame") + ", " +
                                   omsa::toScriptStringLiteral(app.appId()) + ", " +
                                   omsa::toScriptStringLiteral("ios") + ")");
}

// Only the pointer counts, not the value behind it: an argument of false or JSON null still sends
// onVisChange(true).
void JSBridge::setVisChange(AppDelegate& app, const oskit::Value* any) {
    LOGI("setVisChange 后台切换开始");
    app.rootViewController().runJS(any != nullptr ? "onVisChange(true)" : "onVisChange(false)");
}

long long JSBridge::integerValue(const oskit::Value& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Converting a double outside the range of long long is undefined in C++, so NaN,
        // infinities and sizes from 9e18 up, just short of 2^63, give 0. Other fractions are cut
        // toward zero: 42.9 gives 42 and -1.5 gives -1.
        return std::isfinite(d) && std::fabs(d) < 9e18 ? static_cast<long long>(d) : 0;
    }
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    // strtoll stops at the first character that does not fit, so "42abc" gives 42 and "abc" gives
    // 0; a number too large is held at the limit of the type.
    if (value.is_string()) return std::strtoll(value.get<std::string>().c_str(), nullptr, 10);
    return 0;
}
