// The count-down button; see TCCountDownBtn.h.
#include "sdk/ZUGAMESDK/TCLogin/TCCountDownBtn.h"

#include <chrono>

#include "common/util/WhileAlive.h"
#include "sdk/ZUGAMESDK/API/TCLoginAPI.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

// Runs a once-a-second countdown on a button and builds the SMS-code request on top of it. The
// button owns the timer, while the timer and the server callbacks reach the button weakly, so a
// pending count or request does not keep it alive. The server's answer decides whether the count
// starts or is stopped.
TCCountDownBtn::~TCCountDownBtn() { stop(); }

void TCCountDownBtn::stop() {
    if (m_pTimer) m_pTimer->invalidate();
    m_pTimer.reset();
}

void TCCountDownBtn::startCountDown(int seconds, Title title, Finished finished) {
    // The old count ends before the new title is set, so a late tick cannot overwrite it.
    stop();
    if (title) setTitle(title(seconds), oskit::ControlState::Normal);
    std::shared_ptr<oskit::RunLoop> loop = oskit::RunLoop::main();
    // Without a main run loop the first title stays, no count starts and finished is not called.
    if (!loop) return;
    // Shared, so that copies of the tick closure count down the same number.
    auto left = std::make_shared<int>(seconds);
    // A timer whose button is gone stops itself.
    auto tick = omsa::whileAlive(weak_from_this(), [this, left, title, finished] {
        *left -= 1;
        if (title) setTitle(title(*left), oskit::ControlState::Normal);
        // Starting from 3, the titles are asked for 3, 2, 1 and 0, and the third tick goes on to
        // finish.
        if (*left > 0) return true;
        // Stopping first lets finished start a new count, which a later stop would cancel.
        stop();
        if (finished) finished(*this);
        return true;
    });
    m_pTimer = loop->addTimer(std::chrono::seconds(1), true, [tick](oskit::Timer& timer) mutable {
        if (!tick()) timer.invalidate();
    });
}

namespace {

// 30 gives "剩余30秒"; 0 gives the retry text, which stays on the button because the finished
// callback only enables it.
std::string remaining(int seconds) {
    if (seconds <= 0) return "重新获取";
    return "剩余" + std::to_string(seconds) + "秒";
}

std::optional<std::string> messageText(const nlohmann::json& message) { return JSONValue::text(message); }

}  // namespace

void TCCountDownBtn::requestSmsCode(const std::shared_ptr<TCCountDownBtn>& button,
                                    const std::shared_ptr<oskit::View>& toastView, const std::string& phone,
                                    const std::string& type, const std::string& name) {
    // The reply may come after the screen has closed. View and button are locked separately, so
    // either can be gone without affecting the other.
    std::weak_ptr<TCCountDownBtn> weakButton = button;
    std::weak_ptr<oskit::View> weakView = toastView;
    TCLoginAPI::getSdkCodeWithNumber(
        phone, name, type,
        [weakButton, weakView](const std::shared_ptr<TCBaseResponse>& reply) {
            if (std::shared_ptr<oskit::View> view = weakView.lock()) {
                QDLMessage::showMessage(messageText(reply ? reply->mesage : nlohmann::json()), view.get());
            }
            std::shared_ptr<TCCountDownBtn> b = weakButton.lock();
            if (!b) return;
            b->setEnabled(false);
            b->startCountDown(kSmsSeconds, remaining, [](TCCountDownBtn& done) { done.setEnabled(true); });
        },
        [weakButton, weakView](const nlohmann::json& message) {
            if (std::shared_ptr<oskit::View> view = weakView.lock()) {
                QDLMessage::showMessage(messageText(message), view.get());
            }
            std::shared_ptr<TCCountDownBtn> b = weakButton.lock();
            if (!b) return;
            // A count still running would replace the title below at its next tick.
            b->stop();
            b->setEnabled(true);
            b->setTitle("获取验证码", oskit::ControlState::Normal);
        });
}
