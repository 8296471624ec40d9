// A row of the reservation lists; see TCSuOrderCell.h.
#include "sdk/ZUGAMESDK/TCSu/TCSuOrderCell.h"

#include "common/util/ShownText.h"
#include "oskit/Device.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"
#include "sdk/ZUGAMESDK/Tool/UIImageViewTCExtension.h"
#include "sdk/ZUGAMESDK/Tool/UIViewExtension.h"

// Builds the parts of a game row once and refills them for each model given. The constructor
// places the icon, the texts and the hidden tags in the content view; setModel then writes the
// texts and shows just the tags the game has. The welfare labels are not kept in fields but found
// again by their view tags, so the numbering here and in setModel must agree. The discount tag has
// no width until setModel measures its text.
TCSuOrderCell::TCSuOrderCell() : oskit::TableViewCell(kIdentifier) {
    m_pIconView = std::make_shared<oskit::ImageView>(nullptr);
    m_pIconView->setFrame({15, 15, 60, 60});
    m_pIconView->setCornerRadius(10);
    m_pIconView->setAccessibilityIdentifier("iconView");
    contentView()->addSubview(m_pIconView);
    m_pNameL = std::make_shared<oskit::Label>(oskit::Rect{85, 12, 200, 20});
    m_pNameL->setFont({15, true});
    m_pNameL->setAccessibilityIdentifier("nameL");
    contentView()->addSubview(m_pNameL);
    m_pShowL = std::make_shared<oskit::Label>(oskit::Rect{85, 36, 270, 18});
    m_pShowL->setFont({12, false});
    m_pShowL->setTextColor(UIColorXTExtention::colorWithHexString("#999999"));
    m_pShowL->setAccessibilityIdentifier("showL");
    contentView()->addSubview(m_pShowL);
    for (int i = 0; i < 3; ++i) {
        auto tag = std::make_shared<oskit::Label>(oskit::Rect{85 + 64.0 * i, 60, 60, 18});
        tag->setTag(10 + i);
        tag->setFont({11, false});
        tag->setTextColor(UIColorXTExtention::colorWithHexString("#6137E7"));
        tag->setBorderWidth(1);
        tag->setBorderColor(UIColorXTExtention::colorWithHexString("#6137E7"));
        tag->setCornerRadius(3);
        tag->setHidden(true);
        contentView()->addSubview(tag);
    }
    m_pTagL = std::make_shared<oskit::Label>(oskit::Rect{300, 0, 0, 20});
    m_pTagL->setFont({11, false});
    m_pTagL->setTextColor({1, 1, 1, 1});
    m_pTagL->setBackgroundColor(UIColorXTExtention::colorWithHexString("#FF5A3C"));
    m_pTagL->setAccessibilityIdentifier("tagL");
    m_pTagL->setHidden(true);
    contentView()->addSubview(m_pTagL);
}

// A null model is stored, and the views stay as they were.
void TCSuOrderCell::setModel(std::shared_ptr<TCSuOrderModel> model) {
    m_pModel = std::move(model);
    if (!m_pModel) return;
    UIImageViewTCExtension::setGameIconWithUrlStr(m_pIconView, m_pModel->pic1, "tc_tab_gamePlace.png");
    m_pNameL->setText(m_pModel->gamename);
    // downloadnum is kept as sent, so it is turned into text only here; "A", "1G" and 20 give "A
    // 1G 20人在玩".
    m_pShowL->setText(m_pModel->welfare + " " + m_pModel->gamesize + " " + JSONValue::textOrEmpty(m_pModel->downloadnum) +
                      "人在玩");
    // All three labels are written each time, so that a row filled again drops the former game's
    // tags: with one entry in fuli, the first label is shown and the other two are emptied and
    // hidden. Entries after the third are not shown.
    for (size_t i = 0; i < 3; ++i) {
        auto* tag = dynamic_cast<oskit::Label*>(contentView()->viewWithTag(10 + static_cast<int>(i)));
        if (tag == nullptr) continue;
        const bool shown = m_pModel->fuli.size() > i;
        tag->setText(shown ? " " + m_pModel->fuli[i] + " " : "");
        tag->setHidden(!shown);
    }
    if (m_pModel->box_discount.empty()) {
        m_pTagL->setText("");
        m_pTagL->setHidden(true);
        return;
    }
    m_pTagL->setText("  " + omsa::shownText(m_pModel->box_discount, omsa::kMaxShownTextBytes, "TCSuOrderCell") + "  ");
    // Laid out at once, at the row's top right (rows span the screen), with rounded top-right and bottom-left
    // corners.
    const oskit::Size size = oskit::Label::boundingSize(m_pTagL->text(), m_pTagL->font(), 1e6);
    // The measured text includes its two spaces at either end, which pad the tag. On a screen 375
    // wide, a text of 60 puts the tag from 315 to 375.
    m_pTagL->setFrame({oskit::Screen::main().width() - size.width, 0, size.width, 20});
    UIViewExtension::setCornerRadius(*m_pTagL, 7, oskit::kCornerTopRight | oskit::kCornerBottomLeft);
    m_pTagL->setHidden(false);
}
