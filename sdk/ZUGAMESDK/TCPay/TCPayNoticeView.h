#pragma once
// The notice of an Alipay or WeChat payment's outcome: a status line (statusL) and two
// buttons, back to the game ("doCancel", "返回游戏") and apply for a rebate ("doGo",
// "申请返利"). Each button hands its callback the notice's error (none after a
// confirmed payment) and status; back to the game also takes the notice off its
// superview first. A button without its callback does nothing. Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "oskit/Button.h"
#include "oskit/Label.h"
#include "oskit/View.h"
#include "sdk/ZUGAMESDK/TCPay/TCPayError.h"

class TCPayNoticeView : public oskit::View {
public:
    static constexpr double kWidth = 280;
    static constexpr double kHeight = 170;
    using Block = std::function<void(const std::optional<TCPayError>& error, const std::string& status)>;

    // The notice as its layout makes it.
    static std::shared_ptr<TCPayNoticeView> ViewFromXib();
    const char* className() const override { return "TCPayNoticeView"; }

    const std::optional<TCPayError>& payError() const { return m_kError; }
    void setPayError(std::optional<TCPayError> error) { m_kError = std::move(error); }
    const std::string& payStatus() const { return m_sStatus; }
    void setPayStatus(std::string status) { m_sStatus = std::move(status); }
    oskit::Label& statusL() { return *m_pStatusL; }
    void setGoToGameBlock(Block block) { m_fnGame = std::move(block); }
    void setGoToApplyBlock(Block block) { m_fnApply = std::move(block); }

    void doCancel();
    void doGo();

private:
    TCPayNoticeView();
    std::optional<TCPayError> m_kError;
    std::string m_sStatus;
    std::shared_ptr<oskit::Label> m_pStatusL;
    std::shared_ptr<oskit::Button> m_pCancel, m_pGo;
    Block m_fnGame, m_fnApply;
};
