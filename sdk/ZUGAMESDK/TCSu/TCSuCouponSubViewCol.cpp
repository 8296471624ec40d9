// An item of the sub-account claim picker; see TCSuCouponSubViewCol.h.
#include "sdk/ZUGAMESDK/TCSu/TCSuCouponSubViewCol.h"

#include "oskit/Touch.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"

namespace {

// Draws one sub-account as two bordered labels, the nickname above the claim status. setDic fills
// both texts and colours the status label alone, while setSelected colours the nickname label
// alone, so the two calls can come in either order. A tap is only reported through the stored
// callback: the item does not mark itself chosen, so that is left to whoever handles the tap.
const oskit::Color kLightGray{2 / 3.0, 2 / 3.0, 2 / 3.0, 1};
const oskit::Color kDarkGray{1 / 3.0, 1 / 3.0, 1 / 3.0, 1};
const char* const kBlue = "#4958A7";

}  // namespace

TCSuCouponSubViewCol::TCSuCouponSubViewCol() : oskit::View({0, 0, kWidth, kHeight}) {
    m_pSubL = std::make_shared<oskit::Label>(oskit::Rect{0, 0, kWidth, 32});
    m_pSubL->setFont({14, false});
    m_pSubL->setTextAlignment(oskit::TextAlignment::Center);
    m_pSubL->setBorderWidth(1);
    m_pSubL->setAccessibilityIdentifier("subL");
    m_pStatusL = std::make_shared<oskit::Label>(oskit::Rect{0, 32, kWidth, 18});
    m_pStatusL->setFont({11, false});
    m_pStatusL->setTextAlignment(oskit::TextAlignment::Center);
    m_pStatusL->setBorderWidth(1);
    m_pStatusL->setBorderColor({200 / 255.0, 200 / 255.0, 200 / 255.0, 1});
    m_pStatusL->setAccessibilityIdentifier("statusL");
    addSubview(m_pSubL);
    addSubview(m_pStatusL);
    // The nickname label gets its border and text colours only through this call, so it has to
    // follow the making of m_pSubL.
    setSelected(false);
}

void TCSuCouponSubViewCol::setDic(const nlohmann::json& dic) {
    m_kDic = dic;
    m_pSubL->setText(JSONValue::textAt(dic, "nickname"));
    const std::string status = JSONValue::textAt(dic, "status");
    m_pStatusL->setText(status);
    // Only this exact text counts as unclaimed; any other status, an empty one included, takes the
    // filled look.
    if (status == "未领") {
        m_pStatusL->setBackgroundColor({0, 0, 0, 0});
        m_pStatusL->setTextColor(kLightGray);
    } else {
        m_pStatusL->setBackgroundColor(UIColorXTExtention::colorWithHexString("#b5bcd5"));
        m_pStatusL->setTextColor(UIColorXTExtention::colorWithHexString(kBlue));
    }
}

void TCSuCouponSubViewCol::setSelected(bool selected) {
    m_bSelected = selected;
    const oskit::Color color = selected ? UIColorXTExtention::colorWithHexString(kBlue) : kDarkGray;
    m_pSubL->setBorderColor(selected ? color : kLightGray);
    m_pSubL->setTextColor(color);
}

void TCSuCouponSubViewCol::touchesEnded(const oskit::TouchSet& touches, const oskit::TouchEvent&) {
    if (touches.empty() || !pointInside(locationOfTouch(*touches.front()))) return;
    // The callback is copied before it runs, so a handler that sets a new one or drops the item
    // does not destroy the function being run.
    if (std::function<void(TCSuCouponSubViewCol&)> tap = m_fnTap) tap(*this);
}
