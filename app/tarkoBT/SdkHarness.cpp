// The harness's SDK commands; see SdkHarness.h.
#include "tarkoBT/SdkHarness.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>

#include "oskit/Device.h"
#include "oskit/EventLog.h"
#include "oskit/Window.h"
#include "sdk/ZUGAMESDK/API/TCmsSDK.h"
#include "sdk/ZUGAMESDK/API/VURizInitUtil.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLHelperBtn.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLWindowManager.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCGameOverView.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCUpdateView.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"

namespace {

// Makes the screen from its inputs and puts it on the window; false with the reason
// when the inputs do not fit.
using ShowScreen = std::function<bool(const nlohmann::json& inputs, oskit::View& window, std::string& error)>;

bool showUpdateView(const nlohmann::json& inputs, oskit::View& window, std::string& error) {
    auto url = inputs.find("updateUrl");
    if (url != inputs.end()) {
        if (!url->is_string()) {
            error = "TCUpdateView's \"updateUrl\" is a text";
            return false;
        }
        VURizInitUtil::sharedInstance().setUpdateUrl(url->get<std::string>());
    }
    TCUpdateView::showIn(window, TCUpdateView::ViewFromXib());
    return true;
}

// The SDK screens the harness shows, by class name.
const std::vector<std::pair<std::string, ShowScreen>>& screens() {
    static const std::vector<std::pair<std::string, ShowScreen>> table = {
        {"TCUpdateView", showUpdateView},
    };
    return table;
}

// Shows an SDK overlay on the top window (no window of its own); false with the reason
// when the inputs do not fit.
using ShowOverlay = std::function<bool(const nlohmann::json& inputs, std::string& error)>;

// The shared helper button, shown, with a failure callback that writes an event;
// {"timer": true} starts its online-time timer.
bool showHelperButton(const nlohmann::json& inputs, std::string& error) {
    auto timer = inputs.find("timer");
    if (timer != inputs.end() && !timer->is_boolean()) {
        error = "QDLHelperBtn's \"timer\" is true or false";
        return false;
    }
    std::shared_ptr<QDLHelperBtn> button = QDLHelperBtn::shared();
    button->setFailedBlock([](const std::string& message, const std::string& code) {
        SdkHarness::recordCallback("QDLHelperBtn", "failed", nlohmann::json::array({message, code}));
    });
    QDLHelperBtn::show();
    if (timer != inputs.end() && timer->get<bool>()) button->startTimer();
    return true;
}

bool showGameOverView(const nlohmann::json&, std::string& error) {
    std::shared_ptr<oskit::Window> top = QDLWindowManager::topWindow();
    if (!top) {
        error = "TCGameOverView: there is no window to cover";
        return false;
    }
    TCGameOverView::showIn(*top);
    return true;
}

const std::vector<std::pair<std::string, ShowOverlay>>& overlays() {
    static const std::vector<std::pair<std::string, ShowOverlay>> table = {
        {"QDLHelperBtn", showHelperButton},
        {"TCGameOverView", showGameOverView},
    };
    return table;
}

bool secretName(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    static const char* const parts[] = {"password", "pwd", "token", "sign", "receipt", "payload", "orderinfo"};
    for (const char* part : parts) {
        if (name.find(part) != std::string::npos) return true;
    }
    return name == "tk";
}

}  // namespace

void SdkHarness::init() { TCmsSDK::didFinishLaunching(); }

bool SdkHarness::set(const std::string& key, const std::string& value, std::string& error) {
    if (ShareVale::sharedInstance().setByName(key, value)) return true;
    error = "sdk set " + key + ": no such property of the settings store, or the value does not fit it";
    return false;
}

bool SdkHarness::show(const std::string& name, const std::string& json, std::string& error) {
    const nlohmann::json inputs = json.empty() ? nlohmann::json::object() : nlohmann::json::parse(json, nullptr, false);
    if (!inputs.is_object()) {
        error = "sdk show " + name + ": the inputs are no JSON object";
        return false;
    }
    for (const auto& [overlay, showOverlay] : overlays()) {
        if (overlay == name) return showOverlay(inputs, error);
    }
    for (const auto& [screen, showScreen] : screens()) {
        if (screen != name) continue;
        const oskit::Screen& main = oskit::Screen::main();
        std::shared_ptr<oskit::Window> window = oskit::Window::create({0, 0, main.width(), main.height()});
        if (!showScreen(inputs, *window, error)) return false;
        window->makeKeyAndVisible();
        m_vWindows.push_back(window);
        return true;
    }
    error = "sdk show: no SDK screen named " + name;
    return false;
}

bool SdkHarness::role(const std::string& json, std::string& error) {
    const nlohmann::json inputs = nlohmann::json::parse(json, nullptr, false);
    if (!inputs.is_object()) {
        error = "sdk role: the role is no JSON object";
        return false;
    }
    std::optional<std::string> values[6];
    static const char* const keys[] = {"roleId", "roleName", "roleLevel", "zoneId", "zoneName", "attach"};
    for (size_t i = 0; i < 6; ++i) {
        auto it = inputs.find(keys[i]);
        if (it == inputs.end() || it->is_null()) continue;
        if (!it->is_string()) {
            error = std::string("sdk role: \"") + keys[i] + "\" is a text";
            return false;
        }
        values[i] = it->get<std::string>();
    }
    TCmsSDK::SetUserInfoDataWithRoleId(values[0], values[1], values[2], values[3], values[4], values[5],
                                       [](int64_t result) {
                                           recordCallback("TCmsSDK", "role", nlohmann::json::array({result}));
                                       });
    return true;
}

void SdkHarness::logout() { TCmsSDK::LoginOut(); }

void SdkHarness::url(const std::string& url) { TCmsSDK::handleOpenURL(url); }

void SdkHarness::orientation() {
    recordCallback("TCmsSDK", "orientation",
                   nlohmann::json::array({TCmsSDK::supportedInterfaceOrientationsForWindow()}));
}

nlohmann::json SdkHarness::redacted(const nlohmann::json& args) {
    if (args.is_array()) {
        nlohmann::json out = nlohmann::json::array();
        for (const nlohmann::json& element : args) out.push_back(redacted(element));
        return out;
    }
    if (!args.is_object()) return args;
    nlohmann::json out = nlohmann::json::object();
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (secretName(it.key()) && !it->is_null()) {
            const size_t length = it->is_string() ? it->get_ref<const std::string&>().size() : it->dump().size();
            out[it.key()] = {{"length", length}};
        } else {
            out[it.key()] = redacted(*it);
        }
    }
    return out;
}

void SdkHarness::recordCallback(const std::string& source, const std::string& callback, const nlohmann::json& args) {
    nlohmann::ordered_json fields;
    fields["source"] = source;
    fields["callback"] = callback;
    fields["args"] = redacted(args);
    oskit::EventLog::shared().record("sdk", fields);
}
