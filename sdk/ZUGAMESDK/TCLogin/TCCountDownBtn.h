#pragma once
// A button that counts a number of seconds down on the main run loop: it asks for its
// title at the start and at each second with the seconds left, and once more at the end
// (with 0), then runs the finished callback. The count holds the button weakly: a button
// that goes ends its count. A new count replaces one that runs. Main thread.
#include <functional>
#include <memory>
#include <string>

#include "oskit/Button.h"
#include "oskit/RunLoop.h"

class TCCountDownBtn : public oskit::Button {
public:
    using Title = std::function<std::string(int secondsLeft)>;
    using Finished = std::function<void(TCCountDownBtn&)>;

    explicit TCCountDownBtn(const oskit::Rect& frame = {}) : oskit::Button(frame) {}
    ~TCCountDownBtn() override;
    const char* className() const override { return "TCCountDownBtn"; }

    void startCountDown(int seconds, Title title, Finished finished);
    bool isCounting() const { return m_pTimer != nullptr; }

    // The SMS-code button's behaviour: asks the platform for a code for phone, or for the
    // number bound to the account name (type: the code's purpose), toasting on toastView. Sent: the server's message is toasted,
    // the button is disabled and counts 30 seconds down ("剩余N秒"), then is enabled
    // with "重新获取". Refused: the message is toasted, the button is enabled with
    // "获取验证码" at once.
    static void requestSmsCode(const std::shared_ptr<TCCountDownBtn>& button,
                               const std::shared_ptr<oskit::View>& toastView, const std::string& phone,
                               const std::string& type, const std::string& name = std::string());
    static constexpr int kSmsSeconds = 30;

private:
    void stop();
    std::shared_ptr<oskit::Timer> m_pTimer;
};
