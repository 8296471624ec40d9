// The reservation lists' common part; see TCSuGameListVC.h.
#include "sdk/ZUGAMESDK/TCSu/TCSuGameListVC.h"

#include "oskit/Application.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuLayout.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuOrderCell.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"

// Shows a list of games whose title and server path come from the subclass. viewDidLoad lays the
// table out below the navigation bar and loads the first page; later refreshes from the header or
// the footer go through the same load. That hands the request to the base class's loadPage, with a
// callback that reads each reply into a page of models.
void TCSuGameListVC::viewDidLoad() {
    TCRefreshViewController::viewDidLoad();
    setNavTitle(listTitle());
    const oskit::Rect bounds = view()->bounds();
    const double top = TCSuLayout::navigationBarBottom();
    tableView()->setFrame({0, top, bounds.width, bounds.height - top});
    tableView()->setRowHeight(kRowHeight);
    // No pull-down header.
    tableViewDidTriggerHeaderRefresh();
}

void TCSuGameListVC::load(bool first) {
    ShareVale& store = ShareVale::sharedInstance();
    const nlohmann::json keys = {{"username", store.userName().value_or("")},
                                 {"type", "ios"},
                                 {"cpsId", store.chanelid().value_or("")}};
    // keys carries no page number; first, true from the header and false from the footer, is what
    // tells loadPage which page is wanted.
    loadPage(listPath(), keys, first, [](const nlohmann::json& reply, bool, Page& page) {
        // Any reply is a page; one without "lists" has no games.
        readListsPage(reply, page, TCSuOrderModel::fromJSON);
        return true;
    });
}

std::shared_ptr<oskit::TableViewCell> TCSuGameListVC::cellForRowAtIndexPath(oskit::TableView& table,
                                                                            oskit::IndexPath path) {
    return filledCell<TCSuOrderCell, TCSuOrderModel>(table, path.row);
}

void TCSuGameListVC::didSelectRowAtIndexPath(oskit::TableView&, oskit::IndexPath) {
    // The row is not looked at, as every game leads to the same address; with none stored the tap
    // does nothing.
    if (const ShareVale::Text box = ShareVale::sharedInstance().iosWapBoxUrl()) oskit::Application::shared().openURL(*box);
}
