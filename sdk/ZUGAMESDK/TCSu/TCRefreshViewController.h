#pragma once
// The base of the user centre's paged lists: a table under a title label, a pull-down
// header and a loading footer installed on demand, and the paging both use. A first page
// replaces the rows and reads the page counters; a next page raises `page` before it is
// asked for and appends. Finishing a load is posted to the main queue once more, so it
// takes effect after the reply handler that asked for it; the footer then says
// "已全部加载完毕" once `page` is not below `totalPage`. A failed load keeps the rows and
// only ends the running control. Replies reach a screen that is gone no more. Subclasses
// keep their own items in `dataSource` and fill the rows. Main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "oskit/Label.h"
#include "oskit/RefreshControl.h"
#include "oskit/TableView.h"
#include "oskit/ViewController.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

class TCRefreshViewController : public oskit::ViewController,
                                public oskit::TableViewDataSource,
                                public oskit::TableViewDelegate {
public:
    static constexpr const char* kNoMoreDataTitle = "已全部加载完毕";

    const char* className() const override { return "TCRefreshViewController"; }
    void viewDidLoad() override;

    const std::shared_ptr<oskit::Label>& navTitleL() const { return m_pNavTitleL; }
    // Sets the title label's text and sizes it to fit.
    void setNavTitle(const std::string& title);
    // Made on first use.
    const std::shared_ptr<oskit::TableView>& tableView();
    const std::shared_ptr<oskit::View>& defaultFooterView();
    // The rows' items, of the subclass's own model type.
    std::vector<std::shared_ptr<void>>& dataSource() { return m_vDataSource; }
    template <class T>
    std::shared_ptr<T> item(size_t row) const {
        return row < m_vDataSource.size() ? std::static_pointer_cast<T>(m_vDataSource[row]) : nullptr;
    }

    int32_t page() const { return m_nPage; }
    void setPage(int32_t page) { m_nPage = page; }
    int32_t totalPage() const { return m_nTotalPage; }
    void setTotalPage(int32_t total) { m_nTotalPage = total; }

    bool showRefreshHeader() const { return m_bShowRefreshHeader; }
    bool showRefreshFooter() const { return m_bShowRefreshFooter; }
    void setShowRefreshHeader(bool show);
    void setShowRefreshFooter(bool show);
    bool isHeaderRefreshing() const;
    bool isFooterRefreshing() const;

    // Load the first page; load the next one. Nothing in the base.
    virtual void tableViewDidTriggerHeaderRefresh() {}
    virtual void tableViewDidTriggerFooterRefresh() {}
    void autoTriggerHeaderRefresh();
    // Ends a load (from the header: the first page), reloading the table if asked.
    void tableViewDidFinishTriggerHeader(bool isHeader, bool reload);

    // Table defaults: one section, no rows, plain cells.
    size_t numberOfRowsInSection(oskit::TableView&, size_t) override { return 0; }
    std::shared_ptr<oskit::TableViewCell> cellForRowAtIndexPath(oskit::TableView& table, oskit::IndexPath) override;

protected:
    // The note a list shows while it has no rows: the empty picture over TEXT, 200 by
    // 120, identified "tempView" for the screen driver.
    static std::shared_ptr<oskit::View> makeEmptyNote(const std::string& text);
    // One page as a screen reads it from a reply.
    struct Page {
        std::vector<std::shared_ptr<void>> items;
        int32_t page = 0;
        int32_t totalPage = 0;
    };
    // Reads the page of a reply; false drops the reply (the screen told the player why).
    // It runs only while the screen lives.
    using PageReader = std::function<bool(const nlohmann::json& reply, bool first, Page& page)>;
    // Asks the plain transport for the first page (pagecode 1) or the next one (`page`
    // raised first), with the screen's keys, and takes the reply in as a page.
    void loadPage(const std::string& path, nlohmann::json keys, bool first, PageReader read);
    // The row's cell: a reusable Cell of the table, else a new one, showing the row's item.
    template <class Cell, class Model>
    std::shared_ptr<oskit::TableViewCell> filledCell(oskit::TableView& table, size_t row) const {
        std::shared_ptr<Cell> cell =
            std::dynamic_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier(Cell::kIdentifier));
        if (!cell) cell = std::make_shared<Cell>();
        cell->setModel(item<Model>(row));
        return cell;
    }
    // The number or numeric text as a signed 32-bit integer (clamped), 0 for anything else.
    static int32_t int32Of(const nlohmann::json& value);
    // The array under key, empty when it is absent or of another type.
    static const nlohmann::json& arrayAt(const nlohmann::json& reply, const char* key);
    // A page with its items under "lists" (each made by make from its dictionary; none
    // when there is no list) and "now_page" and "total_page" beside them.
    template <class Make>
    static void readListsPage(const nlohmann::json& reply, Page& page, Make make) {
        for (const nlohmann::json& dict : arrayAt(reply, "lists")) page.items.push_back(make(dict));
        page.page = int32Of(JSONValue::at(reply, "now_page"));
        page.totalPage = int32Of(JSONValue::at(reply, "total_page"));
    }

private:
    // A control whose callback loads the first page (header) or the next one (footer).
    std::shared_ptr<oskit::RefreshControl> makeControl(oskit::RefreshControl::Kind kind);

    std::shared_ptr<oskit::Label> m_pNavTitleL;
    std::shared_ptr<oskit::TableView> m_pTableView;
    std::shared_ptr<oskit::View> m_pDefaultFooterView;
    std::vector<std::shared_ptr<void>> m_vDataSource;
    int32_t m_nPage = 0;
    int32_t m_nTotalPage = 0;
    bool m_bShowRefreshHeader = false;
    bool m_bShowRefreshFooter = false;
};
