// The message centre; see TCUserMsgVC.h.
#include "common/util/WhileAlive.h"
#include "sdk/ZUGAMESDK/TCSu/TCUserMsgVC.h"

#include "oskit/NavigationController.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/NetWorkManager/QDLVkrNetTool.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuLayout.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuRequest.h"
#include "sdk/ZUGAMESDK/TCSu/TCUserMsgCell.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCSuWebVC.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"

// Lists the messages page by page: each load hands a parser to loadPage, which fills the page with
// models for the cells. A tap opens the message's web page and, if it is unread, reports it to the
// server; once that is accepted, the model, its row and the m_fnRefresh callback follow.
void TCUserMsgVC::viewDidLoad() {
    TCRefreshViewController::viewDidLoad();
    setNavTitle("消息中心");
    const oskit::Rect bounds = view()->bounds();
    const double top = TCSuLayout::navigationBarBottom();
    tableView()->setFrame({0, top, bounds.width, bounds.height - top});
    tableView()->setRowHeight(kRowHeight);
    // No pull-down header: the list is fetched again only when the screen opens again.
    tableViewDidTriggerHeaderRefresh();
}

void TCUserMsgVC::tableViewDidTriggerHeaderRefresh() { load(true); }

void TCUserMsgVC::tableViewDidTriggerFooterRefresh() { load(false); }

void TCUserMsgVC::load(bool first) {
    ShareVale& store = ShareVale::sharedInstance();
    // A missing user name or channel is sent as "".
    const nlohmann::json keys = {{"username", store.userName().value_or("")},
                                 {"channel", store.chanelid().value_or("")}};
    loadPage(SuUserMsgURL, keys, first, [this](const nlohmann::json& reply, bool isFirst, Page& page) {
        // Returns before the page is touched. The check is made for a first load only; replies to
        // later loads go straight to parsing.
        if (isFirst && TCSuRequest::refused(reply, view().get())) {
            return false;
        }
        for (const nlohmann::json& dict : arrayAt(reply, "c")) page.items.push_back(TCUserMsgModel::fromJSON(dict));
        // Both page numbers are taken from the reply; nothing is counted here.
        page.page = int32Of(JSONValue::at(reply, "nowpage"));
        page.totalPage = int32Of(JSONValue::at(reply, "allnum"));
        return true;
    });
}

std::shared_ptr<oskit::TableViewCell> TCUserMsgVC::cellForRowAtIndexPath(oskit::TableView& table,
                                                                         oskit::IndexPath path) {
    return filledCell<TCUserMsgCell, TCUserMsgModel>(table, path.row);
}

void TCUserMsgVC::didSelectRowAtIndexPath(oskit::TableView&, oskit::IndexPath path) {
    std::shared_ptr<TCUserMsgModel> model = item<TCUserMsgModel>(path.row);
    oskit::NavigationController* nav = navigationController();
    // Without a model or a navigation controller the tap ends here, so a message whose page cannot
    // open is not reported as read.
    if (!model || nav == nullptr) return;
    auto page = std::make_shared<TCSuWebVC>();
    page->setName(model->title);
    page->setUrl(model->url);
    page->setIsShowSuperVc(true);
    nav->pushViewController(page, true);
    // Tested after the push; a message already read sends no request and so does not run
    // m_fnRefresh again.
    if (!model->isRead()) readNewsWithModel(model, path);
}

void TCUserMsgVC::readNewsWithModel(const std::shared_ptr<TCUserMsgModel>& model, oskit::IndexPath indexPath) {
    const nlohmann::json keys = {{"id", model->msgId},
                                 {"username", ShareVale::sharedInstance().userName().value_or("")}};
    // The handler holds a raw self, so this weak pointer goes to whileAlive for the case of a
    // reply that comes after the screen is gone.
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    QDLVkrNetTool::sharedTool().PostWithURLString(
        SuUserReadNewsURL, keys,
        omsa::whileAlive(weak,
                         [self = this, model, indexPath](const nlohmann::json& reply) {
                             // Any other code leaves the message unread, as a failed request does,
                             // so a later tap reports it again.
                             if (JSONValue::intValue(JSONValue::at(reply, "a")) != 1) return;
                             // Set before the reload, because the cell takes its dot from the
                             // model's status.
                             model->status = "1";
                             self->tableView()->reloadRowsAtIndexPaths({indexPath});
                             // Calls a local copy, which stays valid even if the callback replaces
                             // m_fnRefresh; an empty one is skipped.
                             if (std::function<void()> fn = self->m_fnRefresh) fn();
                         }),
        [](const std::string&) {});
}
