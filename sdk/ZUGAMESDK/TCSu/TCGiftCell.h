#pragma once
// A gift of the gift packs page. An unclaimed gift shows its description, "有效期至：%@"
// and a "领取" button that claims it (Card1/receive, coded): the server's message
// shows, and a claim it grants ("a" other than 0) reloads the list, which brings the
// gift back claimed. A claimed gift shows "礼包码：%@" and a "复制" button that puts the
// code on the pasteboard and shows "复制成功" a moment later. Main thread.
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "oskit/Button.h"
#include "oskit/Label.h"
#include "oskit/TableView.h"

class TCGiftCell : public oskit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "TCGiftCell";
    static constexpr double kCopiedDelay = 0.1;

    TCGiftCell();
    const char* className() const override { return "TCGiftCell"; }

    const nlohmann::json& dic() const { return m_kDic; }
    void setDic(const nlohmann::json& dic);
    void setDoRefrsh(std::function<void()> fn) { m_fnRefresh = std::move(fn); }
    void doBtnClick();

    const std::shared_ptr<oskit::Label>& nameL() const { return m_pNameL; }
    const std::shared_ptr<oskit::Label>& showL() const { return m_pShowL; }
    const std::shared_ptr<oskit::Label>& timeL() const { return m_pTimeL; }
    const std::shared_ptr<oskit::Button>& btn() const { return m_pBtn; }

protected:
    // What lies along the row follows its width (the table's).
    void frameChanged() override;

private:
    bool isClaimed() const;

    nlohmann::json m_kDic;
    std::function<void()> m_fnRefresh;
    std::shared_ptr<oskit::Label> m_pNameL;
    std::shared_ptr<oskit::Label> m_pShowL;
    std::shared_ptr<oskit::Label> m_pTimeL;
    std::shared_ptr<oskit::Button> m_pBtn;
};
