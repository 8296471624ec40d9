// A comment's thread; see TCPingTwoVC.h.
#include "sdk/ZUGAMESDK/TCSu/TCPingTwoVC.h"

#include "sdk/ZUGAMESDK/API/TCHttpURL.h"
#include "sdk/ZUGAMESDK/TCSu/TCPingTwoCell.h"
#include "sdk/ZUGAMESDK/TCSu/TCSuLayout.h"

// Gives the shared paging and posting what makes them a thread: the path, the comment's id, the
// head and the reply rows. Loading the view asks for the first page at once, so the id must be
// known by then. The head is put on the table when the screen is about to appear, and the layout
// is repeated once it has.
const char* TCPingTwoVC::listPath() const { return SuPingTwoURL; }

void TCPingTwoVC::viewDidLoad() {
    TCPingListVC::viewDidLoad();
    setNavTitle(kTitle);
    tableViewDidTriggerHeaderRefresh();
    view()->addSubview(inputView());
    layOut();
}

// headView() keeps its view, so coming back to this screen sets the same head again.
void TCPingTwoVC::viewWillAppear(bool) { tableView()->setTableHeaderView(headView()); }

// Once shown, the view has the size the navigation gives it.
void TCPingTwoVC::viewDidAppear(bool) { layOut(); }

void TCPingTwoVC::layOut() {
    const oskit::Rect bounds = view()->bounds();
    const double top = TCSuLayout::navigationBarBottom();
    // Above the home indicator where the screen has one.
    const double barTop = layOutInputView(TCSuLayout::hasHomeIndicator() ? 34 : 0);
    // With the navigation bar ending at 88 and the input bar starting at 716, the table is 628
    // high.
    tableView()->setFrame({0, top, bounds.width, barTop - top});
}

// The model is read only when the head is made: a later setHeadModel changes the id the requests
// send, but not the head. Without a model the height is 0.
const std::shared_ptr<TCPingTwoHead>& TCPingTwoVC::headView() {
    if (!m_pHeadView) {
        m_pHeadView = TCPingTwoHead::ViewFromXib();
        const double height = m_pHeadModel ? m_pHeadModel->headH() : 0;
        m_pHeadView->setFrame({0, 0, view()->bounds().width, height});
        m_pHeadView->setModel(m_pHeadModel);
        // The screen owns the head and the head holds the screen weakly, so they do not keep each
        // other alive.
        m_pHeadView->setMyVC(shared_from_this());
    }
    return m_pHeadView;
}

double TCPingTwoVC::heightForRowAtIndexPath(oskit::TableView&, oskit::IndexPath path) {
    std::shared_ptr<TCPingModel> model = item<TCPingModel>(path.row);
    return model ? TCPingTwoCell::heightForModel(*model) : 0;
}

std::shared_ptr<oskit::TableViewCell> TCPingTwoVC::cellForRowAtIndexPath(oskit::TableView& table,
                                                                         oskit::IndexPath path) {
    std::shared_ptr<oskit::TableViewCell> cell = filledCell<TCPingTwoCell, TCPingModel>(table, path.row);
    std::static_pointer_cast<TCPingTwoCell>(cell)->setMyVC(shared_from_this());
    return cell;
}
