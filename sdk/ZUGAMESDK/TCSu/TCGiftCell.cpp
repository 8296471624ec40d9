// A gift of the gift packs page; see TCGiftCell.h.
#include "common/util/WhileAlive.h"
#include "sdk/ZUGAMESDK/TCSu/TCGiftCell.h"

#include <algorithm>

#include "oskit/Pasteboard.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/NetWorkManager/NetWorkManager.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuRequest.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"

// The frames are those that frameChanged() works out for a row 375 wide: texts of 375 - 145 = 230
// and a button at 375 - 115 = 260. The texts and the button's title stay unset until setDic().
TCGiftCell::TCGiftCell() : oskit::TableViewCell(kIdentifier) {
    m_pNameL = std::make_shared<oskit::Label>(oskit::Rect{15, 15, 230, 20});
    m_pNameL->setFont({15, true});
    m_pNameL->setAccessibilityIdentifier("nameL");
    m_pShowL = std::make_shared<oskit::Label>(oskit::Rect{15, 42, 230, 36});
    m_pShowL->setFont({12, false});
    m_pShowL->setTextColor(UIColorXTExtention::colorWithHexString("#666666"));
    m_pShowL->setNumberOfLines(2);
    m_pShowL->setAccessibilityIdentifier("showL");
    m_pTimeL = std::make_shared<oskit::Label>(oskit::Rect{15, 86, 230, 16});
    m_pTimeL->setFont({11, false});
    m_pTimeL->setTextColor(UIColorXTExtention::colorWithHexString("#999999"));
    m_pTimeL->setAccessibilityIdentifier("timeL");
    m_pBtn = std::make_shared<oskit::Button>(oskit::Rect{260, 45, 70, 30});
    m_pBtn->setTitleFont({14, false}, oskit::ControlState::Normal);
    m_pBtn->setTitleColor({1, 1, 1, 1}, oskit::ControlState::Normal);
    m_pBtn->setCornerRadius(15);
    m_pBtn->setAccessibilityIdentifier("btn");
    // The button lives in the cell: the cell is there whenever it is tapped.
    m_pBtn->addTouchUpInsideAction([this](oskit::Button&) { doBtnClick(); });
    // The list's type is spelled out because labels and a button in plain braces have no common
    // type to deduce.
    for (const std::shared_ptr<oskit::View>& v :
         std::initializer_list<std::shared_ptr<oskit::View>>{m_pNameL, m_pShowL, m_pTimeL, m_pBtn}) {
        contentView()->addSubview(v);
    }
}

bool TCGiftCell::isClaimed() const { return JSONValue::boolValue(JSONValue::at(m_kDic, "status")); }

// Both branches set the button's title and colour and both lower labels, because a cell is reused:
// whatever one branch left out would still show the gift before.
void TCGiftCell::setDic(const nlohmann::json& dic) {
    // Stored before anything else, as isClaimed() below reads m_kDic and not the argument.
    m_kDic = dic;
    m_pNameL->setText(JSONValue::textAt(dic, "name"));
    if (isClaimed()) {
        m_pBtn->setTitle("复制", oskit::ControlState::Normal);
        m_pBtn->setBackgroundColor({2 / 3.0, 2 / 3.0, 2 / 3.0, 1});
        m_pShowL->setText("礼包码：" + JSONValue::textAt(dic, "code"));
        m_pTimeL->setText(JSONValue::textAt(dic, "card_context"));
    } else {
        m_pBtn->setTitle("领取", oskit::ControlState::Normal);
        m_pBtn->setBackgroundColor(UIColorXTExtention::colorWithHexString("#6137E7"));
        m_pTimeL->setText("有效期至：" + JSONValue::textAt(dic, "end_time"));
        m_pShowL->setText(JSONValue::textAt(dic, "excerpt"));
    }
}

// The tap acts on the gift held at that moment, by the same isClaimed() that chose the button's
// title. A granted claim does not change m_kDic here; the new state comes in through setDic()
// after the reload.
void TCGiftCell::doBtnClick() {
    if (isClaimed()) {
        oskit::Pasteboard::general().setString(JSONValue::textAt(m_kDic, "code"));
        // The block captures nothing of the cell, so it does not matter if the row is reused or
        // gone by then.
        oskit::View::afterDelay(kCopiedDelay, [] { QDLMessage::showMessage(std::string("复制成功")); });
        return;
    }
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json keys = {{"cardid", JSONValue::textAt(m_kDic, "id")}, {"username", store.userName().value_or("")}};
    TCSuRequest::putXiaohaoId(keys, store.xiaohao_id());
    // The reply may come after the cell is gone, hence the weak guard. The refresh block is looked
    // up when the reply arrives and run from a copy, so a setDoRefrsh() during the call cannot
    // destroy it.
    auto refresh = omsa::whileAlive(weak_from_this(), [this] {
        if (std::function<void()> refresh = m_fnRefresh) refresh();
    });
    NetWorkManager::sharedInstance().PostCouponURL(
        SuGiftGetCodeURL, keys,
        [refresh](const nlohmann::json& reply) mutable {
            QDLMessage::showMessage(JSONValue::text(JSONValue::at(reply, "b")));
            if (JSONValue::intValue(JSONValue::at(reply, "a")) != 0) refresh();
        },
        [](const std::string&) { QDLMessage::showMessage(std::string("服务器错误")); });
}

void TCGiftCell::frameChanged() {
    const double width = frame().width;
    // Without a width the last good frames are kept.
    if (width <= 0) return;
    // The texts fill the row up to the button at its right end.
    const double text = std::max(0.0, width - 145);
    // A row 320 wide gives texts of 175, ending at 190, and a button from 205 to 275. Below a
    // width of 145 the texts shrink to nothing instead of going negative.
    m_pNameL->setFrame({15, 15, text, 20});
    m_pShowL->setFrame({15, 42, text, 36});
    m_pTimeL->setFrame({15, 86, text, 16});
    m_pBtn->setFrame({width - 115, 45, 70, 30});
}
