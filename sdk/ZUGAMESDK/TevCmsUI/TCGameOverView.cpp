// The online-time notice; see TCGameOverView.h.
#include "sdk/ZUGAMESDK/TevCmsUI/TCGameOverView.h"

#include "oskit/Device.h"
#include "oskit/ViewController.h"

// The layout is worked out once from this frame and nothing here places it again, so the frame
// must have its final size when it is passed in.
TCGameOverView::TCGameOverView(const oskit::Rect& frame) : oskit::View(frame) { initUI(); }

void TCGameOverView::initUI() {
    setBackgroundColor({0, 0, 0, 0.2});
    m_pBox = std::make_shared<oskit::View>(oskit::Rect{0, 0, 300, 300});
    // In an 800 by 400 frame the centre is (400, 200), so the box spans x 250 to 550 and y 50 to
    // 350.
    m_pBox->setCenter({frame().width / 2, frame().height / 2});
    m_pBox->setBackgroundColor({1, 1, 1, 1});
    m_pBox->setCornerRadius(8);
    m_pBox->setClipsToBounds(true);
    addSubview(m_pBox);

    m_pTitle = std::make_shared<oskit::Label>();
    m_pTitle->setText("防沉迷提示");
    m_pTitle->setFont({18, false});
    m_pTitle->setTextColor({0, 0, 0, 1});
    // Sized to fit, centred across the box, its top 15 points down.
    const oskit::Size fit = oskit::Label::boundingSize(m_pTitle->text(), m_pTitle->font(), 300);
    // 150 is half the box's width: a title 90 wide starts at x 105 and ends at 195. Changing the
    // box's size means changing this, the 300 above and the message's frame.
    m_pTitle->setFrame({150 - fit.width / 2, 15, fit.width, fit.height});
    m_pBox->addSubview(m_pTitle);

    m_pMessage = std::make_shared<oskit::Label>(oskit::Rect{25, 100, 250, 100});
    m_pMessage->setNumberOfLines(0);
    m_pMessage->setTextAlignment(oskit::TextAlignment::Center);
    m_pMessage->setText("根据国家规定，未成年玩家每日在线时间受限。您今天的游戏时间已经到达上限。");
    m_pMessage->setFont({16, false});
    m_pMessage->setTextColor({1, 0, 0, 1});
    m_pBox->addSubview(m_pMessage);
}

// The size comes from the screen, not from the window passed in. The screen name is set before the
// view is added, so it is in place once the notice shows.
std::shared_ptr<TCGameOverView> TCGameOverView::showIn(oskit::View& window) {
    const oskit::Screen& screen = oskit::Screen::main();
    auto view = std::make_shared<TCGameOverView>(oskit::Rect{0, 0, screen.width(), screen.height()});
    view->setScreenName(view->className());
    window.addSubview(view);
    return view;
}
