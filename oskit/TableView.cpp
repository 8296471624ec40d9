// Tables and their cells (stands in for UITableView, UITableViewCell); see TableView.h.
#include "oskit/TableView.h"

#include <algorithm>

namespace oskit {

namespace {

// A cell's content view hands the touches that land on it (not on a control inside it)
// to the cell, as UIKit's responder chain does.
class CellContentView : public View {
public:
    void touchesBegan(const TouchSet& t, const TouchEvent& e) override {
        if (superview() != nullptr) superview()->touchesBegan(t, e);
    }
    void touchesEnded(const TouchSet& t, const TouchEvent& e) override {
        if (superview() != nullptr) superview()->touchesEnded(t, e);
    }
};

}  // namespace

// The content view is attached with View's own addSubview, and the text label goes inside the
// content view rather than directly in the cell.
TableViewCell::TableViewCell(std::string reuseIdentifier)
    : m_sReuseIdentifier(std::move(reuseIdentifier)),
      m_pContent(std::make_shared<CellContentView>()),
      m_pText(std::make_shared<Label>()) {
    setBackgroundColor({1, 1, 1, 1});
    View::addSubview(m_pContent);
    m_pContent->addSubview(m_pText);
}

void TableViewCell::touchesEnded(const TouchSet& touches, const TouchEvent&) {
    // A finger lifted outside the cell selects nothing, and neither does a touch on a cell that
    // has no table, such as one in the pool. Only the first touch of the set is looked at.
    if (m_pTable == nullptr || touches.empty() || !pointInside(locationOfTouch(*touches.front()))) return;
    m_pTable->userSelectRow(m_kPath);
}

TableView::~TableView() {
    // Others may still hold these cells, so their raw pointer back to the table is cleared. Pooled
    // cells lost theirs in enqueue.
    for (const auto& [path, cell] : m_kVisible) cell->m_pTable = nullptr;
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    // The old header leaves here because placeRows only knows the current one. A null view just
    // gives its space back to the rows.
    if (m_pHeader) m_pHeader->removeFromSuperview();
    m_pHeader = std::move(view);
    reloadData();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (m_pFooter) m_pFooter->removeFromSuperview();
    m_pFooter = std::move(view);
    reloadData();
}

size_t TableView::numberOfRowsInSection(size_t section) const {
    return section < m_vSections.size() ? m_vSections[section] : 0;
}

// Here n counts through the sections in order: with sections of 2 and 3 rows, n = 3 is row 1 of
// section 1.
std::optional<IndexPath> TableView::indexPathOfRow(size_t n) const {
    if (n >= m_vRows.size()) return std::nullopt;
    return m_vRows[n].path;
}

// An unknown path gives an empty rectangle, and callers take its height of 0 to mean that there is
// no such row.
Rect TableView::rectForRowAtIndexPath(IndexPath path) const {
    for (const Row& row : m_vRows) {
        if (row.path == path) return {0, row.y, frame().width, row.height};
    }
    return {};
}

// Null for a row out of view, as cells are held by path only while they show.
std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath path) const {
    auto it = m_kVisible.find(path);
    return it == m_kVisible.end() ? nullptr : it->second;
}

void TableView::scrollToRowAtIndexPath(IndexPath path, bool animated) {
    const Rect r = rectForRowAtIndexPath(path);
    if (r.height > 0) scrollRectToVisible(r, animated);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = m_kPool.find(identifier);
    if (it == m_kPool.end()) return nullptr;
    // The cell leaves the pool before it is handed out, so two rows cannot get the same one. On
    // null the data source has to make its own.
    std::shared_ptr<TableViewCell> cell = std::move(it->second);
    m_kPool.erase(it);
    cell->prepareForReuse();
    return cell;
}

// Strips the cell of its ties to a row, so that a late touch cannot select through it. One without
// an identifier could not be asked for again and is not pooled.
void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    cell->m_pTable = nullptr;
    cell->setSelected(false);
    if (!cell->reuseIdentifier().empty()) m_kPool.emplace(cell->reuseIdentifier(), cell);
}

void TableView::reloadData() {
    // Cells go back to the pool before the rows are placed, so that the data source can dequeue
    // them for the new rows.
    for (const auto& [path, cell] : m_kVisible) enqueue(cell);
    m_kVisible.clear();
    m_vSections.clear();
    std::shared_ptr<TableViewDataSource> source = m_pSource.lock();
    if (source) {
        const size_t sections = source->numberOfSections(*this);
        for (size_t s = 0; s < sections; ++s) m_vSections.push_back(source->numberOfRowsInSection(*this, s));
    }
    // The selection is kept by path, not by content: with row 4 selected, a section that now has 4
    // rows (0 to 3) drops it, while a selected row 3 stays.
    if (m_kSelected && (m_kSelected->section >= m_vSections.size() ||
                        m_kSelected->row >= m_vSections[m_kSelected->section])) {
        m_kSelected.reset();
    }
    placeRows();
}

// Works out the position of every row from the top down, then lets layOutCells make cells just for
// those in view. With a header of 40 and rows of 44, the rows start at 40, 84, 128, and the footer
// follows the last one.
void TableView::placeRows() {
    m_vRows.clear();
    std::shared_ptr<TableViewDelegate> delegate = m_pTableDelegate.lock();
    double y = 0;
    if (m_pHeader) {
        m_pHeader->setFrame({0, 0, frame().width, m_pHeader->frame().height});
        addSubview(m_pHeader);
        y += m_pHeader->frame().height;
    }
    for (size_t s = 0; s < m_vSections.size(); ++s) {
        for (size_t r = 0; r < m_vSections[s]; ++r) {
            double h = delegate ? delegate->heightForRowAtIndexPath(*this, {s, r}) : -1;
            // A negative height, from the delegate or for want of one, means the table's default.
            // Zero is kept, and such a row never gets a cell.
            if (h < 0) h = m_dRowHeight;
            m_vRows.push_back({{s, r}, y, h});
            y += h;
        }
    }
    if (m_pFooter) {
        m_pFooter->setFrame({0, y, frame().width, m_pFooter->frame().height});
        addSubview(m_pFooter);
        y += m_pFooter->frame().height;
    }
    // Cells that stay in view move with their rows.
    for (const auto& [path, cell] : m_kVisible) {
        const Rect r = rectForRowAtIndexPath(path);
        cell->setFrame({0, r.y, frame().width, r.height});
        cell->contentView()->setFrame(cell->bounds());
    }
    // The size comes before the offset, which is limited by it, and both come before layOutCells,
    // which reads the visible part.
    setContentSize({frame().width, y});
    setContentOffset(contentOffset());  // kept within the new content
    layOutCells();
}

// Rows out of view are skipped, since they ask the data source for a cell when they scroll in. The
// row counts are not asked for again, so added or removed rows need reloadData.
void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths) {
    for (const IndexPath& path : paths) {
        auto it = m_kVisible.find(path);
        if (it == m_kVisible.end()) continue;
        enqueue(it->second);
        m_kVisible.erase(it);
    }
    // A reloaded row may have changed its height: every row is placed again.
    placeRows();
}

std::shared_ptr<TableViewCell> TableView::makeCell(const Row& row) {
    std::shared_ptr<TableViewDataSource> source = m_pSource.lock();
    std::shared_ptr<TableViewCell> cell = source ? source->cellForRowAtIndexPath(*this, row.path) : nullptr;
    if (!cell) cell = std::make_shared<TableViewCell>();  // a data source owes a cell: an empty row
    cell->m_pTable = this;
    cell->m_kPath = row.path;
    cell->setFrame({0, row.y, frame().width, row.height});
    cell->contentView()->setFrame(cell->bounds());
    // Margins of 15 on both sides: a table 320 wide gives the label 290, and one narrower than 30
    // gives it 0.
    cell->textLabel()->setFrame({15, 0, std::max(0.0, frame().width - 30), row.height});
    // Pooled cells were deselected, so a selected row gets its mark back here when it returns to
    // view.
    cell->setSelected(m_kSelected == row.path);
    // The delegate comes last, so that what it changes on the cell is not overwritten by the
    // set-up above.
    if (auto delegate = m_pTableDelegate.lock()) delegate->willDisplayCell(*this, *cell, row.path);
    return cell;
}

void TableView::layOutCells() {
    const Rect shown = visibleContentRect();
    // Cells that left the view go back to the pool first, so that new rows can take them.
    for (auto it = m_kVisible.begin(); it != m_kVisible.end();) {
        const Rect r = rectForRowAtIndexPath(it->first);
        // A row that only touches the edge counts as out of view: with the visible part starting
        // at 100, a row from 56 to 100 gives up its cell.
        if (r.height <= 0 || r.y + r.height <= shown.y || r.y >= shown.y + shown.height) {
            enqueue(it->second);
            it = m_kVisible.erase(it);
        } else {
            ++it;
        }
    }
    for (const Row& row : m_vRows) {
        if (row.y + row.height <= shown.y || row.y >= shown.y + shown.height || row.height <= 0) continue;
        // A row that already has a cell keeps it, so running this again without a scroll makes
        // nothing new.
        if (m_kVisible.count(row.path) != 0) continue;
        std::shared_ptr<TableViewCell> cell = makeCell(row);
        addSubview(cell);
        m_kVisible.emplace(row.path, std::move(cell));
    }
}

// Keeps at most one row selected and does not tell the delegate. A row out of view is only
// remembered; makeCell marks its cell later.
void TableView::selectRowAtIndexPath(IndexPath path) {
    if (m_kSelected) {
        if (auto old = cellForRowAtIndexPath(*m_kSelected)) old->setSelected(false);
    }
    m_kSelected = path;
    if (auto cell = cellForRowAtIndexPath(path)) cell->setSelected(true);
}

void TableView::deselectRowAtIndexPath(IndexPath path) {
    // Naming a row other than the selected one leaves the selection as it is.
    if (m_kSelected != path) return;
    if (auto cell = cellForRowAtIndexPath(path)) cell->setSelected(false);
    m_kSelected.reset();
}

void TableView::userSelectRow(IndexPath path) {
    // The cell's path may date from before the counts changed, so it is checked again. The
    // delegate is told after the selection is set and may therefore deselect the row at once.
    if (path.section >= m_vSections.size() || path.row >= m_vSections[path.section]) return;
    selectRowAtIndexPath(path);
    if (auto delegate = m_pTableDelegate.lock()) delegate->didSelectRowAtIndexPath(*this, path);
}

}  // namespace oskit
