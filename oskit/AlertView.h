#pragma once
// Stands in for UIAlertView. On Linux an alert is shown by writing the line
// "[ALERT] message" to standard error and keeping a record of it; it stays "on screen"
// until someone presses a button (dismissWithClickedButtonIndex), which tests and the
// harness do as a user would. There is no drawing, text input or modal run loop.
#include <mutex>
#include <string>
#include <vector>

namespace oskit {

class AlertView;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void willPresentAlertView(AlertView&) {}
    virtual void didDismissWithButtonIndex(AlertView&, int) {}
};

class AlertView {
public:
    // The delegate is borrowed and must outlive the alert.
    AlertView(std::string title, std::string message, AlertViewDelegate* delegate, std::string buttonTitle);
    AlertView(const AlertView&) = delete;
    AlertView& operator=(const AlertView&) = delete;

    const std::string& title() const { return m_sTitle; }
    const std::string& message() const { return m_sMessage; }
    void setMessage(std::string message) { m_sMessage = std::move(message); }
    const std::string& buttonTitle() const { return m_sButton; }
    bool isVisible() const { return m_bVisible; }

    // Puts the alert on screen with its current message (prints and records it), then
    // tells the delegate.
    void show();
    // A button press: the alert leaves the screen, then the delegate hears of it.
    void dismissWithClickedButtonIndex(int index);

    // Every message shown so far in this process, oldest first.
    static std::vector<std::string> shownMessages();
    static void clearShownMessages();

private:
    std::string m_sTitle;
    std::string m_sMessage;
    AlertViewDelegate* m_pDelegate;
    std::string m_sButton;
    bool m_bVisible = false;
};

}  // namespace oskit
