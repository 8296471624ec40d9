#pragma once
// The harness's way into the platform SDK (tarkoBT --sim): "sdk init", "sdk set KEY
// VALUE", "sdk show NAME [JSON]", which puts one SDK screen alone on an SDK window of
// its own (screen-sized, made key and visible, kept by the harness), JSON giving its
// inputs, "sdk push NAME [JSON]", which pushes a screen onto the navigation of the
// newest window's screen, and "sdk toast TEXT", the SDK's toast on the overlays'
// window. A screen that is a view controller is shown as the root of a
// TCNavigationController, presented (not animated) by a host controller that is the
// window's root, so that the screen can dismiss it. The screens it can show are listed
// in its own table, apart from the script's reflection registry; each SDK screen adds
// itself there. Callbacks the SDK hands back to these
// commands are written to the --events file as "sdk" {"source", "callback", "args"},
// with passwords, tokens, signs and payment payloads as {"length": n}. Main thread.
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oskit/Window.h"

class ZUGameSDK;

class SdkHarness {
public:
    // Runs the platform SDK's start-up.
    void init();
    // Sets a property of the settings store by name; false with the reason when the name
    // is unknown or the value does not fit it.
    bool set(const std::string& key, const std::string& value, std::string& error);
    // Shows the screen; false with the reason for an unknown name or unfit inputs. The
    // helper button "QDLHelperBtn" ({"timer": true} starts its timer; its failure
    // callback writes "sdk" {"source": "QDLHelperBtn", "callback": "failed", "args":
    // [message, code]}) and the notice "TCGameOverView" go on the top window instead.
    bool show(const std::string& name, const std::string& json, std::string& error);
    // Pushes the screen (a view controller) onto the navigation controller shown on the
    // newest window; false with the reason for an unknown name, a screen that is no
    // view controller, unfit inputs or no navigation on screen.
    bool push(const std::string& name, const std::string& json, std::string& error);
    // The SDK's toast with the text.
    void toast(const std::string& text);

    // Reports the role of the JSON object (texts under "roleId", "roleName", "roleLevel",
    // "zoneId", "zoneName", "attach"; a missing key is an absent value); the result is
    // the event "sdk" {"source": "TCmsSDK", "callback": "role", "args": [n]}. False with
    // the reason when the JSON is no object or a value is no text.
    bool role(const std::string& json, std::string& error);
    // Logs the player out of the platform (TCmsSDK::LoginOut).
    void logout();
    // Opens the platform login (TCmsSDK::loadLoginViewResultSuccess:failed:); its
    // callbacks are the events "sdk" {"source": "TCmsSDK", "callback": "success", "args":
    // {"loginTime", "userName", "sign", "rzStatus"}} (the sign as its length) and
    // {"callback": "failed", "args": [code, message]}.
    void login();
    // Writes the SDK's orientation answer as the event "sdk" {"source": "TCmsSDK",
    // "callback": "orientation", "args": [mask]}.
    void orientation();

    // Opens the platform cashier for the order of the JSON object (texts under "roleid",
    // "money", "serverid", "productName", "productDesc", "attach"; a missing key is an
    // absent value): success(message, money) is the event "sdk" {"source": "TCmsSDK",
    // "callback": "success", "args": [message, money]}, faild(message, code, money)
    // {"callback": "failed", "args": [message, code, money]}. False with the reason
    // when the JSON is no object or a value is no text.
    bool pay(const std::string& json, std::string& error);
    // The game SDK facade opens its activity page on the game's window for the JSON
    // object's texts "entryId", "entryType" and "showScreen" (a missing one is empty):
    // the facade the application installed, else one of the harness's own. Its commands
    // are the events "sdk" {"source": "ZUGameSDKWebView", ...}. False with the reason
    // when the JSON is no object or a value is no text.
    bool activity(const std::string& json, std::string& error);
    // Calls done on the main loop once nothing can start an SDK request by itself any
    // more (SDKHttp::whenIdle): every request sent so far, and those their callbacks sent
    // in turn, has been answered and its callbacks have run, and so has whatever else the
    // main loop had due (bridge calls the script posted, what callbacks and screens that
    // appeared posted), and every web page loading has loaded or failed (a page's load
    // ends within its own bound). A server silent for 30 seconds lets it go on with a
    // line on standard error.
    void idle(std::function<void()> done);
    // The URL the Alipay app returns with: "TevCmsAliPayScheme<game id>://safepay?
    // resultStatus=STATUS&memo=MEMO".
    static std::string alipayURL(const std::string& status, const std::string& memo);

    // The screens' windows, oldest first.
    const std::vector<std::shared_ptr<oskit::Window>>& windows() const { return m_vWindows; }

    // Writes an "sdk" event for a callback of source with its arguments (an object, or an
    // array of positional ones).
    static void recordCallback(const std::string& source, const std::string& callback, const nlohmann::json& args);
    // The arguments as the event shows them: secret values (passwords, tokens, signs,
    // payment payloads) replaced by {"length": n}.
    static nlohmann::json redacted(const nlohmann::json& args);

private:
    std::vector<std::shared_ptr<oskit::Window>> m_vWindows;
    // The facade the activity page comes from when the application installed none.
    std::shared_ptr<ZUGameSDK> m_pFacade;
};
