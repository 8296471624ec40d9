#include "oskit/Keyboard.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>

#include "oskit/Device.h"
#include "oskit/EventLog.h"
#include "oskit/TextView.h"

namespace oskit {

Keyboard& Keyboard::shared() {
    static Keyboard keyboard;
    return keyboard;
}

Rect Keyboard::frameEnd(const Notification& notification) {
    auto part = [&](const char* key) {
        auto it = notification.userInfo.find(key);
        return it == notification.userInfo.end() ? 0.0 : it->second;
    };
    return {part(kFrameEndX), part(kFrameEndY), part(kFrameEndWidth), part(kFrameEndHeight)};
}

void Keyboard::post(const char* name) {
    const Screen& screen = Screen::main();
    const double height = m_bVisible ? m_dHeight : 0;
    // Along the bottom of the screen while up; just below it once gone.
    std::map<std::string, double> info{{kFrameEndX, 0},
                                       {kFrameEndY, screen.height() - height},
                                       {kFrameEndWidth, screen.width()},
                                       {kFrameEndHeight, m_dHeight}};
    NotificationCenter::defaultCenter().postNotification(name, std::string(), std::move(info));
}

void Keyboard::show(double height) {
    m_bVisible = true;
    m_dHeight = height;
    EventLog::shared().record("keyboard", {{"state", "shown"}, {"height", height}});
    post(kWillShowNotification);
    post(kDidShowNotification);
}

void Keyboard::hide() {
    if (!m_bVisible) return;
    m_bVisible = false;
    EventLog::shared().record("keyboard", {{"state", "hidden"}, {"height", 0}});
    post(kWillHideNotification);
    post(kDidHideNotification);
}

void Keyboard::makeFirstResponder(TextView* view) {
    if (view == nullptr || m_pFirstResponder == view) return;
    if (m_pFirstResponder != nullptr) resignFirstResponder(m_pFirstResponder);
    m_pFirstResponder = view;
    view->editingBegan();
}

void Keyboard::resignFirstResponder(TextView* view) {
    if (view == nullptr || m_pFirstResponder != view) return;
    m_pFirstResponder = nullptr;
    view->editingEnded();
}

Keyboard::TypeResult Keyboard::type(size_t location, size_t length, const std::string& text) {
    TextView* view = m_pFirstResponder;
    if (view == nullptr) return TypeResult::NoFirstResponder;
    const size_t size = view->text16().size();
    if (location > size || length > size - location) return TypeResult::OutOfRange;
    return view->userReplace({location, length}, TextView::utf8ToUtf16(text)) ? TypeResult::Changed
                                                                              : TypeResult::Refused;
}

void Keyboard::reset() {
    m_bVisible = false;
    m_dHeight = 0;
    m_sLanguage = "en";
    m_pFirstResponder = nullptr;
}

}  // namespace oskit
