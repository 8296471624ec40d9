// The vouchers to claim; see TCSuCouponVC.h.
#include "common/util/WhileAlive.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuCouponVC.h"

#include "oskit/Application.h"
#include "oskit/NavigationController.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/NetWorkManager/NetWorkManager.h"
#include "sdk/ZUGAMESDK/NetWorkManager/QDLVkrNetTool.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuCouponCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuLayout.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuMyCouponVC.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuRequest.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"

namespace {

// Lists the claimable vouchers and sends the claims for them. viewDidLoad places the table and the
// buttons and starts the first load, whose reply replaces the rows. A row tap and the claim-all
// button both end in claimHere, which passes the sub-account in use to the static claim and loads
// again after a grant. Player, channel and game are read from ShareVale anew for each request.
// Button actions and reply handlers hold the screen as a raw pointer, so each is wrapped with a
// weak pointer to it.
std::shared_ptr<oskit::Button> actionButton(const oskit::Rect& frame, const char* title, const char* id,
                                            std::function<void()> action) {
    auto b = std::make_shared<oskit::Button>(frame);
    b->setTitle(title, oskit::ControlState::Normal);
    b->setTitleFont({15, false}, oskit::ControlState::Normal);
    b->setTitleColor({1, 1, 1, 1}, oskit::ControlState::Normal);
    b->setBackgroundColor(UIColorXTExtention::colorWithHexString("#4958A7"));
    b->setCornerRadius(frame.height / 2);
    b->setAccessibilityIdentifier(id);
    // The button hands itself to its actions; this wrapper drops that argument so that callers can
    // pass a plain function.
    b->addTouchUpInsideAction([action = std::move(action)](oskit::Button&) { action(); });
    return b;
}

}  // namespace

void TCSuCouponVC::viewDidLoad() {
    oskit::BarButtonItem right;
    right.customView = std::make_shared<oskit::View>(navBtn()->bounds());
    right.customView->addSubview(navBtn());
    right.identifier = "goToMyCouponVC";
    navigationItem().rightBarButtonItems = {right};
    TCRefreshViewController::viewDidLoad();
    setNavTitle("抵扣券领取");
    const oskit::Rect bounds = view()->bounds();
    const bool tall = TCSuLayout::hasHomeIndicator();
    // Both tops leave 67 points below the navigation bar (155 - 88 and 131 - 64). On a 667-high
    // screen without a home indicator the list is 667 - 131 - 72 = 464 high; on an 812-high one
    // with it, 812 - 155 - 106 = 551.
    const double top = tall ? 155 : 131, bottom = tall ? 106 : 72;
    tableView()->setFrame({0, top, bounds.width, bounds.height - top - bottom});
    tableView()->setBackgroundColor(oskit::Color{245 / 255.0, 245 / 255.0, 245 / 255.0, 1});
    // The open-the-box button in the band above the list, claim-all in the one below.
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    // Makes a button action from a member function. The screen owns the buttons, so a strong
    // pointer captured here would form a cycle and keep the screen alive.
    auto with = [this, weak](void (TCSuCouponVC::*fn)()) {
        return omsa::whileAlive(weak, [self = this, fn] { (self->*fn)(); });
    };
    // Being 36 high and starting 50 above the list, the button ends 14 points short of it, and 15
    // from the screen's right edge.
    m_pBoxBtn = actionButton({bounds.width - 135, top - 50, 120, 36}, "前往游戏盒", "goToBox", with(&TCSuCouponVC::goToBox));
    // Centred in the bottom band: (72 - 44) / 2 leaves 14 points above and below the button, (106
    // - 44) / 2 leaves 31.
    m_pGetAllBtn = actionButton({30, bounds.height - bottom + (bottom - 44) / 2, bounds.width - 60, 44}, "一键领取",
                                "getAllCoupons", with(&TCSuCouponVC::getAllCoupons));
    view()->addSubview(m_pBoxBtn);
    view()->addSubview(m_pGetAllBtn);
    tableViewDidTriggerHeaderRefresh();
}

// Builds the button once and keeps it. A shared_ptr must already own the screen at the first call:
// before that weak_from_this() gives an empty pointer, and the button kept from then on would be
// tied to it.
const std::shared_ptr<oskit::Button>& TCSuCouponVC::navBtn() {
    if (!m_pNavBtn) {
        m_pNavBtn = std::make_shared<oskit::Button>(oskit::Rect{0, 0, 80, 25});
        m_pNavBtn->setTitle("我的抵扣券", oskit::ControlState::Normal);
        m_pNavBtn->setTitleFont({14, false}, oskit::ControlState::Normal);
        m_pNavBtn->setTitleColor(UIColorXTExtention::colorWithHexString("#555555"), oskit::ControlState::Normal);
        m_pNavBtn->setAccessibilityIdentifier("navBtn");
        std::weak_ptr<oskit::ViewController> weak = weak_from_this();
        m_pNavBtn->addTouchUpInsideAction(
            omsa::whileAlive(weak, [self = this](oskit::Button&) { self->goToMyCouponVC(); }));
    }
    return m_pNavBtn;
}

// Asks for the whole list for the sub-account in use. The rows are replaced only once a reply has
// been accepted, so a failed request leaves those on show as they were.
void TCSuCouponVC::tableViewDidTriggerHeaderRefresh() {
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json keys = {{"username", store.userName().value_or("")},
                           {"type", "ios"},
                           {"cpsId", store.chanelid().value_or("")},
                           {"gid", store.gameID().value_or("")}};
    TCSuRequest::putXiaohaoId(keys, store.xiaohao_id());
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    QDLVkrNetTool::sharedTool().PostWithURLString(
        SuUserCouponURL, keys,
        omsa::whileAlive(weak,
                         [self = this](const nlohmann::json& reply) {
                             if (TCSuRequest::refused(reply, self->view().get())) return;
                             // Every voucher comes at once: the list is one page, and at its end.
                             self->dataSource().clear();
                             const nlohmann::json data = JSONValue::at(reply, "c");
                             // The vouchers lie two levels down, as in {"c": {"data": [...]}}, and
                             // keep the server's order, which the row numbers then follow.
                             for (const nlohmann::json& dict : arrayAt(data, "data")) {
                                 self->dataSource().push_back(TCSuCouponModel::fromJSON(dict));
                             }
                             self->setPage(1);
                             self->setTotalPage(1);
                             self->setShowRefreshFooter(true);
                             self->tableViewDidFinishTriggerHeader(true, true);
                         }),
        omsa::whileAlive(weak,
                         [self = this](const std::string&) { self->tableViewDidFinishTriggerHeader(true, false); }));
}

std::shared_ptr<oskit::TableViewCell> TCSuCouponVC::cellForRowAtIndexPath(oskit::TableView& table,
                                                                          oskit::IndexPath path) {
    std::shared_ptr<oskit::TableViewCell> cell = filledCell<TCSuCouponCell, TCSuCouponModel>(table, path.row);
    const std::shared_ptr<TCSuCouponModel> model = item<TCSuCouponModel>(path.row);
    // Set for every row and not just for vouchers already held, so that a cell used again for
    // another voucher does not stay hidden.
    cell->setHidden(model && model->isGot());
    return cell;
}

// A voucher already held keeps its row at height 0 instead of being left out, so a row number is
// always an index into dataSource. With three vouchers of which the second is held, the heights
// are 110, 0 and 110, and a tap on the last still gives row 2. The hiding in cellForRowAtIndexPath
// goes with this and must use the same test.
double TCSuCouponVC::heightForRowAtIndexPath(oskit::TableView&, oskit::IndexPath path) {
    const std::shared_ptr<TCSuCouponModel> model = item<TCSuCouponModel>(path.row);
    return model && model->isGot() ? 0 : kRowHeight;
}

void TCSuCouponVC::didSelectRowAtIndexPath(oskit::TableView&, oskit::IndexPath path) {
    if (const std::shared_ptr<TCSuCouponModel> model = item<TCSuCouponModel>(path.row)) claimHere(false, model->cid);
}

// No voucher is named here; claim sends the game's id in its place.
void TCSuCouponVC::getAllCoupons() { claimHere(true, std::nullopt); }

void TCSuCouponVC::goToBox() {
    // Without a stored address the tap does nothing.
    if (const ShareVale::Text box = ShareVale::sharedInstance().iosWapBoxUrl()) oskit::Application::shared().openURL(*box);
}

void TCSuCouponVC::goToMyCouponVC() {
    if (oskit::NavigationController* nav = navigationController()) {
        nav->pushViewController(std::make_shared<TCSuMyCouponVC>(), true);
    }
}

// Builds the request from its arguments and ShareVale alone, with no screen needed, so it can
// claim for a sub-account other than the one in use. With all false and cid "12" it sends
// username, "cid" "12" and the sub-account to the single-voucher address; with all true and no
// cid, "gid" takes the place of "cid" and the claim-all address is used. The callbacks are passed
// on unguarded, so a caller that captures a view must guard it itself.
void TCSuCouponVC::claim(bool all, const std::optional<std::string>& cid, const nlohmann::json& xiaohaoId,
                         std::function<void(const nlohmann::json& reply)> success,
                         std::function<void(const std::string& error)> failure) {
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json keys = {{"username", store.userName().value_or("")}};
    if (cid) keys["cid"] = *cid;
    if (all) keys["gid"] = store.gameID().value_or("");
    TCSuRequest::putXiaohaoId(keys, xiaohaoId);
    NetWorkManager::sharedInstance().PostCouponURL(all ? SuUserCouponGetAllURL : SuUserCouponGetOneURL, keys,
                                                   std::move(success), std::move(failure));
}

void TCSuCouponVC::claimHere(bool all, const std::optional<std::string>& cid) {
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    claim(all, cid, ShareVale::sharedInstance().xiaohao_id(),
          omsa::whileAlive(weak,
                           [self = this](const nlohmann::json& reply) {
                               // In the reply "a" equal to 1 means granted; with any other value
                               // "b" holds the text to show.
                               if (JSONValue::intValue(JSONValue::at(reply, "a")) == 1) {
                                   QDLMessage::showMessage(std::string("领取成功"), self->view().get());
                                   // claim changes nothing in dataSource, so only a new load
                                   // brings in which vouchers are now held and folds their rows
                                   // away.
                                   self->tableViewDidTriggerHeaderRefresh();
                               } else {
                                   QDLMessage::showMessage(JSONValue::text(JSONValue::at(reply, "b")),
                                                           self->view().get());
                               }
                           }),
          omsa::whileAlive(weak, [self = this](const std::string&) {
              // The error text is dropped for a fixed message, and the list is not loaded again.
              QDLMessage::showMessage(std::string("服务器错误"), self->view().get());
          }));
}
