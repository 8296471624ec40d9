// A server of the server openings page; see TCServerCell.h.
#include "sdk/ZUGAMESDK/TCSu/TCServerCell.h"

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"

namespace {

// Lays out one row of the server list and fills it from a JSON dictionary. The constructor builds
// the subviews once at fixed places, setDic rewrites the texts and the status colour whenever the
// cell is given another server, and frameChanged moves the status label to the right edge once the
// row has a width. The dictionary is shared with whoever passed it in, not copied.
const char* const kPurple = "#6137E7";

}  // namespace

TCServerCell::TCServerCell() : oskit::TableViewCell(kIdentifier) {
    // The dot before each server, in the page's purple.
    m_pPointIcon = std::make_shared<oskit::View>(oskit::Rect{15, 18, 8, 8});
    m_pPointIcon->setBackgroundColor(UIColorXTExtention::colorWithHexString(kPurple));
    // Half of the 8-point side, which makes the square a circle.
    m_pPointIcon->setCornerRadius(4);
    m_pPointIcon->setAccessibilityIdentifier("pointIcon");
    m_pPointIcon->setUserInteractionEnabled(false);
    m_pServerL = std::make_shared<oskit::Label>(oskit::Rect{30, 12, 130, 20});
    m_pServerL->setFont({14, false});
    m_pServerL->setAccessibilityIdentifier("serverL");
    m_pTimeL = std::make_shared<oskit::Label>(oskit::Rect{160, 12, 130, 20});
    m_pTimeL->setFont({13, false});
    m_pTimeL->setTextColor(UIColorXTExtention::colorWithHexString("#666666"));
    m_pTimeL->setAccessibilityIdentifier("timeL");
    // The x of 295 holds until frameChanged knows the real width; it is the place a 375-wide row
    // gives.
    m_pStatusL = std::make_shared<oskit::Label>(oskit::Rect{295, 11, 60, 22});
    m_pStatusL->setFont({12, false});
    m_pStatusL->setTextColor({1, 1, 1, 1});
    m_pStatusL->setTextAlignment(oskit::TextAlignment::Center);
    m_pStatusL->setCornerRadius(11);
    m_pStatusL->setAccessibilityIdentifier("statusL");
    // The list type is spelled out because the pointers are of different types, View and Label,
    // and must be converted to a common one.
    for (const std::shared_ptr<oskit::View>& v :
         std::initializer_list<std::shared_ptr<oskit::View>>{m_pPointIcon, m_pServerL, m_pTimeL, m_pStatusL}) {
        contentView()->addSubview(v);
    }
}

void TCServerCell::setDic(std::shared_ptr<nlohmann::json> dic) {
    m_pDic = std::move(dic);
    if (!m_pDic) return;
    const nlohmann::json& d = *m_pDic;
    m_pServerL->setText(JSONValue::textAt(d, "servername"));
    m_pTimeL->setText(JSONValue::textAt(d, "day") + " " + JSONValue::textAt(d, "hour"));
    // Read once, so that the text and the background cannot disagree.
    const bool open = JSONValue::boolValue(JSONValue::at(d, "status"));
    m_pStatusL->setText(open ? "已开服" : "未开服");
    m_pStatusL->setBackgroundColor(open ? oskit::Color{2 / 3.0, 2 / 3.0, 2 / 3.0, 1}
                                        : UIColorXTExtention::colorWithHexString(kPurple));
}

void TCServerCell::frameChanged() {
    const double width = frame().width;
    // A row without a width would put the label at a negative x, so it stays where it was. With
    // 375 it goes to 375 - 80 = 295, leaving 20 at the right.
    if (width <= 0) return;
    m_pStatusL->setFrame({width - 80, 11, 60, 22});
}
