// The voucher picker; see TCCouponsVC.h.
#include "sdk/ZUGAMESDK/TCPay/TCCouponsVC.h"

#include <algorithm>

#include "oskit/Application.h"
#include "oskit/Device.h"
#include "oskit/NavigationController.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/NetWorkManager/NetWorkManager.h"
#include "sdk/ZUGAMESDK/TCPay/TCCouponsCell.h"
#include "sdk/ZUGAMESDK/Tool/HTTPDictionary.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"
#include "sdk/ZUGAMESDK/Tool/UIViewExtension.h"

namespace {

// Shows a panel of vouchers and reports the one picked. viewDidLoad builds the panel and its
// table, then starts loadData, whose reply fills m_vData and reloads the table; the cells then
// read their models from that list by row. A choice, a cancel and the game box button end in
// close. The amount has to be set before the view loads, because the request reads it then.
// Callbacks hold the picker weakly, so a pending request or a cell does not keep it alive.
std::shared_ptr<oskit::Button> barButton(const std::string& id, const std::string& title, const oskit::Rect& frame) {
    auto b = std::make_shared<oskit::Button>(frame);
    b->setAccessibilityIdentifier(id);
    b->setTitle(title, oskit::ControlState::Normal);
    b->setTitleColor({0.38, 0.22, 0.91, 1}, oskit::ControlState::Normal);
    return b;
}

}  // namespace

void TCCouponsVC::loadView() {
    const oskit::Screen& screen = oskit::Screen::main();
    // The view itself is the dimming layer, black at 0.4 opacity over the whole screen; the panel
    // is added to it later.
    auto view = std::make_shared<oskit::View>(oskit::Rect{0, 0, screen.width(), screen.height()});
    view->setBackgroundColor({0, 0, 0, 0.4});
    setView(view);
}

void TCCouponsVC::viewDidLoad() {
    const oskit::Screen& screen = oskit::Screen::main();
    m_dLeft = screen.width() > screen.height() && screen.safeAreaInsetBottom() > 0 ? 40 : 10;
    // The panel is at most 360 wide and otherwise keeps m_dLeft free on both sides: a 320-point
    // portrait screen gives 320 - 20 = 300, while an 812-point landscape screen with a bottom safe
    // area gives min(360, 732) = 360.
    const double width = std::min(360.0, screen.width() - 2 * m_dLeft);
    m_pCouponsView = std::make_shared<oskit::View>(oskit::Rect{m_dLeft, 40, width, screen.height() - 80});
    m_pCouponsView->setBackgroundColor({0.96, 0.96, 0.96, 1});
    UIViewExtension::setLayerCornerRadius(*m_pCouponsView, 5);
    view()->addSubview(m_pCouponsView);

    auto cancel = barButton("doCancel", "关闭", {width - 60, 5, 50, 30});
    auto box = barButton("goToGameBox", "更多优惠", {10, 5, 100, 30});
    // The panel owns the buttons and the picker owns the panel, so a strong capture in their
    // actions would form a cycle.
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    cancel->addTouchUpInsideAction([weak](oskit::Button&) {
        if (auto self = std::static_pointer_cast<TCCouponsVC>(weak.lock())) self->doCancel();
    });
    box->addTouchUpInsideAction([weak](oskit::Button&) {
        if (auto self = std::static_pointer_cast<TCCouponsVC>(weak.lock())) self->goToGameBox();
    });
    m_pCouponsView->addSubview(cancel);
    m_pCouponsView->addSubview(box);

    m_pTable = std::make_shared<oskit::TableView>(oskit::Rect{0, 40, width, m_pCouponsView->frame().height - 40});
    m_pTable->setAccessibilityIdentifier("tableView");
    m_pTable->setRowHeight(100);
    // Room under the last voucher.
    m_pTable->setTableFooterView(std::make_shared<oskit::View>(oskit::Rect{0, 0, width, 50}));
    // shared_from_this needs a picker already owned by a shared_ptr; one built on the stack would
    // throw here.
    auto self = std::static_pointer_cast<TCCouponsVC>(shared_from_this());
    m_pTable->setDataSource(self);
    m_pTable->setTableDelegate(self);
    m_pCouponsView->addSubview(m_pTable);
    // This comes last because the reply reloads m_pTable, which must exist by then.
    loadData();
}

void TCCouponsVC::loadData() {
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json p = nlohmann::json::object();
    HTTPDictionary::put(p, "z", store.userName());
    HTTPDictionary::put(p, "b", store.appID());
    HTTPDictionary::put(p, "e", store.gameID());
    HTTPDictionary::put(p, "f", store.chanelid());
    p["mm"] = m_sMoney;
    // The key is left out entirely when no sub-account is stored, rather than sent as null.
    if (!store.xiaohao_id().is_null()) p["xiaohao_id"] = JSONValue::textOrEmpty(store.xiaohao_id());
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    NetWorkManager::sharedInstance().PostCouponURL(
        CouponsListURL, p,
        [weak](const nlohmann::json& reply) {
            auto self = std::static_pointer_cast<TCCouponsVC>(weak.lock());
            if (!self || JSONValue::intValue(JSONValue::at(reply, "code")) != 1) return;
            const nlohmann::json data = JSONValue::at(reply, "data");
            if (!data.is_array()) return;
            for (const nlohmann::json& element : data) {
                // Vouchers are appended to the list, not put in place of it, so the list stays
                // free of duplicates only while loadData runs once per picker.
                self->m_vData.push_back(std::make_shared<TCCouponsModel>(element));
            }
            self->m_pTable->reloadData();
        },
        [](const std::string&) {});
}

std::shared_ptr<oskit::TableViewCell> TCCouponsVC::cellForRowAtIndexPath(oskit::TableView& table,
                                                                         oskit::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<TCCouponsCell>(
        table.dequeueReusableCellWithIdentifier(TCCouponsCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<TCCouponsCell>();
    if (path.row < m_vData.size()) cell->setModel(m_vData[path.row]);
    // The block is set again on each use of a cell, reused or new. It holds the picker weakly
    // because the picker's table holds the cell.
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    cell->setCouponsBlock([weak](const std::shared_ptr<TCCouponsModel>& model) {
        auto self = std::static_pointer_cast<TCCouponsVC>(weak.lock());
        if (!self || !self->m_fnBlock) return;
        // The block is copied first because the callback may set another one on the picker, which
        // would destroy the function while it runs. The locked self also keeps the picker alive
        // until close, even if the callback drops it.
        const Block block = self->m_fnBlock;
        block(model);
        self->close();
    });
    return cell;
}

void TCCouponsVC::doCancel() { close(); }

void TCCouponsVC::goToGameBox() {
    // Without a stored address nothing is opened, but the picker still closes.
    if (const ShareVale::Text box = ShareVale::sharedInstance().iosWapBoxUrl()) {
        oskit::Application::shared().openURL(*box);
    }
    close();
}

void TCCouponsVC::close() {
    // With no presenter of its own, a picker inside a navigation controller has that controller
    // dismissed; in all other cases it dismisses itself.
    if (presentingViewController() == nullptr) {
        if (oskit::NavigationController* nav = navigationController()) {
            nav->dismissViewController(true);
            return;
        }
    }
    dismissViewController(true);
}
