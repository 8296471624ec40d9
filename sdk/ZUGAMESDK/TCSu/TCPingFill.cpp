// The comment views' common filling; see TCPingFill.h.
#include "sdk/ZUGAMESDK/TCSu/TCPingFill.h"

#include <cmath>

#include "oskit/GestureRecognizer.h"
#include "oskit/NavigationController.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/NetWorkManager/QDLVkrNetTool.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCSuWebVC.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"
#include "sdk/ZUGAMESDK/Tool/UIImageViewTCExtension.h"
#include "sdk/ZUGAMESDK/Tool/URLEncode.h"

namespace {

const char* const kGrey = "#999999";

// Names the view for lookups by identifier, puts it in the parent and hands it back with its
// concrete type, so a builder can create a view and store it in its outlet in one expression.
// Later calls lie above earlier ones.
template <class V>
std::shared_ptr<V> added(oskit::View& parent, std::shared_ptr<V> view, const char* id) {
    view->setAccessibilityIdentifier(id);
    parent.addSubview(view);
    return view;
}

std::shared_ptr<oskit::Label> label(const oskit::Rect& frame, double size, bool bold, const oskit::Color& color) {
    auto l = std::make_shared<oskit::Label>(frame);
    l->setFont({size, bold});
    l->setTextColor(color);
    return l;
}

std::shared_ptr<oskit::ImageView> picture(const oskit::Rect& frame) {
    auto p = std::make_shared<oskit::ImageView>(nullptr);
    p->setFrame(frame);
    return p;
}

}  // namespace

// Lays the author block out from its top left corner. With x = 22 and iconSize = 40, as in a list
// row, the name and time start at 22 + 40 + 10 = 72 and the VIP badge at 72 + 125 = 197, 5 past
// the end of the 120 wide name label.
void TCPingFill::addAuthorViews(Outlets& o, oskit::View& parent, double x, double y, double iconSize, Tap onPayPic) {
    o.iconView = added(parent, picture({x, y, iconSize, iconSize}), "iconView");
    o.iconView->setCornerRadius(iconSize / 2);
    o.iconView->setClipsToBounds(true);
    const double textX = x + iconSize + 10;
    o.nameL = added(parent, label({textX, y, 120, 20}, 14, true, {0.2, 0.2, 0.2, 1}), "nameL");
    o.timeL = added(parent, label({textX, y + 22, 150, 16}, 11, false, UIColorXTExtention::colorWithHexString(kGrey)),
                    "timeL");
    const double badgeX = textX + 125;
    o.vipPic = added(parent, picture({badgeX, y + 2, 50, 16}), "vipPic");
    o.payPic = added(parent, picture({badgeX + kPayPicLeftAlone, y + 2, 50, 16}), "payPic");
    // Both badges stay hidden until fill() meets a model that has a picture for them.
    o.vipPic->setHidden(true);
    o.payPic->setHidden(true);
    makeTappable(o.payPic, std::move(onPayPic));
}

// The label starts with no height; fill() measures the text against the label's width, so the
// width given here must equal the one the row's height was computed with.
void TCPingFill::addTextView(Outlets& o, oskit::View& parent, double x, double y, double width) {
    o.showL = added(parent, label({x, y, width, 0}, TCPingModel::kContentFontSize, false, {0.2, 0.2, 0.2, 1}), "showL");
    o.showL->setNumberOfLines(0);
}

// The icon and the counter sit 6 below the button's top; placeLikeBar() repeats that offset when
// it moves the three, so the two must change together.
void TCPingFill::addLikeViews(Outlets& o, oskit::View& parent, double x, double y, Tap onLike) {
    o.goodPic = added(parent, picture({x + 4, y + 6, 18, 18}), "goodPic");
    o.goodL = added(parent, label({x + 26, y + 6, 50, 18}, 12, false, UIColorXTExtention::colorWithHexString(kGrey)),
                    "goodL");
    // Over the icon and the counter, taking the tap for both.
    o.goodBtn = added(parent, std::make_shared<oskit::Button>(oskit::Rect{x, y, 80, 30}), "goodBtn");
    o.goodBtn->addTouchUpInsideAction([onLike = std::move(onLike)](oskit::Button& sender) { onLike(sender); });
}

void TCPingFill::addGoldViews(Outlets& o, oskit::View& parent, double right, double top) {
    o.goldView = added(parent, std::make_shared<oskit::View>(oskit::Rect{right - 60, top, 60, 60}), "goldView");
    // The ribbon only shows: a tap on it is the row's.
    o.goldView->setUserInteractionEnabled(false);
    o.goldView->setHidden(true);
    // The picture and its text lie across the corner, turned by -45 degrees.
    o.goldPic = picture({0, 0, 60, 60});
    o.goldPic->setRotation(-M_PI / 4);
    o.goldView->addSubview(o.goldPic);
    o.goldL = label({4, 16, 56, 14}, 10, true, UIColorXTExtention::colorWithHexString(kLevelOneColor));
    o.goldL->setAccessibilityIdentifier("goldL");
    o.goldL->setTextAlignment(oskit::TextAlignment::Center);
    o.goldL->setRotation(-M_PI / 4);
    o.goldView->addSubview(o.goldL);
}

// Uses the same font size as the label from addTextView(), which keeps a row's computed height and
// the label's real height in step.
double TCPingFill::textHeight(const std::string& text, double width) {
    return URLEncode::getHeightWithText(text, width, TCPingModel::kContentFontSize);
}

// Shows a model in whichever outlets are set; a null one is skipped. Hidden flags are set both
// ways on each call, so views filled before with another model don't keep its ribbon or badges.
void TCPingFill::fill(const Outlets& o, const TCPingModel& model) {
    if (o.iconView) UIImageViewTCExtension::setGameIconWithUrlStr(o.iconView, model.avatar, "tc_noPic.png");
    if (o.nameL) o.nameL->setText(model.full_name);
    if (o.timeL) o.timeL->setText(model.createtime);
    if (o.showL) {
        o.showL->setText(model.content);
        oskit::Rect frame = o.showL->frame();
        frame.height = textHeight(model.content, frame.width);
        o.showL->setFrame(frame);
    }
    fillLike(o, model);
    if (o.goldView) {
        // Below level 1 the ribbon is only hidden; its old picture and text stay in place unseen.
        const bool rewarded = model.level >= 1;
        o.goldView->setHidden(!rewarded);
        if (rewarded) {
            if (o.goldPic) {
                o.goldPic->setImage(
                    UIImageTCColor::sdkImageNamed("tc_tab_ping_gold" + std::to_string(model.level) + ".png"));
            }
            if (o.goldL) {
                o.goldL->setText("奖励" + JSONValue::textOrEmpty(model.goldcoin) + "金币");
                o.goldL->setTextColor(
                    UIColorXTExtention::colorWithHexString(model.level == 1 ? kLevelOneColor : kLevelOtherColor));
            }
        }
    }
    if (o.vipPic) {
        o.vipPic->setHidden(model.vippic.empty());
        if (!model.vippic.empty()) UIImageViewTCExtension::setGameIconWithUrlStr(o.vipPic, model.vippic, "");
    }
    if (o.payPic) {
        o.payPic->setHidden(!model.hasPayPic());
        if (model.hasPayPic()) {
            // Reads the flag the VIP block above has just set, so that block must run first.
            const bool vipShown = o.vipPic && !o.vipPic->isHidden();
            const double left = vipShown ? kPayPicLeftAfterVip : kPayPicLeftAlone;
            if (o.payPicLeft) *o.payPicLeft = left;
            // The constant places the badge from where the VIP badge starts.
            oskit::Rect frame = o.payPic->frame();
            // For a VIP badge at 197 the paid-title badge lands at 197 + left, whether or not the
            // VIP badge is showing.
            frame.x = (o.vipPic ? o.vipPic->frame().x : 0) + left;
            o.payPic->setFrame(frame);
            UIImageViewTCExtension::setGameIconWithUrlStr(o.payPic, model.payPicURL(), "");
        }
    }
}

// Kept apart from fill() so that like() can refresh the counter, icon and button without setting
// the other pictures and text again.
void TCPingFill::fillLike(const Outlets& o, const TCPingModel& model) {
    if (o.goodL) o.goodL->setText(std::to_string(model.good));
    if (o.goodPic) {
        o.goodPic->setImage(
            UIImageTCColor::sdkImageNamed("tc_tab_ping_good" + std::to_string(model.isgood) + ".png"));
    }
    // A comment already liked takes no further tap: isgood = 1 disables the button.
    if (o.goodBtn) o.goodBtn->setEnabled(model.isgood == 0);
}

// The handler receives the tapped view rather than capturing its owner, so a caller can find the
// enclosing cell from it and no ownership cycle arises.
void TCPingFill::makeTappable(const std::shared_ptr<oskit::ImageView>& picture, Tap onTap) {
    picture->setUserInteractionEnabled(true);
    picture->addGestureRecognizer(
        std::make_shared<oskit::TapGestureRecognizer>([onTap = std::move(onTap)](oskit::GestureRecognizer& g) {
            if (g.view() != nullptr) onTap(*g.view());
        }));
}

// Does nothing without a controller or when it is in no navigation.
void TCPingFill::openTitlesPage(oskit::ViewController* controller) {
    oskit::NavigationController* nav = controller ? controller->navigationController() : nullptr;
    if (nav == nullptr) return;
    auto page = std::make_shared<TCSuWebVC>();
    page->setName(kTitlesPageName);
    page->setUrl(SerVerURL() + "Agreement/tx");
    page->setIsShowSuperVc(true);
    nav->pushViewController(page, true);
}

// Moves only the vertical positions. Unlike fill(), it needs goodPic, goodL and goodBtn to be set.
// For a list row with text 20 high, the card is 128 high from y = 5, so y = 5 + 128 - 8 - 30 = 95:
// the icon goes to 101 and the button to 95.
void TCPingFill::placeLikeBar(const Outlets& o, double y) {
    for (const std::shared_ptr<oskit::View>& v : std::initializer_list<std::shared_ptr<oskit::View>>{o.goodPic, o.goodL}) {
        oskit::Rect f = v->frame();
        f.y = y + 6;
        v->setFrame(f);
    }
    oskit::Rect f = o.goodBtn->frame();
    f.y = y;
    o.goodBtn->setFrame(f);
}

// Outlets must belong to the owner, since the reply uses the raw pointer after checking only that
// the owner lives. The model is held until the request is done.
void TCPingFill::like(const std::shared_ptr<TCPingModel>& model, const std::shared_ptr<oskit::View>& owner,
                      const Outlets* outlets) {
    if (!model || !owner) return;
    ShareVale& store = ShareVale::sharedInstance();
    const nlohmann::json keys = {{"username", store.userName().value_or("")},
                                 {"appid", store.appID().value_or("")},
                                 {"comments_id", model->Id}};
    // Nothing changes on screen before the reply; a failed request leaves the model and the button
    // as they were, so the like can be tried again.
    QDLVkrNetTool::sharedTool().PostWithURLString(
        SuPingGoodURL, keys,
        [model, weak = std::weak_ptr<oskit::View>(owner), outlets](const nlohmann::json& reply) {
            // The outlets live as long as their owner.
            std::shared_ptr<oskit::View> alive = weak.lock();
            // Only a reply whose "a" is 1 counts as a like.
            if (!alive || JSONValue::intValue(JSONValue::at(reply, "a")) != 1) return;
            model->isgood = 1;
            // The counter is raised locally instead of being fetched again: 4 likes become 5, and
            // fillLike() then shows 5 and disables the button.
            ++model->good;
            fillLike(*outlets, *model);
        },
        [](const std::string&) {});
}
