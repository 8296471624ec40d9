// The announcement; see TCNoticeVC.h.
#include "common/util/WhileAlive.h"
#include "sdk/ZUGAMESDK/TCLogin/TCNoticeVC.h"

#include "oskit/Device.h"
#include "sdk/ZUGAMESDK/TCLogin/TCFormKit.h"

// Builds a white 300 by 310 panel centred on the screen and passes its close button on to a
// callback. loadView has to run before viewDidLoad, which uses the text view made there. Closing
// is left to whoever set the block: the controller does not dismiss itself.
void TCNoticeVC::loadView() {
    const oskit::Screen& screen = oskit::Screen::main();
    auto root = std::make_shared<oskit::View>(oskit::Rect{0, 0, screen.width(), screen.height()});
    auto panel = std::make_shared<oskit::View>(oskit::Rect{0, 0, 300, 310});
    panel->setCenter({screen.width() / 2, screen.height() / 2});
    panel->setBackgroundColor({1, 1, 1, 1});
    panel->setCornerRadius(8);
    panel->addSubview(TCFormKit::title("公告"));
    m_pTextView = std::make_shared<oskit::TextView>(oskit::Rect{15, 45, 270, 200});
    m_pTextView->setAccessibilityIdentifier("textView");
    m_pTextView->setFont("", 14);
    panel->addSubview(m_pTextView);
    auto close = TCFormKit::button("doCloseBtnClick", "我知道了", {20, 256, 260, 40}, true);
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    close->addTouchUpInsideAction(
        omsa::whileAlive(weak, [self = this](oskit::Button&) { static_cast<TCNoticeVC*>(self)->doCloseBtnClick(); }));
    panel->addSubview(close);
    root->addSubview(panel);
    setView(root);
}

void TCNoticeVC::viewDidLoad() {
    // The delegate is a sibling base of the view controller, so the pointer needs a dynamic cast.
    // As delegate, this object refuses each edit.
    m_pTextView->setDelegate(std::dynamic_pointer_cast<oskit::TextViewDelegate>(shared_from_this()));
}

const std::shared_ptr<oskit::TextView>& TCNoticeVC::textView() {
    // Asking for the view first makes loadView fill m_pTextView before it is returned.
    view();
    return m_pTextView;
}

void TCNoticeVC::doCloseBtnClick() {
    if (m_fnHidden) m_fnHidden(*this);
}
