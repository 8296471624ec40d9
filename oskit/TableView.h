#pragma once
// Stands in for UITableView and UITableViewCell: a scroll view of rows in sections, the
// rows' cells asked of the data source as they come into view and handed back to a reuse
// pool as they leave it, each row's height from the delegate (rowHeight without one), a
// header and a footer view above and below the rows. A tap on a cell selects its row and
// tells the delegate. On Linux nothing is drawn by the table; the cells are views like
// any other. Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "oskit/Label.h"
#include "oskit/ScrollView.h"

namespace oskit {

struct IndexPath {
    size_t section = 0;
    size_t row = 0;
    bool operator==(const IndexPath&) const = default;
    auto operator<=>(const IndexPath&) const = default;
};

class TableView;

class TableViewCell : public View {
public:
    explicit TableViewCell(std::string reuseIdentifier = {});
    const char* className() const override { return "TableViewCell"; }

    const std::string& reuseIdentifier() const { return m_sReuseIdentifier; }
    // Subviews of a cell go into its content view; the text label lies in it too.
    const std::shared_ptr<View>& contentView() const { return m_pContent; }
    const std::shared_ptr<Label>& textLabel() const { return m_pText; }
    bool isSelected() const { return m_bSelected; }
    // Cells that mark their selection themselves extend it.
    virtual void setSelected(bool selected) { m_bSelected = selected; }
    // Before the cell is handed out again.
    virtual void prepareForReuse() {}

    void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;

private:
    friend class TableView;
    std::string m_sReuseIdentifier;
    std::shared_ptr<View> m_pContent;
    std::shared_ptr<Label> m_pText;
    bool m_bSelected = false;
    TableView* m_pTable = nullptr;  // the table holds the cell while it shows
    IndexPath m_kPath;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual size_t numberOfSections(TableView&) { return 1; }
    virtual size_t numberOfRowsInSection(TableView&, size_t section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath path) = 0;
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    // Negative: the table's rowHeight.
    virtual double heightForRowAtIndexPath(TableView&, IndexPath) { return -1; }
    virtual void didSelectRowAtIndexPath(TableView&, IndexPath) {}
    // Each time a cell is about to come into view (paging tables load more here).
    virtual void willDisplayCell(TableView&, TableViewCell&, IndexPath) {}
};

class TableView : public ScrollView {
public:
    explicit TableView(const Rect& frame = {}) : ScrollView(frame) {}
    // Cells held elsewhere no longer point at the table.
    ~TableView() override;
    const char* className() const override { return "TableView"; }

    // Both held weakly.
    void setDataSource(const std::shared_ptr<TableViewDataSource>& source) { m_pSource = source; }
    void setTableDelegate(const std::shared_ptr<TableViewDelegate>& delegate) { m_pTableDelegate = delegate; }

    double rowHeight() const { return m_dRowHeight; }
    void setRowHeight(double height) { m_dRowHeight = height; }
    void setTableHeaderView(std::shared_ptr<View> view);
    void setTableFooterView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableHeaderView() const { return m_pHeader; }
    const std::shared_ptr<View>& tableFooterView() const { return m_pFooter; }

    // Asks the data source again for everything: rows, heights, the cells in view.
    void reloadData();
    // Asks again for the cells of these rows (when in view) and for every row's height.
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths);
    // The reusable cell with the identifier, or null when the pool has none.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

    size_t numberOfSections() const { return m_vSections.size(); }
    size_t numberOfRowsInSection(size_t section) const;
    // Rows of all sections, in order.
    size_t numberOfRows() const { return m_vRows.size(); }
    // The path of the Nth row of all sections; nothing past the last.
    std::optional<IndexPath> indexPathOfRow(size_t n) const;
    // The row's rectangle in the content; empty for a row that is not there.
    Rect rectForRowAtIndexPath(IndexPath path) const;
    // The cell that shows the row, null when it is not in view.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath path) const;
    void scrollToRowAtIndexPath(IndexPath path, bool animated = false);

    std::optional<IndexPath> indexPathForSelectedRow() const { return m_kSelected; }
    // Selects without telling the delegate, as UIKit does.
    void selectRowAtIndexPath(IndexPath path);
    void deselectRowAtIndexPath(IndexPath path);
    // A user's tap on a row: selects it and tells the delegate.
    void userSelectRow(IndexPath path);

protected:
    void offsetChanged() override { layOutCells(); }

private:
    struct Row {
        IndexPath path;
        double y = 0;
        double height = 0;
    };
    void layOutCells();
    // Asks the heights of the rows there are and places the rows, the header and the
    // footer one below the other, then the cells that show.
    void placeRows();
    void enqueue(const std::shared_ptr<TableViewCell>& cell);
    std::shared_ptr<TableViewCell> makeCell(const Row& row);

    std::weak_ptr<TableViewDataSource> m_pSource;
    std::weak_ptr<TableViewDelegate> m_pTableDelegate;
    double m_dRowHeight = 44;
    std::shared_ptr<View> m_pHeader;
    std::shared_ptr<View> m_pFooter;
    std::vector<size_t> m_vSections;  // rows in each section
    std::vector<Row> m_vRows;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> m_kVisible;
    std::multimap<std::string, std::shared_ptr<TableViewCell>> m_kPool;
    std::optional<IndexPath> m_kSelected;
};

}  // namespace oskit
