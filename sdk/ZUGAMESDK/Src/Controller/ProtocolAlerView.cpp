// The agreement alert; see ProtocolAlerView.h.
#include "sdk/ZUGAMESDK/Src/Controller/ProtocolAlerView.h"

#include "oskit/Device.h"
#include "sdk/ZUGAMESDK/Tool/SDKSettings.h"

namespace {

const oskit::Color kOrange{238 / 255.0, 111 / 255.0, 45 / 255.0, 1};

}  // namespace

oskit::Color ProtocolAlerView::linkColor() { return {21 / 255.0, 190 / 255.0, 118 / 255.0, 1}; }

// build() runs only once a shared_ptr owns the alert, because it calls weak_from_this(), which
// would still be empty in a constructor.
std::shared_ptr<ProtocolAlerView> ProtocolAlerView::create() {
    const oskit::Screen& screen = oskit::Screen::main();
    std::shared_ptr<ProtocolAlerView> alert(new ProtocolAlerView(oskit::Rect{0, 0, screen.width(), screen.height()}));
    alert->setScreenName(alert->className());
    alert->build();
    return alert;
}

// Lays out the alert once, fully transparent until showAlert(). The agreement text comes later
// through setStrContent(), which also replaces the text colour and font size set here.
void ProtocolAlerView::build() {
    setBackgroundColor({0.3, 0.3, 0.3, 0.5});
    setAlpha(0);
    const oskit::Rect area = bounds();
    // Centres the fixed-size panel: on a 375 by 667 screen its corner is at 25, 183.5.
    m_pContentView = std::make_shared<oskit::View>(oskit::Rect{
        (area.width - kPanelWidth) / 2, (area.height - kPanelHeight) / 2, kPanelWidth, kPanelHeight});
    m_pContentView->setBackgroundColor({1, 1, 1, 1});
    m_pContentView->setCornerRadius(8);
    addSubview(m_pContentView);

    m_pTitleL = std::make_shared<oskit::Label>(oskit::Rect{0, 10, kPanelWidth, 40});
    m_pTitleL->setFont({17, true});  // PingFangSC-Medium
    m_pTitleL->setTextColor(kOrange);
    m_pTitleL->setTextAlignment(oskit::TextAlignment::Center);
    m_pTitleL->setText(SDKSettings::shared().publisherName() + "用户协议");
    m_pContentView->addSubview(m_pTitleL);

    // The vertical places follow from one another: the title ends at 50, the text runs from 60 to
    // 230, and the button from 240 to 284 in the panel's height of 300.
    m_pTextView = std::make_shared<oskit::TextView>(oskit::Rect{30, 10 + 40 + 10, kPanelWidth - 60, 170});
    m_pTextView->setBackgroundColor({248 / 255.0, 248 / 255.0, 248 / 255.0, 1});
    m_pTextView->setTextColor({0.5, 0.5, 0.5, 1});
    m_pTextView->setFont("Helvetica", 14);
    m_pTextView->setEnabled(false);  // read, never edited
    m_pTextView->setAccessibilityIdentifier("textView");
    m_pContentView->addSubview(m_pTextView);

    m_pAgreeBtn = std::make_shared<oskit::Button>(oskit::Rect{30, 60 + 170 + 10, kPanelWidth - 60, 44});
    m_pAgreeBtn->setTitle("确定", oskit::ControlState::Normal);
    m_pAgreeBtn->setTitleColor({1, 1, 1, 1}, oskit::ControlState::Normal);
    m_pAgreeBtn->setBackgroundColor(kOrange);
    m_pAgreeBtn->setCornerRadius(5);
    m_pAgreeBtn->setTag(1);
    // The alert owns the button through its members, so a strong pointer in the button's action
    // would form a cycle and keep both alive. The pointer locked during a tap also holds the alert
    // until the handler returns, even if its parent view had the last reference.
    std::weak_ptr<oskit::View> weak = weak_from_this();
    m_pAgreeBtn->addTouchUpInsideAction([weak](oskit::Button&) {
        if (auto self = std::static_pointer_cast<ProtocolAlerView>(weak.lock())) self->dismissAlertView();
    });
    m_pContentView->addSubview(m_pAgreeBtn);
}

// Can be called again: the text is replaced and the links are found afresh, so no range from an
// older text remains.
void ProtocolAlerView::setStrContent(const std::string& text) {
    m_sStrContent = text;
    // 5 points on a screen 375 wide, in proportion on others: 414 gives 5.52.
    m_dLineSpacing = oskit::Screen::main().width() * 5 / 375;
    m_pTextView->setText(text);
    m_pTextView->setTextColor({63 / 255.0, 70 / 255.0, 95 / 255.0, 1});
    m_pTextView->setFont("Helvetica", 13);
    m_vLinks.clear();
    // Searched in the view's own UTF-16 text, so that the ranges count in the same units as the
    // text runs made from them.
    const std::u16string& shown = m_pTextView->text16();
    for (const auto& [mark, url] : {std::pair<const char*, const char*>{"《隐私政策》", "privacy://"},
                                    std::pair<const char*, const char*>{"《用户协议》", "delegate://"}}) {
        const std::u16string needle = oskit::TextView::utf8ToUtf16(mark);
        const size_t at = shown.find(needle);
        // In "请阅读《用户协议》" the link has location 3 and length 6. A mark that does not occur adds no
        // link. The privacy link comes first in the list wherever it stands in the text.
        if (at != std::u16string::npos) m_vLinks.push_back({{at, needle.size()}, url});
    }
    std::vector<oskit::TextRun> runs;
    for (const Link& link : m_vLinks) runs.push_back({link.range.location, link.range.length, std::nullopt, linkColor()});
    m_pTextView->setTextRuns(std::move(runs));
    m_pTextView->setLineSpacing(m_dLineSpacing);
}

// The alert must be owned by a shared_ptr, as create() returns it, or shared_from_this() throws. A
// further call replaces all three callbacks.
void ProtocolAlerView::showAlert(oskit::View& view, Action cancelAction, Action privateAction, Action delegateAction) {
    auto self = shared_from_this();
    view.addSubview(self);
    oskit::View::animate(0, [self] { self->setAlpha(1); });
    m_fnDisagreeActionBlock = std::move(cancelAction);
    m_fnPrivateActionBlock = std::move(privateAction);
    m_fnDelegateDisagreeActionBlock = std::move(delegateAction);
}

// Only takes the alert out of its parent view: whoever else holds a pointer keeps it alive, with
// its text, links and callbacks unchanged.
void ProtocolAlerView::dismissAlertView() { removeFromSuperview(); }
