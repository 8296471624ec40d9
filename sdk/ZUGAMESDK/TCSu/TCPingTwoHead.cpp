// The head of a comment's thread; see TCPingTwoHead.h.
#include "sdk/ZUGAMESDK/TCSu/TCPingTwoHead.h"

#include "oskit/Device.h"

// Builds the head's views once, in the constructor, and refills them at each setModel. The
// constructor is private, so heads come from here, already owned by the shared_ptr that liking
// relies on. It leaves the height at 0; the thread screen sets it from the comment's headH.
std::shared_ptr<TCPingTwoHead> TCPingTwoHead::ViewFromXib() { return std::shared_ptr<TCPingTwoHead>(new TCPingTwoHead()); }

TCPingTwoHead::TCPingTwoHead() : oskit::View(oskit::Rect{0, 0, oskit::Screen::main().width(), 0}) {
    setBackgroundColor({1, 1, 1, 1});
    const double width = frame().width;
    TCPingFill::addAuthorViews(m_kOutlets, *this, kTextInset, 16, 44, [](oskit::View& sender) {
        if (auto* head = TCPingFill::enclosing<TCPingTwoHead>(&sender)) head->goToWebVc();
    });
    // The text wraps where the comment's headH measured it: at the screen's width less 32.
    TCPingFill::addTextView(m_kOutlets, *this, kTextInset, kTextTop, width - 2 * kTextInset);
    // On a screen 375 wide the 80-wide bar runs from 279 to 359, leaving 16 at the right. Its top
    // is provisional until setModel moves it.
    TCPingFill::addLikeViews(m_kOutlets, *this, width - 96, kTextTop, [](oskit::View& sender) {
        if (auto* head = TCPingFill::enclosing<TCPingTwoHead>(&sender)) head->doGoodBtnClick();
    });
    TCPingFill::addGoldViews(m_kOutlets, *this, width, 0);
    m_kOutlets.payPicLeft = &m_dPayPicLeft;
}

void TCPingTwoHead::setModel(std::shared_ptr<TCPingModel> model) {
    m_pModel = std::move(model);
    if (!m_pModel) return;
    TCPingFill::fill(m_kOutlets, *m_pModel);
    // The like bar 10 under the text.
    const oskit::Rect text = m_kOutlets.showL->frame();
    // A text at 76 that is 32 high puts the bar at 118.
    const double barY = text.y + text.height + 10;
    TCPingFill::placeLikeBar(m_kOutlets, barY);
}

// The outlets go as a plain pointer into this head, so the head goes along as their owner.
void TCPingTwoHead::doGoodBtnClick() { TCPingFill::like(m_pModel, weak_from_this().lock(), &m_kOutlets); }

void TCPingTwoHead::goToWebVc() { TCPingFill::openTitlesPage(m_pMyVC.lock().get()); }
