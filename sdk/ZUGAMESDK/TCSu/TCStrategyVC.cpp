// The guides list; see TCStrategyVC.h.
#include "sdk/ZUGAMESDK/TCSu/TCStrategyVC.h"

#include "oskit/ImageView.h"
#include "oskit/NavigationController.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/TCSu/TCStrategyCell.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCSuWebVC.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"

// Shows a paged list of guides and opens the tapped one as a web page. Loading the view asks for
// the first page; header and footer triggers both lead to one load routine, which turns the reply
// into row models and page numbers for the base class. A first page also decides whether the
// empty-state view is shown. Rows and taps then read the models back by index.
void TCStrategyVC::viewDidLoad() {
    TCRefreshViewController::viewDidLoad();
    view()->setBackgroundColor({0, 0, 0, 0});
    tableView()->setRowHeight(kRowHeight);
    tableView()->setBackgroundColor({0, 0, 0, 0});
    layOut();
    // No pull-down header: the first page is asked for once, now.
    tableViewDidTriggerHeaderRefresh();
}

// The view's bounds can differ from those at load time, so the table is fitted again before it
// shows.
void TCStrategyVC::viewWillAppear(bool) { layOut(); }

void TCStrategyVC::layOut() {
    const oskit::Rect bounds = view()->bounds();
    // The table's frame goes first, because the empty-state view takes its centre from it.
    tableView()->setFrame(bounds);
    if (m_pTempView) m_pTempView->setCenter(tableView()->center());
}

// Making the view does not show it; the reply handler adds it when a first page comes back without
// guides.
const std::shared_ptr<oskit::View>& TCStrategyVC::tempView() {
    if (!m_pTempView) m_pTempView = makeEmptyNote(kEmptyText);
    return m_pTempView;
}

void TCStrategyVC::load(bool first) {
    ShareVale& store = ShareVale::sharedInstance();
    // A value the store does not have is sent as an empty string, so the request carries the same
    // keys whatever is missing.
    const nlohmann::json keys = {{"username", store.userName().value_or("")},
                                 {"gid", store.gameID().value_or("")},
                                 {"cpsId", store.chanelid().value_or("")},
                                 {"type", "ios"},
                                 {"appid", store.appID().value_or("")}};
    loadPage(SuStrategyURL, keys, first, [this](const nlohmann::json& reply, bool isFirst, Page& page) {
        // Any reply is a page; one without "lists" has no guides.
        for (const nlohmann::json& dict : arrayAt(reply, "lists")) {
            // Each guide is copied into its own shared object, so the models do not depend on the
            // reply staying alive.
            page.items.push_back(std::make_shared<nlohmann::json>(dict));
        }
        // Both numbers go back through the page, which is how the paging in loadPage learns where
        // the list stands.
        page.page = int32Of(JSONValue::at(reply, "now_page"));
        page.totalPage = int32Of(JSONValue::at(reply, "total_page"));
        // A first page replaces the whole list, so its guides are the list's.
        if (isFirst) {
            // A next page without guides must not bring up the empty state, since earlier guides
            // are still listed; hence the check for a first page around this.
            if (page.items.empty()) {
                view()->addSubview(tempView());
                // The empty-state view may have been made just now, after the last layout, and
                // still needs its centre.
                layOut();
            } else if (m_pTempView) {
                // Only taken off the view: the member keeps it for a later empty first page.
                m_pTempView->removeFromSuperview();
            }
        }
        return true;
    });
}

std::shared_ptr<oskit::TableViewCell> TCStrategyVC::cellForRowAtIndexPath(oskit::TableView& table,
                                                                          oskit::IndexPath path) {
    return filledCell<TCStrategyCell, nlohmann::json>(table, path.row);
}

void TCStrategyVC::didSelectRowAtIndexPath(oskit::TableView&, oskit::IndexPath path) {
    std::shared_ptr<nlohmann::json> guide = item<nlohmann::json>(path.row);
    oskit::NavigationController* nav = navigationController();
    // Without a guide for the row or a navigation controller to push on, the tap does nothing.
    if (!guide || nav == nullptr) return;
    auto page = std::make_shared<TCSuWebVC>();
    // The page is set up before the push, so its values are in place by the time it appears.
    page->setName("");
    page->setUrl(JSONValue::textAt(*guide, "openurl"));
    page->setIsShowSuperVc(true);
    nav->pushViewController(page, true);
}
