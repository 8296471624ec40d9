#pragma once
// Stands in for UIAlertController in its alert style: a controller presented over the
// screen whose view is a dimmed ground with a box holding the title, the message, the
// text fields (named "alertField0", "alertField1", ... for the harness) and one button
// an action (named by its title). Tapping a button dismisses the alert, animated, and
// then runs the action's handler, as UIKit does. As it comes on screen it prints
// "[ALERT] message" to standard error and writes "alert" {"title", "message",
// "buttons"} to the event log. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oskit/TextField.h"
#include "oskit/ViewController.h"

namespace oskit {

class AlertController;

struct AlertAction {
    enum class Style { Default, Cancel, Destructive };
    std::string title;
    Style style = Style::Default;
    std::function<void(const AlertAction&)> handler;
    bool enabled = true;
};

class AlertController : public ViewController {
public:
    static std::shared_ptr<AlertController> create(std::string title, std::string message);
    const char* className() const override { return "AlertController"; }

    const std::string& message() const { return m_sMessage; }
    void addAction(AlertAction action);
    const std::vector<AlertAction>& actions() const { return m_vActions; }
    // Adds a text field; configure (may be empty) sets it up before it shows.
    void addTextField(const std::function<void(TextField&)>& configure);
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return m_vFields; }

    void loadView() override;
    void viewDidAppear(bool animated) override;
    // A tap on the action's button, as a user's.
    void tapAction(size_t index);

private:
    AlertController(std::string title, std::string message);

    std::string m_sMessage;
    std::vector<AlertAction> m_vActions;
    std::vector<std::shared_ptr<TextField>> m_vFields;
};

}  // namespace oskit
