// The sub-account chooser; see TCSubView.h.
#include "common/util/WhileAlive.h"
#include "sdk/ZUGAMESDK/TCLogin/TCSubView.h"

#include "common/util/ShownText.h"
#include "oskit/AdvertisingIdentifier.h"
#include "oskit/AlertController.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/NetWorkManager/NetWorkManager.h"
#include "sdk/ZUGAMESDK/NetWorkManager/QDLVkrNetTool.h"
#include "sdk/ZUGAMESDK/TCLogin/TCFormKit.h"
#include "sdk/ZUGAMESDK/TCLogin/TCLoadingHUD.h"
#include "sdk/ZUGAMESDK/TCLogin/TCSubNameAlert.h"
#include "sdk/ZUGAMESDK/TCLogin/TCSubViewCell.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/SDKLog.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"
#include "sdk/ZUGAMESDK/Tool/UIImageViewTCExtension.h"

namespace {

// Lists the account's sub-accounts, adds new ones and checks the chosen one with the server before
// login. loadData and addSubNameWithName both end in setData, which feeds the table. A tapped row
// goes through checkLoginDataWithModel to m_fnLogin when the server agrees, or to an alert whose
// button runs doLogout. The alerts need the controller in m_pMyVC, which is held weakly.
constexpr const char* kPlaceholder = "tc_noPic.png";

// Adds the key only when the value is set, so an unset value is absent from the request; a set but
// empty one is still sent.
void putText(nlohmann::json& dic, const char* key, const ShareVale::Text& value) {
    if (value) dic[key] = *value;
}

// The list reply as the log may show it: each sub-account's sign replaced by its length.
nlohmann::json withoutSigns(nlohmann::json reply) {
    // A reply of another shape has no rows to mask and is returned as it is. The parameter is a
    // copy, so the caller's reply keeps its signs.
    if (!reply.is_object() || !reply.contains("data") || !reply["data"].is_array()) return reply;
    for (nlohmann::json& row : reply["data"]) {
        if (row.is_object() && row.contains("sign")) {
            std::string length = "<";
            // A sign whose description has 32 bytes is logged as "<32 characters>".
            length += std::to_string(JSONValue::describe(row["sign"]).size());
            row["sign"] = length + " characters>";
        }
    }
    return reply;
}

}  // namespace

TCSubView::TCSubView() : oskit::View({0, 0, 300, 310}) {
    setBackgroundColor({1, 1, 1, 1});
    addSubview(TCFormKit::title("选择小号"));
    m_pIcon = std::make_shared<oskit::ImageView>(nullptr);
    m_pIcon->setFrame({20, 45, 40, 40});
    m_pIcon->setAccessibilityIdentifier("iconView");
    m_pIcon->setCornerRadius(20);
    m_pIcon->setClipsToBounds(true);
    addSubview(m_pIcon);
    m_pName = std::make_shared<oskit::Label>(oskit::Rect{70, 45, 210, 40});
    m_pName->setAccessibilityIdentifier("nameL");
    m_pName->setFont({15, true});
    addSubview(m_pName);
    m_pTable = std::make_shared<oskit::TableView>(oskit::Rect{15, 95, 270, 160});
    m_pTable->setAccessibilityIdentifier("tableView");
    m_pTable->setBackgroundColor({0, 0, 0, 0});
    m_pTable->setRowHeight(55);
    addSubview(m_pTable);
}

std::shared_ptr<TCSubView> TCSubView::ViewFromXib() {
    std::shared_ptr<TCSubView> chooser(new TCSubView());
    chooser->setScreenName(chooser->className());
    // The table is connected here and not in the constructor, because it needs a shared pointer to
    // the chooser.
    chooser->m_pTable->setDataSource(chooser);
    chooser->m_pTable->setTableDelegate(chooser);
    auto add = TCFormKit::button("addSub", "添加小号", {20, 264, 260, 38}, true);
    std::weak_ptr<TCSubView> weak = chooser;
    add->addTouchUpInsideAction(omsa::whileAlive(weak, [self = chooser.get()](oskit::Button&) { self->addSub(); }));
    chooser->addSubview(add);
    return chooser;
}

// Works only once a shared pointer owns the chooser, so it must not be called from the
// constructor.
std::weak_ptr<TCSubView> TCSubView::weakSelf() { return std::static_pointer_cast<TCSubView>(shared_from_this()); }

// Common to the list request and the add request, which puts the new name on top under "x".
nlohmann::json TCSubView::listParameters() {
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json p = nlohmann::json::object();
    putText(p, "z", store.userName());
    putText(p, "c", store.gameID());
    putText(p, "e", store.chanelid());
    putText(p, "f", store.appID());
    p["t"] = "ios";
    return p;
}

void TCSubView::setData(std::vector<std::shared_ptr<TCSubViewModel>> data) {
    // The rows are replaced before the reload, since the table reads m_vData back through the data
    // source methods.
    m_vData = std::move(data);
    m_pTable->reloadData();
}

void TCSubView::loadData() {
    m_pName->setText(ShareVale::sharedInstance().userName().value_or(""));
    std::shared_ptr<TCSubView> self = std::static_pointer_cast<TCSubView>(shared_from_this());
    std::weak_ptr<TCSubView> weak = self;
    NetWorkManager::sharedInstance().PostCouponURL(
        GetSubNameListURL, listParameters(),
        // The toast belongs to the chooser the list was asked for: it is kept for it.
        [weak, self](const nlohmann::json& reply) {
            SDKLOG("小号 = %s", JSONValue::describe(withoutSigns(reply)).c_str());
            const nlohmann::json data = JSONValue::at(reply, "data");
            // An empty list is handled like a missing one: placeholder icon and the server's
            // message, with the present rows left alone.
            if (data.is_array() && !data.empty()) {
                std::shared_ptr<TCSubView> chooser = weak.lock();
                if (!chooser) return;
                const std::optional<std::string> head = JSONValue::text(JSONValue::at(reply, "headimage"));
                UIImageViewTCExtension::setGameIconWithUrlStr(chooser->m_pIcon, head.value_or(""), kPlaceholder);
                chooser->setData(TCSubViewModel::modelsWithArray(data));
                return;
            }
            self->m_pIcon->setImage(UIImageTCColor::sdkImageNamed(kPlaceholder));
            QDLMessage::showMessage(JSONValue::text(JSONValue::at(reply, "msg")), self.get());
        },
        [](const std::string&) {});
}

// Without a controller to present from, the press does nothing. The name comes back already
// checked for length by the alert.
void TCSubView::addSub() {
    std::shared_ptr<oskit::ViewController> vc = m_pMyVC.lock();
    if (!vc) return;
    std::weak_ptr<TCSubView> weak = weakSelf();
    TCSubNameAlert::present(*vc, "添加新小号", weak, omsa::whileAlive(weak, [self = this](const std::string& name) {
        self->addSubNameWithName(name);
    }));
}

void TCSubView::addSubNameWithName(const std::string& name) {
    // Each outcome of the request has to hide this again, so the reply handler and the error
    // handler both do so first.
    TCLoadingHUD::showHUDAddedTo(*this);
    nlohmann::json parameters = listParameters();
    parameters["x"] = name;
    std::weak_ptr<TCSubView> weak = weakSelf();
    NetWorkManager::sharedInstance().PostCouponURL(
        AddSubNameURL, parameters,
        omsa::whileAlive(weak,
                         [self = this](const nlohmann::json& reply) {
                             TCLoadingHUD::hideHUDForView(*self);
                             if (JSONValue::intValue(JSONValue::at(reply, "code")) == 1) {
                                 // The reply carries the list itself, which replaces the rows
                                 // without a second list request.
                                 self->setData(TCSubViewModel::modelsWithArray(JSONValue::at(reply, "data")));
                             } else {
                                 QDLMessage::showMessage(JSONValue::text(JSONValue::at(reply, "msg")));
                             }
                         }),
        omsa::whileAlive(weak, [self = this](const std::string&) { TCLoadingHUD::hideHUDForView(*self); }));
}

size_t TCSubView::numberOfRowsInSection(oskit::TableView&, size_t) { return m_vData.size(); }

std::shared_ptr<oskit::TableViewCell> TCSubView::cellForRowAtIndexPath(oskit::TableView& table, oskit::IndexPath path) {
    std::shared_ptr<oskit::TableViewCell> reused = table.dequeueReusableCellWithIdentifier(TCSubViewCell::kReuseIdentifier);
    // The cast gives null both when there is no cell to reuse and when it is of another type; a
    // new cell is made in either case.
    std::shared_ptr<TCSubViewCell> cell = std::dynamic_pointer_cast<TCSubViewCell>(reused);
    if (!cell) cell = std::make_shared<TCSubViewCell>();
    // A row beyond the data gets a cell without a model instead of reading past the end.
    if (path.row < m_vData.size()) cell->setModel(*m_vData[path.row]);
    return cell;
}

void TCSubView::didSelectRowAtIndexPath(oskit::TableView&, oskit::IndexPath path) {
    if (path.row >= m_vData.size()) return;
    const std::shared_ptr<TCSubViewModel> model = m_vData[path.row];
    // Stored before the check goes out, so the nickname is already in place when m_fnLogin runs.
    ShareVale::sharedInstance().setXiaohao_nickName(model->nickname);
    checkLoginDataWithModel(model);
}

// Asks the server whether this sub-account may log in. "username" is the main account and "xh" the
// chosen sub-account. The handler holds the model by shared pointer, so it stays valid even if the
// rows are replaced while the request is under way.
void TCSubView::checkLoginDataWithModel(const std::shared_ptr<TCSubViewModel>& model) {
    // A row the server sent without its user name cannot be logged in with.
    if (!model || model->username.value_or(std::string()).empty()) {
        SDKLOG("TCSubView: the sub-account has no user name: no login");
        QDLMessage::showMessage(std::string("小号信息有误，请重新登录"), this);
        return;
    }
    TCLoadingHUD::showHUDAddedTo(*this);
    ShareVale& store = ShareVale::sharedInstance();
    nlohmann::json parameters = nlohmann::json::object();
    putText(parameters, "username", store.userName());
    putText(parameters, "cpsId", store.chanelid());
    putText(parameters, "gid", store.gameID());
    putText(parameters, "xh", model->username);
    putText(parameters, "login_device", store.phoneType());
    parameters["version"] = VURizVersion;
    parameters["imeil"] = oskit::AdvertisingIdentifier::shared().advertisingIdentifier();
    std::weak_ptr<TCSubView> weak = weakSelf();
    QDLVkrNetTool::sharedTool().PostWithURLString(
        LoginLastCheckURL, parameters,
        omsa::whileAlive(weak,
                         [self = this, model](const nlohmann::json& reply) {
                             TCLoadingHUD::hideHUDForView(*self);
                             // Any value from 1 up passes, so 1 and 2 both log in, while 0 or a
                             // negative one leads to the alert. The chooser does not remove itself
                             // on success; that is left to the m_fnLogin callback.
                             if (JSONValue::intValue(JSONValue::at(reply, "a")) >= 1) {
                                 if (self->m_fnLogin) self->m_fnLogin(model);
                                 return;
                             }
                             self->showAlterWithTitle(JSONValue::text(JSONValue::at(reply, "b")).value_or(""));
                         }),
        omsa::whileAlive(weak, [self = this](const std::string&) {
            // A failed request only shows a toast and leaves the rows in place, so the user can
            // tap again; the alert and its logout are kept for a refusal by the server.
            TCLoadingHUD::hideHUDForView(*self);
            QDLMessage::showMessage(std::string("服务器错误"), self);
        }));
}

void TCSubView::showAlterWithTitle(const std::string& text) {
    // With the controller gone there is no alert, and so no logout either.
    std::shared_ptr<oskit::ViewController> vc = m_pMyVC.lock();
    if (!vc) return;
    std::shared_ptr<oskit::AlertController> alert =
        oskit::AlertController::create("提示", omsa::shownText(text, omsa::kMaxShownTextBytes, "TCSubView"));
    std::weak_ptr<TCSubView> weak = weakSelf();
    // This is the alert's one action, so confirming it leads to doLogout if the chooser still
    // exists.
    alert->addAction({"确定", oskit::AlertAction::Style::Default,
                      omsa::whileAlive(weak, [self = this](const oskit::AlertAction&) { self->doLogout(); }), true});
    vc->presentViewController(alert, true);
}

void TCSubView::doLogout() {
    // The superview may hold the last strong pointer, so this one keeps the chooser alive until
    // the method ends.
    std::shared_ptr<oskit::View> keep = shared_from_this();
    // Emptying the rows and leaving the screen is all that happens here: the values in ShareVale
    // stay as they are.
    setData({});
    removeFromSuperview();
}
