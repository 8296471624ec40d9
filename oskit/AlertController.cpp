// Alert controllers (stands in for UIAlertController); see AlertController.h.
#include "oskit/AlertController.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "common/util/WhileAlive.h"
#include "oskit/Button.h"
#include "oskit/Device.h"
#include "oskit/EventLog.h"
#include "oskit/Label.h"

namespace oskit {

namespace {
// Gathers a title, a message, text fields and actions, then lays them out as one centred box when
// the view is loaded. Rows are stacked from the top with a running y, and the box gets its height
// from where y ends. Each button carries only its action's index; a press goes through tapAction,
// which looks the action up, dismisses the alert and leaves the handler to the dismissal's
// completion. Fields and actions therefore belong in place before the view loads.
constexpr double kBoxWidth = 270;
constexpr double kRow = 44;
}  // namespace

AlertController::AlertController(std::string title, std::string message) : m_sMessage(std::move(message)) {
    setTitle(std::move(title));
    setModalPresentationStyle(PresentationStyle::OverFullScreen);
}

// The constructor is private, so make_shared cannot reach it. The alert has to be owned by a
// shared_ptr because loadView calls weak_from_this.
std::shared_ptr<AlertController> AlertController::create(std::string title, std::string message) {
    return std::shared_ptr<AlertController>(new AlertController(std::move(title), std::move(message)));
}

void AlertController::addAction(AlertAction action) { m_vActions.push_back(std::move(action)); }

// The number in the name is the count before the push, so the first field gets 0. configure runs
// after the defaults and can override them.
void AlertController::addTextField(const std::function<void(TextField&)>& configure) {
    auto field = std::make_shared<TextField>();
    field->setAccessibilityIdentifier("alertField" + std::to_string(m_vFields.size()));
    field->setBorderWidth(0.5);
    field->setBorderColor({0.8, 0.8, 0.8, 1});
    field->setBackgroundColor({1, 1, 1, 1});
    if (configure) configure(*field);
    m_vFields.push_back(std::move(field));
}

void AlertController::loadView() {
    const double width = Screen::main().width(), height = Screen::main().height();
    auto ground = std::make_shared<View>(Rect{0, 0, width, height});
    ground->setBackgroundColor({0, 0, 0, 0.4});
    auto box = std::make_shared<View>();
    box->setBackgroundColor({0.97, 0.97, 0.97, 1});
    box->setCornerRadius(13);
    box->setClipsToBounds(true);
    double y = 16;
    // An empty text returns before y moves, so it leaves no gap in the box.
    const auto addText = [&](const std::string& text, bool bold) {
        if (text.empty()) return;
        const SystemFont font{bold ? 17.0 : 13.0, bold};
        const Size size = Label::boundingSize(text, font, kBoxWidth - 32);
        auto label = std::make_shared<Label>(Rect{16, y, kBoxWidth - 32, size.height});
        label->setText(text);
        label->setFont(font);
        label->setNumberOfLines(0);
        label->setTextAlignment(TextAlignment::Center);
        box->addSubview(label);
        y += size.height + 4;
    };
    addText(title(), true);
    addText(m_sMessage, false);
    for (const auto& field : m_vFields) {
        y += 8;
        field->setFrame({16, y, kBoxWidth - 32, 24});
        box->addSubview(field);
        y += 24;
    }
    y += 16;
    // Two actions share a row; more take a row each.
    const bool side = m_vActions.size() == 2;
    for (size_t i = 0; i < m_vActions.size(); ++i) {
        const AlertAction& action = m_vActions[i];
        // With two actions the frames start at x = 0 and x = 135, each 135 wide, at the same y.
        const Rect frame = side ? Rect{kBoxWidth / 2 * double(i), y, kBoxWidth / 2, kRow} : Rect{0, y, kBoxWidth, kRow};
        auto button = std::make_shared<Button>(frame);
        button->setTitle(action.title, ControlState::Normal);
        button->setTitleColor(action.style == AlertAction::Style::Destructive ? Color{1, 0.23, 0.19, 1}
                                                                              : Color{0, 122 / 255.0, 1, 1},
                              ControlState::Normal);
        button->setTitleFont({17, action.style == AlertAction::Style::Cancel}, ControlState::Normal);
        button->setBorderWidth(0.5);
        button->setBorderColor({0.8, 0.8, 0.8, 1});
        button->setEnabled(action.enabled);
        // The alert holds its view and so the button; a shared pointer kept in the button's action
        // would close an ownership cycle.
        std::weak_ptr<ViewController> self = weak_from_this();
        button->addTouchUpInsideAction(omsa::whileAlive(self, [alert = this, i](Button&) { alert->tapAction(i); }));
        box->addSubview(button);
        // In a shared row y moves on only after the second button.
        if (!side || i == 1) y += kRow;
    }
    // Only now is y the full height: one action with no texts or fields gives 16 + 16 + 44 = 76.
    box->setFrame({(width - kBoxWidth) / 2, (height - y) / 2, kBoxWidth, y});
    ground->addSubview(box);
    setView(std::move(ground));
}

void AlertController::viewDidAppear(bool) {
    std::fprintf(stderr, "[ALERT] %s\n", (m_sMessage.empty() ? title() : m_sMessage).c_str());
    nlohmann::ordered_json buttons = nlohmann::ordered_json::array();
    for (const AlertAction& action : m_vActions) buttons.push_back(action.title);
    EventLog::shared().record("alert", {{"title", title()}, {"message", m_sMessage}, {"buttons", std::move(buttons)}});
}

void AlertController::tapAction(size_t index) {
    // Being public, this can be called without a button, so the index and the enabled flag are
    // checked again here.
    if (index >= m_vActions.size() || !m_vActions[index].enabled) return;
    // The handler runs once the alert has gone, with the action as it was.
    AlertAction action = m_vActions[index];
    // The closure owns its copy of the action and does not refer to the alert, so the handler can
    // run even if the alert is destroyed first.
    dismissViewController(true, [action = std::move(action)] {
        if (action.handler) action.handler(action);
    });
}

}  // namespace oskit
