#pragma once
// An item of the sub-account claim picker: the sub-account's nickname and its claim
// status ("未领" while it has not claimed). A tap chooses it. Main thread.
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "oskit/Label.h"
#include "oskit/View.h"

class TCSuCouponSubViewCol : public oskit::View {
public:
    static constexpr double kWidth = 125;
    static constexpr double kHeight = 50;

    TCSuCouponSubViewCol();
    const char* className() const override { return "TCSuCouponSubViewCol"; }

    const nlohmann::json& dic() const { return m_kDic; }
    void setDic(const nlohmann::json& dic);
    bool isSelected() const { return m_bSelected; }
    void setSelected(bool selected);
    // What a tap on the item runs.
    void setOnTap(std::function<void(TCSuCouponSubViewCol&)> onTap) { m_fnTap = std::move(onTap); }

    const std::shared_ptr<oskit::Label>& subL() const { return m_pSubL; }
    const std::shared_ptr<oskit::Label>& statusL() const { return m_pStatusL; }

    void touchesEnded(const oskit::TouchSet& touches, const oskit::TouchEvent& event) override;

private:
    nlohmann::json m_kDic;
    bool m_bSelected = false;
    std::function<void(TCSuCouponSubViewCol&)> m_fnTap;
    std::shared_ptr<oskit::Label> m_pSubL;
    std::shared_ptr<oskit::Label> m_pStatusL;
};
