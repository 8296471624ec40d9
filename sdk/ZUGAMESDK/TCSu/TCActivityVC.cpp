// The activities page; see TCActivityVC.h.
#include "sdk/ZUGAMESDK/TCSu/TCActivityVC.h"

#include "oskit/ImageView.h"
#include "oskit/NavigationController.h"
#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/TCSu/TCActivityCell.h"
#include "sdk/ZUGAMESDK/TevCmsUI/TCSuWebVC.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"

// Shows the server's activity posts as a list and opens a post's address in a web page when its
// row is tapped. load sends the player's and game's identifiers and turns the reply into shared
// JSON records; the row methods fetch those records by row number, for filling a cell or for a
// tap. Paging and the list itself belong to the base class, while this class adds the note for an
// empty list.
void TCActivityVC::viewDidLoad() {
    TCRefreshViewController::viewDidLoad();
    view()->setBackgroundColor({0, 0, 0, 0});
    tableView()->setFrame(view()->bounds());
    tableView()->setBackgroundColor({0, 0, 0, 0});
    // The cells are of one layout, so every row is as high as it.
    tableView()->setRowHeight(kRowHeight);
    setShowRefreshHeader(true);
    // Comes last, so the table has its frame, row height and refresh header before a refresh
    // begins.
    tableViewDidTriggerHeaderRefresh();
}

const std::shared_ptr<oskit::View>& TCActivityVC::tempView() {
    // Built once and kept, so load can take the same view away that it put up earlier.
    if (!m_pTempView) m_pTempView = makeEmptyNote(kEmptyText);
    return m_pTempView;
}

void TCActivityVC::load(bool first) {
    ShareVale& store = ShareVale::sharedInstance();
    // A value the store lacks is sent as an empty text, so the request carries the same five keys
    // either way.
    const nlohmann::json keys = {{"username", store.userName().value_or("")},
                                 {"gid", store.gameID().value_or("")},
                                 {"cpsId", store.chanelid().value_or("")},
                                 {"appid", store.appID().value_or("")},
                                 {"type", "ios"}};
    loadPage(SuActivityURL, keys, first, [this](const nlohmann::json& reply, bool isFirst, Page& page) {
        // Each record is copied into its own shared object, so rows and cells can hold it after
        // the reply is gone.
        readListsPage(reply, page, [](const nlohmann::json& dict) { return std::make_shared<nlohmann::json>(dict); });
        // A first page replaces the list: the note shows exactly while it brings nothing.
        if (isFirst) {
            const std::shared_ptr<oskit::View>& note = tempView();
            if (page.items.empty()) {
                // The note is placed beside the table in the page's view, not inside it, so the
                // centre comes from the table's frame. It is taken anew each time because the
                // table may have been resized.
                note->setCenter(tableView()->frame().center());
                view()->addSubview(note);
            } else {
                note->removeFromSuperview();
            }
        }
        return true;
    });
}

std::shared_ptr<oskit::TableViewCell> TCActivityVC::cellForRowAtIndexPath(oskit::TableView& table,
                                                                          oskit::IndexPath path) {
    return filledCell<TCActivityCell, nlohmann::json>(table, path.row);
}

void TCActivityVC::didSelectRowAtIndexPath(oskit::TableView&, oskit::IndexPath path) {
    const std::shared_ptr<nlohmann::json> record = item<nlohmann::json>(path.row);
    oskit::NavigationController* nav = navigationController();
    // Without a record for the row, or outside a navigation controller, the tap does nothing.
    if (!record || nav == nullptr) return;
    auto page = std::make_shared<TCSuWebVC>();
    page->setName("");
    page->setUrl(JSONValue::textAt(*record, "openurl"));
    page->setIsShowSuperVc(true);
    nav->pushViewController(page, true);
}
