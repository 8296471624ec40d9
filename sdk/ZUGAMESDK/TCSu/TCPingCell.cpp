// A row of the comment list; see TCPingCell.h.
#include "sdk/ZUGAMESDK/TCSu/TCPingCell.h"

#include "oskit/Device.h"
#include "sdk/ZUGAMESDK/Tool/UIViewExtension.h"

namespace {

// The card lies 10 in from the row's sides and 5 from its top and bottom; its text
// starts at kTextTop, the like bar follows 8 below the text and is 30 high.
constexpr double kMargin = 10;
constexpr double kTextTop = 62;
constexpr double kBarHeight = 30;
constexpr double kPadding = 8;

}  // namespace

double TCPingCell::cardWidth() { return oskit::Screen::main().width() - 2 * kMargin; }

double TCPingCell::heightForModel(const TCPingModel& model) {
    const double text = TCPingFill::textHeight(model.content, cardWidth() - 24);
    return kTextTop + text + kPadding + kBarHeight + kPadding + kMargin;
}

TCPingCell::TCPingCell() : oskit::TableViewCell(kIdentifier) {
    setBackgroundColor({0, 0, 0, 0});
    const double width = cardWidth();
    m_pBgView = std::make_shared<oskit::View>(oskit::Rect{kMargin, kMargin / 2, width, 0});
    m_pBgView->setBackgroundColor({1, 1, 1, 1});
    UIViewExtension::setShadowWithRadius(*m_pBgView, 10);
    m_pBgView->setAccessibilityIdentifier("bgView");
    // The card lies behind the row's views; a tap on it is the row's.
    m_pBgView->setUserInteractionEnabled(false);
    contentView()->addSubview(m_pBgView);
    const double left = kMargin + 12, top = kMargin / 2;
    oskit::View& row = *contentView();
    TCPingFill::addAuthorViews(m_kOutlets, row, left, top + 12, 40, [](oskit::View& sender) {
        if (auto* cell = TCPingFill::enclosing<TCPingCell>(&sender)) cell->goToWebVc();
    });
    TCPingFill::addTextView(m_kOutlets, row, left, top + kTextTop, width - 24);
    TCPingFill::addLikeViews(m_kOutlets, row, kMargin + width - 92, 0, [](oskit::View& sender) {
        if (auto* cell = TCPingFill::enclosing<TCPingCell>(&sender)) cell->doGoodBtnClick();
    });
    TCPingFill::addGoldViews(m_kOutlets, row, kMargin + width, top);
    m_kOutlets.payPicLeft = &m_dPayPicLeft;
}

void TCPingCell::setModel(std::shared_ptr<TCPingModel> model) {
    m_pModel = std::move(model);
    if (!m_pModel) return;
    TCPingFill::fill(m_kOutlets, *m_pModel);
    // The card and its like bar follow the text.
    const double height = heightForModel(*m_pModel);
    oskit::Rect card = m_pBgView->frame();
    card.height = height - kMargin;
    m_pBgView->setFrame(card);
    const double barY = card.y + card.height - kPadding - kBarHeight;
    TCPingFill::placeLikeBar(m_kOutlets, barY);
}

void TCPingCell::doGoodBtnClick() { TCPingFill::like(m_pModel, weak_from_this().lock(), &m_kOutlets); }

void TCPingCell::goToWebVc() { TCPingFill::openTitlesPage(m_pMyVC.lock().get()); }
