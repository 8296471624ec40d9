// The sub-account screen; see TCSuSubNameVC.h.
#include "common/util/WhileAlive.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuSubNameVC.h"

#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/NetWorkManager/NetWorkManager.h"
#include "sdk/ZUGAMESDK/TCLogin/TCLoadingHUD.h"
#include "sdk/ZUGAMESDK/TCLogin/TCSubNameAlert.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuLayout.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuSuNameCell.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"
#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"
#include "sdk/ZUGAMESDK/Tool/UIImageViewTCExtension.h"

namespace {

// Runs the sub-account screen: viewDidLoad builds the views first and then asks for the list, so
// the table exists when a reply reloads it. The table callbacks read m_vDataSource, which only
// loadData's reply replaces; a successful add or rename calls loadData again instead of changing
// the rows in place. The fold flags live in the models, so each new list folds the rows. The list
// and rename requests hold the screen weakly, while the add request holds it until its reply.
constexpr const char* kServerError = "服务器错误";

// A value the store does not have becomes an empty text, so its key is still sent with the
// request.
std::string stored(const ShareVale::Text& value) { return value.value_or(""); }

std::shared_ptr<oskit::Button> actionButton(const oskit::Rect& frame, const char* name, const char* title,
                                            const char* color) {
    auto b = std::make_shared<oskit::Button>(frame);
    b->setAccessibilityIdentifier(name);
    b->setTitle(title, oskit::ControlState::Normal);
    b->setTitleFont({16, false}, oskit::ControlState::Normal);
    b->setTitleColor({1, 1, 1, 1}, oskit::ControlState::Normal);
    b->setBackgroundColor(UIColorXTExtention::colorWithHexString(color));
    b->setCornerRadius(5);
    return b;
}

}  // namespace

// The screen must already be owned by a shared_ptr, so this cannot be used in a constructor. The
// cast is needed because the base class hands out a pointer to its own type.
std::weak_ptr<TCSuSubNameVC> TCSuSubNameVC::weakSelf() {
    return std::static_pointer_cast<TCSuSubNameVC>(shared_from_this());
}

void TCSuSubNameVC::viewDidLoad() {
    navigationItem().title = "小号管理";
    initUI();
    loadData();
}

void TCSuSubNameVC::initUI() {
    const std::shared_ptr<oskit::View>& v = view();
    v->setBackgroundColor({1, 1, 1, 1});
    const oskit::Rect bounds = v->bounds();
    const double top = TCSuLayout::navigationBarBottom();

    m_pIconView = std::make_shared<oskit::ImageView>(nullptr);
    m_pIconView->setFrame({15, top + 15, 50, 50});
    m_pIconView->setAccessibilityIdentifier("iconView");
    // Half of the 50 point side, which makes the icon a circle; the clipping below cuts the
    // picture to it.
    m_pIconView->setCornerRadius(25);
    m_pIconView->setClipsToBounds(true);
    // The address is read once, here, so setIconUrl has to be called before the view loads.
    UIImageViewTCExtension::setGameIconWithUrlStr(m_pIconView, m_sIconUrl, "tc_noPic.png");
    v->addSubview(m_pIconView);
    m_pNameL = std::make_shared<oskit::Label>(oskit::Rect{75, top + 15, bounds.width - 90, 50});
    m_pNameL->setAccessibilityIdentifier("nameL");
    m_pNameL->setFont({16, true});
    m_pNameL->setText(stored(ShareVale::sharedInstance().userName()));
    v->addSubview(m_pNameL);

    // The buttons stay clear of the user centre's tab bar.
    const double buttons = 64 + TCSuLayout::tabBarHeight();
    // The strip kept free below the table is 10 above the buttons, 44 for them and 10 beneath,
    // which makes the 64, plus the tab bar.
    const double tableTop = top + 80;
    m_pTableView = std::make_shared<oskit::TableView>(
        oskit::Rect{0, tableTop, bounds.width, std::max(0.0, bounds.height - tableTop - buttons)});
    m_pTableView->setAccessibilityIdentifier("tableView");
    // The pointer from shared_from_this is to the view controller base, which is unrelated to the
    // table's interfaces; only a dynamic cast can cross over to them.
    m_pTableView->setDataSource(std::dynamic_pointer_cast<oskit::TableViewDataSource>(shared_from_this()));
    m_pTableView->setTableDelegate(std::dynamic_pointer_cast<oskit::TableViewDelegate>(shared_from_this()));
    v->addSubview(m_pTableView);

    // The buttons belong to this screen: their actions must not keep it.
    std::weak_ptr<TCSuSubNameVC> weak = weakSelf();
    // Three gaps of 15 make the 45. At a width of 375 each button is 165 wide: the first spans 15
    // to 180, the second 195 to 360.
    const double w = (bounds.width - 45) / 2;
    // With a view 812 high and a tab bar of 83, buttons is 147 and y is 675, so the buttons end at
    // 719, 10 above the bar.
    const double y = bounds.height - buttons + 10;
    std::shared_ptr<oskit::Button> add = actionButton({15, y, w, 44}, "addSubName", "添加小号", "#6137E7");
    add->addTouchUpInsideAction(omsa::whileAlive(weak, [self = this](oskit::Button&) { self->addSubName(); }));
    v->addSubview(add);
    std::shared_ptr<oskit::Button> logout = actionButton({30 + w, y, w, 44}, "doLogout", "注销", "#999999");
    logout->addTouchUpInsideAction(omsa::whileAlive(weak, [self = this](oskit::Button&) { self->doLogout(); }));
    v->addSubview(logout);
}

void TCSuSubNameVC::loadData() {
    ShareVale& store = ShareVale::sharedInstance();
    const nlohmann::json keys = {{"username", stored(store.userName())},
                                 {"gid", stored(store.gameID())},
                                 {"cpsId", stored(store.chanelid())},
                                 {"appid", stored(store.appID())}};
    std::weak_ptr<TCSuSubNameVC> weak = weakSelf();
    NetWorkManager::sharedInstance().PostCouponURL(
        GetMySubNameListURL, keys,
        omsa::whileAlive(weak,
                         [self = this](const nlohmann::json& reply) {
                             if (JSONValue::intValue(JSONValue::at(reply, "a")) != 1) return;
                             // The rows are replaced before reloadData, since the table takes its
                             // row count and heights from them. A rename alert still open keeps
                             // its old model through its own pointer.
                             self->m_vDataSource = TCSuSubNameModel::modelsWithArray(JSONValue::at(reply, "c"));
                             self->m_pTableView->reloadData();
                         }),
        omsa::whileAlive(weak, [self = this](const std::string&) {
            QDLMessage::showMessage(std::string(kServerError), self->view().get());
        }));
}

void TCSuSubNameVC::addSubName() {
    std::weak_ptr<TCSuSubNameVC> weak = weakSelf();
    TCSubNameAlert::present(*this, "添加新小号", view(), omsa::whileAlive(weak, [self = this](const std::string& name) {
        self->addSubNameWithName(name);
    }));
}

void TCSuSubNameVC::addSubNameWithName(const std::string& name) {
    // The indicator goes up before the request, and both the reply and the failure callback take
    // it down; a new way out of this method has to do the same.
    TCLoadingHUD::showHUDAddedTo(*view());
    ShareVale& store = ShareVale::sharedInstance();
    // These are the same four stored values that loadData sends, under this request's own keys,
    // with the new name as "x".
    const nlohmann::json keys = {{"z", stored(store.userName())},
                                 {"c", stored(store.gameID())},
                                 {"e", stored(store.chanelid())},
                                 {"f", stored(store.appID())},
                                 {"x", name}};
    // The reply hides the indicator of this screen: the screen is kept until it comes.
    std::shared_ptr<TCSuSubNameVC> self = std::static_pointer_cast<TCSuSubNameVC>(shared_from_this());
    NetWorkManager::sharedInstance().PostCouponURL(
        AddSubNameURL, keys,
        [self](const nlohmann::json& reply) {
            TCLoadingHUD::hideHUDForView(*self->view());
            // This reply carries its result in "code", unlike the list and rename replies, which
            // use "a".
            if (JSONValue::intValue(JSONValue::at(reply, "code")) == 1) {
                self->loadData();
                return;
            }
            QDLMessage::showMessage("小号" + JSONValue::textAt(reply, "msg"), self->view().get());
        },
        [self](const std::string&) { TCLoadingHUD::hideHUDForView(*self->view()); });
}

void TCSuSubNameVC::doLogout() {
    // A copy: the callback may take the user centre, and this screen, down.
    if (std::function<void()> fn = m_fnLogout) fn();
}

std::shared_ptr<oskit::TableViewCell> TCSuSubNameVC::cellForRowAtIndexPath(oskit::TableView& table,
                                                                          oskit::IndexPath path) {
    std::shared_ptr<TCSuSuNameCell> cell =
        std::dynamic_pointer_cast<TCSuSuNameCell>(table.dequeueReusableCellWithIdentifier(TCSuSuNameCell::kIdentifier));
    if (!cell) cell = std::make_shared<TCSuSuNameCell>();
    cell->setModel(path.row < m_vDataSource.size() ? m_vDataSource[path.row] : nullptr);
    // Set on each use, because a reused cell still carries the path of its former row and would
    // ask for the wrong row to be reloaded.
    cell->setIndexPath(path);
    // The row takes its new height at once (nothing is animated here).
    cell->setDoRefreshBlock(
        omsa::whileAlive(weakSelf(), [this](oskit::IndexPath at) { m_pTableView->reloadRowsAtIndexPaths({at}); }));
    return cell;
}

double TCSuSubNameVC::heightForRowAtIndexPath(oskit::TableView&, oskit::IndexPath path) {
    // The height comes from the model, as the cell may not exist yet, and uses the constants
    // setBtnIsShow lays out with, so the two agree. The range check must stay ahead of the
    // indexing.
    const bool unfolded = path.row < m_vDataSource.size() && m_vDataSource[path.row]->isShow;
    return unfolded ? TCSuSuNameCell::kUnfoldedHeight : TCSuSuNameCell::kFoldedHeight;
}

void TCSuSubNameVC::didSelectRowAtIndexPath(oskit::TableView&, oskit::IndexPath path) {
    if (path.row >= m_vDataSource.size()) return;
    // The alert's callback holds the model itself, not the row number: a list reply may replace or
    // reorder the rows while the alert is open.
    std::shared_ptr<TCSuSubNameModel> model = m_vDataSource[path.row];
    std::weak_ptr<TCSuSubNameVC> weak = weakSelf();
    TCSubNameAlert::present(
        *this, "修改小号昵称", view(),
        omsa::whileAlive(weak, [self = this, model](const std::string& name) { self->editSubName(model, name); }));
}

void TCSuSubNameVC::editSubName(const std::shared_ptr<TCSuSubNameModel>& model, const std::string& nickname) {
    ShareVale& store = ShareVale::sharedInstance();
    // "username" is the logged-in player, and "xiaohao" is the user name of the sub-account being
    // renamed.
    const nlohmann::json keys = {{"username", stored(store.userName())},
                                 {"gid", stored(store.gameID())},
                                 {"appid", stored(store.appID())},
                                 {"xiaohao", model->username},
                                 {"nickname", nickname}};
    std::weak_ptr<TCSuSubNameVC> weak = weakSelf();
    NetWorkManager::sharedInstance().PostCouponURL(
        SuUserEditSubNameURL, keys,
        omsa::whileAlive(weak,
                         [self = this](const nlohmann::json& reply) {
                             if (JSONValue::intValue(JSONValue::at(reply, "a")) == 1) {
                                 // The model is left unchanged here; the new nickname shows once
                                 // the fresh list arrives.
                                 self->loadData();
                                 return;
                             }
                             QDLMessage::showMessage(JSONValue::text(JSONValue::at(reply, "b")), self->view().get());
                         }),
        omsa::whileAlive(weak, [self = this](const std::string&) {
            QDLMessage::showMessage(std::string(kServerError), self->view().get());
        }));
}
