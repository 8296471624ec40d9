// The vouchers held; see TCSuMyCouponVC.h.
#include "common/util/WhileAlive.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuMyCouponVC.h"

#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuLayout.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuMyCouponCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuRequest.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"

namespace {

// Puts three status tabs over a paged table of vouchers. A tap on a tab moves the highlight,
// stores that tab's status string and starts a fresh first load; the header and footer refreshes
// go through the same load, which sends the stored status with the player's identifiers. The
// replies become models for the rows, and a row is told the current status each time the table
// asks for it. A button's tag, 10 plus its position, links its title, its status and its place in
// the bar.
const char* const kTitles[] = {"可用", "已使用", "不可用"};
// The status each tab asks for, by its tag less 10.
const char* const kStatusArr[] = {"1", "2", "0"};
const char* const kBlue = "#4958A7";
constexpr double kIndicatorWidth = 40;

}  // namespace

// The bar is made before the table is placed, because the table starts at the bar's bottom edge:
// with a navigation bar ending at 88, the tabs cover 88 to 133 and the table takes the rest.
void TCSuMyCouponVC::viewDidLoad() {
    TCRefreshViewController::viewDidLoad();
    setNavTitle("我的抵扣券");
    view()->addSubview(topView());
    const oskit::Rect bounds = view()->bounds();
    const double top = topView()->frame().y + topView()->frame().height;
    tableView()->setFrame({0, top, bounds.width, bounds.height - top});
    tableView()->setBackgroundColor(oskit::Color{245 / 255.0, 245 / 255.0, 245 / 255.0, 1});
    tableView()->setRowHeight(kRowHeight);
    tableViewDidTriggerHeaderRefresh();
}

const std::shared_ptr<oskit::View>& TCSuMyCouponVC::topView() {
    if (m_pTopView) return m_pTopView;
    const double width = view()->frame().width;
    m_pTopView = std::make_shared<oskit::View>(
        oskit::Rect{0, TCSuLayout::navigationBarBottom(), width, kTabBarHeight});
    m_pTopView->setBackgroundColor({1, 1, 1, 1});
    m_pTopView->setAccessibilityIdentifier("topView");
    const double buttonWidth = width / 3;
    // Held weakly: the controller owns the bar, the bar its buttons and the buttons their actions,
    // so a strong pointer here would close a cycle.
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    for (int i = 0; i < 3; ++i) {
        auto b = std::make_shared<oskit::Button>(oskit::Rect{buttonWidth * i, 0, buttonWidth, kTabBarHeight});
        b->setTag(10 + i);
        b->setTitle(kTitles[i], oskit::ControlState::Normal);
        b->setTitleColor(UIColorXTExtention::colorWithHexString("#959697"), oskit::ControlState::Normal);
        b->setTitleColor(UIColorXTExtention::colorWithHexString(kBlue), oskit::ControlState::Disabled);
        b->setTitleFont({i == 0 ? 16.0 : 15.0, false}, oskit::ControlState::Normal);
        b->addTouchUpInsideAction(
            omsa::whileAlive(weak, [self = this](oskit::Button& sender) { self->btnClick(sender); }));
        // Must agree with the initial m_sStatus, "1", which the first load sends.
        if (i == 0) {
            b->setEnabled(false);
            m_pNowBtn = b;
        }
        m_pTopView->addSubview(b);
    }
    // Centred under the first button: at a width of 375 a button is 125 wide, so the indicator
    // starts at 42.5.
    m_pIndicator = std::make_shared<oskit::View>(
        oskit::Rect{(buttonWidth - kIndicatorWidth) / 2, kTabBarHeight - 3, kIndicatorWidth, 3});
    m_pIndicator->setBackgroundColor(UIColorXTExtention::colorWithHexString(kBlue));
    m_pIndicator->setAccessibilityIdentifier("indicator");
    m_pTopView->addSubview(m_pIndicator);
    return m_pTopView;
}

void TCSuMyCouponVC::btnClick(oskit::Button& sender) {
    std::shared_ptr<oskit::Button> now = m_pNowBtn.lock();
    const int index = sender.tag() - 10;
    // Checked before anything changes, since the index later picks from kStatusArr; a tag of 13
    // gives 3 and stops here.
    if (now.get() == &sender || index < 0 || index > 2) return;
    sender.setEnabled(false);
    if (now) now->setEnabled(true);
    oskit::Button* previous = now.get();
    oskit::Button* tapped = &sender;
    std::shared_ptr<oskit::View> indicator = m_pIndicator;
    oskit::View::animate(0.25, [previous, tapped, indicator] {
        tapped->setTitleFont({16, false}, oskit::ControlState::Normal);
        if (previous) previous->setTitleFont({15, false}, oskit::ControlState::Normal);
        if (indicator) indicator->setCenter({tapped->center().x, indicator->center().y});
    });
    // m_pNowBtn needs the button's shared pointer and the action passes only a reference, so the
    // owner is found among the bar's subviews.
    for (const auto& sub : topView()->subviews()) {
        if (sub.get() == &sender) m_pNowBtn = std::static_pointer_cast<oskit::Button>(sub);
    }
    // Set before the reload, because load reads it into the request.
    m_sStatus = kStatusArr[index];
    tableViewDidTriggerHeaderRefresh();
}

void TCSuMyCouponVC::load(bool first) {
    ShareVale& store = ShareVale::sharedInstance();
    // A value that is not set is still sent, as an empty string.
    nlohmann::json keys = {{"username", store.userName().value_or("")},
                           {"gid", store.gameID().value_or("")},
                           {"cpsId", store.chanelid().value_or("")},
                           {"appid", store.appID().value_or("")},
                           {"status", m_sStatus}};
    TCSuRequest::putXiaohaoId(keys, store.xiaohao_id());
    loadPage(SuUserCouponMyURL, keys, first, [](const nlohmann::json& reply, bool, Page& page) {
        // Any reply is a page; one without "lists" adds nothing.
        readListsPage(reply, page, TCSuCouponModel::fromJSON);
        return true;
    });
}

std::shared_ptr<oskit::TableViewCell> TCSuMyCouponVC::cellForRowAtIndexPath(oskit::TableView& table,
                                                                            oskit::IndexPath path) {
    std::shared_ptr<oskit::TableViewCell> cell = filledCell<TCSuMyCouponCell, TCSuCouponModel>(table, path.row);
    // Set on every call, so a cell that last served another tab takes the present status.
    std::static_pointer_cast<TCSuMyCouponCell>(cell)->setStatus(m_sStatus);
    return cell;
}
