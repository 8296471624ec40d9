// The user centre's paged list base; see TCRefreshViewController.h.
#include "sdk/ZUGAMESDK/TCSu/TCRefreshViewController.h"

#include <limits>

#include "common/util/WhileAlive.h"
#include "oskit/ImageView.h"
#include "oskit/RunLoop.h"
#include "sdk/ZUGAMESDK/NetWorkManager/QDLVkrNetTool.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"

// Drives a paged table from a refresh trigger to the finished reload. A control's callback, or
// autoTriggerHeaderRefresh, calls a virtual hook; a subclass's hook can call loadPage with a
// reader that turns the reply into a Page. loadPage merges that page into m_vDataSource, updates
// m_nPage and m_nTotalPage, and hands over to tableViewDidFinishTriggerHeader, which reloads the
// table and sets the footer's state from those two counters. Callbacks hold the controller weakly,
// so it must be owned by a shared_ptr before its table, controls or loads are used.
void TCRefreshViewController::viewDidLoad() {
    m_pNavTitleL = std::make_shared<oskit::Label>();
    m_pNavTitleL->setFont({18, false});
    m_pNavTitleL->setTextColor({0, 0, 0, 1});
    setNavTitle("");
    navigationItem().titleView = m_pNavTitleL;
    m_nPage = 0;
    // Stored as off without installing any control.
    m_bShowRefreshHeader = false;
    m_bShowRefreshFooter = false;
    view()->setBackgroundColor({1, 1, 1, 1});
    view()->addSubview(tableView());
}

void TCRefreshViewController::setNavTitle(const std::string& title) {
    // The label is made in viewDidLoad, so a title given before the view has loaded is dropped,
    // not kept for later.
    if (!m_pNavTitleL) return;
    m_pNavTitleL->setText(title);
    const oskit::Size size = oskit::Label::boundingSize(title, m_pNavTitleL->font(), 1e6);
    m_pNavTitleL->setFrame({0, 0, size.width, size.height});
}

const std::shared_ptr<oskit::TableView>& TCRefreshViewController::tableView() {
    // Loading the view first: its set-up makes the table when it is asked for it there.
    const oskit::Rect bounds = view()->bounds();
    // Tested only after view() has returned: that call may run viewDidLoad, which re-enters here
    // and makes the table. A test made before it would go on to build a second table over the
    // first.
    if (!m_pTableView) {
        m_pTableView = std::make_shared<oskit::TableView>(bounds);
        // The table holds both weakly; they are this controller.
        std::shared_ptr<oskit::ViewController> self = shared_from_this();
        // The aliasing constructor shares the controller's own reference count while pointing at
        // one of its interface bases. A shared_ptr built from the bare this would start a second
        // count and delete the controller twice.
        m_pTableView->setDataSource(std::shared_ptr<oskit::TableViewDataSource>(self, this));
        m_pTableView->setTableDelegate(std::shared_ptr<oskit::TableViewDelegate>(self, this));
        m_pTableView->setTableFooterView(defaultFooterView());
    }
    return m_pTableView;
}

const std::shared_ptr<oskit::View>& TCRefreshViewController::defaultFooterView() {
    if (!m_pDefaultFooterView) m_pDefaultFooterView = std::make_shared<oskit::View>();
    return m_pDefaultFooterView;
}

std::shared_ptr<oskit::TableViewCell> TCRefreshViewController::cellForRowAtIndexPath(oskit::TableView& table,
                                                                                     oskit::IndexPath) {
    std::shared_ptr<oskit::TableViewCell> cell = table.dequeueReusableCellWithIdentifier("UITableViewCell");
    // A new cell carries the same identifier that was asked for above; with another one it could
    // not be found again for reuse.
    return cell ? cell : std::make_shared<oskit::TableViewCell>("UITableViewCell");
}

std::shared_ptr<oskit::RefreshControl> TCRefreshViewController::makeControl(oskit::RefreshControl::Kind kind) {
    // The controller owns the table and the table gets the control, so a strong pointer in the
    // callback would close a cycle and keep all three alive. The raw self is used only behind the
    // whileAlive guard.
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    return std::make_shared<oskit::RefreshControl>(kind, omsa::whileAlive(weak, [self = this, kind] {
                                                       if (kind == oskit::RefreshControl::Kind::Header) {
                                                           self->tableViewDidTriggerHeaderRefresh();
                                                       } else {
                                                           self->tableViewDidTriggerFooterRefresh();
                                                       }
                                                   }));
}

void TCRefreshViewController::setShowRefreshHeader(bool show) {
    // An unchanged value returns early, so a control that is already installed keeps its state.
    // loadPage relies on this: it asks for the footer on each first page, but only the first
    // request builds one.
    if (show == m_bShowRefreshHeader) return;
    m_bShowRefreshHeader = show;
    std::shared_ptr<oskit::RefreshControl> header;
    if (show) {
        header = makeControl(oskit::RefreshControl::Kind::Header);
        header->stateLabel()->setHidden(true);
        header->setAccessibilityIdentifier("refresh_header");
    }
    // When show is false the pointer is still null here, which takes the installed header away.
    tableView()->setRefreshHeader(header);
}

void TCRefreshViewController::setShowRefreshFooter(bool show) {
    if (show == m_bShowRefreshFooter) return;
    m_bShowRefreshFooter = show;
    std::shared_ptr<oskit::RefreshControl> footer;
    if (show) {
        footer = makeControl(oskit::RefreshControl::Kind::Footer);
        footer->setTitle(kNoMoreDataTitle, oskit::RefreshControl::State::NoMoreData);
        footer->setAccessibilityIdentifier("refresh_footer");
    }
    tableView()->setRefreshFooter(footer);
}

bool TCRefreshViewController::isHeaderRefreshing() const {
    // Reads m_pTableView directly because tableView() is not const and would create the table just
    // to answer a question.
    return m_bShowRefreshHeader && m_pTableView && m_pTableView->refreshHeader() &&
           m_pTableView->refreshHeader()->isRefreshing();
}

bool TCRefreshViewController::isFooterRefreshing() const {
    return m_bShowRefreshFooter && m_pTableView && m_pTableView->refreshFooter() &&
           m_pTableView->refreshFooter()->isRefreshing();
}

void TCRefreshViewController::autoTriggerHeaderRefresh() {
    // Calls the hook directly and does not start the header control, so isHeaderRefreshing is not
    // turned on by this call.
    if (m_bShowRefreshHeader) tableViewDidTriggerHeaderRefresh();
}

void TCRefreshViewController::tableViewDidFinishTriggerHeader(bool isHeader, bool reload) {
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    std::shared_ptr<oskit::RunLoop> loop = oskit::RunLoop::main();
    // Without a main run loop nothing is posted: the table is not reloaded and no control is
    // ended.
    if (!loop) return;
    loop->post(omsa::whileAlive(weak, [self = this, isHeader, reload] {
        const std::shared_ptr<oskit::TableView>& table = self->tableView();
        if (reload) table->reloadData();
        // Page 1 of 3 leaves more to load; page 3 of 3 does not, and neither does 0 of 0, the
        // state before any reply.
        const bool more = self->m_nPage < self->m_nTotalPage;
        const std::shared_ptr<oskit::RefreshControl>& footer = table->refreshFooter();
        if (isHeader) {
            // The header is optional: a list may load its first page without ever having shown
            // one.
            if (const auto& header = table->refreshHeader()) header->endRefreshing();
            if (footer) {
                if (more) {
                    // An earlier run to the last page may have left the footer in its no-more-data
                    // state; a fresh first page with more to follow must clear that before the
                    // next page can be pulled.
                    footer->resetNoMoreData();
                } else {
                    footer->endRefreshingWithNoMoreData();
                }
            }
        } else if (footer) {
            if (more) {
                footer->endRefreshing();
            } else {
                footer->endRefreshingWithNoMoreData();
            }
        }
    }));
}

int32_t TCRefreshViewController::int32Of(const nlohmann::json& value) {
    const int64_t v = JSONValue::intValue(value);
    // The limits are held as 64-bit values so the comparison happens before narrowing: 3000000000
    // becomes 2147483647, where a bare cast would typically give -1294967296.
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v);
}

const nlohmann::json& TCRefreshViewController::arrayAt(const nlohmann::json& reply, const char* key) {
    // Static because the function returns a reference; a local array would be gone on return. An
    // array that is found is returned in place, not copied, so the result must not outlive reply.
    static const nlohmann::json empty = nlohmann::json::array();
    if (!reply.is_object()) return empty;
    auto it = reply.find(key);
    return it != reply.end() && it->is_array() ? *it : empty;
}

void TCRefreshViewController::loadPage(const std::string& path, nlohmann::json keys, bool first, PageReader read) {
    // A first load leaves m_nPage alone until its reply arrives. The limit test keeps the
    // increment from overflowing, which is undefined for a signed integer.
    if (!first && m_nPage < std::numeric_limits<int32_t>::max()) ++m_nPage;
    keys["pagecode"] = first ? 1 : m_nPage;
    std::weak_ptr<oskit::ViewController> weak = weak_from_this();
    QDLVkrNetTool::sharedTool().PostWithURLString(
        path, keys,
        omsa::whileAlive(weak,
                         [self = this, first, read](const nlohmann::json& reply) {
                             Page page;
                             if (!read(reply, first, page)) return;
                             // Cleared only once the reply has been read, so the old rows stay in
                             // place while the request is under way.
                             if (first) self->m_vDataSource.clear();
                             self->m_vDataSource.insert(self->m_vDataSource.end(), page.items.begin(),
                                                        page.items.end());
                             // The page number in the reply replaces the raised counter: if it
                             // says 2, the next load asks for 3.
                             self->m_nPage = page.page;
                             // Only a first page sets the total; totalPage in later replies is
                             // ignored. The footer is installed here, before the posted finishing
                             // step looks it up.
                             if (first) {
                                 self->m_nTotalPage = page.totalPage;
                                 self->setShowRefreshFooter(true);
                             }
                             self->tableViewDidFinishTriggerHeader(first, true);
                         }),
        omsa::whileAlive(
            weak, [self = this, first](const std::string&) { self->tableViewDidFinishTriggerHeader(first, false); }));
}

std::shared_ptr<oskit::View> TCRefreshViewController::makeEmptyNote(const std::string& text) {
    auto note = std::make_shared<oskit::View>(oskit::Rect{0, 0, 200, 120});
    note->setAccessibilityIdentifier("tempView");
    auto picture = std::make_shared<oskit::ImageView>(UIImageTCColor::sdkImageNamed("tc_tab_noPic.png"));
    // Centred by hand: (200 - 120) / 2 = 40. The picture ends at 95, which leaves 5 above the
    // text.
    picture->setFrame({40, 0, 120, 95});
    note->addSubview(picture);
    auto label = std::make_shared<oskit::Label>(oskit::Rect{0, 100, 200, 20});
    label->setText(text);
    label->setTextColor({1 / 3.0, 1 / 3.0, 1 / 3.0, 1});  // dark grey
    label->setTextAlignment(oskit::TextAlignment::Center);
    label->setFont({14, false});
    note->addSubview(label);
    return note;
}
