// The server openings page; see TCServerVC.h.
#include "sdk/ZUGAMESDK/TCSu/TCServerVC.h"

#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/TCSu/TCServerCell.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/ShareVale.h"

// Shows a game's servers as a paged list on a clear background. Loading the view starts the first
// page at once; both refresh hooks go through load, which supplies the request key and the reader
// and leaves paging to the base. The reader also decides from the first page whether the note
// stands above the rows.
void TCServerVC::viewDidLoad() {
    TCRefreshViewController::viewDidLoad();
    // Must follow the base call, which paints the view white.
    view()->setBackgroundColor({0, 0, 0, 0});
    tableView()->setFrame(view()->bounds());
    tableView()->setBackgroundColor({0, 0, 0, 0});
    tableView()->setRowHeight(kRowHeight);
    // Called directly because autoTriggerHeaderRefresh does nothing while the header is off.
    tableViewDidTriggerHeaderRefresh();
}

const std::shared_ptr<oskit::View>& TCServerVC::headView() {
    // The view is built once, with the width the page has at that moment.
    if (m_pHeadView) return m_pHeadView;
    const double width = view()->frame().width;
    m_pHeadView = std::make_shared<oskit::View>(oskit::Rect{0, 0, width, 80});
    m_pHeadView->setAccessibilityIdentifier("headView");
    auto title = std::make_shared<oskit::Label>(oskit::Rect{0, 10, width, 16});
    title->setText(kHeadTitle);
    title->setFont({15, true});
    title->setTextAlignment(oskit::TextAlignment::Center);
    m_pHeadView->addSubview(title);
    auto note = std::make_shared<oskit::Label>(oskit::Rect{0, 36, width, 40});
    note->setText("动态开服即上一区服玩家人数达到要求后自动开启下一区服，请以游戏内具体区服为准");
    note->setFont({14, false});
    note->setTextColor({1 / 3.0, 1 / 3.0, 1 / 3.0, 1});
    note->setTextAlignment(oskit::TextAlignment::Center);
    note->setNumberOfLines(0);
    m_pHeadView->addSubview(note);
    return m_pHeadView;
}

void TCServerVC::load(bool first) {
    const nlohmann::json keys = {{"gid", ShareVale::sharedInstance().gameID().value_or("")}};
    // The bare this is enough: loadPage runs the reader only inside its guarded callback.
    loadPage(SuServerURL, keys, first, [this](const nlohmann::json& reply, bool isFirst, Page& page) {
        if (isFirst) {
            const bool dynamic = JSONValue::boolValue(JSONValue::at(reply, "auto"));
            // Passing null removes a note left by an earlier first page; next pages do not touch
            // it.
            tableView()->setTableHeaderView(dynamic ? headView() : nullptr);
        }
        // Each row owns a copy of its dictionary, independent of the reply. The type must match
        // the one named in filledCell, since items are stored as void pointers and cast back
        // unchecked.
        readListsPage(reply, page, [](const nlohmann::json& dict) { return std::make_shared<nlohmann::json>(dict); });
        return true;
    });
}

std::shared_ptr<oskit::TableViewCell> TCServerVC::cellForRowAtIndexPath(oskit::TableView& table,
                                                                        oskit::IndexPath path) {
    return filledCell<TCServerCell, nlohmann::json>(table, path.row);
}
