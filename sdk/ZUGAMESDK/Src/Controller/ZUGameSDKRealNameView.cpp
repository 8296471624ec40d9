// The publisher's identity form; see ZUGameSDKRealNameView.h.
#include "common/util/WhileAlive.h"
#include "sdk/ZUGAMESDK/Src/Controller/ZUGameSDKRealNameView.h"

#include <algorithm>

#include "oskit/Device.h"
#include "oskit/Window.h"
#include "sdk/ZUGAMESDK/Src/HTTP/HTTPTools.h"
#include "sdk/ZUGAMESDK/Src/HTTP/PublisherForm.h"
#include "sdk/ZUGAMESDK/Src/Tools/CharacterTools.h"
#include "sdk/ZUGAMESDK/Src/Tools/Tools.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/TCKeyChain.h"

namespace {

// Shared by the title and the confirm button, so a change here recolours both.
const oskit::Color kOrange{238 / 255.0, 111 / 255.0, 45 / 255.0, 1};

std::shared_ptr<const oskit::Image> image(const std::string& name) {
    return Tools::imagesNamedFromCustomBundle(name, "ZUGAMESDK");
}

// Text starts black; a caller that wants another colour sets it afterwards, as the title does.
std::shared_ptr<oskit::Label> label(const oskit::Rect& frame, const std::string& text, oskit::SystemFont font) {
    auto l = std::make_shared<oskit::Label>(frame);
    l->setText(text);
    l->setFont(font);
    l->setTextColor({0, 0, 0, 1});
    return l;
}

// A row: the icon at the left, the field after it.
std::shared_ptr<ZUTextField> addRow(oskit::View& panel, double y, double height, const std::string& icon,
                                    const std::string& placeholder) {
    // The panel's width less a 20-point margin on each side. The field starts at 60 and is 40
    // narrower than this, so on a 600-wide panel it runs from 60 to 580 and ends at the right
    // margin.
    const double width = panel.frame().width - 40;
    auto iconView = std::make_shared<oskit::ImageView>(image(icon));
    // Centres the 30-point icon in the row's height: a 35-high row puts it 2.5 below the row's
    // top.
    iconView->setFrame({20, y + (height - 30) / 2, 30, 30});
    panel.addSubview(iconView);
    auto field = std::make_shared<ZUTextField>(oskit::Rect{60, y, width - 40, height});
    field->setPlaceholder(placeholder);
    field->setFont("Helvetica", 16);
    field->setTextColor({0, 0, 0, 1});
    field->setClearButtonMode(oskit::ClearButtonMode::WhileEditing);
    field->setAutocapitalizationType(oskit::Autocapitalization::None);
    panel.addSubview(field);
    return field;
}

}  // namespace

// Builds in two steps because RealNameAuthentication() calls shared_from_this(), which works only
// once a shared_ptr owns the view; called from the constructor it would throw. The result is still
// transparent and unattached until initWithView().
std::shared_ptr<ZUGameSDKRealNameView> ZUGameSDKRealNameView::create() {
    const oskit::Screen& screen = oskit::Screen::main();
    std::shared_ptr<ZUGameSDKRealNameView> view(
        new ZUGameSDKRealNameView({0, 0, screen.width(), screen.height()}));
    view->setScreenName(view->className());
    view->RealNameAuthentication();
    return view;
}

ZUGameSDKRealNameView::ZUGameSDKRealNameView(const oskit::Rect& frame) : oskit::View(frame) {
    // The size is taken once, here; layoutPanel() and the landscape test keep using it even if the
    // view's frame changes later.
    m_dMainWidth = frame.width;
    m_dMainHeight = frame.height;
    if (Tools::isSmallScreen()) {
        m_nViewHeight = 35;
        // Goes with the 35-point rows: the fields start at 165, the button at 255, and it ends at
        // 290, the panel's bottom edge. Changing a row height or gap means changing this too.
        m_nNameViewHeight = 290;
    }
    setAlpha(0);
}

// Builds the whole form and is meant to run once per view, since a second call would add another
// set of subviews.
void ZUGameSDKRealNameView::RealNameAuthentication() {
    setBackgroundColor({0.3, 0.3, 0.3, 0.5});
    m_pBackView = std::make_shared<oskit::ImageView>(image("bg_help@2x"));
    m_pBackView->setFrame(bounds());
    m_pBackView->setUserInteractionEnabled(true);
    addSubview(m_pBackView);

    m_pRealNameView = std::make_shared<oskit::View>();
    m_pRealNameView->setBackgroundColor({1, 1, 1, 1});
    m_pRealNameView->setCornerRadius(8);
    addSubview(m_pRealNameView);
    // Must come before the children are made: their frames are computed from the panel's width,
    // which is set here.
    layoutPanel(double(m_nNameViewHeight));
    oskit::View& panel = *m_pRealNameView;
    const double width = panel.frame().width;
    const double row = double(m_nViewHeight);

    m_pCloseBtn = std::make_shared<oskit::Button>(oskit::Rect{width - row, 0, row, row});
    m_pCloseBtn->setImage(image("sdk_login_btn_delete"), oskit::ControlState::Normal);
    // Leaves a 20-point image in the middle of the square button, for example insets of 7.5 when
    // the row is 35.
    m_pCloseBtn->setImageEdgeInsets({(row - 20) / 2, (row - 20) / 2, (row - 20) / 2, (row - 20) / 2});
    // Captures the bare pointer because the view owns the button; a shared pointer here would form
    // a cycle and the view would never be freed.
    m_pCloseBtn->addTouchUpInsideAction([this](oskit::Button&) { NavigationButton(); });
    panel.addSubview(m_pCloseBtn);

    auto logo = std::make_shared<oskit::ImageView>(image("sdk_bootpage_logo"));
    logo->setFrame({10, 15, 123, 25});
    panel.addSubview(logo);
    auto rule = std::make_shared<oskit::ImageView>(image("shuxian"));
    rule->setFrame({10 + 123 + 8, 15, 1, 25});
    panel.addSubview(rule);

    // The title centred; on a panel too narrow to centre it clear of the logo and the
    // separator (a portrait phone's), it follows them.
    const double afterRule = 10 + 123 + 8 + 1 + 8;
    // The left edge is at least 150. A 335-wide panel would centre the title at 117.5, so it moves
    // to 150; from a width of 400 up it is truly centred.
    auto title = label({std::max((width - 100) / 2, afterRule), 15, 100, 25}, "实名认证", {20, true});
    title->setTextColor(kOrange);
    title->setTextAlignment(oskit::TextAlignment::Center);
    panel.addSubview(title);

    double y = 15 + 25 + 10;
    auto notice = label({20, y, width - 40, 45}, "根据国家相关规定，游戏用户需要进行实名认证", {16, false});
    notice->setNumberOfLines(0);
    panel.addSubview(notice);
    y += 45 + 10;

    auto box = std::make_shared<oskit::View>(oskit::Rect{20, y, width - 40, 50});
    box->setBackgroundColor({248 / 255.0, 248 / 255.0, 248 / 255.0, 1});
    // Placed in the box's own coordinates: the box is width - 40 wide, and 10 points are kept free
    // on either side.
    auto boxText = label({10, 0, width - 60, 50}, "信息仅用于认证且绝对保密\n未成年人游戏支付及游戏时间有限制", {15, false});
    boxText->setNumberOfLines(0);
    box->addSubview(boxText);
    panel.addSubview(box);
    y += 50 + 10;

    m_pNameField = addRow(panel, y, row, "user_icon", "请输入姓名");
    y += row + 10;
    m_pPayPwdField = addRow(panel, y, row, "group", "请输入证件号码");
    y += row + 10;
    // Named by their outlets, so that a player's taps can find them.
    m_pNameField->setAccessibilityIdentifier("NameField");
    m_pPayPwdField->setAccessibilityIdentifier("payPwdField");
    auto self = std::static_pointer_cast<ZUGameSDKRealNameView>(shared_from_this());
    m_pNameField->setFieldDelegate(self);
    m_pPayPwdField->setFieldDelegate(self);

    m_pConfirm = std::make_shared<oskit::Button>(oskit::Rect{20, y, width - 40, row});
    m_pConfirm->setTitle("确认", oskit::ControlState::Normal);
    m_pConfirm->setTitleColor({1, 1, 1, 1}, oskit::ControlState::Normal);
    m_pConfirm->setBackgroundColor(kOrange);
    m_pConfirm->setCornerRadius(5);
    m_pConfirm->addTouchUpInsideAction([this](oskit::Button&) { GetRealName(); });
    panel.addSubview(m_pConfirm);
}

// Landscape takes the middle three fifths of the width; portrait, or a square screen, keeps
// 20-point margins and sits 20 above centre. At 667 by 375 with height 290 the panel is 400.2 wide
// at x 133.4, y 42.5. The width doesn't depend on the height, so the children's frames stay valid
// when only the height changes.
void ZUGameSDKRealNameView::layoutPanel(double height) {
    const bool wide = m_dMainWidth > m_dMainHeight;
    const double x = wide ? m_dMainWidth / 5 : 20;
    const double width = wide ? m_dMainWidth * 3 / 5 : m_dMainWidth - 40;
    const double y = (m_dMainHeight - height) / 2 - (wide ? 0 : 20);
    m_pRealNameView->setFrame({x, y, width, height});
}

// Attaches the form and makes it visible; the animation holds a shared pointer, so the view
// outlives it.
void ZUGameSDKRealNameView::initWithView(oskit::View& view) {
    auto self = shared_from_this();
    view.addSubview(self);
    oskit::View::animate(0, [self] { self->setAlpha(1); });
}

void ZUGameSDKRealNameView::resignResponder() {
    m_pNameField->resignFirstResponder();
    m_pPayPwdField->resignFirstResponder();
}

bool ZUGameSDKRealNameView::textFieldShouldReturn(oskit::TextField& field) {
    field.resignFirstResponder();
    return true;
}

// Runs whenever either field loses focus. Portrait is left alone; landscape is laid out again at
// 340, whatever height the panel was built with.
void ZUGameSDKRealNameView::textFieldDidEndEditing(oskit::TextField&) {
    if (m_dMainWidth <= m_dMainHeight) return;
    m_pBackView->setFrame(bounds());
    auto self = std::static_pointer_cast<ZUGameSDKRealNameView>(shared_from_this());
    oskit::View::animate(0.2, [self] { self->layoutPanel(340); });
}

void ZUGameSDKRealNameView::touchesBegan(const oskit::TouchSet&, const oskit::TouchEvent&) { resignResponder(); }

// Prefers the window, so that a message can outlast the form; the form itself is used only while
// it is in no window.
void ZUGameSDKRealNameView::toast(const std::string& text) {
    oskit::Window* window = oskit::Window::windowOf(*this);
    QDLMessage::showMessage(text, window != nullptr ? static_cast<oskit::View*>(window) : this);
}

// Closing by hand calls neither m_fnSuccess nor m_fnFailure.
void ZUGameSDKRealNameView::NavigationButton() { removeFromSuperview(); }

// The first check that fails shows its toast and ends the attempt, with no request sent and no
// callback called. The name is checked only for being empty.
void ZUGameSDKRealNameView::GetRealName() {
    resignResponder();
    const std::string name = m_pNameField->text();
    const std::string card = m_pPayPwdField->text();
    if (name.empty()) return toast("请输入姓名");
    if (!CharacterTools::isTextViewString(card)) return toast("证件号含有非法字符");
    if (card.empty()) return toast("请输入证件号");
    if (CharacterTools::IsChinese(card)) return toast("证件号格式错误");

    // Read at each press, so a token stored after the form opened is still found. The type test
    // also guards the get below, which throws on a non-string.
    const nlohmann::json token = TCKeyChain::load(kTokenKey);
    if (!token.is_string()) {
        // Without the login sync's token the server could not tell who asks.
        SDKLOG("ZUGameSDKRealNameView: no token is stored: the form is not sent");
        if (m_fnFailure) m_fnFailure({{"code", "0"}, {"msg", "请先登录"}});
        return;
    }
    const HTTPTools::Params form{{"token", token.get<std::string>()},
                                 {"realName", name},
                                 {"timestamp", CharacterTools::getCurrentTime()},
                                 {"cardId", card}};
    // The callbacks use the bare this, so they are tied to a weak reference; the pending request
    // doesn't keep a closed form alive.
    std::weak_ptr<oskit::View> weak = shared_from_this();
    HTTPTools::getdata(PublisherForm::url(kPath), form,
                       omsa::whileAlive(weak,
                                        [this](const nlohmann::json& reply) {
                                            // Comes before the removal, while the form's window
                                            // can still be found to carry the message.
                                            toast("实名认证成功");
                                            removeFromSuperview();
                                            if (m_fnSuccess) m_fnSuccess(reply);
                                        }),
                       omsa::whileAlive(weak, [this](const nlohmann::json& failure) {
                           // Logs key names only, keeping the reply's values out of the log. The
                           // form stays open with its text, so the player can correct it and press
                           // again.
                           SDKLOG("ZUGameSDKRealNameView: refused: %s", JSONValue::keyNames(failure).c_str());
                           if (m_fnFailure) m_fnFailure(failure);
                       }));
}
